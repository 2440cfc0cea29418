/*
 * Checks the statistics counters and the two team classes. The statistics tests raise counters
 * through the add methods, then compare the current game's values, the totals and the rating
 * around a reset. The team tests start from the default state, go on to names, flag spawns and
 * argument reading, and end in a round trip: a team writes its level line, a small LevelLoader
 * subclass reads it into a new team, and name and color must match. The last test settles
 * ownership, since clearing a team list deletes the teams in it.
 */
#include "core/LevelLoader.h"
#include "core/Statistics.h"
#include "core/Team.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

// Counts one event at a time through the public adders, so both the current game's counts and the
// running totals contain them.
Statistics statsWith(U32 kills, U32 deaths, U32 suicides)
{
   Statistics s;
   for(U32 i = 0; i < kills; i++)
      s.addKill();
   for(U32 i = 0; i < deaths; i++)
      s.addDeath();
   for(U32 i = 0; i < suicides; i++)
      s.addSuicide();
   return s;
}

TEST(Statistics, RatingTable)
{
   struct Case {
      U32 kills, deaths, suicides;
      F32 rating;
   };
   // With d = deaths - suicides the rating is (K - d) / (K + d), and 0 when the denominator is 0.
   // For 10, 5, 1: d = 4, which gives 6 / 14. For 1, 0, 2: d = -2, which gives 3 / -1 = -3;
   // unsigned arithmetic would wrap at that subtraction.
   const Case cases[] = {
      {10, 5, 1, 6.0f / 14.0f}, {0, 0, 0, 0.0f}, {0, 3, 3, 0.0f},  // deaths all suicides: denominator 0
      {0, 2, 0, -1.0f},         {5, 0, 0, 1.0f}, {3, 1, 0, 0.5f},
      {2, 1, 3, 0.0f},   // more suicides than deaths: d = -2, K + d = 0
      {1, 0, 2, -3.0f},  // the counts are floats before any subtraction
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << "K " << c.kills << " D " << c.deaths << " S " << c.suicides);
      EXPECT_FLOAT_EQ(statsWith(c.kills, c.deaths, c.suicides).calculateRating(), c.rating);
   }
}

TEST(Statistics, ResetClearsTheGameAndKeepsTheTotals)
{
   Statistics s = statsWith(10, 5, 1);
   s.addTeamKill();
   s.addGamePlayed();
   for(U32 w = 0; w < Statistics::WeaponCount; w++) {
      s.addShot(w);
      // Weapon w receives w hits, so every slot holds a different number and a mixed-up index
      // shows.
      s.addHit(w, w);
      s.addHitBy(w);
   }
   s.addShot(Statistics::WeaponCount);  // out of range: ignored
   s.addHit(99);
   s.addModuleUsed(2, 1500);
   s.addModuleUsed(Statistics::ModuleCount, 10);
   s.addLoadout(0x00290003);
   s.addLoadout(0x00210005);
   s.addFlagPickup();
   s.addFlagDrop();
   s.addFlagReturn();
   s.addFlagScore();
   s.addAsteroidCrash();
   s.addLoadoutChange();
   s.addTeleport();
   s.addPlayTime(20000);

   Vector<U32> shots = s.getShotsVector();
   Vector<U32> hits = s.getHitsVector();
   ASSERT_EQ(shots.size(), 8u);
   ASSERT_EQ(hits.size(), 8u);
   for(U32 w = 0; w < 8; w++) {
      EXPECT_EQ(shots[w], 1u);
      EXPECT_EQ(hits[w], w);
      EXPECT_EQ(s.getHitBy(w), 1u);
   }
   // The sums also prove that the out-of-range calls added nothing: eight weapons with one shot
   // each, and 0 + 1 + ... + 7 = 28 hits.
   EXPECT_EQ(s.getShots(), 8u);
   EXPECT_EQ(s.getHits(), 28u);
   EXPECT_EQ(s.getModuleUsed(2), 1500u);
   EXPECT_EQ(s.getRecordedList().size(), 2u);
   EXPECT_EQ(s.getKills(), 10u);

   // Taken before the reset and compared after it: the rating must stay at 6 / 14 although the
   // game's kills and deaths drop to 0, so it rests on the totals.
   const F32 ratingBefore = s.calculateRating();
   s.resetStatistics();

   for(U32 w = 0; w < 8; w++) {
      EXPECT_EQ(s.getShotsVector()[w], 0u);
      EXPECT_EQ(s.getHitsVector()[w], 0u);
      EXPECT_EQ(s.getHitByVector()[w], 0u);
   }
   for(U32 m = 0; m < Statistics::ModuleCount; m++)
      EXPECT_EQ(s.getModuleUsed(m), 0u);
   EXPECT_TRUE(s.getRecordedList().empty());
   // One sum serves for several counters because they are unsigned: a small leftover in one cannot
   // be cancelled by another.
   EXPECT_EQ(s.getKills() + s.getDeaths() + s.getSuicides() + s.getTeamKills(), 0u);
   EXPECT_EQ(s.getFlagPickups() + s.getFlagDrops() + s.getFlagReturns() + s.getFlagScores() + s.getAsteroidCrashes() +
                s.getLoadoutChanges() + s.getTeleportUses() + s.getPlayTime(),
             0u);

   EXPECT_EQ(s.getTotalKills(), 10u);
   EXPECT_EQ(s.getTotalDeaths(), 5u);
   EXPECT_EQ(s.getTotalSuicides(), 1u);
   EXPECT_EQ(s.getTotalTeamKills(), 1u);
   EXPECT_EQ(s.getGamesPlayed(), 1u);
   EXPECT_FLOAT_EQ(s.calculateRating(), ratingBefore);
}

TEST(Statistics, RecordedListIsACopy)
{
   Statistics s;
   s.addLoadout(7);
   Vector<U32> copy = s.getRecordedList();
   // Growing the returned list and then resetting the source must not affect each other: the copy
   // keeps both entries while the source becomes empty.
   copy.push_back(8);
   s.resetStatistics();
   EXPECT_EQ(copy.size(), 2u);
   EXPECT_TRUE(s.getRecordedList().empty());
}

TEST(Team, StartsEmptyAndWhite)
{
   Team team;
   EXPECT_TRUE(team.getName().isNull());
   EXPECT_EQ(team.getColor(), Color(1, 1, 1));
   EXPECT_EQ(team.getPlayerCount(), 0);
   EXPECT_EQ(team.getBotCount(), 0);
   EXPECT_EQ(team.getScore(), 0);
   EXPECT_EQ(team.getRating(), 0.0f);
   EXPECT_TRUE(team.getSpawnPoints().empty());
   EXPECT_TRUE(team.getFlagSpawns().empty());

   EditorTeam editorTeam;
   EXPECT_STREQ(editorTeam.getName().getString(), "");
   EXPECT_EQ(editorTeam.getColor(), Color(1, 1, 1));
}

TEST(Team, FlagSpawnsAreCopies)
{
   Team team;
   FlagSpawnPoint spawn(Point(10, 20), 30, 0);
   team.addFlagSpawn(spawn);
   // This spawn point is a temporary that is gone after the statement, so reading it back below
   // depends on the team holding its own copy.
   team.addFlagSpawn(FlagSpawnPoint(Point(-5, 0), 0, 0));
   ASSERT_EQ(team.getFlagSpawns().size(), 2u);
   EXPECT_EQ(team.getFlagSpawns()[0].getSpawnPos(), Point(10, 20));
   EXPECT_EQ(team.getFlagSpawns()[0].getSpawnTime(), 30u);
   EXPECT_EQ(team.getFlagSpawns()[1].getSpawnPos(), Point(-5, 0));
}

TEST(Team, EditorTeamNameIsCutTo32)
{
   EditorTeam team;
   team.setName("A team name of forty characters, really");
   // The comma is the 32nd character, so the cut falls right behind it and drops " really".
   EXPECT_STREQ(team.getName().getString(), "A team name of forty characters,");
   EXPECT_EQ(std::string(team.getNameEditor()->c_str()).size(), 32u);
   // A shorter name replaces the long one whole, with no tail left over.
   team.setName("Red");
   EXPECT_STREQ(team.getName().getString(), "Red");
}

TEST(Team, ReadTeamArguments)
{
   // The keyword itself is argument 0 and counts towards argc: the name follows at 1 and the color
   // components at 2 to 4.
   const char *full[] = {"Team", "Blue", "0", "0.5", "1"};
   Team team;
   EXPECT_TRUE(team.readTeamArguments(5, full));
   EXPECT_STREQ(team.getName().getString(), "Blue");
   EXPECT_EQ(team.getColor(), Color(0, 0.5f, 1));

   // A short line leaves what it does not name.
   const char *shortLine[] = {"Team", "Red", "1"};
   EditorTeam editorTeam;
   EXPECT_TRUE(editorTeam.readTeamArguments(3, shortLine));
   EXPECT_STREQ(editorTeam.getName().getString(), "Red");
   EXPECT_EQ(editorTeam.getColor(), Color(1, 1, 1));
}

/// Hands every Team line of level text to a fresh team of the given kind.
template <class T> class TeamLineReader : public LevelLoader {
public:
   // The reader owns the teams it makes; they live until it is destroyed.
   std::vector<std::unique_ptr<T>> teams;
   void processLevelLoadLine(U32 argc, S32, const char **argv, GridDatabase *, bool, const std::string &) override
   {
      // Five arguments are the keyword, the name and three color components. Shorter Team lines
      // and lines with other keywords create no team.
      if(std::string(argv[0]) == "Team" && argc >= 5) {
         teams.push_back(std::make_unique<T>());
         teams.back()->readTeamArguments(S32(argc), argv);
      }
   }
   void setGameTime(F32) override {}
};

TEST(Team, LevelCodeTableAndRoundTrip)
{
   struct Case {
      std::string name;
      Color color;
      std::string line;
   };
   // A name is quoted when it is empty or contains a space, a quote or a #, even in the middle,
   // and an inner quote is doubled. The fractions 0.5, 0.25 and 0.125 are exact in binary, so the
   // colors survive the trip through text and can be compared for equality.
   const std::vector<Case> cases = {
      {"Blue", Color(0, 0, 1), "Team Blue 0 0 1"},
      {"Red Team", Color(1, 0, 0), "Team \"Red Team\" 1 0 0"},
      {"", Color(1, 1, 1), "Team \"\" 1 1 1"},
      {"Say\"x", Color(0.5f, 0.25f, 0.125f), "Team \"Say\"\"x\" 0.5 0.25 0.125"},
      {"#1", Color(0, 1, 0), "Team \"#1\" 0 1 0"},
      {"a#b", Color(0, 1, 0), "Team \"a#b\" 0 1 0"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      Team team;
      team.setName(c.name.c_str());
      team.setColor(c.color);
      EXPECT_EQ(team.toLevelCode(), c.line);

      EditorTeam editorTeam;
      editorTeam.setName(c.name.c_str());
      editorTeam.setColor(c.color);
      EXPECT_EQ(editorTeam.toLevelCode(), c.line);

      TeamLineReader<Team> reader;
      // toLevelCode returns the line without its line break, so one is added for the parser.
      reader.parseLevelLines(team.toLevelCode() + "\n", nullptr, false, "teams");
      ASSERT_EQ(reader.teams.size(), 1u);
      EXPECT_EQ(std::string(reader.teams[0]->getName().getString()), c.name);
      EXPECT_EQ(reader.teams[0]->getColor(), c.color);
   }
}

TEST(Team, ClearTeamListDeletesEveryTeam)
{
   // Static because a member function of a local class cannot use the enclosing function's
   // automatic variables.
   static int destroyed = 0;
   class CountedTeam : public Team {
   public:
      // The override compiles only while Team's destructor is virtual, which is what lets a delete
      // through a Team pointer reach this counter.
      ~CountedTeam() override { destroyed++; }
   };

   TeamList teams;
   teams.push_back(new CountedTeam);
   teams.push_back(new CountedTeam);
   teams.push_back(new CountedTeam);
   clearTeamList(teams);
   EXPECT_EQ(destroyed, 3);
   EXPECT_TRUE(teams.empty());
   // The first call emptied the list as well as deleting the teams, so a second call finds nothing
   // to delete twice.
   clearTeamList(teams);
   EXPECT_EQ(destroyed, 3);
}

}  // namespace
