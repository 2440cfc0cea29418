// The looks of a turret in one frame (Turret::render).
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

struct TurretDrawing {
   Color color;
   Point anchor;  ///< where it stands on its wall
   Point normal;  ///< the wall's normal at the anchor
   bool enabled = true;
   Wexor::F32 health = 1;
   Wexor::F32 aimAngle = 0;
};

}  // namespace Orv
