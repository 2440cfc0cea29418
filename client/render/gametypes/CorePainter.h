// How cores look: ten armour panels with their health bars around five turning ellipses, and the
// simple form (a decagon with a team-coloured ring) of the HUD's core column and the dock.
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"

#include <vector>

namespace Orv {

constexpr S32 CorePanelCount = 10;

/// The core in world units at size 100. At any other size the matrix is moved to the position and
/// scaled by size / 100 while the vertices are still computed from the position and the panel
/// points: such a caller passes (0, 0) and panel points about the origin, for a core of size 100.
/// Panel i runs from panel point i to the next (the last back to the first); the time (ms) turns
/// the ellipses.
void renderCore(const Point &pos, F32 size, const Color &teamColor, U32 time, const std::vector<Point> &panelPoints,
                const F32 panelHealth[CorePanelCount], F32 fullPanelHealth);

/// A white decagon of radius size / 2 and a ring of radius size / 5 in the colour (both whole
/// numbers, rounded down).
void renderCoreSimple(const Point &pos, const Color &teamColor, S32 size);

}  // namespace Orv
