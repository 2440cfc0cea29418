// Level generators on a dedicated server: the level header's generator and the server's
// GlobalLevelScript add their walls and items as the server game loads the level; one that runs
// away is stopped and the level goes on; and the real program, as a second process, runs them.
#include "ScriptTestSupport.h"

#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include "script/ScriptHost.h"

#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "multiplayer/ServerGame.h"
#include "objects/items/TestItem.h"
#include "objects/walls/Barrier.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

using namespace Orv;
using namespace Orv::ScriptTest;

namespace {

class HostedLevelGenerators : public ::testing::Test {
protected:
   void SetUp() override
   {
      ScriptHost::install();
      levels = root.file("levels");
      mkdir(levels.c_str(), 0755);
   }
   void TearDown() override { ScriptHost::uninstall(); }

   /// A dedicated server with the level folder and the game's helper scripts.
   std::unique_ptr<ServerGame> makeServer(const std::string &globalScript = "")
   {
      std::vector<std::string> words = {"-leveldir", levels, "-scriptsdir", helperScriptsFolder()};
      EXPECT_TRUE(settings.parseCmdLineParams(words).ok);
      settings.resolveSettings();
      resolveFolders(&settings);  // as the program's start-up does
      settings.getIniSettings()->globalLevelScript = globalScript;
      return std::make_unique<ServerGame>(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), &settings,
                                          false, true);
   }

   template <class T> static std::vector<T *> objectsOf(Game &game)
   {
      std::vector<T *> found;
      GridDatabase *database = game.getGameObjDatabase();
      for(S32 i = 0; i < database->getObjectCount(); i++)
         if(T *object = dynamic_cast<T *>(database->getObjectByIndex(i)))
            found.push_back(object);
      return found;
   }

   TestSupport::TempDir root;
   std::string levels;
   GameSettings settings;
};

}  // namespace

TEST_F(HostedLevelGenerators, TheLevelsGeneratorAndTheGlobalScriptAddTheirObjects)
{
   TestSupport::writeFile(levels + "/made.level", "GameType 10 8\nLevelName Made\nTeam Blue 0 0 1\nScript maker 2\n");
   TestSupport::writeFile(levels + "/maker.levelgen",
                          "for i = 1, tonumber(arg[1]) do\n"
                          "   levelgen:addItem('ResourceItem', i, 1)\n"
                          "end\n"
                          "levelgen:addWall(20, nil, {vec.new(0, 3), vec.new(4, 3)})\n");
   TestSupport::writeFile(levels + "/everywhere.levelgen", "levelgen:addItem('TestItem', 9, 9)\n");
   std::unique_ptr<ServerGame> server = makeServer("everywhere");
   ASSERT_TRUE(server->loadLevel("made"));

   std::vector<ResourceItem *> resources = objectsOf<ResourceItem>(*server);
   ASSERT_EQ(resources.size(), 2u);
   std::vector<F32> xs;
   for(ResourceItem *item : resources) {
      xs.push_back(item->getActualPos().x);
      EXPECT_EQ(item->getActualPos().y, 255);
   }
   std::sort(xs.begin(), xs.end());
   EXPECT_EQ(xs, (std::vector<F32>{255, 510}));
   ASSERT_EQ(objectsOf<TestItem>(*server).size(), 1u);
   EXPECT_EQ(objectsOf<TestItem>(*server)[0]->getActualPos(), Point(9 * 255, 9 * 255));
   // The wall runs along y = 3 from x = 0 to 4 (grid units).
   std::vector<Barrier *> walls = objectsOf<Barrier>(*server);
   ASSERT_FALSE(walls.empty());
   for(Barrier *wall : walls) {
      EXPECT_EQ(wall->getWidth(), 20);
      for(const Point &p : wall->getPoints())
         EXPECT_EQ(p.y, 3 * 255);
   }
}

TEST_F(HostedLevelGenerators, ARunawayGeneratorIsStoppedAndTheLevelGoesOn)
{
   ShortBound bound(1000000);
   TestSupport::writeFile(levels + "/spin.level", "GameType 10 8\nScript spin\nResourceItem 1 1\n");
   TestSupport::writeFile(levels + "/spin.levelgen", "levelgen:addItem('TestItem', 2, 2)\nwhile true do end\n");
   std::unique_ptr<ServerGame> server = makeServer();
   CapturedLog log(Wexor::LogError);
   ASSERT_TRUE(server->loadLevel("spin"));
   EXPECT_TRUE(log.has("***LEVELGEN ERROR*** in " + levels + "/spin.levelgen ::: ")) << log.all();
   EXPECT_TRUE(log.has("script stopped: it ran past 1000000 instructions")) << log.all();
   EXPECT_EQ(objectsOf<ResourceItem>(*server).size(), 1u);
   EXPECT_EQ(objectsOf<TestItem>(*server).size(), 1u);  // what it made before it was stopped
}

// A level's Script line runs a level generator only: a level file (the level itself, as an upload
// naming itself would) or a Lua module beside the levels is never run.
TEST_F(HostedLevelGenerators, AScriptLineRunsOnlyALevelGenerator)
{
   TestSupport::writeFile(levels + "/helper.lua", "levelgen:addItem('TestItem', 1, 1)\n");
   TestSupport::writeFile(levels + "/maker.levelgen", "levelgen:addItem('TestItem', 2, 2)\n");
   struct Case {
      const char *script;
      const char *warning;  ///< the start of the line logged, or null when the generator runs
   } cases[] = {
      {"self.level", "Warning: The Script line of level \"self\" names \"self.level\", which is not a level generator"},
      {"helper.lua", "Warning: The Script line of level \"self\" names \"helper.lua\", which is not a level generator"},
      {"helper", "Warning: Could not find script \"helper\""},
      {"maker", nullptr},
      {"maker.levelgen", nullptr},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.script);
      TestSupport::writeFile(levels + "/self.level", std::string("GameType 10 8\nLevelName Self\nScript ") + c.script +
                                                        "\nResourceItem 1 1\n");
      std::unique_ptr<ServerGame> server = makeServer();
      CapturedLog log(Wexor::LogWarning);
      ASSERT_TRUE(server->loadLevel("self"));
      EXPECT_EQ(objectsOf<ResourceItem>(*server).size(), 1u);
      EXPECT_EQ(objectsOf<TestItem>(*server).size(), c.warning ? 0u : 1u);
      if(c.warning) {
         EXPECT_TRUE(log.has(c.warning)) << log.all();
      }
      server->cleanUp();
   }
}

// The real program: the script host is installed at start and finds the helper scripts.
TEST_F(HostedLevelGenerators, TheDedicatedProgramRunsTheGenerator)
{
   TestSupport::writeFile(levels + "/made.level", "GameType 10 8\nLevelName Made\nScript maker\n");
   TestSupport::writeFile(levels + "/maker.levelgen",
                          "levelgen:addItem('ResourceItem', 1, 1)\n"
                          "logprint('maker', 'generated for ' .. _GRID_SIZE)\n");
   TestSupport::LoopbackUdpPort master;
   TestSupport::Child server(TestSupport::plaxorExecutable(),
                             {"-dedicated", "-rootdatadir", root.path(), "-scriptsdir", helperScriptsFolder(),
                              "-hostaddr", "IP:127.0.0.1:0", "-master", master.address()},
                             root.path());
   EXPECT_TRUE(server.waitUntil([&] {
      return server.currentOut().find("maker: generated for 255") != std::string::npos;
   })) << server.currentOut();
   EXPECT_EQ(server.currentOut().find("LEVELGEN ERROR"), std::string::npos) << server.currentOut();
   server.signal(SIGTERM);
   EXPECT_EQ(server.wait().exitCode, 0);
}
