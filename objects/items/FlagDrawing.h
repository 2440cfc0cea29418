// The looks of a flag (a flag item, a flag spawn, the HUD's team rows).
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

struct FlagDrawing {
   Point pos;
   Color teamColor;
};

}  // namespace Orv
