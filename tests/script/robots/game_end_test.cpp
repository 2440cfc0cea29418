// The end of a level on a hosted server whose only human never moved: the game end sends him home
// as idle from inside its walk over the players, and when robots play, a robot's kill can be what
// ends the game, from inside the server's walk over its objects. The next level starts after
// those walks, and the server plays on (real client game over UDP on 127.0.0.1).
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "script/ScriptHost.h"
#include "script/robots/Robot.h"

#include "core/FolderManager.h"
#include "gametypes/GameType.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Orv;
using namespace TestSupport;

namespace {

// A small arena in which two robots meet at once.
const char *const Arena = "LevelName %s\nGridSize 100\nTeam Blue 0 0 1\n"
                          "BarrierMaker 20 0 0 12 0 12 6 0 6 0 0\n"
                          "Spawn 0 2 3\nSpawn 0 10 3\n";

std::string level(const std::string &gameTypeLine, const std::string &name, const std::string &robots)
{
   char text[512];
   snprintf(text, sizeof(text), Arena, name.c_str());
   return gameTypeLine + "\n" + text + robots;
}

struct Case {
   const char *name;
   const char *gameType;  ///< how the level ends
   const char *robots;    ///< the level's robot lines
};

}  // namespace

TEST(GameEnd, ALoneIdlePlayerIsSentHomeAndTheServerPlaysOn)
{
   const Case cases[] = {
      {"alone, the time runs out", "GameType 0.05 10", ""},
      {"with idle robots, the time runs out", "GameType 0.05 10", "Robot 0 idle\nRobot 0 idle\n"},
      {"the robots reach the winning score", "GameType 10 1", "Robot 0 s_bot\nRobot 0 s_bot\n"},
   };
   ScriptHost::install();
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      TempDir dir;
      mkdir(dir.file("levels").c_str(), 0755);
      mkdir(dir.file("robots").c_str(), 0755);
      writeFile(dir.file("levels/a.level"), level(c.gameType, "Alpha", c.robots));
      writeFile(dir.file("levels/b.level"), level(c.gameType, "Beta", c.robots));
      writeFile(dir.file("robots/idle.bot"), "function getName() return 'Idler' end\n");
      ASSERT_EQ(std::system(("cp '" + std::string(PLAXOR_SOURCE_DIR) + "/data/robots/s_bot.bot' '" +
                             dir.file("robots") + "/'")
                               .c_str()),
                0);
      HostedGames games({"-leveldir", dir.file("levels"), "-robotdir", dir.file("robots"), "-scriptsdir",
                         std::string(PLAXOR_SOURCE_DIR) + "/data/scripts"});
      resolveFolders(&games.settings);
      ServerGame &server = *games.server;
      server.setLevelList({"a.level", "b.level"});
      server.setHostingModePhase(ServerGame::LoadingLevels);
      while(server.getHostingModePhase() == ServerGame::LoadingLevels)
         server.loadNextLevelInfo();
      ASSERT_TRUE(server.startHosting());

      TestClient *idler = games.addClient("Idler Human");
      ASSERT_TRUE(games.join(idler));
      ASSERT_TRUE(games.pump([&] { return getGameType(idler->game.get()) != nullptr; }));
      EXPECT_FALSE(server.isSuspended());
      EXPECT_EQ(server.getCurrentLevelIndex(), 0);

      // The level ends; the idle human is sent home and, as no human is left, the next level
      // starts, suspended.
      ASSERT_TRUE(games.pump([&] { return server.getPlayerCount() == 0; }, 12000));
      EXPECT_TRUE(games.pump([&] { return server.getCurrentLevelIndex() == 1; }, 1000));
      EXPECT_TRUE(server.isSuspended());
      EXPECT_FALSE(server.isLevelCycleOwed());
      GameType *rules = getGameType(&server);
      ASSERT_NE(rules, nullptr);
      EXPECT_FALSE(rules->isGameOver());
      EXPECT_STREQ(server.getCurrentLevelName().getString(), "Beta");
      EXPECT_EQ(Robot::robots.size(), std::string(c.robots).empty() ? 0u : 2u);

      // The server goes on, and takes the next player.
      games.run(100);
      TestClient *next = games.addClient("Next");
      ASSERT_TRUE(games.join(next));
      EXPECT_TRUE(games.pump([&] { return !server.isSuspended(); }));
      EXPECT_EQ(server.getPlayerCount(), 1);
   }
   ScriptHost::uninstall();
}
