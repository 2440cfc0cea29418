// The health bar of ships, turrets and core panels: up to 14 dashes along a direction.
#pragma once

#include "core/geom/Point.h"

namespace Orv {

/// In the current colour: the whole part of 14 x fraction dashes (fraction 0..1), dash k a line
/// of the given width across the direction, centred at centre - direction x length / 2 +
/// direction x length x (k + 0.5) / 14. The direction is a unit vector.
void renderHealthBar(const Point &direction, const Point &centre, F32 fraction, F32 length, F32 width);

}  // namespace Orv
