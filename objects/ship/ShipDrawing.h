// The looks of a ship in one frame, and of what is drawn with it: its engine trails, the spawn
// shield, the repair beams, the coordinates and the aim line. The ship fills them (Ship::render) and paints them on
// its game's canvas; the client's ship painter draws them.
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"
#include "net/Types.h"
#include "objects/ship/EngineTrail.h"

#include <vector>

namespace Orv {

/// The ship itself.
struct ShipDrawing {
   Wexor::F32 thrust[4] = {0, 0, 0, 0};  ///< forward, back, left, right thrust amounts
   Color teamColor;
   Wexor::F32 alpha = 1;
   Wexor::F32 health = 1;
   Wexor::U32 sensorChangeTime = 0;  ///< ms since the Sensor module last changed
   bool shieldActive = false;
   bool sensorActive = false;
   bool repairActive = false;
   bool cloakActive = false;
   bool armorFitted = false;
   Point pos;  ///< the centre of the ship
   /// The facing in radians plus any warp-in spin: the nose (0, 25) of the outline points along it.
   Wexor::F32 angle = 0;
   Wexor::F32 scale = 1;  ///< the warp-in scale (1 once the ship has fully arrived)
   Wexor::F32 radius = 24;  ///< the shield ring lies 3 beyond it
};

/// One engine trail behind the ship, newest point first.
struct EngineTrailDrawing {
   std::vector<EngineTrail::Node> nodes;
};

/// The spawn shield's ring.
struct SpawnShieldDrawing {
   Point pos;
   Color color;
   Wexor::F32 gapAngle = 0;
   Wexor::U32 phase = 0;  ///< the real-time clock in ms modulo 21988 (one turn of the ring)
};

/// The beams from a repairing ship to the points where they reach the objects it repairs.
struct RepairBeamsDrawing {
   Point origin;
   std::vector<Point> ends;
   Wexor::F32 alpha = 1;
};

/// The ship's coordinates under it (the client game's show-ship-coordinates flag).
struct ShipCoordinatesDrawing {
   Point pos;
   bool local = false;  ///< the local player's ship, which has no name under it
   Wexor::F32 alpha = 1;
};

/// The local ship's aim line from its centre along its facing.
struct AimLineDrawing {
   Point pos;
   Wexor::F32 angle = 0;
};

}  // namespace Orv
