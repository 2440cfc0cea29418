// The server tick with 0 to 64 robots running the default robot (s_bot.bot) on a mid-size Capture
// the Flag level (4000 by 3000 units, 40 walls, navigation zones built), after 2 s of play to let
// them spread out. Aims: 32 robots under 0.2 ms a tick, 64 under 0.5 ms, the tick growing no
// faster than the robots. serverTickFreeForAll: the same walls as a free-for-all (one team, no
// flags), where every robot without an objective hunts the nearest ship of the level. The level
// and robot are written to a folder of this run's own, so that two runs at once never share one.
#include "bench/Measured.h"
#include "script/ScriptHost.h"
#include "script/robots/Robot.h"

#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/RobotManager.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/ServerGame.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

using namespace Orv;

namespace {

class BenchServer : public ServerGame {
public:
   using ServerGame::ServerGame;
   void suspendIfNoPlayers() override {}
};

std::string makeLevel(bool freeForAll)
{
   std::string text = freeForAll
      ? "GameType 60 10000\nGridSize 100\nTeam Blue 0 0 1\n"
        "BarrierMaker 40 0 0 40 0 40 30 0 30 0 0\n"
        "Spawn 0 2 5\nSpawn 0 2 15\nSpawn 0 2 25\nSpawn 0 38 5\nSpawn 0 38 15\nSpawn 0 38 25\n"
      : "CTFGameType 60 10000\nGridSize 100\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
        "BarrierMaker 40 0 0 40 0 40 30 0 30 0 0\n"
        "FlagItem 0 3 15\nFlagItem 1 37 15\n"
        "Spawn 0 2 5\nSpawn 0 2 15\nSpawn 0 2 25\nSpawn 1 38 5\nSpawn 1 38 15\nSpawn 1 38 25\n";
   std::mt19937 random(4242);
   std::uniform_int_distribution<int> x(6, 34), y(2, 28), turn(0, 1);
   for(int i = 0; i < 40; i++) {
      int x0 = x(random), y0 = y(random);
      bool horizontal = turn(random) == 0;
      text += "BarrierMaker 40 " + std::to_string(x0) + " " + std::to_string(y0) + " " +
         std::to_string(horizontal ? x0 + 3 : x0) + " " + std::to_string(horizontal ? y0 : y0 + 3) + "\n";
   }
   return text;
}

void runTicks(benchmark::State &state, bool freeForAll)
{
   const int robotCount = int(state.range(0));
   std::string pattern = (std::filesystem::temp_directory_path() / "plaxor_bench_robots_XXXXXX").string();
   std::vector<char> name(pattern.begin(), pattern.end());
   name.push_back('\0');
   if(!mkdtemp(name.data())) {
      state.SkipWithError(("no temporary folder: " + std::string(std::strerror(errno))).c_str());
      return;
   }
   std::filesystem::path root(name.data());
   std::filesystem::create_directories(root / "levels");
   std::filesystem::create_directories(root / "robots");
   std::ofstream(root / "levels" / "bench.level") << makeLevel(freeForAll);
   std::filesystem::copy_file(std::string(PLAXOR_SOURCE_DIR) + "/data/robots/s_bot.bot", root / "robots" / "s_bot.bot");

   ScriptHost::install();
   {
      GameSettings settings;
      std::vector<std::string> words = {"-leveldir",   (root / "levels").string(),
                                        "-robotdir",   (root / "robots").string(),
                                        "-scriptsdir", std::string(PLAXOR_SOURCE_DIR) + "/data/scripts"};
      settings.parseCmdLineParams(words);
      settings.resolveSettings();
      resolveFolders(&settings);
      BenchServer server(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), &settings, false, true);
      server.setLevelList({"bench.level"});
      server.setHostingModePhase(ServerGame::LoadingLevels);
      while(server.getHostingModePhase() == ServerGame::LoadingLevels)
         server.loadNextLevelInfo();
      server.cycleLevel(0);
      server.setSuspended(false);
      GameType *gameType = dynamic_cast<GameType *>(server.getGameType());

      RobotManager *robots = getRobotManager();
      for(int i = 0; i < robotCount; i++) {
         std::string error;
         ItemCarrier *robot = robots->createRobot(&server, {i % 2 && !freeForAll ? "1" : "0", "s_bot"}, error);
         robot->addToGame(&server, server.getGameObjDatabase());
         if(!robots->startAndJoin(robot)) {
            state.SkipWithError("a robot did not start");
            break;
         }
         gameType->addClient(robot->getOwner());
      }
      for(int t = 0; t < 2000; t += 20)
         server.idle(20);

      for(auto _ : state)
         BenchMeasured::section([&] { server.idle(20); });
      state.counters["robots"] = double(Robot::robots.size());
      BenchMeasured::report(state);
   }
   ScriptHost::uninstall();
   std::filesystem::remove_all(root);
}

void serverTick(benchmark::State &state)
{
   runTicks(state, false);
}

void serverTickFreeForAll(benchmark::State &state)
{
   runTicks(state, true);
}

}  // namespace

// PLAXOR_BENCH_TICKS=N measures exactly N ticks after the warm-up: the game changes as it goes
// on (the robots spread out, meet, fight), so two builds compare only over the same ticks.
int main(int argc, char **argv)
{
   benchmark::Initialize(&argc, argv);
   for(auto [name, function] :
       {std::pair{"serverTick", &serverTick}, std::pair{"serverTickFreeForAll", &serverTickFreeForAll}}) {
      benchmark::internal::Benchmark *bench = benchmark::RegisterBenchmark(name, function);
      bench->Arg(0)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);
      if(const char *ticks = std::getenv("PLAXOR_BENCH_TICKS"))
         if(std::atoll(ticks) > 0)
            bench->Iterations(benchmark::IterationCount(std::atoll(ticks)));
   }
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}
