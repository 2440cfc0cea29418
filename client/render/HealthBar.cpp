#include "client/render/HealthBar.h"

#include "client/gfx/DrawBackend.h"

namespace Orv {

void renderHealthBar(const Point &direction, const Point &centre, F32 fraction, F32 length, F32 width)
{
   // A fraction outside 0..1 (or not a number) draws a full or an empty bar.
   const F32 f = fraction > 1 ? 1 : (fraction > 0 ? fraction : 0);
   const S32 dashes = S32(14 * f);
   if(dashes <= 0)
      return;
   const Point across = Point(-direction.y, direction.x) * (width / 2);
   const Point first = centre - direction * (length / 2);
   DrawBackend *backend = getDrawBackend();
   backend->begin(PrimitiveMode::Lines);
   for(S32 k = 0; k < dashes; k++) {
      const Point mid = first + direction * (length * (F32(k) + 0.5f) / 14);
      backend->vertex(mid.x - across.x, mid.y - across.y);
      backend->vertex(mid.x + across.x, mid.y + across.y);
   }
   backend->end();
}

}  // namespace Orv
