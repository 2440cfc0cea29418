// The game view's drawing and the effects' upkeep:
//   - FXManager::idle with both spark pools full (8191 points, 8190 line records), no window;
//   - the effects' spark pass (two client-array draws of about 16k vertices) through OpenGL;
//   - a busy frame through OpenGL: 500 wall pieces, 32 ships with their engine trails, 200
//     bullets and full effects (both pools, debris, texts, teleport-in whirls).
// The OpenGL ones run on Mesa's software renderer on a virtual X display of its own, the game's
// window at 800 x 600; each frame is cleared, finished (glFinish) and swapped.
//
//   build/bench/bench_client_render_frame
#include "bench/BenchWindow.h"
#include "client/fx/EngineTrailPainter.h"
#include "client/fx/FXManager.h"
#include "client/gfx/DrawPrimitives.h"
#include "client/render/PainterShapes.h"
#include "client/render/ship/ShipPainter.h"
#include "client/render/weapons/WeaponPainters.h"
#include "net/Random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Orv;
using BenchSupport::runFrames;
using BenchSupport::window;

namespace {

F32 rnd(F32 scale)
{
   return Wexor::randomUnitFloat() * scale;
}

// Sparks that outlive the benchmark, spread over the canvas.
void fillPools(FXManager &fx)
{
   for(S32 i = 0; i < FXManager::MaxPoints; i++)
      fx.addParticle(Point(rnd(800), rnd(600)), Point(rnd(40) - 20, rnd(40) - 20), Color(1, rnd(1), 0), 1e9f,
                     ParticleKind::Point);
   for(S32 i = 0; i < FXManager::MaxLineRecords / 2; i++)
      fx.addParticle(Point(rnd(800), rnd(600)), Point(rnd(800) - 400, rnd(800) - 400), Color(1, 0.8f, 0.45f), 1e9f,
                     ParticleKind::Line);
}

struct Scene {
   std::vector<std::vector<Point>> wallFills;  // two triangles a piece
   std::vector<Point> wallEdges;
   struct ShipState {
      Point pos;
      F32 angle;
      Color color;
      std::vector<EngineTrail::Node> trails[2];
   };
   std::vector<ShipState> ships;
   std::vector<Point> bullets;
   std::unique_ptr<FXManager> fx = std::make_unique<FXManager>();

   Scene()
   {
      for(S32 i = 0; i < 500; i++) {
         const Point c(rnd(800), rnd(600));
         const F32 a = rnd(FloatTau);
         const Point along(std::cos(a) * 20, std::sin(a) * 20), across(-std::sin(a) * 5, std::cos(a) * 5);
         const Point p[4] = {c - along - across, c + along - across, c + along + across, c - along + across};
         wallFills.push_back({p[0], p[1], p[2], p[0], p[2], p[3]});
         for(S32 k = 0; k < 4; k++) {
            wallEdges.push_back(p[k]);
            wallEdges.push_back(p[(k + 1) % 4]);
         }
      }
      for(S32 i = 0; i < 32; i++) {
         ShipState s;
         s.pos = Point(50 + F32(i % 8) * 100, 75 + F32(i / 8) * 150);
         s.angle = rnd(FloatTau);
         s.color = i % 2 ? Color(0, 0, 1) : Color(1, 0, 0);
         for(auto &trail : s.trails)
            for(S32 k = 0; k < 15; k++) {
               EngineTrail::Node node;
               node.pos = s.pos + Point(F32(k) * 4, F32(k) * 2);
               node.boosted = k % 3 == 0;
               trail.push_back(node);
            }
         ships.push_back(s);
      }
      for(S32 i = 0; i < 200; i++)
         bullets.push_back(Point(rnd(800), rnd(600)));

      fillPools(*fx);
      for(S32 i = 0; i < 20; i++)
         fx->addDebrisPiece({Point(0, 0), Point(0, 10)}, Color(1, 0, 0), Point(rnd(800), rnd(600)), Point(0, 0), 1e6f,
                            rnd(6), 2);
      for(S32 i = 0; i < 5; i++)
         fx->addTextEffect("100 POINTS!", Color(0.8f, 0, 0), Point(rnd(800), rnd(600)));
      fx->addTeleportInEffect(Point(200, 200), 0);
      fx->addTeleportInEffect(Point(600, 400), 1);
      fx->idle(100);
   }

   void draw(U32 time) const
   {
      // Walls as the wall manager draws them: each piece's fill, then every edge at once.
      setColor(Color(0.5f, 0.5f, 1));
      for(const std::vector<Point> &fill : wallFills)
         drawPointVector(fill, PrimitiveMode::Triangles);
      setColor(Color(0, 0, 1));
      drawPointVector(wallEdges, PrimitiveMode::Lines);

      fx->render(0);
      const F32 thrust[4] = {0.7f, 0, 0.3f, 0};
      for(const ShipState &s : ships) {
         renderEngineTrail(s.trails[0]);
         renderEngineTrail(s.trails[1]);
         SavedMatrix saved;
         translateBy(s.pos);
         rotateBy(s.angle - FloatHalfPi);
         renderShip(thrust, s.color, 1, 0.75f, 24, time, true, false, false, false);
      }
      for(size_t i = 0; i < bullets.size(); i++)
         renderProjectile(S32(i % 4), bullets[i], time);
      fx->render(1);
   }
};

void BM_FxIdleFullPools(benchmark::State &state)
{
   std::unique_ptr<FXManager> fx = std::make_unique<FXManager>();
   fillPools(*fx);
   for(auto _ : state)
      fx->idle(10);
   state.SetItemsProcessed(state.iterations() * (FXManager::MaxPoints + FXManager::MaxLineRecords));
}
BENCHMARK(BM_FxIdleFullPools)->Unit(benchmark::kMicrosecond);

void BM_FxSparkPass(benchmark::State &state)
{
   std::unique_ptr<FXManager> fx = std::make_unique<FXManager>();
   fillPools(*fx);
   runFrames(state, [&] { fx->render(1); });
}
BENCHMARK(BM_FxSparkPass)->Unit(benchmark::kMillisecond);

void BM_BusyGameFrame(benchmark::State &state)
{
   Scene scene;
   U32 time = 0;
   runFrames(state, [&] { scene.draw(time += 10); });
}
BENCHMARK(BM_BusyGameFrame)->Unit(benchmark::kMillisecond);

void BM_EmptyFrame(benchmark::State &state)
{
   runFrames(state, [] {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
