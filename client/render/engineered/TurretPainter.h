// How turrets look: a half-round head in the team colour with its barrel along the aim, and a base
// against the wall with its health bar along the wall (white while enabled, grey otherwise).
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"

namespace Orv {

/// The turret on the wall at the anchor, the normal pointing out of the wall (unit length), the
/// aim angle in radians, health 0..1.
void renderTurret(const Color &teamColor, bool enabled, F32 health, F32 aimAngle, const Point &anchor,
                  const Point &normal);

}  // namespace Orv
