/*
 * Draws a badge from simple shapes placed relative to the given point and scaled by the given
 * size. The developer badge returns early; the flag badge is built in two layers, a half-scale
 * flag under its own matrix and then a label in the caller's units. Any other number returns
 * before the drawing state is touched.
 */
#include "client/render/Badges.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"
#include "client/render/PainterShapes.h"
#include "client/render/items/FlagPainter.h"

#include <cmath>

namespace Orv {

void renderBadge(S32 badge, F32 x, F32 y, F32 size)
{
   DrawBackend *backend = getDrawBackend();
   if(badge == S32(Badge::Developer)) {
      // For size 14, d is about 8 and the points are 5.6 across.
      const F32 d = 0.666f * (size - 2);
      backend->setPointSize(0.4f * size);
      setColor(Color(0, 0.8f, 0));
      emitShape(PrimitiveMode::Points,
                {Point(x, y - d), Point(x + d, y), Point(x - d, y + d), Point(x, y + d), Point(x + d, y + d)});
      // The point size is shared back end state, so it is set back to the default line width for
      // later drawing.
      backend->setPointSize(getDefaultLineWidth());
      return;
   }
   if(badge != S32(Badge::TwentyFiveFlags))
      return;

   {
      // The scope ends before the label, whose coordinates are not meant to be halved.
      SavedMatrix saved;
      translateBy(Point(x, y));
      scaleUniform(0.5f);
      setColor(Colors::gray40);
      drawEllipse(Point(-16, 15), 6, 2, PrimitiveMode::Polygon);
      renderFlag(Point(-0.1f * size, -0.1f * size), Color(0.5f, 0, 0));
   }

   const F32 textSize = std::round(size - 3);
   const char *text = "25";
   const F32 width = getStrokeStringWidth(textSize, text);
   // For size 14 the text is 11 high and centred 4.2 right of and 8.4 below the given point; the
   // box adds a margin of 1 on all sides.
   const Point centre(x + 0.3f * size, y + 0.6f * size);
   setColor(Colors::yellow);
   emitShape(PrimitiveMode::Polygon,
             {Point(centre.x - width / 2 - 1, centre.y - textSize / 2 - 1),
              Point(centre.x + width / 2 + 1, centre.y - textSize / 2 - 1),
              Point(centre.x + width / 2 + 1, centre.y + textSize / 2 + 1),
              Point(centre.x - width / 2 - 1, centre.y + textSize / 2 + 1)});
   setColor(Colors::gray20);
   drawStrokeString(centre.x - width / 2, centre.y - textSize / 2, textSize, text);
}

}  // namespace Orv
