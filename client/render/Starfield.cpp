/*
 * Picks the star positions once, at construction, from Wexor's random generator.
 */
#include "client/render/Starfield.h"

#include "net/Random.h"

namespace Orv {

Starfield::Starfield()
{
   for(Point &star : mStars) {
      star.x = Wexor::randomUnitFloat();
      star.y = Wexor::randomUnitFloat();
   }
}

}  // namespace Orv
