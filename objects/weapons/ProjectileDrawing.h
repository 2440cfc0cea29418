// The looks of a bullet in one frame (Projectile::render); the client's projectile painter draws it.
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

struct ProjectileDrawing {
   Point pos;
   Wexor::U32 style = 0;  ///< the projectile type: its colours and scale in the projectile table
   Wexor::U32 ageMs = 0;  ///< the spin of its two shapes follows its age
};

}  // namespace Orv
