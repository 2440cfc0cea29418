/*
 * Derives one base colour from the open state and the glow, then paints a zone's fill, outline and
 * optional label in shades of it. The registration object at the end ties the drawing record to a
 * paint function that unpacks it into plain values.
 */
#include "client/render/gametypes/NexusPainter.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/render/zones/ZoneShapes.h"
#include "core/Canvas.h"
#include "gametypes/NexusDrawing.h"

namespace Orv {

Color getNexusColor(bool open, F32 glowFraction)
{
   if(!open)
      return Color(0.85f, 0.3f, 0);
   Color color;
   color.interp(glowFraction, Colors::yellow, Color(0, 0.7f, 0));
   return color;
}

void renderNexus(const std::vector<Point> &outline, const std::vector<Point> &fill, bool open, F32 glowFraction,
                 const Point &labelPoint, F32 labelAngle, bool labelled)
{
   const Color color = getNexusColor(open, glowFraction);
   const F32 g2 = glowFraction * glowFraction;
   // Brightness runs from 0.5 without glow to 1 at full glow; g = 0.5 gives 0.25 + 0.375 = 0.625.
   const F32 e = g2 + 0.5f * (1 - g2);
   drawFilledPolygon(Color(color.r * e, color.g * e, color.b * e), fill, outline,
                     Color(color.r * 0.7f * e, color.g * 0.7f * e, color.b * 0.7f * e));
   if(labelled) {
      setColor(color);
      renderZoneLabel(labelPoint, labelAngle, "NEXUS");
   }
}

namespace {

void paintNexus(Canvas &, const NexusDrawing &d)
{
   renderNexus(d.outline, d.fill, d.open, d.glowFraction, d.labelPoint, d.labelAngle, d.labelled);
}

const PainterRegistration<NexusDrawing> nexusPainter(&paintNexus);

}  // namespace

}  // namespace Orv
