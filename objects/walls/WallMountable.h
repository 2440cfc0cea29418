// What the wall-segment manager asks of an item that stands on a wall in the level editor (the
// turrets and force-field projectors: EngineeredItem implements it). The manager finds such items
// by their type number (isEngineeredType) and re-snaps them when the walls they stand on change.
#pragma once

#include "core/geom/Point.h"

namespace Orv {

class GridDatabase;
class WallSegment;

class WallMountable {
public:
   virtual ~WallMountable() = default;

   /// The wall segment the item was snapped to, or null.
   virtual WallSegment *getMountSegment() const = 0;
   /// The wall segment its force-field beam ends on, or null (turrets: always null).
   virtual WallSegment *getEndSegment() const = 0;
   /// Snaps to the walls near the point, searching the manager's edge and segment databases;
   /// returns the anchor found (the point itself when none).
   virtual Point mountToWall(const Point &pos, GridDatabase *wallEdgeDatabase, GridDatabase *wallSegmentDatabase) = 0;
   /// Recomputes where the force-field beam ends (projectors; turrets do nothing).
   virtual void findForceFieldEnd() = 0;
};

}  // namespace Orv
