// The looks of the pick-ups (PickupItem.cpp): a repair item and an energy item.
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

struct RepairItemDrawing {
   Point pos;
   bool small = false;  ///< the dock icon's smaller form
};

struct EnergyItemDrawing {
   Point pos;
};

}  // namespace Orv
