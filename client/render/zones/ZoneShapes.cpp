/*
 * Shared drawing helpers for the zones: a filled polygon with its border, and stroke text centred
 * on a point, either upright or turned for a label.
 */
#include "client/render/zones/ZoneShapes.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"
#include "client/render/PainterShapes.h"

#include <cmath>

namespace Orv {

void drawFilledPolygon(const Color &fillColor, const std::vector<Point> &fill, const std::vector<Point> &outline,
                       const Color &outlineColor, F32 alpha)
{
   setColor(fillColor, alpha);
   // Whole triangles only: a stray point or two at the end would start a triangle never finished.
   if(fill.size() >= 3)
      drawFloatVertexArray(&fill[0].x, S32(fill.size() / 3 * 3), PrimitiveMode::Triangles);
   setColor(outlineColor, alpha);
   // The outline comes after the fill so that the triangles don't cover it.
   drawPointVector(outline, PrimitiveMode::LineLoop);
}

S32 drawCenteredStringAtPoint(const Point &pos, F32 size, const std::string &text)
{
   const F32 width = getStrokeStringWidth(size, text);
   // Rounding down puts the text on whole units: a width of 45 centred on x = 100 starts at 77,
   // not 77.5.
   drawStrokeString(std::floor(pos.x - width / 2), std::floor(pos.y - size / 2), size, text);
   return S32(width);
}

void renderZoneLabel(const Point &pos, F32 angle, const std::string &text)
{
   SavedMatrix saved;
   translateBy(pos);
   rotateBy(angle);
   // The origin is now the label's point, so the text turns about its own centre.
   drawCenteredStringAtPoint(Point(0, 0), 25, text);
}

}  // namespace Orv
