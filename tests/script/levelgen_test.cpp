// Level generators: the lines they hand to the game, their argument errors, the refusal of a
// script-made generator, and a generator run through the game's own lookup onto a real game.
#include "ScriptTestSupport.h"

#include "support/ObjectFixture.h"

#include "script/ScriptHost.h"
#include "script/levelgen/LuaLevelGenerator.h"

#include "core/FolderManager.h"
#include "core/LevelLoader.h"
#include "objects/items/TextItem.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Orv::ScriptTest;

namespace {

// A level-line handler that records what it is handed.
class RecordingLoader : public LevelLoader {
public:
   struct Line {
      std::string words;
      bool flag;
      std::string source;
      GridDatabase *database;
   };
   std::vector<Line> lines;
   std::vector<Wexor::F32> gameTimes;

   void processLevelLoadLine(U32 argc, S32 id, const char **argv, GridDatabase *database, bool inEditor,
                             const std::string &levelFileName) override
   {
      (void)id;
      std::string words;
      for(U32 i = 0; i < argc; i++)
         words += (i ? " " : "") + std::string(argv[i]);
      lines.push_back({words, inEditor, levelFileName, database});
   }
   void setGameTime(Wexor::F32 minutes) override { gameTimes.push_back(minutes); }

   std::vector<std::string> words() const
   {
      std::vector<std::string> list;
      for(const Line &line : lines)
         list.push_back(line.words);
      return list;
   }
};

class LevelGeneratorTest : public ::testing::Test {
protected:
   /// Runs the generator script with the line flag; true when it ran.
   bool generate(const std::string &script, bool lineFlag = false, const std::vector<std::string> &args = {})
   {
      path = folder.file("gen.levelgen");
      folder.write(path, script);
      GridDatabase *database = &grid;
      LuaLevelGenerator generator(path, folder.scripts(), args, 255, database, &loader, lineFlag);
      return generator.run();
   }

   ScriptsFolder folder;
   std::string path;
   RecordingLoader loader;
   GridDatabase grid;
};

}  // namespace

TEST_F(LevelGeneratorTest, AddWallHandsOverOneBarrierMakerLine)
{
   ASSERT_TRUE(generate("levelgen:addWall(10, nil, {vec.new(0, 0), vec.new(2.5, 1)})\n"
                        "levelgen:addWall(7.25, 'ignored', {vec.new(1/3, -2), nil, vec.new(100, 0.125)})\n",
                        true));
   ASSERT_EQ(loader.words(),
             (std::vector<std::string>{"BarrierMaker 10 0 0 2.5 1", "BarrierMaker 7.2 0.33 -2 0 0 100 0.12"}));
   // Walls are level lines of the level, whatever the generator's flag.
   EXPECT_FALSE(loader.lines[0].flag);
   EXPECT_EQ(loader.lines[0].source, "Levelgen script: " + path);
   EXPECT_EQ(loader.lines[0].database, &grid);
}

// A wall with a bad argument adds nothing; the script goes on.
TEST_F(LevelGeneratorTest, AddWallWithABadArgumentAddsNothing)
{
   CapturedLog log(Wexor::LogError);
   ASSERT_TRUE(generate("levelgen:addWall('wide', nil, {vec.new(0, 0), vec.new(1, 1)})\n"
                        "levelgen:addWall(10, nil, {vec.new(0, 0), 'corner'})\n"
                        "levelgen:addWall(10, nil, 'no table')\n"
                        "levelgen:addWall(10, nil, {vec.new(0, 0), vec.new(1, 1)})\n"));
   EXPECT_EQ(loader.words(), std::vector<std::string>{"BarrierMaker 10 0 0 1 1"});
   EXPECT_TRUE(log.has("***LEVELGEN ERROR*** in " + path +
                       " ::: LevelGeneratorEditor:addWall() expected numeric arg at position 1"))
      << log.all();
   EXPECT_TRUE(log.has("invalid value at table element 2")) << log.all();
   EXPECT_TRUE(log.has("LevelGeneratorEditor:addWall() expected table arg at position 3")) << log.all();
}

TEST_F(LevelGeneratorTest, AddItemAndAddLevelLinePassTheGeneratorsFlag)
{
   ASSERT_TRUE(generate("levelgen:addItem('ResourceItem', 3, 4)\n"
                        "levelgen:addItem('TextItem', 1.5, 'two words')\n"
                        "levelgen:addLevelLine('FlagItem 1 2 3\\nSpawn 0 4 4')\n",
                        true));
   ASSERT_EQ(loader.words(),
             (std::vector<std::string>{"ResourceItem 3 4", "TextItem 1.5 two words", "FlagItem 1 2 3", "Spawn 0 4 4"}));
   for(const RecordingLoader::Line &line : loader.lines) {
      EXPECT_TRUE(line.flag);
      EXPECT_EQ(line.source, "Levelgen script: " + path);
   }
}

TEST_F(LevelGeneratorTest, AddItemLimitsItsWords)
{
   std::string many = "levelgen:addItem('Item'";
   for(int i = 1; i <= 140; i++)
      many += ", " + std::to_string(i);
   many += ")\nlevelgen:addItem(string.rep('x', 150))\n";
   ASSERT_TRUE(generate(many));
   ASSERT_EQ(loader.lines.size(), 2u);
   EXPECT_EQ(std::count(loader.lines[0].words.begin(), loader.lines[0].words.end(), ' '), LevelLoader::MaxArgc - 1);
   EXPECT_EQ(loader.lines[1].words, std::string(LevelLoader::MaxArgLen, 'x'));
}

TEST_F(LevelGeneratorTest, AddItemWithoutWordsOrWithABadWordAddsNothing)
{
   CapturedLog log(Wexor::LogError);
   ASSERT_TRUE(generate("levelgen:addItem()\n"));
   EXPECT_TRUE(loader.lines.empty());
   EXPECT_TRUE(log.has("***LEVELGEN ERROR*** in " + path + " ::: Object had no parameters, ignoring..."));
   EXPECT_FALSE(generate("levelgen:addItem('ResourceItem', {}, 4)\n"));
   EXPECT_TRUE(loader.lines.empty());
   EXPECT_TRUE(log.has("LevelGenerator:addItem() expected string arg at position 2"));
}

TEST_F(LevelGeneratorTest, QueriesAndGameTime)
{
   ASSERT_TRUE(generate("size = levelgen:getGridSize(); global = _GRID_SIZE; players = levelgen:getPlayerCount()\n"
                        "levelgen:setGameTime(7.5)\n"
                        "assert(size == 255 and global == 255 and players == 1)\n"));
   EXPECT_EQ(loader.gameTimes, std::vector<Wexor::F32>{7.5f});
   EXPECT_FALSE(generate("levelgen:setGameTime('long')"));
   EXPECT_FALSE(generate("levelgen:setGameTime(1, 2)"));
}

TEST_F(LevelGeneratorTest, PointCanSeePointTestsTheWorldSegment)
{
   // A wall across x = 300..310 in world units blocks (0, 0)-(510, 0) but not (0, 0)-(255, 0).
   FixtureBlock *wall = FixtureBlock::makeBox(Point(300, -50), Point(310, 50), BarrierType);
   wall->addToDatabase(&grid);
   ASSERT_TRUE(generate("near = levelgen:pointCanSeePoint(vec.new(0, 0), vec.new(1, 0))\n"
                        "far = levelgen:pointCanSeePoint(vec.new(0, 0), vec.new(2, 0))\n"
                        "assert(near == true and far == false)\n"));
   // An argument error of a game method ends the script: a script's pcall does not catch it.
   EXPECT_FALSE(generate("ok = pcall(levelgen.pointCanSeePoint, levelgen, vec.new(0, 0))\nreached = true"));
   wall->removeFromDatabase();
   delete wall;
}

TEST_F(LevelGeneratorTest, ScriptsCannotMakeAGenerator)
{
   CapturedLog log;
   ASSERT_TRUE(generate("made = LuaLevelGenerator.new(); called = LuaLevelGenerator()\n"
                        "assert(made == nil and called == nil)\n"
                        "assert(rawequal(levelgen, levelgen))\n"));
   EXPECT_EQ(log.count("LUA ERROR: Cannot instantiate object "), 2);
   EXPECT_TRUE(log.has("LuaLevelGenerator should never be constructed by a lua script!"));
}

// A generator sees its own class and LuaUtil, none of the robot's classes, and the grid size.
TEST_F(LevelGeneratorTest, TheGeneratorsInterpreterHasItsClassesOnly)
{
   ASSERT_TRUE(generate("assert(type(LuaLevelGenerator) == 'table' and type(LuaUtil) == 'table')\n"
                        "assert(Ship == nil and GameInfo == nil and FlagItem == nil and Loadout == nil)\n"
                        "assert(_GRID_SIZE == 255 and levelgen:getGridSize() == 255)\n"
                        "assert(tostring(levelgen):match('^LuaLevelGenerator %(.+%)$'))\n"));
}

TEST_F(LevelGeneratorTest, FailuresAreReportedInTheGeneratorsFrame)
{
   CapturedLog log(Wexor::LogError);
   EXPECT_FALSE(generate("function main() error('no level today') end"));
   EXPECT_TRUE(log.has("***LEVELGEN ERROR*** in " + path + " ::: Error encountered while running main(): "))
      << log.all();
   EXPECT_TRUE(log.has("no level today"));
}

TEST_F(LevelGeneratorTest, MainGetsTheArguments)
{
   ASSERT_TRUE(generate("function main() levelgen:addItem('Args', arg[1], arg[2], #arg) end", false, {"x", "y"}));
   EXPECT_EQ(loader.words(), std::vector<std::string>{"Args x y 2"});
}

// A generator that runs forever is stopped, and level loading goes on.
TEST_F(LevelGeneratorTest, ARunawayGeneratorIsStopped)
{
   ShortBound bound(500000);
   CapturedLog log(Wexor::LogError);
   EXPECT_FALSE(generate("levelgen:addItem('Before')\nwhile true do end\n"));
   EXPECT_EQ(loader.words(), std::vector<std::string>{"Before"});
   EXPECT_TRUE(log.has("script stopped: it ran past 500000 instructions")) << log.all();
}

// So is one whose pattern match backtracks for hours inside one library call.
TEST_F(LevelGeneratorTest, ARunawayPatternIsStopped)
{
   ShortBound bound(500000);
   CapturedLog log(Wexor::LogError);
   EXPECT_FALSE(generate("levelgen:addItem('Before')\nlocal i = ('a'):rep(3000):find('.-.-.-.-b')\n"
                         "levelgen:addItem('After')\n"));
   EXPECT_EQ(loader.words(), std::vector<std::string>{"Before"});
   EXPECT_TRUE(log.has("script stopped: it ran past 500000 instructions")) << log.all();
}

// Walls of many points and long level texts are charged inside the one call that takes them: a
// wall of 4 million points once held the server for 7.7 s there, out of the count hook's sight.
TEST_F(LevelGeneratorTest, LongWallsAndLevelTextsAreStoppedInsideTheCall)
{
   const char *calls[] = {
      "local p = {} for i = 1, 100000 do p[i] = vec.new(i, i) end\n"
      "levelgen:addItem('Before')\nlevelgen:addWall(10, nil, p)\nlevelgen:addItem('After')\n",
      "local text = ('ResourceItem 1 1\\n'):rep(100000)\n"
      "levelgen:addItem('Before')\nlevelgen:addLevelLine(text)\nlevelgen:addItem('After')\n",
   };
   for(const char *call : calls) {
      SCOPED_TRACE(call);
      ShortBound bound(2000000);
      CapturedLog log(Wexor::LogError);
      loader.lines.clear();
      EXPECT_FALSE(generate(call));
      EXPECT_EQ(loader.words(), std::vector<std::string>{"Before"});
      EXPECT_TRUE(log.has("script stopped: it ran past 2000000 instructions")) << log.all();
   }
}

// With the real bound, a wall of a million points stops inside the call too.
TEST_F(LevelGeneratorTest, TheDefaultBoundStopsAWallOfAMillionPoints)
{
   CapturedLog log(Wexor::LogError);
   EXPECT_FALSE(generate("local p = {} for i = 1, 1000000 do p[i] = vec.new(i, i) end\n"
                         "levelgen:addWall(10, nil, p)\nlevelgen:addItem('After')\n"));
   EXPECT_TRUE(loader.words().empty());
   EXPECT_TRUE(log.has("script stopped: it ran past")) << log.all();
}

// Through the game: Game::runLevelGenScript finds the script and the installed host runs it with
// the game as handler, so the generated line builds the same object as the level line.
TEST(LevelGeneratorInAGame, BuildsTheSameObjectsAsTheLevelLines)
{
   ScriptsFolder folder;
   ScriptHost::install();
   GameSettings settings;
   FolderManager folders;
   folders.levelDir = folder.dir().path();
   folders.luaDir = folder.scripts();
   const char *line = "TextItem 0 1 2 3 4 20 Hello there";
   folder.write(folder.file("writer.levelgen"),
                "levelgen:addItem('TextItem', 0, 1, 2, 3, 4, 20, 'Hello', 'there')\n"
                "levelgen:addLevelLine('" +
                   std::string(line) + "')\n");

   FixtureGame fromLine(&settings);
   fromLine.parseLevelLines(line, fromLine.getGameObjDatabase(), false, "level");
   FixtureGame generated(&settings);
   ASSERT_TRUE(generated.runLevelGenScript("writer", &folders, {}, 255, generated.getGameObjDatabase()));

   auto expected = fromLine.objectsOf<TextItem>();
   auto made = generated.objectsOf<TextItem>();
   ASSERT_EQ(expected.size(), 1u);
   ASSERT_EQ(made.size(), 2u);
   for(TextItem *item : made)
      EXPECT_EQ(item->toLevelCode(255), expected[0]->toLevelCode(255));

   // Names that are not bare file names are refused before any lookup.
   CapturedLog log(Wexor::LogError);
   for(const char *name : {"../writer", "/tmp/writer", "sub\\writer", ""}) {
      SCOPED_TRACE(name);
      EXPECT_FALSE(generated.runLevelGenScript(name, &folders, {}, 255, generated.getGameObjDatabase()));
   }
   EXPECT_EQ(generated.objectsOf<TextItem>().size(), 2u);
   ScriptHost::uninstall();
}
