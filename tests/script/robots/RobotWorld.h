// What the robot tests share: a dedicated server game with the script host installed, a level
// folder and a robots folder of its own (the game's helper scripts from the source tree), that
// loads a fixture level and runs simulated time tick by tick; and a way to run Lua text in a
// robot's own interpreter.
//
// The server never suspends itself for want of human players: robots play on alone here.
#pragma once

#include "script/ScriptTestSupport.h"
#include "support/ChildProcess.h"

#include "script/LuaException.h"
#include "script/LuaInterpreterState.h"
#include "script/ScriptHost.h"
#include "script/robots/Robot.h"

#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/RobotManager.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/ServerGame.h"
#include "net/Log.h"

#include "script/lua/lauxlib.h"
#include "script/lua/lua.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace Orv {
namespace RobotTest {

/// The game's scripts and robots as the source tree holds them.
inline std::string sourceFolder(const std::string &name)
{
   return std::string(PLAXOR_SOURCE_DIR) + "/data/" + name;
}

/// A server game that keeps playing without human players.
class RobotServer : public ServerGame {
public:
   using ServerGame::ServerGame;
   void suspendIfNoPlayers() override {}
};

/// The log recorder of the script tests.
using RobotLog = ScriptTest::CapturedLog;

class RobotWorld {
public:
   RobotWorld()
   {
      ScriptHost::install();
      levels = root.file("levels");
      robotsDir = root.file("robots");
      mkdir(levels.c_str(), 0755);
      mkdir(robotsDir.c_str(), 0755);
      Robot::resetDefaultNameCounter();
   }
   ~RobotWorld()
   {
      server.reset();
      ScriptHost::uninstall();
   }

   void writeLevel(const std::string &name, const std::string &text) const
   {
      TestSupport::writeFile(levels + "/" + name, text);
   }
   void writeBot(const std::string &name, const std::string &text) const
   {
      TestSupport::writeFile(robotsDir + "/" + name, text);
   }
   /// The game's own s_bot.bot into the robots folder.
   void installDefaultBot() const
   {
      std::string command = "cp '" + sourceFolder("robots") + "/s_bot.bot' '" + robotsDir + "/'";
      EXPECT_EQ(std::system(command.c_str()), 0);
   }

   /// A dedicated server with the folders; the level list, loaded and started at the first level.
   ServerGame &start(const std::vector<std::string> &levelFiles, const std::vector<std::string> &extraWords = {})
   {
      std::vector<std::string> words = {"-leveldir", levels,        "-robotdir",
                                        robotsDir,   "-scriptsdir", sourceFolder("scripts")};
      words.insert(words.end(), extraWords.begin(), extraWords.end());
      EXPECT_TRUE(settings.parseCmdLineParams(words).ok);
      settings.resolveSettings();
      resolveFolders(&settings);
      server.reset(
         new RobotServer(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), &settings, false, true));
      server->setLevelList(levelFiles);
      server->setHostingModePhase(ServerGame::LoadingLevels);
      for(size_t i = 0; i <= levelFiles.size() && server->getHostingModePhase() == ServerGame::LoadingLevels; i++)
         server->loadNextLevelInfo();
      server->cycleLevel(0);
      server->setSuspended(false);
      return *server;
   }

   /// Ticks the server for the time.
   void run(Wexor::U32 ms, Wexor::U32 tick = 20)
   {
      for(Wexor::U32 t = 0; t < ms; t += tick)
         server->idle(tick);
   }

   /// A robot added as the add-robot request adds one (made, added, started), not yet spawned;
   /// null when it is refused or fails to start.
   Robot *addRobot(const std::vector<std::string> &arguments)
   {
      std::string error;
      RobotManager *manager = getRobotManager();
      ItemCarrier *made = manager->createRobot(server.get(), arguments, error);
      EXPECT_NE(made, nullptr) << error;
      if(!made)
         return nullptr;
      made->addToGame(server.get(), server->getGameObjDatabase());
      if(!manager->startAndJoin(made)) {
         made->deleteObject();
         return nullptr;
      }
      return dynamic_cast<Robot *>(made);
   }

   Robot *robot(size_t index) const { return index < Robot::robots.size() ? Robot::robots[index] : nullptr; }
   static std::string nameOf(Robot *robot)
   {
      return robot && robot->getClientInfo() ? robot->getClientInfo()->getName().getString() : "";
   }

   TestSupport::TempDir root;
   std::string levels;
   std::string robotsDir;
   GameSettings settings;
   std::unique_ptr<RobotServer> server;
};

/// Runs the Lua text in the robot's interpreter as one bounded call and returns its first result
/// as text ("nil" for nil, "error: ..." for an error or a method's exception).
inline std::string evalIn(Robot *robot, const std::string &code)
{
   lua_State *L = robot ? robot->getInterpreter() : nullptr;
   if(!L)
      return "error: no interpreter";
   int base = lua_gettop(L);
   std::string result;
   try {
      if(luaL_loadstring(L, code.c_str()) != 0)
         result = std::string("error: ") + lua_tostring(L, -1);
      else if(LuaInterpreterState::protectedCall(L, 0, 1) != 0)
         result = std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
      else {
         lua_getglobal(L, "tostring");
         lua_pushvalue(L, -2);
         lua_call(L, 1, 1);
         result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
      }
   } catch(const LuaException &e) {
      result = std::string("error: ") + e.what();
   }
   lua_settop(L, base);
   return result;
}

}  // namespace RobotTest
}  // namespace Orv
