// The looks of an asteroid (Asteroid.cpp, the asteroid spawn's marker).
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

struct AsteroidDrawing {
   Wexor::S32 design = 0;  ///< 0..3
   Point pos;
   Wexor::F32 scale = 1;
};

}  // namespace Orv
