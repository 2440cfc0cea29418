/*
 * Draws a teleporter as a whirl of 100 tapering streaks, with optional beams to its destinations
 * underneath. The streaks' random traits are made once and shared, and each frame works out their
 * places from the time alone, so no particle is stepped or stored between frames. The radius
 * fraction shrinks the whirl and pales its colours together. Beams are painted first so that the
 * whirl lies over them.
 */
#include "client/render/zones/TeleporterPainter.h"

#include "client/gfx/DrawPrimitives.h"
#include "core/Canvas.h"
#include "core/Color.h"
#include "net/Random.h"
#include "objects/zones/TeleporterDrawing.h"

#include <algorithm>
#include <cmath>

namespace Orv {

namespace {

struct WhirlParticle {
   F32 phase;   ///< radians
   F32 speed;   ///< radians per second
   F32 period;  ///< seconds
   F32 offset;  ///< seconds, 0..period
   S32 color;   ///< 0..5
};

constexpr S32 WhirlParticleCount = 100;

// Shared by every teleporter, made on first use.
const WhirlParticle *whirlParticles()
{
   // A function-local static is built once, on the first call, so the random numbers are drawn
   // then and the returned pointer stays valid until the program ends.
   static const struct Particles {
      WhirlParticle p[WhirlParticleCount];
      Particles()
      {
         for(WhirlParticle &w : p) {
            w.phase = Wexor::randomUnitFloat() * FloatTau;
            w.speed = 0.5f + 2 * Wexor::randomUnitFloat();
            w.period = 2.5f + 5 * Wexor::randomUnitFloat();
            // The offset is a share of the period, which must therefore be set first. It spreads
            // the particles over their cycles so that they do not all start together.
            w.offset = Wexor::randomUnitFloat() * w.period;
            // The cap keeps the index inside the six colours of a row.
            w.color = S32(std::min<U32>(Wexor::randomRange(0, 5), 5));
         }
      }
   } particles;
   return particles.p;
}

// Row 1 serves type 1 and row 0 every other type.
const Color TeleporterColors[2][6] = {
   {Color(0, 0.25f, 0.8f), Color(0, 0.5f, 1), Color(0, 0, 1), Color(0, 1, 1), Color(0, 0.5f, 0.5f), Color(0, 0, 1)},
   {Color(1, 0, 0.5f), Color(1, 0, 1), Color(0, 0, 1), Color(0.5f, 0, 1), Color(0, 0, 0.5f), Color(1, 0, 0)},
};

// Half the width of a streak at its head; it narrows to nothing at its tail.
constexpr F32 StreakHalfWidth = 1.5f;

void renderBeams(const Point &pos, F32 beamAlpha, const std::vector<Point> &destinations)
{
   DrawBackend *backend = getDrawBackend();
   backend->setPolygonSmoothing(true);
   for(const Point &dest : destinations) {
      Point along = dest - pos;
      // A destination at the teleporter itself gives no direction to normalize, so it gets no
      // beam.
      if(along.lenSquared() == 0)
         continue;
      along.normalize();
      const Point side(-along.y * 6, along.x * 6);
      // The beam keeps its alpha for three quarters of the way and fades over the rest: with a
      // destination 400 units off, it starts to fade at 300.
      const Point mid = pos + (dest - pos) * 0.75f;
      backend->begin(PrimitiveMode::Quads);
      setColor(Colors::white, beamAlpha / 4);
      emitVertex(pos + side);
      emitVertex(pos - side);
      emitVertex(mid - side);
      emitVertex(mid + side);
      emitVertex(mid + side);
      emitVertex(mid - side);
      // Colour applies to the vertices that follow, so only the far end becomes transparent and
      // the second quad blends toward it.
      setColor(Colors::white, 0);
      emitVertex(dest - side);
      emitVertex(dest + side);
      backend->end();
   }
   backend->setPolygonSmoothing(false);
}

}  // namespace

void renderTeleporter(const Point &pos, U32 type, bool spinDirection, U32 time, F32 beamAlpha, F32 radiusFraction,
                      F32 radius, F32 alpha, const std::vector<Point> &destinations)
{
   if(beamAlpha > 0)
      renderBeams(pos, beamAlpha, destinations);

   // The colours pale toward white as the whirl shrinks: full colour at the full radius.
   const F32 f = radiusFraction;
   Color colors[6];
   for(S32 i = 0; i < 6; i++)
      colors[i].interp(f, TeleporterColors[type == 1 ? 1 : 0][i], Colors::white);

   const WhirlParticle *particles = whirlParticles();
   // Double precision keeps the motion smooth when the time grows large; the remainders below are
   // taken before narrowing to F32.
   const double t = double(time) / 1000;
   const F32 side = spinDirection ? 1 : -1;
   DrawBackend *backend = getDrawBackend();
   for(S32 i = 0; i < WhirlParticleCount; i++) {
      const WhirlParticle &p = particles[i];
      // Life falls from 1 to 0 over each period and then restarts: with period 5 and t + offset =
      // 7, the remainder 2 gives 0.6. The radius follows it, so a streak moves from the rim to the
      // centre.
      const F32 life = F32((p.period - std::fmod(t + p.offset, double(p.period))) / p.period);
      // A streak fades in over the first tenth of its life, 0.95 giving 0.5, so its jump back to
      // the rim is not seen.
      const F32 fade = life > 0.9f ? 10 * (1 - life) : 1;
      const F32 headAngle = F32(std::fmod(t * p.speed + p.phase, double(FloatTau)));
      const F32 r = f * radius * life;
      // The angle a streak covers, in radians: faster particles trail longer, and a shrunken whirl
      // stretches them up to double.
      const F32 sweep = (2 - f) / 2 * (fade + 0.05f) * p.speed;
      // About one segment per 10 units of arc: r = 100 and sweep = 1.05 give 10. The minimum of 2
      // keeps short streaks drawable and the division below away from zero.
      const S32 segments = std::max(2, S32(r * sweep / 10));
      const Color &color = colors[p.color];

      backend->begin(PrimitiveMode::TriangleStrip);
      for(S32 k = 0; k <= segments; k++) {
         const F32 along = F32(k) / F32(segments);  // 0 at the head, 1 at the tail
         const F32 a = headAngle + side * sweep * along;
         const F32 half = StreakHalfWidth * (1 - along);
         const Point u(std::cos(a), std::sin(a));
         setColor(color, alpha * fade * (1 - along));
         // Two vertices per step, outside and inside the arc, form the strip; they meet at the
         // tail, where half is 0.
         emitVertex(pos + u * (r + half));
         emitVertex(pos + u * (r - half));
      }
      backend->end();
   }
}

namespace {

void paintTeleporter(Canvas &, const TeleporterDrawing &d)
{
   // The zoom fraction serves as the beam alpha, so destinations show only while it is above 0.
   renderTeleporter(d.intake, d.kind, d.inUse, d.elapsedMs, d.commanderZoomFraction, d.radiusFraction, d.radius, 1,
                    d.destinations);
}

const PainterRegistration<TeleporterDrawing> teleporterPainter(&paintTeleporter);

}  // namespace

}  // namespace Orv
