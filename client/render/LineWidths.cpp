/*
 * Derives widths from the default line width, read afresh on each call, so a changed default takes
 * effect at the next use.
 */
#include "client/render/LineWidths.h"

#include "client/gfx/DrawPrimitives.h"

namespace Orv {

F32 getLineWidth(LineWidth width)
{
   const F32 standard = getDefaultLineWidth();
   switch(width) {
      case LineWidth::Narrow: return standard * 0.5f;
      case LineWidth::Standard: return standard;
      case LineWidth::Wide: return standard * 1.5f;
      case LineWidth::ExtraWide: return standard * 2;
   }
   // Reached only by a value outside the enumerators, such as one made by a cast.
   return standard;
}

void useLineWidth(LineWidth width)
{
   getDrawBackend()->setLineWidth(getLineWidth(width));
}

}  // namespace Orv
