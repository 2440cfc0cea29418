// Levels through the editor and back: every bundled level and a fixture with every kind of line
// the level readers know are loaded into the editor and written again unchanged; a server game
// reads the written text to the same header, teams, spawns, walls and objects as the original,
// and a second trip through the editor writes the same text again. The cases after them are
// losses the writer once had.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "core/EditorObject.h"
#include "core/FlagSpawnPoint.h"
#include "core/FolderManager.h"
#include "core/StringUtils.h"
#include "editor/EditorDocument.h"
#include "gametypes/GameType.h"
#include "objects/items/TextItem.h"
#include "objects/spawns/AbstractSpawn.h"
#include "objects/walls/Barrier.h"
#include "objects/walls/PolyWall.h"
#include "objects/walls/WallItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>

using namespace Orv;
using namespace TestSupport;

namespace {

std::string exact(F32 v)
{
   char buffer[32];
   snprintf(buffer, sizeof buffer, "%.9g", double(v));
   return buffer;
}

std::string pointText(const Point &p)
{
   return exact(p.x) + "," + exact(p.y);
}

/// What a server game makes of a level text: one line per thing, sorted where the order of the
/// file is not kept; and apart, the items that stand on walls with their positions. The editor
/// stands those on the outline of its walls when it loads a level (as its dock items are placed);
/// the game puts them one unit out from there along the wall's normal, as from the original line
/// (within rounding: the two find the spot from different points).
struct ServerView {
   std::vector<std::string> lines;
   std::vector<std::pair<std::string, Point>> mounted;
};

void expectSameView(const ServerView &a, const ServerView &b, const std::string &written)
{
   EXPECT_EQ(a.lines, b.lines) << written;
   ASSERT_EQ(a.mounted.size(), b.mounted.size());
   for(size_t i = 0; i < a.mounted.size(); i++) {
      EXPECT_EQ(a.mounted[i].first, b.mounted[i].first);
      EXPECT_NEAR(a.mounted[i].second.x, b.mounted[i].second.x, 0.01) << a.mounted[i].first;
      EXPECT_NEAR(a.mounted[i].second.y, b.mounted[i].second.y, 0.01) << a.mounted[i].first;
   }
}

ServerView serverView(const std::string &text)
{
   GameSettings settings;
   settings.resolveSettings();
   ServerGame server(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), &settings, false, true);
   server.parseLevelLines(text, server.getGameObjDatabase(), false, "trip.level");

   ServerView result;
   std::vector<std::string> &view = result.lines;
   view.push_back(server.toLevelCode());
   for(S32 i = 0; i < server.getTeamCount(); i++)
      if(Team *team = dynamic_cast<Team *>(server.getTeam(i))) {
         std::string line = "team " + intToString(i) + " spawns";
         for(const Point &p : team->getSpawnPoints())
            line += " " + pointText(p);
         line += " flag spawns";
         for(const FlagSpawnPoint &f : team->getFlagSpawns())
            line += " " + pointText(f.getSpawnPos()) + "/" + intToString(f.getSpawnTime());
         view.push_back(line);
      }

   std::vector<std::string> unordered;
   if(GameType *gameType = getGameType(&server)) {
      for(const FlagSpawnPoint &f : gameType->getNeutralFlagSpawns())
         unordered.push_back("neutral flag spawn " + pointText(f.getSpawnPos()) + "/" + intToString(f.getSpawnTime()));
      for(const auto &spawn : gameType->getItemSpawns())
         unordered.push_back("item spawn " + spawn->toLevelCode(1));
      for(const WallRec &wall : gameType->getWallRecords()) {
         std::string line = "wall " + exact(wall.width) + (wall.solid ? " solid" : " line");
         for(F32 v : wall.verts)
            line += " " + exact(v);
         unordered.push_back(line);
      }
   }
   GridDatabase *database = server.getGameObjDatabase();
   for(S32 i = 0; i < database->getObjectCount(); i++) {
      GameObject *object = dynamic_cast<GameObject *>(database->getObjectByIndex(i));
      if(!object || object == static_cast<Wexor::NetObject *>(server.getGameType()))
         continue;
      if(isEngineeredType(object->getObjectTypeNumber())) {
         result.mounted.emplace_back(std::string(object->getNetClassRep()->getClassName()) + " team " +
                                        intToString(object->getTeam()),
                                     object->getPos());
         continue;
      }
      // A force field is the beam of its projector.
      if(std::string(object->getNetClassRep()->getClassName()) == "ForceField")
         continue;
      std::string line =
         std::string(object->getNetClassRep()->getClassName()) + " team " + intToString(object->getTeam());
      for(S32 v = 0; v < object->getVertCount(); v++)
         line += " " + pointText(object->getVert(v));
      if(EditorObject *editorObject = dynamic_cast<EditorObject *>(object))
         line += " | " + editorObject->toLevelCode(1);
      unordered.push_back(line);
   }
   std::sort(unordered.begin(), unordered.end());
   view.insert(view.end(), unordered.begin(), unordered.end());
   std::sort(result.mounted.begin(), result.mounted.end(), [](const auto &a, const auto &b) {
      return a.first != b.first     ? a.first < b.first
         : a.second.x != b.second.x ? a.second.x < b.second.x
                                    : a.second.y < b.second.y;
   });
   return result;
}

class LevelRoundTrip : public ::testing::Test {
protected:
   LevelRoundTrip() : client("Editor")
   {
      client.settings.getFolderManager()->levelDir = dir.path();
      document = std::make_unique<EditorDocument>(client.game.get());
   }
   ~LevelRoundTrip() override { document.reset(); }

   /// The text the editor writes for the level text, unchanged.
   std::string throughEditor(const std::string &text)
   {
      std::ofstream(dir.file("trip.level"), std::ios::binary) << text;
      document->setLevelFileName("trip");
      EXPECT_TRUE(document->loadLevel(800));
      return document->levelText();
   }
   /// The server reads the written text as the original; a second trip reads the same again.
   void checkRoundTrip(const std::string &text)
   {
      std::string written = throughEditor(text);
      expectSameView(serverView(written), serverView(text), written);
      std::string again = throughEditor(written);
      expectSameView(serverView(again), serverView(written), again);
   }

   TempDir dir;
   TestClient client;
   std::unique_ptr<EditorDocument> document;
};

const char *const EveryKindOfLine = "CTFGameType 12 5\n"
                                    "LevelName \"Every Line\"\n"
                                    "LevelDescription \"A level with every kind of line # and a hash\"\n"
                                    "LevelCredits Tester\n"
                                    "GridSize 100\n"
                                    "Team Blue 0 0 1\n"
                                    "Team \"Red Team\" 1 0 0.5\n"
                                    "Specials Engineer\n"
                                    "Script none.levelgen 1 two\n"
                                    "MinPlayers 2\n"
                                    "MaxPlayers 8\n"
                                    "BotsPerTeam 2\n"
                                    "Robot 0 s_bot.bot\n"
                                    "Spawn 0 1 1\n"
                                    "Spawn 1 -1 -1\n"
                                    "Spawn -1 3 3\n"
                                    "FlagSpawn 0 2 2 30\n"
                                    "FlagSpawn -1 2.5 2.5 10\n"
                                    "AsteroidSpawn 4 4 20\n"
                                    "CircleSpawn 5 5 15\n"
                                    "BarrierMaker 40 0 0 10 0 10 10\n"
                                    "BarrierMakerS 40 20 20 30 20 30 30\n"
                                    "PolyWall -20 -20 -10 -20 -10 -10\n"
                                    "FlagItem 0 6 6\n"
                                    "FlagItem 1 7 7 5\n"
                                    "HuntersFlagItem -1 8 8\n"
                                    "RepairItem 1 9 10\n"
                                    "EnergyItem 2 9 0\n"
                                    "Mine 3 -3\n"
                                    "SpyBug 1 4 -4\n"
                                    "TestItem 5 -5\n"
                                    "ResourceItem 6 -6\n"
                                    "Asteroid 7 -7\n"
                                    "Asteroid 7 -8 Size=2\n"
                                    "Circle 8 -8\n"
                                    "Worm 9 -9\n"
                                    "LineItem 1 3 0 12 1 13 2 12\n"
                                    "TextItem 0 0 14 5 14 30 Hello  there \"#quoted\"\n"
                                    "ForceFieldProjector 0 10 5 1\n"
                                    "Turret 1 10 2 0 W=Phaser\n"
                                    "Teleporter 0 16 3 16 Delay=2.5\n"
                                    "SpeedZone 0 17 2 17 1000 SnapEnabled\n"
                                    "GoalZone 0 0 18 1 18 1 19 0 19\n"
                                    "LoadoutZone 1 2 18 3 18 3 19\n"
                                    "SlipZone 0.5 4 18 5 18 5 19\n"
                                    "SoccerBallItem 6 19\n"
                                    "NexusObject 7 18 8 18 8 19\n"
                                    "HuntersNexusObject 9 18 10 18 10 19\n"
                                    "CoreItem 0 11 18\n";

}  // namespace

TEST_F(LevelRoundTrip, EveryBundledLevel)
{
   std::string folder = std::string(PLAXOR_SOURCE_DIR) + "/data/levels";
   std::vector<std::string> names;
   ASSERT_TRUE(getFilesFromFolder(folder, names, ".level"));
   ASSERT_FALSE(names.empty());
   std::sort(names.begin(), names.end());
   for(const std::string &name : names) {
      SCOPED_TRACE(name);
      checkRoundTrip(readFile(folder + "/" + name));
   }
}

TEST_F(LevelRoundTrip, EveryKindOfLevelLine)
{
   std::string written = throughEditor(EveryKindOfLine);
   // Everything the readers keep is there: the header, the robot line and every object.
   EXPECT_EQ(written.rfind("CTFGameType 12 5\n", 0), 0u) << written;
   for(const char *word : {"LevelName",    "Team",           "Specials",   "Script",        "MinPlayers",
                           "Robot",        "Spawn",          "FlagSpawn",  "AsteroidSpawn", "CircleSpawn",
                           "BarrierMaker", "PolyWall",       "FlagItem",   "RepairItem",    "EnergyItem",
                           "Mine",         "SpyBug",         "TestItem",   "ResourceItem",  "Asteroid",
                           "Circle",       "Worm",           "LineItem",   "TextItem",      "ForceFieldProjector",
                           "Turret",       "Teleporter",     "SpeedZone",  "GoalZone",      "LoadoutZone",
                           "SlipZone",     "SoccerBallItem", "NexusObject"})
      EXPECT_NE(written.find(std::string("\n") + word + " "), std::string::npos) << word << "\n" << written;
   checkRoundTrip(EveryKindOfLine);
}

TEST_F(LevelRoundTrip, LossesTheWriterOnceHad)
{
   struct Case {
      const char *what;
      const char *lines;
   } cases[] = {
      {"a wall of one point", "BarrierMaker 40 1 1 1 1 1 1\n"},
      {"a wall of words that are not numbers", "BarrierMaker 40 0 0 x y z w\n"},
      {"a polygon wall of one point", "PolyWall 1 1 1 1 1 1\n"},
      {"a polygon wall of two points and its closing point", "PolyWall 0 0 1 0 0 0\n"},
      {"a slip zone of two points and its closing point", "SlipZone 0.5 0 0 1 0 0 0\n"},
      {"a goal zone of two points and its closing point", "GoalZone 0 0 0 1 0 0 0\n"},
      {"coordinates far below a grid unit", "Spawn 0 0.0000001 -0.00000012\nBarrierMaker 40 0.0000003 0 1 1e-30\n"},
      {"coordinates in the sixth decimal", "Spawn 0 0.1234567 1.1111119\nMine 12.345678 -0.3333333\n"},
      {"a robot line with an empty word", "Robot 0 \"\" s_bot.bot\nRobot 1 \"two words\" s_bot.bot\n"},
      {"a long text of several words",
       "TextItem 0 0 0 5 0 30 \"one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
       "fifteen sixteen\" and \"a second long piece of text with many words to reach past the hundred character "
       "limit\"\n"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      std::string level = std::string("GameType 10 8\nGridSize 255\nTeam Blue 0 0 1\n") + c.lines;
      std::string written = throughEditor(level);
      expectSameView(serverView(written), serverView(level), written);
      EXPECT_EQ(throughEditor(written), written);
      if(std::string(c.what).find("robot") != std::string::npos) {
         // The server does not keep robot lines as objects: the editor writes them back as they were.
         EXPECT_NE(written.find("Robot 0 \"\" s_bot.bot\n"), std::string::npos) << written;
         EXPECT_NE(written.find("Robot 1 \"two words\" s_bot.bot\n"), std::string::npos) << written;
      }
   }

   // A coordinate made by editing may lie between two that a level line can hold: the first save
   // writes the nearest, which then stays as it is.
   throughEditor("GameType 10 8\nGridSize 255\nTeam Blue 0 0 1\nSpawn 0 1 0\n");
   document->selectAll();
   for(int i = 0; i < 7; i++)
      document->rotateSelection(-15);
   Point edited = document->getObjects()[0]->getPos();
   std::string written = throughEditor(document->levelText());
   Point saved = document->getObjects()[0]->getPos();
   EXPECT_NEAR(saved.x, edited.x, 1e-4);
   EXPECT_NEAR(saved.y, edited.y, 1e-4);
   throughEditor(written);
   EXPECT_EQ(document->getObjects()[0]->getPos(), saved);
}
