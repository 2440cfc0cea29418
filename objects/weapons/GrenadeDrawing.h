// The looks of a grenade in one frame (GrenadeProjectile::render).
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

struct GrenadeDrawing {
   Point pos;
   Wexor::F32 fuseFraction = 1;  ///< the part of the fuse left, 1 .. 0
};

}  // namespace Orv
