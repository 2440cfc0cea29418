// The looks of a mine in one frame (Mine::render).
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

struct MineDrawing {
   Point pos;
   bool armed = false;
   bool visible = true;  ///< the local player sees it (its team's, or a Sensor's); else faint
};

}  // namespace Orv
