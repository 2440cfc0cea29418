// The looks of a spy bug in one frame (SpyBug::render).
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

struct SpyBugDrawing {
   Point pos;
   Color teamColor;
   bool visible = true;  ///< the local player sees it (its team's, or a Sensor's); else faint
};

}  // namespace Orv
