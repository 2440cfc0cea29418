// The debug view of the robots' navigation zones: each zone filled and outlined in translucent
// green with its id, and the borders between zones as cyan bands.
#pragma once

#include "core/geom/Point.h"

#include <vector>

namespace Orv {

/// Fill at half green and outline green, both at alpha 0.4; the id as a label of size 25 when
/// above 0; a tiny hexagon at the centroid when the id is -2.
void renderNavMeshZone(const Point &centroid, const std::vector<Point> &outline, const std::vector<Point> &fill,
                       S32 zoneId);

/// The borders: each two points in turn, the ends of one gateway, drawn as a band 6 wide filled in
/// cyan at alpha 0.25 and outlined in cyan.
void renderNavMeshBorders(const std::vector<Point> &borders);

}  // namespace Orv
