// The looks of a loadout zone and of a slip zone (LoadoutZone.cpp).
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"
#include "net/Types.h"

#include <vector>

namespace Orv {

struct LoadoutZoneDrawing {
   Color teamColor;
   std::vector<Point> outline;
   std::vector<Point> fill;  ///< fill triangles, three points each
   Point labelPoint;
   Wexor::F32 labelAngle = 0;
   bool labelled = true;  ///< with its "LOADOUT ZONE" label (the dock icon has none)
};

struct SlipZoneDrawing {
   std::vector<Point> fill;
   std::vector<Point> outline;
   Point labelPoint;
};

}  // namespace Orv
