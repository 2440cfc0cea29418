// How teleporters look: a whirl of 100 streaks spiralling in toward the centre, in one of two
// colour sets, with white beams to the destinations while the commander's map opens. The ship's
// teleport-in effect draws the same whirl.
#pragma once

#include "core/geom/Point.h"

#include <vector>

namespace Orv {

/// The whirl about the position: colour set 0 (blues) or 1 (reds and purples), the spin flag
/// choosing the side the streaks trail on, the time (ms) turning them, beams at beamAlpha to each
/// destination when above 0, the radius fraction f of the radius (how far out the streaks reach;
/// below 1 their colours pale toward white), and the streaks' alpha.
void renderTeleporter(const Point &pos, U32 type, bool spinDirection, U32 time, F32 beamAlpha, F32 radiusFraction,
                      F32 radius, F32 alpha, const std::vector<Point> &destinations);

}  // namespace Orv
