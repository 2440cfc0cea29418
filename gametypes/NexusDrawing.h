// The looks of the Nexus in one frame (NexusObject::render).
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

#include <vector>

namespace Orv {

struct NexusDrawing {
   std::vector<Point> outline;
   std::vector<Point> fill;  ///< fill triangles, three points each
   Point labelPoint;
   Wexor::F32 labelAngle = 0;
   bool open = false;
   Wexor::F32 glowFraction = 0;
   bool labelled = true;  ///< with its "NEXUS" label (the dock icon has none)
};

}  // namespace Orv
