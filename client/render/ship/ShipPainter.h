// How ships look: the hull with its thrust flames, health bar and module rings, the spawn shield,
// the repair beams, the coordinates shown under a ship, the aim line and the area a player sees.
// The ship describes itself in its drawings (objects/ship/ShipDrawing.h); these functions take
// plain values and draw through the drawing layer.
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"

#include <vector>

namespace Orv {

/// Thrust amounts by side.
enum ShipThrust { ThrustForward = 0, ThrustBackward = 1, ThrustLeft = 2, ThrustRight = 3 };

/// The ship in its own units (nose along +y; the caller has moved and turned the matrix), all at
/// the alpha: flames for each thrust above 0 (a right thrust replaces a left one), the engine
/// housings, the hull in its colour with the health bar, the outer hull, then the armour
/// pentagon, shield ring (radius + 3), the sensor ring (growing every 512 ms of the time) and the
/// repair ring when those are on.
void renderShip(const F32 thrust[4], const Color &hullColor, F32 alpha, F32 health, F32 radius, U32 time,
                bool shieldActive, bool sensorActive, bool repairActive, bool armorFitted);

/// In the current colour: two dashed rings of radius 29 and 34 turned by the rotation (radians),
/// eight dashes each with the gap angle left out, and their ends joined by radial ticks.
void renderSpawnShield(const Point &centre, F32 gapAngle, F32 rotation);

/// Red beams at the wide width from the origin to each end.
void renderShipRepairBeams(const Point &origin, const std::vector<Point> &ends, F32 alpha);

/// "@x,y" (whole numbers) in white at half the alpha and the narrow width, size 18, centred 69
/// below the position (48 with the flag).
void renderShipCoords(const Point &pos, bool flag, F32 alpha);

/// In ship units: a green line from 50 to 1000 ahead, fading in over its first 100.
void renderAimLine();

/// What a player's view covers: a filled square of half size 300 x scale in 0.45 x the colour.
void renderScopeRange(const Color &color, const Point &centre, F32 scale);

}  // namespace Orv
