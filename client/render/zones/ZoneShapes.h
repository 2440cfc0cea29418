// What the zone painters share: filled outlines and their centred labels.
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"

#include <string>
#include <vector>

namespace Orv {

/// The fill triangles (three points each) in the fill colour, then the outline as a loop in the
/// outline colour, both at the alpha.
void drawFilledPolygon(const Color &fillColor, const std::vector<Point> &fill, const std::vector<Point> &outline,
                       const Color &outlineColor, F32 alpha = 1);

/// The text centred both ways on the point (its left and top edges rounded down); its width.
S32 drawCenteredStringAtPoint(const Point &pos, F32 size, const std::string &text);

/// A zone's label: the text at size 25 centred on the point, turned by the angle (radians).
void renderZoneLabel(const Point &pos, F32 angle, const std::string &text);

}  // namespace Orv
