/*
 * Builds a turret outwards from its wall anchor, using the normal and a perpendicular as local
 * axes, so one set of sizes serves walls at any angle. The head and barrel share the team colour;
 * the base, health bar and cross lines share the colour set after them. The aim turns only the
 * barrel.
 */
#include "client/render/engineered/TurretPainter.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/render/HealthBar.h"
#include "client/render/LineWidths.h"
#include "client/render/PainterShapes.h"
#include "core/Canvas.h"
#include "objects/engineered/TurretDrawing.h"

#include <cmath>

namespace Orv {

void renderTurret(const Color &teamColor, bool enabled, F32 health, F32 aimAngle, const Point &anchor,
                  const Point &normal)
{
   // The normal turned by a quarter: (0, -1) gives (-1, 0). It has unit length only if the normal
   // has, and the health bar relies on that.
   const Point along(normal.y, -normal.x);  // the wall's direction
   const Point headCentre = anchor + normal * 15;
   const F32 normalAngle = std::atan2(normal.y, normal.x);

   // The head: 21 points from -90 to 90 degrees about the normal, radius 15.
   setColor(teamColor);
   DrawBackend *backend = getDrawBackend();
   backend->begin(PrimitiveMode::LineStrip);
   for(S32 k = 0; k <= 20; k++) {
      // Steps are 9 degrees: k = 0 and k = 20 lie along the wall, and k = 10 points straight out,
      // 30 from the anchor.
      const F32 a = normalAngle - FloatHalfPi + F32(k) * FloatPi / 20;
      emitVertex(headCentre + Point(std::cos(a), std::sin(a)) * 15);
   }
   backend->end();

   const Point aim(std::cos(aimAngle), std::sin(aimAngle));
   useLineWidth(LineWidth::Wide);
   // The barrel starts on the head's radius of 15 and is 15 long.
   emitShape(PrimitiveMode::Lines, {headCentre + aim * 15, headCentre + aim * 30});
   // The width stays in force on the back end, so it is put back before the base is drawn.
   useLineWidth(LineWidth::Standard);

   // The base, its health bar and the lines across it: white, or grey while disabled.
   setColor(enabled ? Colors::white : Color(0.6f, 0.6f, 0.6f));
   emitShape(
      PrimitiveMode::LineLoop,
      {anchor + along * 18, anchor + along * 18 + normal * 15, anchor - along * 18 + normal * 15, anchor - along * 18});
   // Centred halfway up the 15-deep base, the dashes span 5 to 10 from the wall and so fit between
   // the cross lines at 3 and 12.
   renderHealthBar(along, anchor + normal * 7.5f, health, 28, 5);
   emitShape(PrimitiveMode::Lines,
             {anchor + normal * 3 - along * 14, anchor + normal * 3 + along * 14, anchor + normal * 12 - along * 14,
              anchor + normal * 12 + along * 14});
}

namespace {

void paintTurret(Canvas &, const TurretDrawing &d)
{
   renderTurret(d.color, d.enabled, d.health, d.aimAngle, d.anchor, d.normal);
}

const PainterRegistration<TurretDrawing> turretPainter(&paintTurret);

}  // namespace

}  // namespace Orv
