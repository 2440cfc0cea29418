// The route search over the robots' navigation zones: an A* search from a start zone to a target
// zone on the zones' neighbour records, whose step cost is each record's distance (0 through a
// teleporter) and whose estimate is the straight distance between zone centres.
//
// Its working storage is fixed, process-wide and reused by every search, so a search allocates
// nothing but its result: visit marks by zone id that carry a generation (a search marks zones
// open with its counter - 1 and closed with the counter, which each search advances by 2; the
// marks are cleared only when the counter would pass 0xFFFC, at the start of the 32768th search
// and of every 32767th after it), the cost so far and the parent of each zone, and the search
// nodes with their estimate, total and the open list as a binary min-heap on the total.
//
// Main thread only: the shared tables make the search non-reentrant.
#pragma once

#include "core/BasicTypes.h"
#include "core/geom/Point.h"

#include <vector>

namespace Orv {

class BotNavMeshZone;

class ZoneRouteSearch {
public:
   static constexpr S32 Capacity = 10000;  ///< zones and search nodes the tables hold

   /// target point, centre of the target zone, then for each step back toward the start the
   /// border centre of the record that led into the zone and the centre of the zone it came
   /// from, and the start zone's centre once more; empty when no route reaches the target zone,
   /// or when either id names no zone of the list.
   static Vector<Point> findRoute(const std::vector<BotNavMeshZone *> &zones, S32 startZone, S32 targetZone,
                                  const Point &target);

   // ---- for tests ---------------------------------------------------------------------------------
   /// The generation counter (0 when the program starts; +2 a search).
   static U16 getGeneration();
   /// The cost so far the last search gave the zone.
   static F32 getCostSoFar(S32 zoneId);
};

}  // namespace Orv
