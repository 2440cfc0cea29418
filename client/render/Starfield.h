// The star field behind the game view: 256 stars at random places in the unit square, chosen once,
// which the view repeats across the world and moves with the camera.
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

class Starfield {
public:
   enum { StarCount = 256 };

   Starfield();

   /// Star 0..StarCount-1, each coordinate in 0..1.
   const Point &getStar(Wexor::S32 index) const { return mStars[index]; }

private:
   Point mStars[StarCount];
};

}  // namespace Orv
