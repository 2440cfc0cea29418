/*
 * Draws a core in layers: panels with their health bars and spokes, then five turning ellipses,
 * then a circle around them. The animation is computed from the time passed in and nothing is
 * stored between frames, so equal arguments give the same picture. A simpler version draws just a
 * polygon and a circle.
 */
#include "client/render/gametypes/CorePainter.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/render/HealthBar.h"
#include "client/render/PainterShapes.h"
#include "core/Canvas.h"
#include "gametypes/CoreDrawing.h"

#include <cmath>
#include <optional>

namespace Orv {

void renderCore(const Point &pos, F32 size, const Color &teamColor, U32 time, const std::vector<Point> &panelPoints,
                const F32 panelHealth[CorePanelCount], F32 fullPanelHealth)
{
   // Only a core of another size than 100 moves the matrix; its looks are then those of a core of
   // size 100 scaled, so the inner sizes below are taken at 100 too.
   std::optional<SavedMatrix> saved;
   // The optional stays empty at size 100, so no matrix is pushed; otherwise the destructor pops
   // it when the function returns.
   F32 unit = size;
   if(size != 100) {
      saved.emplace();
      translateBy(pos);
      scaleUniform(size / 100);
      unit = 100;
   }

   DrawBackend *backend = getDrawBackend();
   const S32 points = S32(panelPoints.size());
   if(points >= 2) {
      for(S32 i = 0; i < CorePanelCount && i < points; i++) {
         const Point &a = panelPoints[i];
         // The remainder joins the last point back to the first, closing the ring.
         const Point &b = panelPoints[(i + 1) % points];
         const F32 health = panelHealth[i];
         const Point mid = (a + b) * 0.5f;
         if(health > 0)
            setColor(teamColor);
         else
            setColor(Color(teamColor.r * 0.2f, teamColor.g * 0.2f, teamColor.b * 0.2f));
         emitShape(PrimitiveMode::Lines, {a, b});

         Point along = b - a;
         along.normalize();
         // The bar uses the current colour, so it must precede the switch to grey for the spoke.
         // Half health gives 7 of 14 dashes, and a full health of zero or less gives none instead
         // of a division by zero.
         renderHealthBar(along, mid, fullPanelHealth > 0 ? health / fullPanelHealth : 0, 0.3f * unit, 0.07f * unit);

         if(health > 0) {
            setColor(Colors::gray20);
            emitShape(PrimitiveMode::Lines, {mid, pos});
         }
      }
   }

   // Taking the remainder before converting to float keeps precision at large times. Both periods
   // are powers of two, so the phases also run on smoothly when the 32-bit time wraps. With time
   // in milliseconds, a turn takes about 16.4 seconds and the fade circles about once a second.
   const F32 turnPhase = FloatTau * F32(time % 16384) / 16384;
   const F32 startPhase = FloatTau * (1 - F32(time % 1024) / 1024);
   const F32 rx = 0.2f * unit, ry = 0.4f * unit;
   for(S32 k = 0; k < 5; k++) {
      const F32 a = FloatTau * F32(k) / 5;
      const F32 turn = a + turnPhase;
      const F32 ct = std::cos(turn), st = std::sin(turn);
      // The ellipses are 72 degrees apart, but their starting points shift by twice that, so the
      // bright ends are not all at the same place on their curves.
      const F32 start = 2 * a + startPhase;
      backend->begin(PrimitiveMode::LineLoop);
      for(S32 step = 0;; step++) {
         const F32 along = F32(step) * CurveStep;
         // The full turn is left out because the line loop itself joins the last vertex to the
         // first.
         if(!(along < FloatTau))
            break;
         const F32 x = rx * std::cos(start + along), y = ry * std::sin(start + along);
         // Opacity grows from 0 at the start towards 1, giving a fading tail that moves as the
         // start phase changes.
         setColor(teamColor, along / FloatTau);
         backend->vertex(pos.x + x * ct - y * st, pos.y + x * st + y * ct);
      }
      backend->end();
   }

   setColor(Colors::gray80);
   // At unit 100 the radius is 42, just outside the ellipses' reach of 40.
   drawCircle(pos, 0.4f * unit + 2);
}

void renderCoreSimple(const Point &pos, const Color &teamColor, S32 size)
{
   setColor(Colors::white);
   // Both radii use whole-number division: size 25 gives 12 here and 5 for the circle.
   drawPolygon(pos, 10, F32(size / 2), 0);
   setColor(teamColor);
   drawCircle(pos, F32(size / 5));
}

namespace {

void paintCore(Canvas &, const CoreDrawing &d)
{
   renderCore(d.pos, d.size, d.teamColor, d.clockMs, d.panelGeometry, d.panelHealth, d.fullPanelHealth);
}

void paintCoreSimple(Canvas &, const CoreSimpleDrawing &d)
{
   // The cast drops any fraction of the size before those divisions.
   renderCoreSimple(d.pos, d.color, S32(d.size));
}

const PainterRegistration<CoreDrawing> corePainter(&paintCore);
const PainterRegistration<CoreSimpleDrawing> coreSimplePainter(&paintCoreSimple);

}  // namespace

}  // namespace Orv
