// The looks of a goal zone in one frame (GoalZone::render).
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"
#include "net/Types.h"

#include <vector>

namespace Orv {

struct GoalZoneDrawing {
   Color teamColor;
   std::vector<Point> outline;
   std::vector<Point> fill;  ///< fill triangles, three points each
   Point labelPoint;
   Wexor::F32 labelAngle = 0;
   bool flashing = false;
   Wexor::F32 flashLevel = 0;
   Wexor::F32 glowFraction = 0;
   bool oldFlashStyle = false;
   bool labelled = true;  ///< with its "GOAL" label (the dock icon has none)
};

}  // namespace Orv
