// The looks of a text item (TextItem.cpp).
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"
#include "net/Types.h"

#include <string>

namespace Orv {

struct TextItemDrawing {
   Point start;
   Point direction;  ///< the text runs from start towards this point
   Wexor::F32 size = 0;
   std::string text;
   Color color;
};

}  // namespace Orv
