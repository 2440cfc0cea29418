// How flags look: the cloth in the team colour on a white pole.
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"

namespace Orv {

/// The flag about the point: cloth lines in the colour, the pole (x = -15, y -15..15) white.
void renderFlag(const Point &pos, const Color &color, F32 alpha = 1);
void renderFlag(F32 x, F32 y, const Color &color, F32 alpha = 1);

}  // namespace Orv
