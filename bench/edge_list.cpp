// The outline of all walls: Barrier::rebuildEdgeList over levels of 100, 500 and 1000 line-wall
// segments (a maze of overlapping corridor walls), and the editor's wall-segment manager
// rebuilding its edges for the same walls. Aim: under 20 ms at 1000 walls.
#include "bench/BenchLevel.h"
#include "objects/walls/WallItem.h"
#include "objects/walls/WallSegmentManager.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Orv;
using namespace Wexor;

namespace {

void BM_RebuildEdgeList(benchmark::State &state)
{
   GameSettings settings;
   BenchGame game(&settings);
   // The walls are built once, before the timed loop, so the figure covers only the edge rebuild.
   for(const WallRec &record : makeWalls(S32(state.range(0))))
      record.constructWalls(&game);
   for(auto _ : state) {
      Barrier::rebuildEdgeList(&game);
      benchmark::DoNotOptimize(Barrier::getWallEdgePoints().data());
   }
   state.counters["barriers"] = game.getGameObjDatabase()->getObjectCount();
   // Two consecutive points make one edge, so 8 points count as 4 edges.
   state.counters["edges"] = F32(Barrier::getWallEdgePoints().size() / 2);
}
BENCHMARK(BM_RebuildEdgeList)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_WallSegmentManagerRebuildEdges(benchmark::State &state)
{
   GameSettings settings;
   BenchGame game(&settings);
   GridDatabase database(true);
   WallSegmentManager *manager = WallSegmentManager::of(&database);
   std::vector<std::unique_ptr<WallItem>> walls;
   for(const WallRec &record : makeWalls(S32(state.range(0)))) {
      auto wall = std::make_unique<WallItem>();
      // The coordinates are a flat x, y list: {0, 0, 50, 0} gives vertices at i = 0 and i = 2. The
      // i + 1 test keeps an odd trailing value from being read as half a pair.
      for(size_t i = 0; i + 1 < record.verts.size(); i += 2)
         wall->getGeometry()->addVert(Point(record.verts[i], record.verts[i + 1]));
      wall->setWidth(40);
      wall->addToGame(&game, &database);
      wall->computeExtendedEndPoints();
      walls.push_back(std::move(wall));
   }
   // Runs untimed after every wall has its vertices, width and end points, so that the loop
   // measures rebuildEdges alone.
   manager->recomputeAllWallGeometry(&database);
   for(auto _ : state)
      manager->rebuildEdges();
   state.counters["segments"] = F32(manager->getWallSegments().size());
   // The unique_ptrs own the walls, so each leaves the game before the vector deletes it, while
   // game and database still exist.
   for(auto &wall : walls)
      wall->removeFromGame();
}
BENCHMARK(BM_WallSegmentManagerRebuildEdges)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
