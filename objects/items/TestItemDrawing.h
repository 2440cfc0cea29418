// The looks of a test item and of a resource item (TestItem.cpp).
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

struct TestItemDrawing {
   Point pos;
   Wexor::F32 radius = 0;
};

struct ResourceItemDrawing {
   Point pos;
   Wexor::F32 scale = 1;
};

}  // namespace Orv
