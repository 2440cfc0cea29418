// How force fields look: the projector's triangle on the wall and the beam from it.
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"

#include <vector>

namespace Orv {

/// The projector's outline loop in half the team colour over white, darkened to 0.6 when disabled.
void renderForceFieldProjector(const Color &teamColor, const std::vector<Point> &outline, bool enabled);
/// The same for a projector at the anchor on a wall of that normal.
void renderForceFieldProjector(const Color &teamColor, const Point &anchor, const Point &normal, bool enabled);

/// The beam's outline (2.5 either side of start-end) in 0.75 x colour + 0.25, at half brightness
/// while the field is down.
void renderForceField(const Point &start, const Point &end, const Color &teamColor, bool up);

}  // namespace Orv
