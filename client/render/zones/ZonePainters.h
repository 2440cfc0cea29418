// How the zones of a level look: loadout, goal, slip and speed zones. Outlines and fills come as
// the zone holds them (fill triangles, three points each); label angles in radians.
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"

#include <vector>

namespace Orv {

/// Filled at half the team colour, outlined in it, labelled "LOADOUT ZONE" (unless the label is
/// left out, as the editor's dock does).
void renderLoadoutZone(const Color &teamColor, const std::vector<Point> &outline, const std::vector<Point> &fill,
                       const Point &labelPoint, F32 labelAngle, bool labelled = true);

/// The goal zone's fill and outline colours. Glowing, the zone shades toward yellow by the square
/// of the glow fraction; otherwise the flash phase p (0..1) lights a flashing zone or darkens a
/// steady one, and the fill turns yellow by the square of the glow fraction.
struct GoalZoneColors {
   Color fill;
   Color outline;
};
GoalZoneColors getGoalZoneColors(const Color &teamColor, bool flashing, F32 glowFraction, F32 flashPhase, bool glowing);

/// Filled and outlined in the goal zone's colours, labelled "GOAL" unless not labelled.
void renderGoalZone(const Color &teamColor, const std::vector<Point> &outline, const std::vector<Point> &fill,
                    const Point &labelPoint, F32 labelAngle, bool flashing, F32 glowFraction, F32 flashPhase,
                    bool glowing, bool labelled = true);

/// Dark green with the cyan warning "CAUTION - SLIPPERY!" centred on the centre.
void renderSlipZone(const std::vector<Point> &outline, const std::vector<Point> &fill, const Point &centre);

/// Red: the first half of the points as one loop and the second half as another.
void renderSpeedZone(const std::vector<Point> &points);

}  // namespace Orv
