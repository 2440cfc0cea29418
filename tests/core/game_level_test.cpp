// Level files read into a Game: header keywords, game types, teams, objects in the grid database,
// the header messages, and the written level read back.
#include "GameTestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace Orv;
using namespace Wexor;

namespace {

// The result also appears in expected log lines, since level errors quote the path exactly as it
// was given to the load.
std::string levelPath(const char *name)
{
   return std::string(PLAXOR_SOURCE_DIR) + "/tests/core/levels/" + name;
}

// Each test gets a fresh fixture, so settings do not carry over. The member also outlives the
// games, which are locals of the test body and hold a pointer to it.
class GameLevelTest : public ::testing::Test {
protected:
   GameSettings settings;
};

}  // namespace

// Follows one file through the whole load: a silent log, header values on the game type, teams on
// the game, then objects fetched from the database by type and area.
TEST_F(GameLevelTest, FixtureLevelLoadsWithItsHeaderAndObjects)
{
   TestGame game(&settings);
   CapturedLog log;
   ASSERT_TRUE(game.loadLevelFromFile(levelPath("basic.level").c_str(), false, game.getGameObjDatabase()));
   // The message after << is evaluated only when the check fails, so lines[0] is not touched while
   // the log is empty.
   EXPECT_TRUE(log.lines.empty()) << log.lines[0];

   FakeGameType *gameType = fakeGameType(game);
   ASSERT_NE(gameType, nullptr);
   EXPECT_STREQ(gameType->getClassName(), "CTFGameType");
   EXPECT_EQ(gameType->getTotalGameTime(), 8u * 60 * 1000);
   EXPECT_EQ(gameType->getWinningScore(), 5);
   EXPECT_STREQ(gameType->getLevelName().getString(), "Twin Docks");
   EXPECT_STREQ(gameType->getLevelDescription().getString(), "Two teams, two docks, one narrow channel");
   // A quote inside a quoted level word is written doubled in the file and arrives here as a
   // single one.
   EXPECT_STREQ(gameType->getLevelCredits().getString(), "Test \"Fixture\" Crew");
   EXPECT_TRUE(gameType->isEngineerEnabled());
   EXPECT_FALSE(gameType->areBotsAllowed());
   EXPECT_EQ(gameType->getScriptLine(), "fixture_gen.levelgen 3 wide");
   EXPECT_EQ(gameType->getMinRecPlayers(), 2);
   EXPECT_EQ(gameType->getMaxRecPlayers(), 8);
   EXPECT_EQ(game.getGridSize(), 100.0f);

   ASSERT_EQ(game.getTeamCount(), 2);
   EXPECT_STREQ(game.getTeamName(0).getString(), "Bluegills");
   EXPECT_EQ(game.getTeamColor(1), Color(1, 0, 0));

   // Objects are in the grid database at grid size x level coordinates.
   GridDatabase *database = game.getGameObjDatabase();
   EXPECT_EQ(database->getObjectCount(), 4);
   EXPECT_EQ(game.getObjectsLoaded(), 4);
   Vector<DatabaseObject *> found;
   // The search box reaches 10 units either side of the expected spot. With a grid size of 100,
   // level coordinates 1 2 become (100, 200).
   database->findObjects(TestItemType, found, Rect(Point(90, 190), Point(110, 210)));
   ASSERT_EQ(found.size(), 1u);
   EXPECT_EQ(dynamic_cast<Item *>(found[0])->getPos(), Point(100, 200));
   // The vector is reused, so it is emptied between searches to let each size check count one
   // search alone.
   found.clear();
   database->findObjects(TestItemType, found, Rect(Point(-360, 20), Point(-340, 30)));
   ASSERT_EQ(found.size(), 1u);
   EXPECT_EQ(dynamic_cast<Item *>(found[0])->getPos(), Point(-350, 25));
   found.clear();
   database->findObjects(PolyWallType, found, Rect(Point(150, 50), Point(160, 60)));
   ASSERT_EQ(found.size(), 1u);
   EXPECT_EQ(dynamic_cast<PxObject *>(found[0])->getVert(2), Point(200, 100));
   found.clear();
   database->findObjects(ResourceItemType, found);
   ASSERT_EQ(found.size(), 1u);
   MoveItem *mover = dynamic_cast<MoveItem *>(found[0]);
   // Loading has to place every move state. One left at its default would put the mover somewhere
   // else for whoever reads that state.
   for(U32 state = 0; state < MoveObject::MoveStateCount; state++)
      EXPECT_EQ(mover->getState(state).pos, Point(400, 400));

   // Every object knows its game and was stamped with the game's clock.
   EXPECT_EQ(mover->getGame(), &game);
}

// Writes a loaded game to text, checks the header against literal lines, then loads that text into
// a second game and compares the two.
TEST_F(GameLevelTest, WrittenLevelReadsBackAsTheSameGame)
{
   TestGame first(&settings);
   ASSERT_TRUE(first.loadLevelFromFile(levelPath("basic.level").c_str(), false, first.getGameObjDatabase()));
   const std::string written = writeLevel(first);

   // The header is compared as one string, so the order of its lines counts as well as their
   // content. Quotes inside the credits must come out doubled again or the next read would end the
   // word early.
   EXPECT_EQ(first.toLevelCode(),
             "CTFGameType 8 5\n"
             "LevelName \"Twin Docks\"\n"
             "LevelDescription \"Two teams, two docks, one narrow channel\"\n"
             "LevelCredits \"Test \"\"Fixture\"\" Crew\"\n"
             "GridSize 100\n"
             "Team Bluegills 0 0 1\n"
             "Team Redfins 1 0 0\n"
             "Specials Engineer NoBots\n"
             "Script fixture_gen.levelgen 3 wide\n"
             "MinPlayers 2\n"
             "MaxPlayers 8\n");

   TestGame second(&settings);
   CapturedLog log;
   second.parseLevelLines(written, second.getGameObjDatabase(), false, "written.level");
   EXPECT_TRUE(log.lines.empty());
   EXPECT_EQ(second.toLevelCode(), first.toLevelCode());
   // Object lines are sorted before comparing, so the order in which the database hands out its
   // objects does not matter.
   EXPECT_EQ(sortedLines(writeLevel(second)), sortedLines(written));
   EXPECT_EQ(second.getGameObjDatabase()->getObjectCount(), first.getGameObjDatabase()->getObjectCount());
   EXPECT_EQ(second.getGameObjDatabase()->computeExtents(), first.getGameObjDatabase()->computeExtents());
}

TEST_F(GameLevelTest, ObjectLineBeforeAnyGameTypeGetsTheDefaultOnce)
{
   TestGame game(&settings);
   CapturedLog log;
   const std::string path = levelPath("no_gametype.level");
   ASSERT_TRUE(game.loadLevelFromFile(path.c_str(), false, game.getGameObjDatabase()));
   // The file yields two objects but the message may appear only once: the first object line
   // creates the default game type and the later one finds it there.
   EXPECT_EQ(log.count("First line of level is missing GameType in level \"" + path + "\""), 1);
   EXPECT_EQ(log.lines.size(), 1u);
   ASSERT_NE(game.getGameType(), nullptr);
   EXPECT_STREQ(fakeGameType(game)->getClassName(), "GameType");
   EXPECT_EQ(fakeGameType(game)->getWinningScore(), 8);
   EXPECT_EQ(game.getGameObjDatabase()->getObjectCount(), 2);
   // Once the default exists, header lines are read again.
   EXPECT_STREQ(fakeGameType(game)->getLevelName().getString(), "Ignored Before A GameType");
}

TEST_F(GameLevelTest, HeaderErrorsAreLoggedAndTheLoadGoesOn)
{
   TestGame game(&settings);
   CapturedLog log;
   const std::string path = levelPath("header_errors.level");
   // The counter is static and may hold constructions from earlier tests, so it is reset before
   // the load under test.
   FixtureNetThing::constructed = 0;
   ASSERT_TRUE(game.loadLevelFromFile(path.c_str(), false, game.getGameObjDatabase()));

   EXPECT_TRUE(log.has("Duplicate GameType is not allowed"));
   EXPECT_TRUE(log.has("Improperly formed GridSize parameter"));
   EXPECT_TRUE(log.has("Invalid specials parameter: Teleporters"));
   EXPECT_TRUE(log.has("Invalid arguments in object \"FixtureItem\" in level \"" + path + "\""));
   EXPECT_TRUE(log.has("Unknown object type \"Bogus\" in level \"" + path + "\""));
   // A registered network class that is no level object is refused without being created.
   EXPECT_TRUE(log.has("Unknown object type \"FixtureNetThing\" in level \"" + path + "\""));
   EXPECT_EQ(FixtureNetThing::constructed, 0);
   // Six messages match the six checks above, so the surplus team line and the short one are
   // dropped without a word.
   EXPECT_EQ(log.lines.size(), 6u);

   // The first game type stays; a tenth team line and a short one add nothing.
   EXPECT_STREQ(fakeGameType(game)->getClassName(), "GameType");
   EXPECT_EQ(fakeGameType(game)->getWinningScore(), 8);
   EXPECT_TRUE(fakeGameType(game)->isEngineerEnabled());
   ASSERT_EQ(game.getTeamCount(), 9);
   EXPECT_STREQ(game.getTeamName(8).getString(), "Nine");
   // LevelName words of 40 characters are kept to 32.
   EXPECT_STREQ(fakeGameType(game)->getLevelName().getString(), "Abcdefghij Klmnopqrst Uvwxyzabcd");
   EXPECT_EQ(game.getGameObjDatabase()->getObjectCount(), 0);
   // With the database empty as well, this shows that the item line with invalid arguments leaves
   // no live object behind.
   EXPECT_EQ(FixtureItem::liveCount, 0);
}

// The first argument is the game length in minutes, the second the winning score. Without them
// they are 10 minutes and 8. A name that matches no class falls back to GameType but keeps its
// arguments, so "ctfGameType 3 4" still gives 180000 ms and a score of 4.
TEST_F(GameLevelTest, GameTypeLines)
{
   struct Case {
      const char *line;
      const char *className;
      S32 winningScore;
      U32 gameTimeMs;
   };
   // 71582 minutes make 4294920000 ms, the last whole minute below the 32-bit limit of 4294967295;
   // one more would exceed it. Larger values stop at that limit, while negative ones and NaN
   // become 0.
   const Case cases[] = {
      {"CTFGameType", "CTFGameType", 8, 600000},
      {"ctfGameType 3 4", "GameType", 4, 180000},  // ends in GameType, names no class exactly
      {"HuntersGameType 2.5 3", "NexusGameType", 3, 150000},
      {"NoSuchGameType 0 5", "GameType", 5, 0},
      {"ZoneControlGameType 12 7", "ZoneControlGameType", 7, 720000},
      // The length is held to what the 32-bit millisecond clock holds; nothing wraps.
      {"CTFGameType 1e9 5", "CTFGameType", 5, 0xFFFFFFFFu},
      {"CTFGameType 71582 5", "CTFGameType", 5, 4294920000u},
      {"CTFGameType inf 5", "CTFGameType", 5, 0xFFFFFFFFu},
      {"CTFGameType -3 5", "CTFGameType", 5, 0},
      {"CTFGameType nan 5", "CTFGameType", 5, 0},
   };
   for(const Case &c : cases) {
      // A new game for each line is needed because a second game type in the same game is refused
      // as a duplicate.
      TestGame game(&settings);
      CapturedLog log;
      game.parseLevelLines(std::string(c.line) + "\n", game.getGameObjDatabase(), false, "t.level");
      ASSERT_NE(game.getGameType(), nullptr) << c.line;
      EXPECT_STREQ(fakeGameType(game)->getClassName(), c.className) << c.line;
      EXPECT_EQ(fakeGameType(game)->getWinningScore(), c.winningScore) << c.line;
      EXPECT_EQ(fakeGameType(game)->getTotalGameTime(), c.gameTimeMs) << c.line;
      // Falling back to GameType and limiting the length are both silent.
      EXPECT_TRUE(log.lines.empty()) << c.line;
   }
}

// Object classes register their aliases with themselves; a class name must match exactly, an
// alias in any letter case.
TEST_F(GameLevelTest, ObjectKeywordsAndAliases)
{
   struct Case {
      const char *line;
      bool created;
      const char *error;  // the level-error line, or null
   } cases[] = {
      {"FixtureMover 1 2", true, nullptr},
      {"FixtureMoverAlias 1 2", true, nullptr},
      {"fixturemoveralias 1 2", true, nullptr},
      {"fixturemover 1 2", false, "Unknown object type \"fixturemover\" in level \"t.level\""},
      {"FixtureNetThing 1 2", false, "Unknown object type \"FixtureNetThing\" in level \"t.level\""},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      TestGame game(&settings);
      CapturedLog log;
      // The GameType line comes first because an object line without one logs its own message,
      // which would spoil the empty-log check.
      game.parseLevelLines(std::string("GameType\n") + c.line + "\n", game.getGameObjDatabase(), false, "t.level");
      Vector<DatabaseObject *> found;
      game.getGameObjDatabase()->findObjects(ResourceItemType, found);
      ASSERT_EQ(found.size(), c.created ? 1u : 0u);
      if(c.created) {
         // No GridSize line is given, so the default of 255 applies: 1 2 becomes (255, 510).
         EXPECT_EQ(dynamic_cast<FixtureMover *>(found[0])->getActualPos(), Point(255, 510));
      }
      if(c.error) {
         EXPECT_TRUE(log.has(c.error));
      }
      else {
         EXPECT_TRUE(log.lines.empty());
      }
   }
}

// Each object line sees the extents of every object read before it, measured as the objects are
// added (not by measuring the whole database again for every line), also after objects were
// removed and across a second level.
TEST_F(GameLevelTest, ObjectLinesSeeTheExtentsOfTheObjectsBeforeThem)
{
   TestGame game(&settings);
   // The records are static and shared by all probes, so leftovers from another test would shift
   // the indexes used below.
   FixtureExtentProbe::seen.clear();
   // Three probes sit between the other objects, so each sees a different set before it.
   // "FixtureItem 2" has one coordinate where the other item lines have two; the probe after it
   // checks that the extents still agree with the database.
   game.parseLevelLines("GameType\nGridSize 10\nFixtureExtentProbe 0 0\nFixtureItem 5 5\nFixtureExtentProbe 1 1\n"
                        "FixtureWall -10 -10 -9 -10 -9 -9\nFixtureItem 2\nFixtureExtentProbe 0 0\n",
                        game.getGameObjDatabase(), false, "t.level");
   // Removing objects can shrink the extents, which a box that only grows would miss. The probe
   // read next has to see the smaller box.
   game.deleteAllWalls();
   game.parseLevelLines("FixtureExtentProbe 3 3\n", game.getGameObjDatabase(), false, "t.level");
   game.cleanUp();
   game.parseLevelLines("GameType\nFixtureItem 7 7\nFixtureExtentProbe 0 0\n", game.getGameObjDatabase(), false,
                        "t.level");

   ASSERT_EQ(FixtureExtentProbe::seen.size(), 5u);
   EXPECT_EQ(FixtureExtentProbe::seen[0].offered, Rect());  // nothing yet
   EXPECT_NE(FixtureExtentProbe::seen[1].offered, Rect());
   for(size_t i = 0; i < FixtureExtentProbe::seen.size(); i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(FixtureExtentProbe::seen[i].offered, FixtureExtentProbe::seen[i].whole);
   }
   // The second level's object line sees its own objects only.
   EXPECT_EQ(FixtureExtentProbe::seen[4].offered, Rect(Point(70, 70), 10));
}

// Apart from Script, the keywords here work in other letter cases too. TeamChange counts teams
// from 0, so 1 renames B, while 7 names no team and adds none.
TEST_F(GameLevelTest, HeaderKeywordsAndTeamChanges)
{
   TestGame game(&settings);
   game.parseLevelLines("GameType 10 8\n"
                        "gridsize 2\n"
                        "Team A 1 0 0\n"
                        "Team B 0 1 0\n"
                        "TeamChange 1 Bee 0 0 1\n"
                        "TeamChange 7 Nobody 1 1 1\n"
                        "botsperteam 3\n"
                        "script lower.levelgen\n"
                        "levelname   Spaced    Out  \n"
                        "MinPlayers\n"
                        "LEVELCREDITS me\n",
                        game.getGameObjDatabase(), false, "t.level");
   EXPECT_EQ(game.getGridSize(), 5.0f);  // clamped
   ASSERT_EQ(game.getTeamCount(), 2);
   EXPECT_STREQ(game.getTeamName(1).getString(), "Bee");
   EXPECT_EQ(game.getTeamColor(1), Color(0, 0, 1));
   // "Script" must match exactly: the lower-case line is an object line of an unknown class.
   EXPECT_EQ(fakeGameType(game)->getScriptName(), "");
   EXPECT_STREQ(fakeGameType(game)->getLevelName().getString(), "Spaced Out");
   EXPECT_STREQ(fakeGameType(game)->getLevelCredits().getString(), "me");
   // MinPlayers without a number leaves the value at 0.
   EXPECT_EQ(fakeGameType(game)->getMinRecPlayers(), 0);

   // Needs no GameType line, since the game still has the one from the first parse. The upper
   // limit of the grid size is 1000, the lower one 5.
   game.parseLevelLines("GridSize 5000\n", game.getGameObjDatabase(), false, "t.level");
   EXPECT_EQ(game.getGridSize(), 1000.0f);

   // setGameTime takes minutes.
   game.setGameTime(2.5f);
   EXPECT_EQ(fakeGameType(game)->getTotalGameTime(), 150000u);
}

// The hundred arguments add 590 characters to the Script line, enough to expose a writer that cuts
// lines to a short fixed buffer. The newline in the search shows that the line also ends where it
// should.
TEST_F(GameLevelTest, WritersKeepLongLinesWhole)
{
   TestGame game(&settings);
   std::string words;
   for(int i = 0; i < 100; i++)
      words += " arg" + std::to_string(i);
   game.parseLevelLines("GameType 10 8\nScript long.levelgen" + words + "\n", game.getGameObjDatabase(), false,
                        "t.level");
   const std::string code = game.toLevelCode();
   EXPECT_NE(code.find("Script long.levelgen" + words + "\n"), std::string::npos);
}

// The script name becomes a path under the scripts folder: a header naming anything but a bare
// file name gets no script (and says so), whatever follows.
TEST_F(GameLevelTest, ScriptNameMustBeBareFileName)
{
   // The names cover the two dot entries, both kinds of slash and a drive prefix. The slash and
   // backslash are refused on every platform, not just where they separate folders.
   for(const char *name : {".", "..", "../up.levelgen", "sub/gen.levelgen", "sub\\gen.levelgen", "c:gen"}) {
      SCOPED_TRACE(name);
      CapturedLog log;
      TestGame game(&settings);
      game.parseLevelLines(std::string("GameType 10 8\nScript \"") + name + "\" 3 wide\n", game.getGameObjDatabase(),
                           false, "t.level");
      EXPECT_EQ(fakeGameType(game)->getScriptName(), "");
      // The arguments "3 wide" are dropped along with the name, so no half-filled Script line can
      // reach the written level.
      EXPECT_TRUE(fakeGameType(game)->getScriptArgs().empty());
      EXPECT_TRUE(log.has(std::string("Invalid level generator script name \"") + name + "\": not a bare file name"));
      EXPECT_EQ(game.toLevelCode().find("Script"), std::string::npos);
   }
   // A bare name is still accepted, so the refusals above do not come from a parser that rejects
   // every script.
   TestGame game(&settings);
   game.parseLevelLines("GameType 10 8\nScript gen.levelgen 3\n", game.getGameObjDatabase(), false, "t.level");
   EXPECT_EQ(fakeGameType(game)->getScriptLine(), "gen.levelgen 3");
}

// The script's arguments are level words: blanks, '#', quotes and empty arguments survive a write
// and a second read.
TEST_F(GameLevelTest, ScriptArgumentsRoundTripAsLevelWords)
{
   TestGame first(&settings);
   first.parseLevelLines("GameType 10 8\nScript \"my gen.levelgen\" plain \"two words\" \"\" \"#not a comment\" "
                         "\"say \"\"hi\"\"\"\n",
                         first.getGameObjDatabase(), false, "t.level");
   // The empty word counts as an argument of its own. Losing it would move the ones after it
   // forward by one place.
   const std::vector<std::string> expected = {"plain", "two words", "", "#not a comment", "say \"hi\""};
   ASSERT_EQ(fakeGameType(first)->getScriptName(), "my gen.levelgen");
   ASSERT_EQ(fakeGameType(first)->getScriptArgs(), expected);
   const std::string code = first.toLevelCode();
   // Only words that need quotes get them: "plain" is written bare, while blanks, '#', an embedded
   // quote or an empty word call for quoting.
   EXPECT_NE(code.find("Script \"my gen.levelgen\" plain \"two words\" \"\" \"#not a comment\" \"say \"\"hi\"\"\"\n"),
             std::string::npos)
      << code;

   TestGame second(&settings);
   second.parseLevelLines(code, second.getGameObjDatabase(), false, "written.level");
   EXPECT_EQ(fakeGameType(second)->getScriptName(), "my gen.levelgen");
   EXPECT_EQ(fakeGameType(second)->getScriptArgs(), expected);
   // Writing the reread game gives the same text, so repeated saving and loading does not pile up
   // quotes.
   EXPECT_EQ(second.toLevelCode(), code);
}

TEST_F(GameLevelTest, TeamNamesAndColours)
{
   TestGame game(&settings);
   game.parseLevelLines("GameType\nTeam Only 0.25 0.5 0.75\n", game.getGameObjDatabase(), false, "t.level");
   struct Case {
      S32 index;
      const char *name;
      Color color;
   };
   // With one team, index 1 is the first past the end and -3 the first below the two special
   // negative ones. Both get the fallback name and colour instead of reading outside the team
   // list.
   const Case cases[] = {
      {0, "Only", Color(0.25f, 0.5f, 0.75f)},   {-1, "Neutral", Color(0.8f, 0.8f, 0.8f)},
      {-2, "Hostile", Color(0.5f, 0.5f, 0.5f)}, {1, "UNKNOWN", Color(1, 0, 1)},
      {-3, "UNKNOWN", Color(1, 0, 1)},
   };
   for(const Case &c : cases) {
      EXPECT_STREQ(game.getTeamName(c.index).getString(), c.name) << c.index;
      EXPECT_EQ(game.getTeamColor(c.index), c.color) << c.index;
   }
}

TEST_F(GameLevelTest, CleanUpEmptiesTheGame)
{
   TestGame game(&settings);
   ASSERT_TRUE(game.loadLevelFromFile(levelPath("basic.level").c_str(), false, game.getGameObjDatabase()));
   EXPECT_EQ(FixtureItem::liveCount, 2);
   game.cleanUp();
   // Counting live items shows that the objects are destroyed, not merely taken out of the
   // database.
   EXPECT_EQ(FixtureItem::liveCount, 0);
   EXPECT_EQ(game.getGameObjDatabase()->getObjectCount(), 0);
   EXPECT_EQ(game.getTeamCount(), 0);
   // A game type left here would make the next level's own line a duplicate, and leftover teams
   // would be counted with the new ones.
   EXPECT_EQ(game.getGameType(), nullptr);

   // A new level loads into the same game.
   ASSERT_TRUE(game.loadLevelFromFile(levelPath("basic.level").c_str(), false, game.getGameObjDatabase()));
   EXPECT_EQ(game.getGameObjDatabase()->getObjectCount(), 4);
}

TEST_F(GameLevelTest, DeleteAllWallsLeavesTheRest)
{
   TestGame game(&settings);
   ASSERT_TRUE(game.loadLevelFromFile(levelPath("basic.level").c_str(), false, game.getGameObjDatabase()));
   game.deleteAllWalls();
   // The fixture level has a single wall among its four objects, so three must remain.
   EXPECT_EQ(game.getGameObjDatabase()->getObjectCount(), 3);
   EXPECT_FALSE(game.getGameObjDatabase()->hasObjectOfType(PolyWallType));
}

TEST_F(GameLevelTest, EditorLoadsMarkObjectsAsGhosts)
{
   TestGame game(&settings, false);
   // The third argument marks the load as one for the editor; the other tests here pass false.
   game.parseLevelLines("GameType\nFixtureItem 1 1\n", game.getGameObjDatabase(), true, "t.level");
   ASSERT_EQ(game.getGameObjDatabase()->getObjectCount(), 1);
   GameObject *object = dynamic_cast<GameObject *>(game.getGameObjDatabase()->getObjectByIndex(0));
   // Compares the whole flag word instead of testing one bit, so any further flag set during the
   // load would fail too.
   EXPECT_EQ(object->getNetFlags(), U32(NetObject::IsGhost));
}
