// One way out of a robot navigation zone: a border it shares with a neighbouring zone, or a
// one-way link through a teleporter whose entry lies in the zone.
#pragma once

#include "core/BasicTypes.h"
#include "core/geom/Point.h"

namespace Orv {

struct NeighboringZone {
   Point borderStart;    ///< first end of the shared border (a teleporter link: the entry point)
   Point borderEnd;      ///< second end (a teleporter link: the destination)
   U16 zoneID = 0xFFFF;  ///< the neighbouring zone
   Point borderCenter;   ///< the waypoint a route passes through (a teleporter link: the entry point)
   Point center;         ///< the neighbouring zone's centre (a teleporter link: the entry point)
   F32 distTo = 0;       ///< the step cost: from the owning zone's centre to borderCenter (a link: 0)
};

}  // namespace Orv
