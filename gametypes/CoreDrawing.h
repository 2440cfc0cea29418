// The looks of a core in one frame (CoreItem::render), and its simple form (the dock icon, the
// HUD's core column).
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"
#include "net/Types.h"

#include <vector>

namespace Orv {

struct CoreDrawing {
   Point pos;
   Wexor::F32 size = 0;
   Color teamColor;
   Wexor::U32 clockMs = 0;
   std::vector<Point> panelGeometry;  ///< the panel outline points, in order
   Wexor::F32 panelHealth[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
   Wexor::F32 fullPanelHealth = 0;
};

struct CoreSimpleDrawing {
   Point pos;
   Color color;
   Wexor::F32 size = 0;
};

}  // namespace Orv
