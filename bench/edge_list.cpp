// The outline of all walls: Barrier::rebuildEdgeList over levels of 100, 500 and 1000 line-wall
// segments (a maze of overlapping corridor walls), and the editor's wall-segment manager
// rebuilding its edges for the same walls. Aim: under 20 ms at 1000 walls.
#include "core/Game.h"
#include "core/GameSettings.h"
#include "core/Team.h"
#include "objects/walls/Barrier.h"
#include "objects/walls/WallItem.h"
#include "objects/walls/WallSegmentManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace Orv;
using namespace Wexor;

namespace {

class BenchGame : public Game {
public:
   explicit BenchGame(GameSettings *settings) : Game(Address(IPProtocol, Address::Localhost, 0), settings) {}
   ~BenchGame() override { cleanUp(); }
   AbstractTeam *createTeam() override { return new Team; }
   bool processPseudoItem(S32, const char **, const std::string &, GridDatabase *) override { return false; }
   bool isServer() const override { return true; }
   void idle(U32) override {}
   MasterConnection *createMasterConnection() override { return nullptr; }
};

// n walls of width 40 on a 100-unit lattice: runs of 1 to 4 segments that cross and overlap.
std::vector<WallRec> makeWalls(S32 n)
{
   std::mt19937 random(12345);
   std::uniform_int_distribution<int> cell(0, 40), turn(0, 3), steps(1, 4);
   std::vector<WallRec> records;
   S32 segments = 0;
   while(segments < n) {
      std::vector<F32> verts;
      F32 x = F32(cell(random) * 100), y = F32(cell(random) * 100);
      verts.push_back(x);
      verts.push_back(y);
      S32 count = std::min(steps(random), n - segments);
      for(S32 i = 0; i < count; i++) {
         int d = turn(random);
         x += d == 0 ? 200 : d == 1 ? -200 : 0;
         y += d == 2 ? 200 : d == 3 ? -200 : 0;
         verts.push_back(x);
         verts.push_back(y);
      }
      segments += count;
      records.emplace_back(verts, 40.0f, false);
   }
   return records;
}

void BM_RebuildEdgeList(benchmark::State &state)
{
   GameSettings settings;
   BenchGame game(&settings);
   for(const WallRec &record : makeWalls(S32(state.range(0))))
      record.constructWalls(&game);
   for(auto _ : state) {
      Barrier::rebuildEdgeList(&game);
      benchmark::DoNotOptimize(Barrier::getWallEdgePoints().data());
   }
   state.counters["barriers"] = game.getGameObjDatabase()->getObjectCount();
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
      for(size_t i = 0; i + 1 < record.verts.size(); i += 2)
         wall->getGeometry()->addVert(Point(record.verts[i], record.verts[i + 1]));
      wall->setWidth(40);
      wall->addToGame(&game, &database);
      wall->computeExtendedEndPoints();
      walls.push_back(std::move(wall));
   }
   manager->recomputeAllWallGeometry(&database);
   for(auto _ : state)
      manager->rebuildEdges();
   state.counters["segments"] = F32(manager->getWallSegments().size());
   for(auto &wall : walls)
      wall->removeFromGame();
}
BENCHMARK(BM_WallSegmentManagerRebuildEdges)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
