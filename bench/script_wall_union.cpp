// What uniting the walls costs, and what measuring that cost costs: OutlineComplexity and
// mergePolygons over the walls' collision outlines (what a client unites) and their robot-zone
// buffers (what the server's zone builder unites) for each level the game ships, a 2,000-wall
// level of the kind the editor makes, and levels of long walls that all cross (the kind that
// stalled servers and clients). The figures choose OutlineComplexity's limits: every real level
// far below them, the union at the limits well under a second.
#include "bench/BenchLevel.h"
#include "core/FolderManager.h"
#include "core/geom/GeomUtils.h"
#include "core/geom/OutlineComplexity.h"
#include "multiplayer/ServerGame.h"
#include "script/ScriptHost.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Orv;

namespace {

const std::string LevelFolder = std::string(PLAXOR_SOURCE_DIR) + "/data/levels";

struct Outlines {
   std::vector<std::vector<Point>> collision;
   std::vector<std::vector<Point>> buffers;
};

Outlines outlinesOf(Game &game)
{
   Outlines outlines;
   Wexor::Vector<DatabaseObject *> walls;
   game.getGameObjDatabase()->findObjects(isWallType, walls);
   for(DatabaseObject *object : walls)
      if(Barrier *barrier = dynamic_cast<Barrier *>(object)) {
         std::vector<Point> poly;
         barrier->getCollisionPoly(poly);
         outlines.collision.push_back(poly);
         outlines.buffers.push_back(barrier->getBufferForBotZone());
      }
   return outlines;
}

void count(benchmark::State &state, const Outlines &outlines)
{
   OutlineComplexity collision(outlines.collision), buffers(outlines.buffers);
   state.counters["edges"] = double(collision.getEdges());
   state.counters["crossings"] = double(collision.getCrossings());
   state.counters["pairs"] = double(collision.getClosePairs());
   state.counters["zoneEdges"] = double(buffers.getEdges());
   state.counters["zoneCrossings"] = double(buffers.getCrossings());
   state.counters["zonePairs"] = double(buffers.getClosePairs());
}

/// A dedicated server game hosting the bundled levels, made once for the program.
struct BundledServer {
   GameSettings settings;
   std::unique_ptr<ServerGame> game;
   std::vector<std::string> levels;

   BundledServer()
   {
      ScriptHost::install();
      std::vector<std::string> words = {"-leveldir", LevelFolder, "-scriptsdir",
                                        std::string(PLAXOR_SOURCE_DIR) + "/data/scripts", "-robotdir",
                                        std::string(PLAXOR_SOURCE_DIR) + "/data/robots"};
      settings.parseCmdLineParams(words);
      settings.resolveSettings();
      resolveFolders(&settings);
      levels = settings.getLevelListFromFolder(LevelFolder);
      game.reset(
         new ServerGame(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), &settings, false, true));
      game->setLevelList(levels);
      game->setHostingModePhase(ServerGame::LoadingLevels);
      for(size_t i = 0; i <= levels.size() && game->getHostingModePhase() == ServerGame::LoadingLevels; i++)
         game->loadNextLevelInfo();
   }
};

BundledServer &server()
{
   static BundledServer instance;
   return instance;
}

/// The measure of a bundled level's walls.
void BM_BundledLevelMeasure(benchmark::State &state)
{
   ServerGame &game = *server().game;
   const S32 index = S32(state.range(0));
   if(index >= game.getLevelCount()) {
      state.SkipWithError("no such level");
      return;
   }
   game.cycleLevel(index);
   state.SetLabel(game.getLevelFileNameFromIndex(index));
   Outlines outlines = outlinesOf(game);
   for(auto _ : state)
      benchmark::DoNotOptimize(OutlineComplexity(outlines.buffers).isWithinLimits());
   count(state, outlines);
}
BENCHMARK(BM_BundledLevelMeasure)->DenseRange(0, 12)->Unit(benchmark::kMillisecond);

Outlines outlinesOf(const std::vector<WallRec> &records)
{
   GameSettings settings;
   BenchGame game(&settings);
   for(const WallRec &record : records)
      record.constructWalls(&game);
   return outlinesOf(game);
}

void BM_EditorLevelMeasure(benchmark::State &state)
{
   Outlines outlines = outlinesOf(makeEditorWalls());
   for(auto _ : state)
      benchmark::DoNotOptimize(OutlineComplexity(outlines.buffers).isWithinLimits());
   count(state, outlines);
}
BENCHMARK(BM_EditorLevelMeasure)->Unit(benchmark::kMillisecond);

void BM_EditorLevelUnion(benchmark::State &state)
{
   Outlines outlines = outlinesOf(makeEditorWalls());
   std::vector<std::vector<Point>> united;
   for(auto _ : state)
      benchmark::DoNotOptimize(mergePolygons(state.range(0) ? outlines.buffers : outlines.collision, united));
   count(state, outlines);
}
BENCHMARK(BM_EditorLevelUnion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CrossingWallsMeasure(benchmark::State &state)
{
   Outlines outlines = outlinesOf(makeCrossingWalls(S32(state.range(0))));
   for(auto _ : state)
      benchmark::DoNotOptimize(OutlineComplexity(outlines.collision).isWithinLimits());
   count(state, outlines);
}
BENCHMARK(BM_CrossingWallsMeasure)->Arg(50)->Arg(100)->Arg(150)->Arg(8501)->Unit(benchmark::kMillisecond);

void BM_CrossingWallsUnion(benchmark::State &state)
{
   Outlines outlines = outlinesOf(makeCrossingWalls(S32(state.range(0))));
   std::vector<std::vector<Point>> united;
   for(auto _ : state)
      benchmark::DoNotOptimize(mergePolygons(outlines.collision, united));
   count(state, outlines);
}
BENCHMARK(BM_CrossingWallsUnion)->Arg(50)->Arg(150)->Arg(300)->Arg(450)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
