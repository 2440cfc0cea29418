// The levels the game ships (data/levels), each loaded by a dedicated server game as it hosts
// them: no level error, no refused line and no script error in the log; a header with name,
// description, credits (each read whole, not cut to the reader's limit) and player counts; the
// game type its file names; navigation zones built, and through them every spawn, flag and goal
// reachable from the first team's spawn. Together the levels use every level keyword this build
// knows.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "core/FolderManager.h"
#include "core/LevelClassRegistry.h"
#include "core/Team.h"
#include "gametypes/GameType.h"
#include "objects/items/TextItem.h"
#include "objects/zones/GoalZone.h"
#include "script/ScriptHost.h"
#include "script/nav/BotNavMeshZone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

using namespace Orv;
using namespace TestSupport;
using Wexor::U32;

namespace {

const std::string LevelFolder = std::string(PLAXOR_SOURCE_DIR) + "/data/levels";

/// The first word of every line of the file that is not blank or a comment.
std::vector<std::string> keywordsOf(const std::string &path)
{
   std::vector<std::string> words;
   std::ifstream in(path);
   std::string line;
   while(std::getline(in, line)) {
      std::istringstream split(line);
      std::string word;
      if(split >> word && word[0] != '#')
         words.push_back(word);
   }
   return words;
}

/// The game-type keyword of a level file (its first word ending in "GameType").
std::string gameTypeKeywordOf(const std::string &path)
{
   for(const std::string &word : keywordsOf(path))
      if(word.size() >= 8 && word.compare(word.size() - 8, 8, "GameType") == 0)
         return word;
   return "";
}

/// The text of the file's header line with the keyword, as written (quotes taken off).
std::string headerTextOf(const std::string &path, const std::string &keyword)
{
   std::ifstream in(path);
   std::string line;
   while(std::getline(in, line))
      if(line.compare(0, keyword.size() + 1, keyword + " ") == 0) {
         std::string text = line.substr(keyword.size() + 1);
         if(text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
         return text;
      }
   return "";
}

/// Every line the server logs of the kinds that tell of a fault.
constexpr U32 FaultKinds = Wexor::LogFatalError | Wexor::LogError | Wexor::LogWarning | Wexor::LogLevelError |
   Wexor::LuaLevelGenerator | Wexor::LuaScriptError | Wexor::LuaBotMessage | Wexor::LogConfigurationError;

class BundledLevels : public ::testing::Test {
protected:
   void SetUp() override
   {
      ScriptHost::install();
      games.reset(new HostedGames({"-leveldir", LevelFolder, "-scriptsdir", std::string(PLAXOR_SOURCE_DIR) + "/data/scripts",
                                   "-robotdir", std::string(PLAXOR_SOURCE_DIR) + "/data/robots"}));
      resolveFolders(&games->settings);  // as the program's start-up does (it keeps the named folders)
      levels = games->settings.getLevelListFromFolder(LevelFolder);  // as the server lists its folder
      ServerGame &server = *games->server;
      server.setLevelList(levels);
      server.setHostingModePhase(ServerGame::LoadingLevels);
      for(size_t i = 0; i <= levels.size() && server.getHostingModePhase() == ServerGame::LoadingLevels; i++)
         server.loadNextLevelInfo();
   }
   void TearDown() override
   {
      games.reset();
      ScriptHost::uninstall();
   }

   std::vector<std::string> levels;
   std::unique_ptr<HostedGames> games;
};

/// Where a ship at the point could go: its navigation zone, or none.
U16 zoneAt(ServerGame &server, const Point &p)
{
   return BotNavMeshZone::findZoneIndexContaining(p, server.getBotZoneDatabase());
}

}  // namespace

TEST_F(BundledLevels, ThereAreAtLeastTwelve)
{
   EXPECT_GE(levels.size(), 12u);
   EXPECT_EQ(games->server->getLevelCount(), S32(levels.size())) << "every header reads";
}

TEST_F(BundledLevels, EveryLevelLoadsCleanlyAndCanBePlayedEverywhere)
{
   ServerGame &server = *games->server;
   ASSERT_EQ(server.getLevelCount(), S32(levels.size()));
   for(S32 index = 0; index < server.getLevelCount(); index++) {
      const std::string file = server.getLevelFileNameFromIndex(index);
      SCOPED_TRACE(file);
      LogLines faults(FaultKinds);
      LogLines everything(0xFFFFFFFFu);
      server.cycleLevel(index);

      // Every item spawn logs its period to every log ("spawn time: N"): that is no fault.
      std::vector<std::string> reported;
      for(const std::string &line : faults.lines)
         if(line.rfind("spawn time: ", 0) != 0)
            reported.push_back(line);
      EXPECT_TRUE(reported.empty()) << reported.front();
      for(const std::string &line : everything.lines)
         for(const char *mark : {"LEVEL ERROR", "Invalid", "ERROR", "rror running"})
            EXPECT_EQ(line.find(mark), std::string::npos) << line;

      GameType *gameType = dynamic_cast<GameType *>(server.getGameType());
      ASSERT_NE(gameType, nullptr);
      EXPECT_STREQ(gameType->getNetClassRep()->getClassName(), gameTypeKeywordOf(LevelFolder + "/" + file).c_str());

      // The header: its own name (not the file name), a description, credits, 2 to 16 players.
      EXPECT_STRNE(server.getLevelNameFromIndex(index).getString(), file.c_str());
      EXPECT_STREQ(server.getLevelNameFromIndex(index).getString(), gameType->getLevelName().getString());
      EXPECT_GT(strlen(gameType->getLevelDescription().getString()), 10u);
      EXPECT_GT(strlen(gameType->getLevelCredits().getString()), 5u);
      // Read whole: the reader cuts a longer name or text, and the editor then saves the cut one.
      const std::string path = LevelFolder + "/" + file;
      EXPECT_EQ(gameType->getLevelName().getString(), headerTextOf(path, "LevelName"));
      EXPECT_EQ(gameType->getLevelDescription().getString(), headerTextOf(path, "LevelDescription"));
      EXPECT_EQ(gameType->getLevelCredits().getString(), headerTextOf(path, "LevelCredits"));
      EXPECT_EQ(gameType->getMinRecPlayers(), 2);
      EXPECT_EQ(gameType->getMaxRecPlayers(), 16);
      if(!readFile(std::string(PLAXOR_SOURCE_DIR) + "/data/robots/s_bot.bot").empty()) {
         const std::vector<std::string> words = keywordsOf(LevelFolder + "/" + file);
         EXPECT_GE(std::count(words.begin(), words.end(), std::string("Robot")), 2) << "a lone player meets opponents";
      }

      // Zones, and through them every team's spawns, the flags and the goals are reachable from
      // the first spawn of the first team (ships go where the robots' routes go).
      EXPECT_FALSE(gameType->getBotZoneCreationFailed());
      ASSERT_GT(server.getBotZoneDatabase()->getObjectCount(), 0);
      std::vector<std::pair<std::string, Point>> places;
      for(S32 t = 0; t < server.getTeamCount(); t++) {
         Team *team = dynamic_cast<Team *>(server.getTeam(t));
         ASSERT_NE(team, nullptr);
         EXPECT_FALSE(team->getSpawnPoints().empty()) << "team " << t << " has nowhere to spawn";
         for(const Point &p : team->getSpawnPoints())
            places.emplace_back("spawn of team " + std::to_string(t), p);
      }
      ASSERT_FALSE(places.empty());
      for(const Wexor::SafePtr<GameObject> &flag : gameType->getFlags())
         if(flag)
            places.emplace_back("flag", flag->getPos());
      GridDatabase *objects = server.getGameObjDatabase();
      for(S32 i = 0; i < objects->getObjectCount(); i++)
         if(GoalZone *goal = dynamic_cast<GoalZone *>(objects->getObjectByIndex(i)))
            places.emplace_back("goal zone", goal->getCentroid());

      // A text is drawn at its size from its line's start; the editor fits the size to the
      // line's length as soon as a level maker drags an end of it: a line that does not fit
      // the size would make the text jump at the first edit.
      for(S32 i = 0; i < objects->getObjectCount(); i++)
         if(TextItem *text = dynamic_cast<TextItem *>(objects->getObjectByIndex(i)))
            EXPECT_NEAR(text->getSize(), text->getFittedSize(), 0.05) << "text \"" << text->getText() << "\"";

      const U16 start = zoneAt(server, places.front().second);
      ASSERT_NE(start, BotNavMeshZone::NoZone) << "the first spawn lies inside a wall";
      for(const auto &place : places) {
         SCOPED_TRACE(place.first + " at " + std::to_string(place.second.x) + ", " + std::to_string(place.second.y));
         U16 zone = zoneAt(server, place.second);
         ASSERT_NE(zone, BotNavMeshZone::NoZone) << "inside a wall or outside the level";
         EXPECT_FALSE(BotNavMeshZone::findRoute(gBotNavMeshZones, start, zone, place.second).empty()) << "unreachable";
      }
   }
}

// Every keyword of a level file that this build reads appears in some bundled level (or among the
// objects its level generator makes); object classes and game types count once they are part of
// the build. Deprecated spellings that log a warning (BarrierMakerS, BotNavMeshZone) and the old
// aliases (HuntersGameType, HuntersFlagItem, NexusFlagItem, HuntersNexusObject) are left out.
TEST_F(BundledLevels, TogetherTheyUseEveryLevelKeyword)
{
   std::set<std::string> used;
   for(const std::string &file : levels)
      for(const std::string &word : keywordsOf(LevelFolder + "/" + file))
         used.insert(word);

   ServerGame &server = *games->server;
   bool generated = false;
   for(S32 index = 0; index < server.getLevelCount(); index++) {
      server.cycleLevel(index);
      GameType *gameType = dynamic_cast<GameType *>(server.getGameType());
      ASSERT_NE(gameType, nullptr);
      if(!gameType->getScriptName().empty()) {
         generated = true;
         EXPECT_NE(server.getSettings()->getFolderManager()->findLevelGenScript(gameType->getScriptName()).find(
                      LevelFolder + "/" + gameType->getScriptName() + ".levelgen"),
                   std::string::npos)
            << "a generator of our own, beside the levels";
      }
      GridDatabase *objects = server.getGameObjDatabase();
      for(S32 i = 0; i < objects->getObjectCount(); i++)
         if(auto *object = dynamic_cast<Wexor::NetObject *>(objects->getObjectByIndex(i)))
            used.insert(object->getNetClassRep()->getClassName());
   }
   EXPECT_TRUE(generated) << "no level uses a level generator";

   const std::vector<std::string> headerAndPseudo = {
      "GridSize", "Team",   "TeamChange",   "Specials",      "Script",     "LevelName", "LevelDescription",
      "LevelCredits", "MinPlayers", "MaxPlayers", "Spawn", "FlagSpawn", "AsteroidSpawn", "CircleSpawn",
      "BarrierMaker", "PolyWall"};
   const std::vector<std::string> gameTypes = {"GameType",      "CTFGameType",    "HTFGameType",
                                               "RetrieveGameType", "NexusGameType", "RabbitGameType",
                                               "SoccerGameType", "ZoneControlGameType", "CoreGameType"};
   const std::vector<std::string> objectClasses = {
      "GoalZone",   "LoadoutZone", "SlipZone", "SpeedZone",     "Teleporter", "NexusObject", "FlagItem",
      "Asteroid",   "Circle",      "Worm",     "TestItem",      "ResourceItem", "SoccerBallItem", "CoreItem",
      "RepairItem", "EnergyItem",  "Mine",     "SpyBug",        "TextItem",   "LineItem",    "Turret",
      "ForceFieldProjector", "Robot"};

   for(const std::string &keyword : headerAndPseudo)
      EXPECT_TRUE(used.count(keyword)) << keyword;
   for(const std::string &keyword : gameTypes)
      EXPECT_TRUE(used.count(keyword) || !GameRulesClasses::find(keyword.c_str())) << keyword;
   // Robot lines need the game's own robot too.
   const bool robotsShipped = !readFile(std::string(PLAXOR_SOURCE_DIR) + "/data/robots/s_bot.bot").empty();
   for(const std::string &keyword : objectClasses) {
      const bool known = LevelObjectClasses::find(keyword.c_str()) && (keyword != "Robot" || robotsShipped);
      EXPECT_TRUE(used.count(keyword) || !known) << keyword;
   }
}
