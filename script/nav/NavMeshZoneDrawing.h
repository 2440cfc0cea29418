// The looks of a robot navigation zone and of the borders it shares with its neighbours
// (BotNavMeshZone::render, shown with the client's show-navigation-zones option).
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

#include <vector>

namespace Orv {

struct NavMeshZoneDrawing {
   Point centroid;
   std::vector<Point> outline;
   std::vector<Point> fill;  ///< fill triangles (empty on a dedicated server, which never draws)
   Wexor::S32 zoneId = 0;
};

struct NavMeshBordersDrawing {
   std::vector<Point> borders;  ///< the two end points of each border, in turn
};

}  // namespace Orv
