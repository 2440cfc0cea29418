#include "script/nav/ZoneRouteSearch.h"

#include "script/nav/BotNavMeshZone.h"

#include <cmath>
#include <cstring>

namespace Orv {

namespace {

const S32 Capacity = ZoneRouteSearch::Capacity;

U16 gVisitMarks[Capacity];  // by zone id
U16 gGeneration = 0;
F32 gCostSoFar[Capacity];  // g, by zone id
U16 gParent[Capacity];     // by zone id
U16 gNodeZone[Capacity];   // by node number; node 0 is the start zone
F32 gNodeEstimate[Capacity];
F32 gNodeTotal[Capacity];
U16 gOpenList[Capacity + 1];  // 1-based heap of node numbers

F32 centreDistance(const BotNavMeshZone *a, const BotNavMeshZone *b)
{
   return a->getCenter().distanceTo(b->getCenter());
}

// The node at the position rises while its parent's total is greater than its own (or equal,
// for a new node: new entries pass equal ones, improved entries do not).
void rise(S32 position, bool passEqual)
{
   while(position > 1) {
      S32 parent = position / 2;
      F32 parentTotal = gNodeTotal[gOpenList[parent]];
      F32 total = gNodeTotal[gOpenList[position]];
      if(parentTotal > total || (passEqual && parentTotal == total)) {
         U16 t = gOpenList[parent];
         gOpenList[parent] = gOpenList[position];
         gOpenList[position] = t;
         position = parent;
      }
      else
         break;
   }
}

// The node at the top sinks: to the left child when its total is no greater than the node's,
// then to the right child instead when that one's is no greater than the chosen one's.
void sink(S32 count)
{
   S32 position = 1;
   for(;;) {
      S32 from = position;
      if(2 * from + 1 <= count) {
         if(gNodeTotal[gOpenList[2 * from]] <= gNodeTotal[gOpenList[position]])
            position = 2 * from;
         if(gNodeTotal[gOpenList[2 * from + 1]] <= gNodeTotal[gOpenList[position]])
            position = 2 * from + 1;
      }
      else if(2 * from <= count) {
         if(gNodeTotal[gOpenList[2 * from]] <= gNodeTotal[gOpenList[position]])
            position = 2 * from;
      }
      if(from == position)
         break;
      U16 t = gOpenList[from];
      gOpenList[from] = gOpenList[position];
      gOpenList[position] = t;
   }
}

bool isZone(const std::vector<BotNavMeshZone *> &zones, S32 id)
{
   return id >= 0 && id < Capacity && id < (S32)zones.size() && zones[id];
}

}  // namespace

Vector<Point> ZoneRouteSearch::findRoute(const std::vector<BotNavMeshZone *> &zones, S32 startZone, S32 targetZone,
                                         const Point &target)
{
   Vector<Point> route;
   if(!isZone(zones, startZone) || !isZone(zones, targetZone))
      return route;

   // 1. A new generation of marks; they are cleared only when the counter would run out.
   if(gGeneration > 0xFFFC) {
      memset(gVisitMarks, 0, sizeof(gVisitMarks));
      gGeneration = 0;
   }
   gGeneration += 2;
   const U16 openMark = U16(gGeneration - 1);
   const U16 closedMark = gGeneration;

   const BotNavMeshZone *targetZoneObject = zones[targetZone];

   // 2. The start node
   gCostSoFar[startZone] = 0;
   gNodeZone[0] = U16(startZone);
   gNodeEstimate[0] = centreDistance(zones[startZone], targetZoneObject);
   gNodeTotal[0] = gNodeEstimate[0];
   gOpenList[1] = 0;
   S32 openCount = 1;
   S32 nodesMade = 0;

   // 3. Expand the cheapest open zone until the target is reached or nothing is left open
   bool found = false;
   for(;;) {
      S32 d = gNodeZone[gOpenList[1]];
      if(d == targetZone) {
         found = true;
         break;
      }

      openCount--;
      gVisitMarks[d] = closedMark;
      gOpenList[1] = gOpenList[openCount + 1];
      sink(openCount);

      // The records never change during a search, so they are read in place.
      for(const NeighboringZone &neighbor : zones[d]->getNeighbors()) {
         S32 z = neighbor.zoneID;
         if(!isZone(zones, z) || gVisitMarks[z] == closedMark)
            continue;

         if(gVisitMarks[z] == openMark) {
            // Reached again: a cheaper way in counts in whole units.
            F32 cost = std::trunc(gCostSoFar[d] + neighbor.distTo);
            if(cost < gCostSoFar[z]) {
               gCostSoFar[z] = cost;
               gParent[z] = U16(d);
               for(S32 i = 1; i <= openCount; i++)
                  if(gNodeZone[gOpenList[i]] == z) {
                     gNodeTotal[gOpenList[i]] = cost + gNodeEstimate[gOpenList[i]];
                     rise(i, false);
                     break;
                  }
            }
         }
         else if(nodesMade + 1 < Capacity) {
            // Every zone becomes a node at most once, so the tables never fill with valid lists;
            // the bound only keeps a malformed list inside them.
            S32 node = ++nodesMade;
            gNodeZone[node] = U16(z);
            gNodeEstimate[node] = centreDistance(zones[z], targetZoneObject);
            gCostSoFar[z] = gCostSoFar[d] + neighbor.distTo;
            gNodeTotal[node] = gCostSoFar[z] + gNodeEstimate[node];
            gParent[z] = U16(d);
            openCount++;
            gOpenList[openCount] = U16(node);
            rise(openCount, true);
            gVisitMarks[z] = openMark;
         }
      }

      // 4. The target need not reach the top of the list first.
      if(gVisitMarks[targetZone] == openMark) {
         found = true;
         break;
      }
      // 5.
      if(openCount == 0)
         break;
   }

   if(!found)
      return route;

   // The route, from the target back to the start. Each parent was closed before its child was
   // reached, so the walk ends at the start; the step bound only guards a malformed list.
   route.push_back(target);
   S32 z = targetZone;
   for(S32 steps = 0; steps <= Capacity; steps++) {
      route.push_back(zones[z]->getCenter());
      if(z == startZone)
         break;
      S32 p = gParent[z];
      if(!isZone(zones, p))
         return Vector<Point>();
      S32 index = zones[p]->getNeighborIndex(U16(z));
      if(index < 0)
         return Vector<Point>();
      route.push_back(zones[p]->getNeighbors()[index].borderCenter);
      z = p;
   }
   if(z != startZone)
      return Vector<Point>();
   route.push_back(zones[startZone]->getCenter());
   return route;
}

U16 ZoneRouteSearch::getGeneration()
{
   return gGeneration;
}

F32 ZoneRouteSearch::getCostSoFar(S32 zoneId)
{
   return zoneId >= 0 && zoneId < Capacity ? gCostSoFar[zoneId] : 0;
}

}  // namespace Orv
