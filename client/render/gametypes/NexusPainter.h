// How the Nexus looks: green turning yellow while it glows open, orange while closed.
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"

#include <vector>

namespace Orv {

/// The Nexus colour: open, green (0, 0.7, 0) blended toward yellow by the glow fraction; closed,
/// (0.85, 0.3, 0).
Color getNexusColor(bool open, F32 glowFraction);

/// Filled at e x colour and outlined at 0.7 e x colour, e = g^2 + (1 - g^2) / 2; labelled "NEXUS"
/// in the colour when labelled (the editor's dock draws the shape alone).
void renderNexus(const std::vector<Point> &outline, const std::vector<Point> &fill, bool open, F32 glowFraction,
                 const Point &labelPoint, F32 labelAngle, bool labelled = true);

}  // namespace Orv
