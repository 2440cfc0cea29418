// Grid database queries with 10 000 objects: screen-sized area queries and line-of-sight rays.
// BM_CrowdedMoves: what a crowded fight asks of the grid, 127 ships packed into 400 by 400
// units (a few cells, each holding dozens of entries) among walls and bullets, every ship
// searching around itself and then moving a little, as a server tick's collision searches do.
#include "core/GridDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace Orv;

namespace {

struct BoxObject : DatabaseObject {
   explicit BoxObject(U8 type) { setObjectTypeNumber(type); }
   bool getCollisionPoly(std::vector<Point> &poly) const override
   {
      const Rect &r = getExtent();
      poly = {r.min, Point(r.max.x, r.min.y), r.max, Point(r.min.x, r.max.y)};
      return true;
   }
};

bool isWall(U8 t)
{
   return t == 2;
}

bool anyType(U8)
{
   return true;
}

// 10 000 objects over a 20 000-unit world: a fifth of them walls up to 400 long, the rest small
// items; five times wider than the grid's wrap.
struct World {
   GridDatabase db;
   std::vector<std::unique_ptr<BoxObject>> objects;
   World()
   {
      std::mt19937 rng(10000);
      std::uniform_real_distribution<F32> pos(-10000, 10000), small(5, 40), big(20, 400);
      for(int i = 0; i < 10000; i++) {
         bool wall = i % 5 == 0;
         auto o = std::make_unique<BoxObject>(wall ? 2 : 10);
         Point p(pos(rng), pos(rng));
         F32 w = wall ? big(rng) : small(rng), h = wall ? 20 : small(rng);
         if(wall && i % 2)
            std::swap(w, h);
         o->addToDatabase(&db, Rect(p, p + Point(w, h)));
         objects.push_back(std::move(o));
      }
   }
};

World &world()
{
   static World w;
   return w;
}

void BM_AreaQuery(benchmark::State &state)
{
   World &w = world();
   std::mt19937 rng(1);
   std::uniform_real_distribution<F32> pos(-10000, 9200);
   Vector<DatabaseObject *> found;
   size_t total = 0;
   for(auto _ : state) {
      Point p(pos(rng), pos(rng));
      found.clear();
      w.db.findObjects(anyType, found, Rect(p, p + Point(800, 600)));
      total += found.size();
   }
   state.counters["found/query"] = (F64)total / state.iterations();
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AreaQuery);

void BM_LineOfSight(benchmark::State &state)
{
   World &w = world();
   std::mt19937 rng(2);
   std::uniform_real_distribution<F32> pos(-10000, 10000), off(-1000, 1000);
   size_t blocked = 0;
   for(auto _ : state) {
      Point a(pos(rng), pos(rng));
      Point b = a + Point(off(rng), off(rng));
      blocked += !w.db.pointCanSeePoint(a, b);
   }
   state.counters["blocked"] = (F64)blocked / state.iterations();
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineOfSight);

void BM_FindObjectLOSWalls(benchmark::State &state)
{
   World &w = world();
   std::mt19937 rng(3);
   std::uniform_real_distribution<F32> pos(-10000, 10000), off(-1000, 1000);
   for(auto _ : state) {
      Point a(pos(rng), pos(rng));
      F32 t;
      Point n;
      benchmark::DoNotOptimize(w.db.findObjectLOS(isWall, 0, true, a, a + Point(off(rng), off(rng)), t, n));
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindObjectLOSWalls);

void BM_MoveObject(benchmark::State &state)
{
   World &w = world();
   std::mt19937 rng(4);
   std::uniform_int_distribution<size_t> pick(0, w.objects.size() - 1);
   std::uniform_real_distribution<F32> step(-20, 20);
   for(auto _ : state) {
      BoxObject *o = w.objects[pick(rng)].get();
      Rect r = o->getExtent();
      Point d(step(rng), step(rng));
      o->setExtent(Rect(r.min + d, r.max + d));
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveObject);

void BM_CrowdedMoves(benchmark::State &state)
{
   GridDatabase db;
   std::mt19937 rng(127);
   std::uniform_real_distribution<F32> around(-200, 200), wide(-2000, 2000), step(-4, 4);
   std::vector<std::unique_ptr<BoxObject>> ships, others;
   const Point centre(2300, 2400);  // a corner of four cells
   const F32 half = 34;             // a ship's extent: its radius and a margin
   for(int i = 0; i < 127; i++) {
      ships.push_back(std::make_unique<BoxObject>(10));
      Point p = centre + Point(around(rng), around(rng));
      ships.back()->addToDatabase(&db, Rect(p - Point(half, half), p + Point(half, half)));
   }
   for(int i = 0; i < 300; i++) {
      bool wall = i % 3 == 0;
      others.push_back(std::make_unique<BoxObject>(wall ? 2 : 11));
      Point p = centre + Point(wide(rng), wide(rng));
      F32 w = wall ? 300 : 4;
      others.back()->addToDatabase(&db, Rect(p, p + Point(w, wall ? 20 : 4)));
   }
   // Each ship steps back and forth, so that every iteration sees the same crowd.
   std::vector<Point> steps;
   for(size_t i = 0; i < ships.size(); i++)
      steps.emplace_back(step(rng), step(rng));
   Vector<DatabaseObject *> found;
   size_t total = 0;
   F32 sign = 1;
   for(auto _ : state) {
      for(size_t i = 0; i < ships.size(); i++) {
         BoxObject *ship = ships[i].get();
         Rect r = ship->getExtent();
         found.clear();
         Rect query(r.getCenter() - Point(28, 28), r.getCenter() + Point(28, 28));
         db.findObjects(anyType, found, query);
         total += found.size();
         Point d = steps[i] * sign;
         ship->setExtent(Rect(r.min + d, r.max + d));
      }
      sign = -sign;
   }
   state.counters["found/search"] = (F64)total / F64(state.iterations()) / 127;
   state.SetItemsProcessed(state.iterations() * 127);
}
BENCHMARK(BM_CrowdedMoves);

}  // namespace

BENCHMARK_MAIN();
