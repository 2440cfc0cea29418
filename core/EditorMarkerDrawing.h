// The level editor's markers that the object bases draw: vertex markers with their numbers, the
// tiny vertex dots and the lettered squares of point objects; and the fading of what is drawn
// faint (the results of the level's script).
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

/// How a vertex marker is drawn.
enum class VertexStyle {
   Highlighted = 1,
   Selected = 2,
   Plain = 3,
};

struct VertexDrawing {
   VertexStyle style = VertexStyle::Plain;
   Point pos;
   Wexor::S32 number = -1;  ///< -1 for none
   Wexor::F32 scale = 1;
};

struct TinyVertexDrawing {
   Wexor::F32 scale = 1;
   Point pos;
   bool snapping = false;
};

/// Not looks but how the looks after it are drawn: every colour at its alpha times the factor
/// (1 draws as given), until the next one.
struct FadeDrawing {
   Wexor::F32 factor = 1;
};

struct LetterSquareDrawing {
   Color color;
   Point pos;
   Color letterColor;
   char letter = 0;
};

}  // namespace Orv
