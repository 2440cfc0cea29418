// The looks of the soccer ball (SoccerBallItem.cpp).
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

struct SoccerBallDrawing {
   Point pos;
   Wexor::F32 radius = 0;
};

}  // namespace Orv
