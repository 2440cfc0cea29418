// Robot navigation zones: building the zones of levels whose open space triangulates into about
// 1k, 10k and 50k triangles (the last needs more polygons than zones are allowed and takes the
// single-triangle zones joined by geometry), and of a level of 500 walls, mesh included (aim:
// under 50 ms), of a 2,000-wall level of the kind the editor makes and of levels of long walls
// that all cross; route searches per second on a grid of 10000 zones.
#include "bench/BenchLevel.h"
#include "core/Game.h"
#include "core/GameSettings.h"
#include "core/geom/GeomUtils.h"
#include "objects/walls/Barrier.h"
#include "script/nav/BotNavMeshZone.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

/// A server game with a zone database.
class NavBenchGame : public BenchGame {
public:
   explicit NavBenchGame(GameSettings *settings) : BenchGame(settings) {}
   ~NavBenchGame() override { clearZones(); }

   void clearZones()
   {
      while(zones.getObjectCount() > 0) {
         DatabaseObject *zone = zones.getObjectByIndex(zones.getObjectCount() - 1);
         zone->removeFromDatabase();
         destroyObject(dynamic_cast<GameObject *>(zone));
      }
   }

   void addLineWall(const std::vector<Point> &points, F32 width)
   {
      std::vector<F32> coords;
      for(const Point &p : points) {
         coords.push_back(p.x);
         coords.push_back(p.y);
      }
      WallRec(coords, width, false).constructWalls(this);
   }

   /// Triangles of the level's open space, as the build makes them.
   S32 countTriangles()
   {
      Rect bounds = getWorldExtents();
      bounds.expandToInt(Point(30, 30));
      std::vector<std::vector<Point>> buffers, united;
      std::vector<F32> markers;
      Vector<DatabaseObject *> found;
      getGameObjDatabase()->findObjects(BarrierType, found);
      for(DatabaseObject *object : found) {
         Barrier *barrier = dynamic_cast<Barrier *>(object);
         if(!barrier)
            continue;
         buffers.push_back(barrier->getBufferForBotZone());
         markers.push_back(barrier->getExtent().getCenter().x);
         markers.push_back(barrier->getExtent().getCenter().y);
      }
      TriangleData triangles;
      if(!mergePolygons(buffers, united) || !triangulateRegion(united, bounds, markers, triangles))
         return 0;
      return triangles.triangleCount;
   }

   GridDatabase zones;
};

/// A frame around an n by n field of short posts 150 apart.
void addPostField(NavBenchGame &game, S32 n)
{
   F32 size = F32(n * 150 + 150);
   game.addLineWall({Point(0, 0), Point(size, 0), Point(size, size), Point(0, size), Point(0, 0)}, 40);
   for(S32 i = 1; i <= n; i++)
      for(S32 j = 1; j <= n; j++) {
         Point p(F32(i * 150), F32(j * 150));
         game.addLineWall({p, p + Point(30, 10)}, 10);
      }
}

/// 500 line-wall segments crossing and overlapping on a lattice (the level the wall-outline
/// benchmark uses).
void addMaze(NavBenchGame &game)
{
   for(const WallRec &wall : makeWalls(500))
      wall.constructWalls(&game);
}

void runBuild(benchmark::State &state, NavBenchGame &game, bool notDedicated)
{
   game.computeWorldObjectExtents();
   for(auto _ : state) {
      state.PauseTiming();
      game.clearZones();
      state.ResumeTiming();
      if(!BotNavMeshZone::buildZones(&game, &game.zones, notDedicated))
         state.SkipWithError("the zones were not built");
   }
   state.counters["triangles"] = game.countTriangles();
   state.counters["zones"] = game.zones.getObjectCount();
}

void BM_ZoneBuildPostField(benchmark::State &state)
{
   GameSettings settings;
   NavBenchGame game(&settings);
   addPostField(game, S32(state.range(0)));
   runBuild(state, game, false);
}

void BM_ZoneBuildMaze(benchmark::State &state)
{
   GameSettings settings;
   NavBenchGame game(&settings);
   addMaze(game);
   state.counters["segments"] = 500;
   runBuild(state, game, state.range(0) != 0);
}

/// The 2,000-wall level of the kind the editor makes.
void BM_ZoneBuildEditorLevel(benchmark::State &state)
{
   GameSettings settings;
   NavBenchGame game(&settings);
   for(const WallRec &wall : makeEditorWalls())
      wall.constructWalls(&game);
   runBuild(state, game, false);
}

/// Long walls that all cross each other.
void BM_ZoneBuildCrossingWalls(benchmark::State &state)
{
   GameSettings settings;
   NavBenchGame game(&settings);
   for(const WallRec &wall : makeCrossingWalls(S32(state.range(0))))
      wall.constructWalls(&game);
   runBuild(state, game, false);
}

/// A grid of 100 by 100 square zones, each joined to the four beside it; random searches between
/// any two zones.
void BM_RouteSearchGrid(benchmark::State &state)
{
   const S32 side = 100;
   std::vector<std::unique_ptr<BotNavMeshZone>> owned;
   std::vector<BotNavMeshZone *> zones;
   for(S32 y = 0; y < side; y++)
      for(S32 x = 0; x < side; x++) {
         auto zone = std::make_unique<BotNavMeshZone>(U16(y * side + x));
         Point corner(F32(x * 100), F32(y * 100));
         for(const Point &p : {Point(0, 0), Point(100, 0), Point(100, 100), Point(0, 100)})
            zone->getGeometry()->addVert(corner + p);
         zone->addToGame(nullptr, nullptr);
         zones.push_back(zone.get());
         owned.push_back(std::move(zone));
      }
   auto join = [&](S32 a, S32 b) {
      Point middle = (zones[a]->getCenter() + zones[b]->getCenter()) * 0.5f;
      for(auto [from, to] : {std::make_pair(a, b), std::make_pair(b, a)}) {
         NeighboringZone record;
         record.borderStart = record.borderEnd = record.borderCenter = middle;
         record.zoneID = U16(to);
         record.center = zones[to]->getCenter();
         record.distTo = zones[from]->getCenter().distanceTo(middle);
         zones[from]->addNeighbor(record);
      }
   };
   for(S32 y = 0; y < side; y++)
      for(S32 x = 0; x < side; x++) {
         if(x + 1 < side)
            join(y * side + x, y * side + x + 1);
         if(y + 1 < side)
            join(y * side + x, (y + 1) * side + x);
      }

   std::mt19937 random(7);
   size_t waypoints = 0;
   for(auto _ : state) {
      S32 from = S32(random() % zones.size()), to = S32(random() % zones.size());
      Vector<Point> route = BotNavMeshZone::findRoute(zones, from, to, zones[to]->getCenter());
      waypoints += route.size();
      benchmark::DoNotOptimize(route.size());
   }
   state.SetItemsProcessed(state.iterations());
   state.counters["waypoints"] = benchmark::Counter(F64(waypoints) / F64(state.iterations()));
}

}  // namespace

BENCHMARK(BM_ZoneBuildPostField)->Arg(10)->Arg(32)->Arg(72)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoneBuildMaze)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoneBuildEditorLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoneBuildCrossingWalls)->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteSearchGrid)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
