// The level editor's marks drawn over the level: vertex markers (the drawing layer's
// renderVertex, renderTinyVertex, renderLetterSquare) and the move cursor's four-way arrow.
#pragma once

#include "core/geom/Point.h"

namespace Orv {

/// Two crossing lines 30 long centred on the point, an arrow head on each of their four ends.
void drawFourWayArrow(const Point &pos);

}  // namespace Orv
