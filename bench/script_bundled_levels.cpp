// Loading each level the game ships (data/levels) as a dedicated server switches to it: the old
// level cleared, the file read with its level generator, the walls built, the robots' navigation
// zones built and the players re-added. Aim: every level under 50 ms.
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "gametypes/GameType.h"
#include "multiplayer/ServerGame.h"
#include "script/ScriptHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;

namespace {

const std::string LevelFolder = std::string(PLAXOR_SOURCE_DIR) + "/data/levels";

/// A dedicated server game hosting the bundled levels, made once for the program.
struct BundledServer {
   GameSettings settings;
   std::unique_ptr<ServerGame> game;
   std::vector<std::string> levels;

   BundledServer()
   {
      ScriptHost::install();
      std::vector<std::string> words = {"-leveldir", LevelFolder, "-scriptsdir", std::string(PLAXOR_SOURCE_DIR) + "/data/scripts",
                                        "-robotdir", std::string(PLAXOR_SOURCE_DIR) + "/data/robots"};
      settings.parseCmdLineParams(words);
      settings.resolveSettings();
      resolveFolders(&settings);
      levels = settings.getLevelListFromFolder(LevelFolder);  // as the server lists its folder
      game.reset(new ServerGame(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), &settings, false, true));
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

void BM_LoadBundledLevel(benchmark::State &state)
{
   ServerGame &game = *server().game;
   const S32 index = S32(state.range(0));
   if(index >= game.getLevelCount()) {
      state.SkipWithError("no such level");
      return;
   }
   state.SetLabel(game.getLevelFileNameFromIndex(index));
   for(auto _ : state) {
      game.cycleLevel(index);
      benchmark::DoNotOptimize(game.getBotZoneDatabase()->getObjectCount());
   }
   auto *gameType = dynamic_cast<GameType *>(game.getGameType());
   state.counters["zones"] = double(game.getBotZoneDatabase()->getObjectCount());
   state.counters["objects"] = double(game.getGameObjDatabase()->getObjectCount());
   if(!gameType || gameType->getBotZoneCreationFailed())
      state.SkipWithError("the level's zones were not built");
}

void registerLevels(benchmark::internal::Benchmark *benchmark)
{
   for(size_t i = 0; i < server().levels.size(); i++)
      benchmark->Arg(S32(i));
}

}  // namespace

BENCHMARK(BM_LoadBundledLevel)->Apply(registerLevels)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
