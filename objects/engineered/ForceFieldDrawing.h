// The looks of a force-field projector and of its beam (ForceFieldProjector.cpp).
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"
#include "net/Types.h"

#include <vector>

namespace Orv {

struct ForceFieldProjectorDrawing {
   std::vector<Point> outline;
   Color color;
   bool enabled = true;
};

struct ForceFieldDrawing {
   Point start;
   Point end;
   Color color;
   bool up = true;  ///< the field stands (else it is down and drawn at half brightness)
};

}  // namespace Orv
