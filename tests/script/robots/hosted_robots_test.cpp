// The add-robot and kick-robot commands of a level changer, from a real client game to the real
// server game over UDP on 127.0.0.1: the server starts a real robot with its script, every client
// hears of it, a script that cannot be found is answered with the reason, and a kick deletes it.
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

// Builds the argument list that c2sAddBot takes, one string table entry per word in the order
// given.
Wexor::Vector<Wexor::StringTableEntry> words(std::initializer_list<const char *> list)
{
   Wexor::Vector<Wexor::StringTableEntry> out;
   for(const char *word : list)
      out.push_back(Wexor::StringTableEntry(word));
   return out;
}

}  // namespace

TEST(HostedRobots, ALevelChangersRobotJoinsEveryoneAndLeavesWhenKicked)
{
   ScriptHost::install();
   {
      // The inner block destroys the games, and then the folder they read, before
      // ScriptHost::uninstall runs below.
      TempDir dir;
      mkdir(dir.file("levels").c_str(), 0755);
      mkdir(dir.file("robots").c_str(), 0755);
      // Team 1 has a single spawn, so the place where its robot appears can be checked exactly.
      writeFile(dir.file("levels/a.level"),
                "GameType 10 8\nLevelName Alpha\nGridSize 100\nTeam Blue 0 0 1\n"
                "Team Red 1 0 0\nBarrierMaker 20 0 0 20 0 20 10 0 10 0 0\n"
                "Spawn 0 2 2\nSpawn 1 18 8\n");
      // The script's name differs from the file's in its capital letter, so finding "Scout" later
      // shows that getName was run.
      writeFile(dir.file("robots/scout.bot"), "function getName() return 'Scout' end\n");
      HostedGames games({"-leveldir", dir.file("levels"), "-robotdir", dir.file("robots"), "-scriptsdir",
                         std::string(PLAXOR_SOURCE_DIR) + "/data/scripts"});
      resolveFolders(&games.settings);
      ServerGame &server = *games.server;
      server.setLevelList({"a.level"});
      server.setHostingModePhase(ServerGame::LoadingLevels);
      // Hosting starts only once the loading phase is over; each pass asks for the next level's
      // info.
      while(server.getHostingModePhase() == ServerGame::LoadingLevels)
         server.loadNextLevelInfo();
      ASSERT_TRUE(server.startHosting());

      TestClient *ann = games.addClient("Ann");
      ASSERT_TRUE(games.join(ann));
      // Joining does not yet mean that the client has its game type, and annRules below needs it.
      ASSERT_TRUE(games.pump([&] { return getGameType(ann->game.get()) != nullptr; }));
      GameType *annRules = getGameType(ann->game.get());
      GameConnection *annOnServer = games.serverConnectionOf(ann);
      ASSERT_NE(annOnServer, nullptr);
      // The right is set on the server's record of Ann, found through her connection, not on her
      // client's copy.
      annOnServer->getClientInfo()->setIsLevelChanger(true);

      // The words are the team index and the script's name without its extension.
      annRules->c2sAddBot(words({"1", "scout"}));
      ASSERT_TRUE(games.pump([&] { return !Robot::robots.empty(); }));
      Robot *robot = Robot::robots[0];
      EXPECT_EQ(robot->getClientInfo()->getName(), Wexor::StringTableEntry("Scout"));
      EXPECT_EQ(robot->getTeam(), 1);
      EXPECT_FALSE(robot->hasExploded()) << "spawned";
      // Spawn 1 18 8 times the grid size of 100 gives (1800, 800).
      EXPECT_EQ(robot->getActualPos(), Point(1800, 800)) << "at its team's spawn";
      EXPECT_TRUE(games.pump([&] { return ann->game->findClientInfo(Wexor::StringTableEntry("Scout")) != nullptr; }))
         << "the client lists the robot";

      // The reason must come back to Ann's own client, and the refused request must leave the
      // robot count at one.
      annRules->c2sAddBot(words({"0", "missing"}));
      EXPECT_TRUE(games.pump([&] {
         for(const std::string &e : ann->services.errors)
            if(e == "!!! Could not find bot file missing")
               return true;
         return false;
      }));
      EXPECT_EQ(Robot::robots.size(), 1u);

      annRules->c2sKickBot();
      // From here on the robot pointer is dangling.
      ASSERT_TRUE(games.pump([&] { return Robot::robots.empty(); }));
      // The client hears of the removal over the network, so it gets a wait of its own.
      EXPECT_TRUE(games.pump([&] { return ann->game->findClientInfo(Wexor::StringTableEntry("Scout")) == nullptr; }));
   }
   ScriptHost::uninstall();
}
