// The game type's core: the level line and its Specials, the game clock, names and the level
// editor's parameters.
#include "support/GameTypeFixture.h"

#include "core/StringUtils.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace Orv;
using namespace Wexor;

namespace {

// Two ways of loading run through the level tests: load() fills the one game held here, which a
// test then goes on changing, while the table-driven tests build a separate game for each row so
// that no setting carries over from the row before.
struct LevelFixture : ::testing::Test {
   GameSettings settings;
   // Declared after settings because members are built in order and the game is given the address
   // of settings; destruction runs the other way, so the settings outlive the game.
   FixtureGame game{&settings, true};
   // Returns the game type the game holds after parsing, found through getGameType, so the caller
   // must not delete it.
   GameType *load(const std::string &text)
   {
      game.parseLevelLines(text, game.getGameObjDatabase(), false, "t.level");
      return getGameType(&game);
   }
};

}  // namespace

TEST_F(LevelFixture, GameTypeLineReadAndWritten)
{
   // Each row gives the line to parse, the clock and score expected from it, and the line written
   // back. A missing time or score takes its default, 10 minutes and 8 points, and is written out
   // in full: "GameType 12" comes back as "GameType 12 8".
   struct Case {
      const char *line;
      U32 remainingMs;
      bool unlimited;
      S32 winningScore;
      const char *written;
   } cases[] = {
      {"GameType", 600000, false, 8, "GameType 10 8"},
      {"GameType 0 5", GameTimer::UnlimitedMs, true, 5, "GameType 0 5"},
      {"GameType 2.5 3", 150000, false, 3, "GameType 2.5 3"},
      {"GameType 1.0005 9", 60029, false, 9, "GameType 1 9"},   // float seconds, truncated; 3 decimals
      {"FooGameType 4 2", 240000, false, 2, "GameType 4 2"},    // an unknown keyword: the base type
      {"GameType 12", 720000, false, 8, "GameType 12 8"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      FixtureGame fresh(&settings, true);
      fresh.parseLevelLines(std::string(c.line) + "\n", fresh.getGameObjDatabase(), false, "t.level");
      GameType *gameType = getGameType(&fresh);
      ASSERT_NE(gameType, nullptr);
      // The class name shows which type was really built, which matters for the FooGameType row:
      // the fallback must still read the arguments 4 and 2.
      EXPECT_STREQ(gameType->getNetClassRep()->getClassName(), "GameType");
      EXPECT_EQ(gameType->getGameTimer().getCurrent(), c.remainingMs);
      EXPECT_EQ(gameType->isTimeUnlimited(), c.unlimited);
      EXPECT_EQ(gameType->getWinningScore(), c.winningScore);
      EXPECT_EQ(gameType->toLevelLine(), c.written);
      // Taking one character more than the written text includes the line end, so a longer line
      // such as "GameType 10 80" can't pass for "GameType 10 8". It also pins the game type line
      // as the first of the level code.
      EXPECT_EQ(fresh.toLevelCode().substr(0, strlen(c.written) + 1), std::string(c.written) + "\n");
   }
}

// A level's game time is held to what the clock keeps as a limited time: minutes times 60000
// no longer wraps 32 bits, and a negative time is no time limit.
TEST_F(LevelFixture, HugeGameTimesAreClamped)
{
   // A clamped time and an unlimited clock hold the same number of milliseconds, so only the flag
   // tells them apart and both are checked. The 35791 row lies below the limit and must come
   // through exact: 35791 * 60000 = 2147460000, against a limit of 2147483647.
   struct Case {
      const char *line;
      U32 remainingMs;
      bool unlimited;
   } cases[] = {
      {"GameType 1e9 5", GameTimer::UnlimitedMs, false},
      {"GameType 35791.3941 5", GameTimer::UnlimitedMs, false},   // just past 2^31 - 1 ms
      {"GameType 35791 5", 2147460000, false},
      {"GameType -3 5", GameTimer::UnlimitedMs, true},
      {"GameType nan 5", GameTimer::UnlimitedMs, true},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      FixtureGame fresh(&settings, true);
      fresh.parseLevelLines(std::string(c.line) + "\n", fresh.getGameObjDatabase(), false, "t.level");
      GameType *gameType = getGameType(&fresh);
      EXPECT_EQ(gameType->getGameTimer().getCurrent(), c.remainingMs);
      EXPECT_EQ(gameType->isTimeUnlimited(), c.unlimited);
      // What is written reads back as the same clock.
      FixtureGame again(&settings, true);
      // A clamped time must not be written as 0 minutes, since 0 reads back as no time limit and
      // would flip the flag.
      again.parseLevelLines(gameType->toLevelLine() + "\n", again.getGameObjDatabase(), false, "t.level");
      EXPECT_EQ(getGameType(&again)->isTimeUnlimited(), c.unlimited);
   }
   // The game base's minute form takes the same clamp.
   FixtureGame fresh(&settings, true);
   load("GameType\n");
   // The argument is in minutes: 1e9 of them make 6e13 ms, far beyond 32 bits, yet the clock stays
   // a limited one.
   game.setGameTime(1e9f);
   EXPECT_EQ(getGameType(&game)->getGameTimer().getCurrent(), GameTimer::UnlimitedMs);
   EXPECT_FALSE(getGameType(&game)->isTimeUnlimited());
}

TEST_F(LevelFixture, SpecialsLine)
{
   // The written form is normalised: words are read in either case and any order, but written with
   // the engineer word before NoBots. EngineerUnrestricted switches on the plain engineer flag as
   // well, and the bots column is true unless NoBots is given.
   struct Case {
      const char *words;
      const char *written;
      bool engineer, unrestricted, bots;
   } cases[] = {
      {"", "Specials", false, false, true},
      {"Engineer", "Specials Engineer", true, false, true},
      {"EngineerUnrestricted", "Specials EngineerUnrestricted", true, true, true},
      {"engineerunrestricted NOBOTS", "Specials EngineerUnrestricted NoBots", true, true, false},
      {"NoBots Engineer", "Specials Engineer NoBots", true, false, false},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.words);
      FixtureGame fresh(&settings, true);
      fresh.parseLevelLines(std::string("GameType\nSpecials ") + c.words + "\n", fresh.getGameObjDatabase(), false,
                            "t.level");
      GameType *gameType = getGameType(&fresh);
      EXPECT_EQ(gameType->specialsToLevelLine(), c.written);
      EXPECT_EQ(gameType->isEngineerEnabled(), c.engineer);
      EXPECT_EQ(gameType->isEngineerUnrestricted(), c.unrestricted);
      EXPECT_EQ(gameType->areBotsAllowed(), c.bots);
   }
   GameType *gameType = load("GameType\n");
   // An unknown word is reported through the return value.
   EXPECT_FALSE(gameType->processSpecialsWord("Turbo"));
}

TEST(GameTimer, ClockOperations)
{
   // A game type built on its own, with no game behind it, is enough here, because the clock works
   // without one.
   GameType gameType;
   GameTimer &clock = gameType.getGameTimer();
   EXPECT_EQ(clock.getCurrent(), 600000u);
   EXPECT_FALSE(clock.isUnlimited());

   // reset(0) is the unlimited clock.
   clock.reset(0);
   EXPECT_TRUE(clock.isUnlimited());
   EXPECT_EQ(clock.getCurrent(), 2147483647u);
   // Advancing by the whole remaining amount would end a limited game; here the unlimited flag has
   // to prevent it.
   EXPECT_FALSE(gameType.advanceGameTimer(2147483647u));   // never ends the game
   EXPECT_EQ(clock.getMinutesText(), "0");

   // Keeping the total: remaining + offset stays where it was.
   gameType.setGameTimer(100000, false, 0);
   // 100000 - 30000 leaves 70000 with an offset of 0, which gives the steady clock of 70000.
   gameType.advanceGameTimer(30000);
   S32 steady = clock.getSteadyClock();
   EXPECT_EQ(steady, 70000);
   // The offset takes up the difference: 70000 - 200000 = -130000, so remaining plus offset is
   // still 70000.
   gameType.setTimeRemainingKeepTotal(200000, false);
   EXPECT_EQ(clock.getCurrent(), 200000u);
   EXPECT_EQ(clock.getSteadyClock(), steady);
   // The same sum must hold at the largest remaining time, where the offset becomes 70000 -
   // 2147483647, still within a signed 32-bit value.
   gameType.setTimeRemainingKeepTotal(2147483647u, true);
   EXPECT_TRUE(clock.isUnlimited());
   EXPECT_EQ(clock.getSteadyClock(), steady);

   // setTimeRemaining leaves the unlimited flag alone; setGameTimer sets all three.
   gameType.setTimeRemaining(5000);
   EXPECT_TRUE(clock.isUnlimited());
   EXPECT_EQ(clock.getCurrent(), 5000u);
   // The negative offset is kept for the overtime check further down, which starts from -250.
   gameType.setGameTimer(4000, false, -250);
   EXPECT_EQ(clock.getClockOffset(), -250);
   EXPECT_FALSE(clock.isUnlimited());

   // Running out ends the game once; overtime makes the offset fall with the ticks.
   EXPECT_FALSE(gameType.advanceGameTimer(3999));
   // The last millisecond of the 4000 returns true, and the next call returns false although the
   // clock is still at its end, so a caller sees the end only once.
   EXPECT_TRUE(gameType.advanceGameTimer(1));
   EXPECT_FALSE(gameType.advanceGameTimer(1));
   clock.setOvertime(true);
   gameType.advanceGameTimer(100);
   // -250 - 100 = -350: the 4000 ms counted down before overtime left the offset alone.
   EXPECT_EQ(clock.getClockOffset(), -350);
   // A reset to a limited time also clears the overtime flag and the offset, so nothing of the
   // last game leaks into the next.
   clock.reset(1000);
   EXPECT_FALSE(clock.isOvertime());
   EXPECT_EQ(clock.getClockOffset(), 0);
}

TEST(GameTypeNames, LongShortAndValidated)
{
   const char *longNames[] = {"Vexmatch", "Capture the Flag", "Hold the Flag", "Nexus", "Rabbit",
                              "Retrieve", "Soccer",   "Zone Control",     "Core"};
   // The position in the table is the numeric id, so reordering the ids breaks this loop. The ids
   // just outside the range, 9 and -1, give an empty name.
   for(S32 i = 0; i < 9; i++)
      EXPECT_STREQ(GameType::getLongName(GameTypeId(i)).getString(), longNames[i]);
   EXPECT_STREQ(GameType::getLongName(GameTypeId(9)).getString(), "");
   EXPECT_STREQ(GameType::getLongName(GameTypeId(-1)).getString(), "");
   GameType base;
   EXPECT_EQ(base.getGameTypeName(), "Vexmatch");
   EXPECT_STREQ(base.getShortName(), "BM");
   EXPECT_STREQ(base.getInstructionString(), "Blast as many ships as you can!");
   EXPECT_STREQ(GameType::validateGameType("CTFGameType"), "CTFGameType");
   // The match is case-sensitive, and a name that isn't a known class falls back to the base type.
   EXPECT_STREQ(GameType::validateGameType("ctfGameType"), "GameType");
   EXPECT_STREQ(GameType::validateGameType("HuntersGameType"), "GameType");
   EXPECT_EQ(GameType::getGameTypeClassNames().size(), 9u);
   // The priority is the largest float even with no scope object, so a null pointer has to be
   // accepted here.
   EXPECT_EQ(base.computeUpdatePriority(nullptr, 0, 0), FLT_MAX);
   EXPECT_TRUE(base.isGhostable());
}

TEST_F(LevelFixture, EditorParametersRoundTrip)
{
   GameType *gameType = load("GameType 2.5 7\nLevelName Arena\nScript gen.levelgen 3\nMinPlayers 2\n");
   std::vector<std::string> keys = gameType->getGameParameterKeys();
   ASSERT_EQ(keys.size(), 11u);
   EXPECT_EQ(keys.front(), "Level Name");
   EXPECT_EQ(keys.back(), "Allow Robots");

   GameParameterItem item;
   ASSERT_TRUE(gameType->makeParameterMenuItem("Game Time", item));
   EXPECT_EQ(item.kind, GameParameterItem::Kind::TimeCounter);
   // The menu counts in seconds: 2.5 minutes are 150.
   EXPECT_EQ(item.value, 150);
   EXPECT_EQ(item.zeroText, "Unlimited");
   ASSERT_TRUE(gameType->makeParameterMenuItem("Levelgen Script", item));
   // The script name and its arguments share one text field, joined by a space.
   EXPECT_EQ(item.text, "gen.levelgen 3");
   EXPECT_EQ(item.emptyText, "<None>");
   ASSERT_TRUE(gameType->makeParameterMenuItem("Grid Size", item));
   EXPECT_EQ(item.value, 255);
   EXPECT_EQ(item.helpText, "\"Magnification factor.\" Larger values lead to larger levels.  Default is 255.");
   EXPECT_FALSE(gameType->makeParameterMenuItem("Nonsense", item));

   // Every key saves what its item holds; "Allow Robots" is stored too.
   struct Edit {
      const char *key;
      S32 value;
      const char *text;
   } edits[] = {
      {"Level Name", 0, "Renamed"}, {"Game Time", 0, nullptr},     {"Win Score", 12, nullptr},
      {"Grid Size", 100, nullptr},  {"Max Players", 9, nullptr},   {"Allow Engr", 1, nullptr},
      {"Allow Robots", 0, nullptr}, {"Levelgen Script", 0, "other.levelgen \"two words\""},
   };
   for(const Edit &e : edits) {
      SCOPED_TRACE(e.key);
      // The item is filled afresh for each key, so what the previous edit left in it can't be
      // saved under the next one.
      ASSERT_TRUE(gameType->makeParameterMenuItem(e.key, item));
      if(e.text)
         item.text = e.text;
      else
         item.value = e.value;
      EXPECT_TRUE(gameType->saveParameterMenuItem(item, e.key));
   }
   EXPECT_FALSE(gameType->saveParameterMenuItem(item, "Nonsense"));
   EXPECT_STREQ(gameType->getLevelName().getString(), "Renamed");
   EXPECT_TRUE(gameType->isTimeUnlimited());
   EXPECT_EQ(gameType->getWinningScore(), 12);
   EXPECT_EQ(game.getGridSize(), 100.0f);
   EXPECT_EQ(gameType->getMaxRecPlayers(), 9);
   EXPECT_TRUE(gameType->isEngineerEnabled());
   EXPECT_FALSE(gameType->areBotsAllowed());
   EXPECT_EQ(gameType->getScriptName(), "other.levelgen");
   // The quotes hold the words together: the script gets one argument, without the quotes, not
   // two.
   ASSERT_EQ(gameType->getScriptArgs().size(), 1u);
   EXPECT_EQ(gameType->getScriptArgs()[0], "two words");
   // The Allow Engr and Allow Robots edits meet in this one line; robots set to 0 appear as
   // NoBots.
   EXPECT_EQ(gameType->specialsToLevelLine(), "Specials Engineer NoBots");
}

// The rules listing, in the form of the golden file the `rules` command is checked against.
TEST(GameTypeRules, ListingMatchesGoldenFile)
{
   // The path is joined to the source directory at compile time, so the test doesn't depend on the
   // directory it is run from.
   std::ifstream file(PLAXOR_SOURCE_DIR "/tests/gametypes/data/rules_listing.txt");
   ASSERT_TRUE(file);
   std::stringstream golden;
   golden << file.rdbuf();

   // printRules writes to a C stream, so its output is caught in a temporary file, which
   // disappears when it is closed.
   std::FILE *out = std::tmpfile();
   ASSERT_NE(out, nullptr);
   GameType::printRules(out);
   // The stream must be repositioned between writing and reading, and reading has to start at the
   // beginning.
   std::rewind(out);
   std::string listing;
   char buffer[4096];
   size_t n;
   // fread adds no terminating null, so exactly the n bytes read are appended; 0 ends the loop.
   while((n = std::fread(buffer, 1, sizeof(buffer), out)) > 0)
      listing.append(buffer, n);
   std::fclose(out);
   EXPECT_EQ(listing, golden.str());

   // The base game type's part, as the acceptance states it.
   EXPECT_NE(listing.find("Name: Phaser \n\tEnergy Drain: 500\n\tVelocity: 600\n\tLifespan (ms): 1000\n\tDamage: "
                          "0.21\n\tDamage To Self Multiplier: 0.00\n\tCan Damage Teammate: No\n"),
             std::string::npos);
   // The blank lines at the end are part of the match: an event row added after "Killed by turret"
   // would make it fail.
   EXPECT_NE(listing.find("Game type: Vexmatch [Individual or Teams]\nConfigure ship: By entering loadout zone\n"
                          "Event: Individual Score / Team Score\n====================================\n"
                          "Kill enemy player: 1 / 1\nKill self: -1 / -1\nKill teammate: -1 / -1\n"
                          "Kill enemy turret: 0 / 0\nKill own turret: 0 / 0\nKilled by asteroid: -1 / -1\n"
                          "Killed by turret: -1 / -1\n\n\n"),
             std::string::npos);
}
