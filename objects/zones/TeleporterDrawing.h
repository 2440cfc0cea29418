// The looks of a teleporter in one frame (Teleporter::render).
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

#include <vector>

namespace Orv {

struct TeleporterDrawing {
   Point intake;
   Wexor::U32 elapsedMs = 0;
   Wexor::F32 radiusFraction = 1;
   Wexor::F32 commanderZoomFraction = 0;
   Wexor::F32 radius = 0;
   std::vector<Point> destinations;
   Wexor::U32 kind = 0;
   bool inUse = false;
};

}  // namespace Orv
