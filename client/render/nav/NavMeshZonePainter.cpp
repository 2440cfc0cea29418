/*
 * Draws navigation zones and the gateways between them from two separate records, each with its
 * own registered painter. A zone is a translucent polygon with a mark chosen by its id; a gateway
 * is widened from a line into a band.
 */
#include "client/render/nav/NavMeshZonePainter.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/render/PainterShapes.h"
#include "client/render/zones/ZoneShapes.h"
#include "core/Canvas.h"
#include "script/nav/NavMeshZoneDrawing.h"

#include <string>

namespace Orv {

void renderNavMeshZone(const Point &centroid, const std::vector<Point> &outline, const std::vector<Point> &fill,
                       S32 zoneId)
{
   drawFilledPolygon(Color(0, 0.5f, 0), fill, outline, Colors::green, 0.4f);
   // Id 0 and negative ids other than -2 get no mark.
   if(zoneId > 0)
      drawCenteredStringAtPoint(centroid, 25, std::to_string(zoneId));
   else if(zoneId == -2)
      drawPolygon(centroid, 6, 0.05f, 0);
}

void renderNavMeshBorders(const std::vector<Point> &borders)
{
   // Testing i + 1 keeps an empty list or an odd last point from being read past the end.
   for(size_t i = 0; i + 1 < borders.size(); i += 2) {
      const Point &a = borders[i], &b = borders[i + 1];
      Point along = b - a;
      along.normalize();
      // The unit direction turned a quarter and lengthened to 3: a border along (1, 0) gets side
      // (0, 3), so the band spans 3 units each way.
      const Point side(-along.y * 3, along.x * 3);
      setColor(Colors::cyan, 0.25f);
      emitShape(PrimitiveMode::Polygon, {a + side, b + side, b - side, a - side});
      setColor(Colors::cyan);
      emitShape(PrimitiveMode::LineLoop, {a + side, b + side, b - side, a - side});
   }
}

namespace {

void paintNavMeshZone(Canvas &, const NavMeshZoneDrawing &d)
{
   renderNavMeshZone(d.centroid, d.outline, d.fill, d.zoneId);
}

void paintNavMeshBorders(Canvas &, const NavMeshBordersDrawing &d)
{
   renderNavMeshBorders(d.borders);
}

const PainterRegistration<NavMeshZoneDrawing> navMeshZonePainter(&paintNavMeshZone);
const PainterRegistration<NavMeshBordersDrawing> navMeshBordersPainter(&paintNavMeshBorders);

}  // namespace

}  // namespace Orv
