// The default robot plays: on a level of each game type (our fixture levels, and every level the
// game ships in data/levels once there are any), a dedicated server with four s_bot robots, two a
// team where the game type has teams, plays 60 s of simulated time. No script may fail, and the
// robots must get somewhere: a kill in a free-for-all, a flag taken in the flag games, a zone
// taken or a core hit where the game type has them, a core destroyed in a Core game; no robot
// may die by its own fire, and no robot comes near its memory budget.
#include "RobotWorld.h"

#include "core/GameObject.h"
#include "core/ObjectTypes.h"
#include "core/Statistics.h"
#include "gametypes/GameType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

using namespace Orv;
using namespace Orv::RobotTest;
using Wexor::LogError;

namespace {

// A 3000 by 2000 arena with two pillars in the middle; Blue spawns left, Red right.
const std::string Arena = "GridSize 100\n"
                          "BarrierMaker 40 0 0 30 0 30 20 0 20 0 0\n"
                          "BarrierMaker 40 15 4 15 8\n"
                          "BarrierMaker 40 15 12 15 16\n";
const std::string TwoTeams = "Team Blue 0 0 1\nTeam Red 1 0 0\n"
                             "Spawn 0 3 8\nSpawn 0 3 12\nSpawn 1 27 8\nSpawn 1 27 12\n";
const std::string OneTeam = "Team Blue 0 0 1\nSpawn 0 3 3\nSpawn 0 27 17\nSpawn 0 3 17\nSpawn 0 27 3\n";

std::string square(const char *keyword, S32 team, S32 x, S32 y, S32 half)
{
   auto n = [](S32 v) { return std::to_string(v); };
   return std::string(keyword) + " " + (team == -99 ? "" : n(team) + " ") + n(x - half) + " " + n(y - half) + " " +
      n(x + half) + " " + n(y - half) + " " + n(x + half) + " " + n(y + half) + " " + n(x - half) + " " + n(y + half) +
      "\n";
}

struct PlayLevel {
   std::string name;  ///< the file name
   std::string text;  ///< empty: a level the game ships (copied from data/levels)
};

std::vector<PlayLevel> playLevels()
{
   std::vector<PlayLevel> levels = {
      {"fixture_bitmatch.level", "GameType 10 100\n" + Arena + OneTeam},
      {"fixture_ctf.level", "CTFGameType 10 100\n" + Arena + TwoTeams + "FlagItem 0 4 10\nFlagItem 1 26 10\n"},
      {"fixture_htf.level",
       "HTFGameType 10 100\n" + Arena + TwoTeams + "FlagItem -1 15 10\nFlagItem -1 15 2\n" +
          square("GoalZone", 0, 5, 10, 1) + square("GoalZone", 1, 25, 10, 1)},
      {"fixture_retrieve.level",
       "RetrieveGameType 10 100\n" + Arena + TwoTeams + "FlagItem -1 15 10\n" + square("GoalZone", 0, 5, 10, 1) +
          square("GoalZone", 1, 25, 10, 1)},
      {"fixture_nexus.level",
       "NexusGameType 10 0.25 30 1000\n" + Arena + TwoTeams + square("NexusObject", -99, 15, 10, 1) +
          "FlagItem -1 10 10\nFlagItem -1 20 10\nFlagItem -1 15 18\n"},
      {"fixture_rabbit.level", "RabbitGameType 10 1000\n" + Arena + OneTeam + "FlagItem -1 15 10\n"},
      {"fixture_soccer.level",
       "SoccerGameType 10 100\n" + Arena + TwoTeams + "SoccerBallItem 15 10\n" + square("GoalZone", 0, 1, 10, 1) +
          square("GoalZone", 1, 29, 10, 1)},
      {"fixture_zonecontrol.level",
       "ZoneControlGameType 10 100\n" + Arena + TwoTeams + "FlagItem -1 15 10\n" + square("GoalZone", -1, 11, 10, 1) +
          square("GoalZone", -1, 19, 10, 1) + square("GoalZone", -1, 8, 16, 1) + square("GoalZone", -1, 22, 4, 1)},
      {"fixture_core.level", "CoreGameType 10\n" + Arena + TwoTeams + "CoreItem 0 10 4 10\nCoreItem 1 10 26 10\n"},
   };
   // The levels the game ships, when there are any.
   std::filesystem::path shipped = sourceFolder("levels");
   std::error_code error;
   std::vector<std::string> names;
   for(const auto &entry : std::filesystem::directory_iterator(shipped, error))
      if(entry.path().extension() == ".level")
         names.push_back(entry.path().filename().string());
   std::sort(names.begin(), names.end());
   for(const std::string &name : names)
      levels.push_back({name, ""});
   return levels;
}

template <class T> std::vector<T *> objectsOf(Game &game, U8 type)
{
   std::vector<T *> found;
   Wexor::Vector<DatabaseObject *> objects;
   game.getGameObjDatabase()->findObjects(type, objects);
   for(DatabaseObject *object : objects)
      if(T *t = dynamic_cast<T *>(object))
         found.push_back(t);
   return found;
}

class Play : public ::testing::TestWithParam<PlayLevel> {};

}  // namespace

TEST_P(Play, FourDefaultRobotsPlayAMinute)
{
   const PlayLevel &level = GetParam();
   RobotWorld world;
   world.installDefaultBot();
   if(level.text.empty()) {
      std::string command = "cp '" + sourceFolder("levels") + "/" + level.name + "' '" + world.levels + "/'";
      ASSERT_EQ(std::system(command.c_str()), 0);
   }
   else
      world.writeLevel(level.name, level.text);

   RobotLog log;
   ServerGame &game = world.start({level.name});
   GameType *gameType = dynamic_cast<GameType *>(game.getGameType());
   ASSERT_NE(gameType, nullptr);
   ASSERT_FALSE(gameType->getBotZoneCreationFailed());
   bool teams = game.getTeamCount() >= 2;
   // The game's own levels bring robots of their own (their Robot lines); four more join them.
   const size_t own = Robot::robots.size();
   for(const char *team : {"0", "0", "1", "1"}) {
      Robot *robot = world.addRobot({teams ? team : "0", "s_bot"});
      ASSERT_NE(robot, nullptr);
      gameType->addClient(robot->getClientInfo());
   }
   ASSERT_EQ(Robot::robots.size(), own + 4);

   // What the level has to be played for, and how it stands at the start.
   GameTypeId type = gameType->getGameTypeId();
   bool flagGame = !objectsOf<GameObject>(game, FlagType).empty();
   std::vector<GameObject *> zones = objectsOf<GameObject>(game, GoalZoneType);
   std::map<GameObject *, S32> zoneTeams;
   for(GameObject *zone : zones)
      zoneTeams[zone] = zone->getTeam();
   std::vector<GameObject *> cores = objectsOf<GameObject>(game, CoreType);
   std::map<GameObject *, F32> coreHealth;
   for(GameObject *core : cores)
      coreHealth[core] = core->getHealth();

   bool flagTaken = false;
   bool zoneTaken = false;
   size_t memoryPeak = 0;
   S64 tickPeak = 0;
   for(U32 t = 0; t < 60000; t += 20) {
      game.idle(20);
      for(Robot *robot : Robot::robots) {
         memoryPeak = std::max(memoryPeak, robot->getInterpreterState()->getMemoryPeak());
         tickPeak = std::max(tickPeak, robot->getInterpreterState()->getTickPeak());
      }
      for(Robot *robot : Robot::robots)
         flagTaken = flagTaken || robot->getFlagCount() > 0;
      for(GameObject *zone : zones)
         zoneTaken = zoneTaken || zone->getTeam() != zoneTeams[zone];
      if(gameType->isGameOver())
         break;  // won before the minute was up: the level would switch
   }

   for(const std::string &line : log.lines) {
      EXPECT_EQ(line.find("ROBOT ERROR"), std::string::npos) << line;
      EXPECT_EQ(line.find("LUA ERROR"), std::string::npos) << line;
   }
   EXPECT_EQ(Robot::robots.size(), own + 4);
   // Far below what a robot may hold.
   EXPECT_LT(memoryPeak, LuaInterpreterState::RobotMemoryBudget / 8);
   RecordProperty("RobotMemoryPeakKiB", std::to_string(memoryPeak >> 10));
   RecordProperty("RobotTickPeakUs", std::to_string(tickPeak));
   U32 kills = 0;
   for(Robot *robot : Robot::robots)
      kills += robot->getClientInfo()->getStatistics()->getKills();
   // The robot's weapons never harm itself: no robot dies by its own fire.
   U32 suicides = 0;
   for(Robot *robot : Robot::robots)
      suicides += robot->getClientInfo()->getStatistics()->getSuicides();
   EXPECT_EQ(suicides, 0u) << "robots killed by their own fire";
   bool coreHit = false, coreDestroyed = false;
   for(GameObject *core : objectsOf<GameObject>(game, CoreType)) {
      coreHit = coreHit || core->getHealth() < coreHealth[core];
      coreDestroyed = coreDestroyed || core->getHealth() == 0;
   }
   coreDestroyed = coreDestroyed || objectsOf<GameObject>(game, CoreType).size() < cores.size();
   coreHit = coreHit || coreDestroyed;

   if(!game.getGameType()->isTeamGame()) {
      EXPECT_GE(kills, 1u) << "a kill in a free-for-all";
   }
   if(flagGame) {
      EXPECT_TRUE(flagTaken) << "a flag taken";
   }
   if(type == GameTypeId::ZoneControlGame) {
      EXPECT_TRUE(zoneTaken) << "a zone taken";
   }
   if(!cores.empty()) {
      EXPECT_TRUE(coreHit) << "a core hit";
   }
   if(type == GameTypeId::CoreGame) {
      EXPECT_TRUE(coreDestroyed) << "a core destroyed";
   }
}

INSTANTIATE_TEST_SUITE_P(Levels, Play, ::testing::ValuesIn(playLevels()), [](const auto &info) {
   std::string name = info.param.name.substr(0, info.param.name.rfind('.'));
   for(char &c : name)
      if(!isalnum(static_cast<unsigned char>(c)))
         c = '_';
   return name;
});
