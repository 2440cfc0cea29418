// The looks of a speed zone (SpeedZone::render).
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

#include <vector>

namespace Orv {

struct SpeedZoneDrawing {
   std::vector<Point> outline;  ///< the 12 outline points: two arrows of six
};

}  // namespace Orv
