// The looks of a worm's head spot (Worm.cpp); its body is drawn with the canvas's lines.
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

struct WormSpotDrawing {
   Point pos;
};

}  // namespace Orv
