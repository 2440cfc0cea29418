// Nexus: the level lines, the editor's times, the scores, flags collected, returned, dropped and
// thrown at a yard sale, the Nexus's rhythm over the game clock (with the zero-time rules and a
// clock change), the twenty-five flags achievement reported to the master, and what clients see.
#include "support/GameTypeFixture.h"

#include "gametypes/NexusDrawing.h"
#include "gametypes/NexusFlagItem.h"
#include "gametypes/NexusGameType.h"
#include "gametypes/NexusObject.h"
#include "objects/weapons/Projectile.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

using Texts = std::vector<std::string>;

/// A free-for-all Nexus level (grid 10, one team) with a Nexus square of 200 around (1000, 0).
const char *const Level = "NexusGameType 10 1 15 1000\nGridSize 10\nTeam Blue 0 0 1\nNexusObject 100 0 100 100\n";

// Puts the rules world under a test fixture, so a test starts with its own game. The nexus pointer
// is null until loadLevel has run; openNexus goes through it, so a test loads its level first.
struct NexusWorld : ::testing::Test, RulesWorld {
   NexusGameType *nexus = nullptr;
   void loadLevel(const std::string &text = Level)
   {
      load(text);
      nexus = dynamic_cast<NexusGameType *>(rules);
      // A fatal assertion needs a function that returns void, so tests read the nexus member
      // instead of a return value.
      ASSERT_NE(nexus, nullptr);
   }
   // Needs a level with a NexusObject line: at(0) throws on an empty list, as with the rhythm
   // test's level.
   NexusObject *nexusZone() { return game.objectsOf<NexusObject>().at(0); }
   // The result is null once the ship has died, as the death test checks; on a living ship the
   // counter is there even with no flags in it.
   NexusFlagItem *counterOf(Ship *ship) { return NexusGameType::findFlagCounter(ship); }
   /// Loose flags lying in the game (thrown ones).
   size_t looseFlags()
   {
      // The list of FlagItem objects also holds the counters mounted on ships, hence the cast. The
      // type number leaves out flags that were collected but are still in the list, marked
      // DeletedType.
      size_t n = 0;
      for(FlagItem *flag : game.objectsOf<FlagItem>())
         if(!dynamic_cast<NexusFlagItem *>(flag) && flag->getObjectTypeNumber() == FlagType)
            n++;
      return n;
   }
   /// Runs the server's rules for the seconds, one second a tick.
   void runSeconds(int seconds)
   {
      // Only the rules are ticked, and in steps of 1000 ms, so a change can be seen on whole
      // seconds only.
      for(int i = 0; i < seconds; i++)
         rules->idle(ServerIdleMainLoop, 1000);
   }
   void openNexus()
   {
      // Stops on the first tick that finds the Nexus open, which leaves almost the whole open time
      // to the test. The level must have a closed time above 0, or the loop would not end.
      while(!nexus->isNexusOpen())
         rules->idle(ServerIdleMainLoop, 1000);
   }
};

}  // namespace

TEST(NexusLevelLine, ReadWrittenAndAliases)
{
   // The line's numbers are game minutes, closed minutes, open seconds and winning score, while
   // the times are kept in seconds. The change time is the remaining game time at which the Nexus
   // switches: 10 minutes with 1.5 closed gives 600 - 90 = 510. An unlimited game counts from
   // 2147483 s. Fractions of a second are cut (20.7 becomes 20, 0.0083 minutes becomes 0),
   // negative times and nan become 0, and a huge time stops at 2147483 s, written back as
   // 35791.383 minutes.
   struct Case {
      const char *line;
      U32 periodMs;
      S32 closed, open, winning, change;
      const char *written;
   } cases[] = {
      {"NexusGameType", 600000, 60, 15, 100, 540, "NexusGameType 10 1 15 100"},
      {"NexusGameType 10 1.5 15 100", 600000, 90, 15, 100, 510, "NexusGameType 10 1.5 15 100"},
      {"HuntersGameType 5 0.5 20.7 300", 300000, 30, 20, 300, 270, "NexusGameType 5 0.5 20 300"},
      {"NexusGameType 0 2", GameTimer::UnlimitedMs, 120, 15, 100, 2147483 - 120, "NexusGameType 0 2 15 100"},
      {"NexusGameType 8 0.0083", 480000, 0, 15, 100, 480, "NexusGameType 8 0 15 100"},
      {"NexusGameType 8 -2 -5", 480000, 0, 0, 100, 480, "NexusGameType 8 0 0 100"},
      {"NexusGameType 8 1e30 nan", 480000, 2147483, 0, 100, 480 - 2147483, "NexusGameType 8 35791.383 0 100"},
   };
   GameSettings settings;
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      // A new game for each line, so that a value left over from the case before cannot pass for a
      // default.
      FixtureGame game(&settings, true);
      game.parseLevelLines(std::string(c.line) + "\n", game.getGameObjDatabase(), false, "t.level");
      NexusGameType *nexus = dynamic_cast<NexusGameType *>(getGameType(&game));
      ASSERT_NE(nexus, nullptr);
      EXPECT_EQ(nexus->getGameTimer().getPeriod(), c.periodMs);
      EXPECT_EQ(nexus->getClosedTime(), c.closed);
      EXPECT_EQ(nexus->getOpenTime(), c.open);
      EXPECT_EQ(nexus->getWinningScore(), c.winning);
      EXPECT_EQ(nexus->getChangeTime(), c.change);
      EXPECT_EQ(nexus->toLevelLine(), c.written);
   }
}

TEST(NexusLevelLine, NexusObjectForms)
{
   // The first two numbers are the centre in grid units, the next two half the width and height in
   // game units. With grid 10, "10 20 30 40" is centred on (100, 200) and reaches from 70 to 130
   // and from 160 to 240. Without both sizes the halves are 50, so a lone third number changes
   // nothing. The Size= form gives the corners themselves, in grid units. A line without a full
   // position makes no zone.
   struct Case {
      const char *line;
      bool accepted;
      std::vector<Point> verts;
   } cases[] = {
      {"NexusObject 10 20", true, {Point(50, 150), Point(150, 150), Point(150, 250), Point(50, 250)}},
      {"HuntersNexusObject 10 20 30 40", true, {Point(70, 160), Point(130, 160), Point(130, 240), Point(70, 240)}},
      {"NexusObject 10 20 30", true, {Point(50, 150), Point(150, 150), Point(150, 250), Point(50, 250)}},
      {"NexusObject Size=3 0 0 10 0 10 10", true, {Point(0, 0), Point(100, 0), Point(100, 100)}},
      {"NexusObject 10", false, {}},
      {"NexusObject Option", false, {}},
   };
   GameSettings settings;
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      FixtureGame game(&settings, true);
      game.parseLevelLines(std::string("NexusGameType\nGridSize 10\n") + c.line + "\n", game.getGameObjDatabase(),
                           false, "t.level");
      std::vector<NexusObject *> found = game.objectsOf<NexusObject>();
      // Fatal, because found[0] is read below.
      ASSERT_EQ(found.size(), c.accepted ? 1u : 0u);
      if(!c.accepted)
         continue;
      NexusObject *zone = found[0];
      ASSERT_EQ(zone->getVertCount(), S32(c.verts.size()));
      for(size_t i = 0; i < c.verts.size(); i++)
         EXPECT_EQ(zone->getVert(S32(i)), c.verts[i]) << i;
      EXPECT_EQ(zone->getObjectTypeNumber(), NexusType);
      EXPECT_EQ(zone->getDrawOrder(), -1);
      // The editor writes the polygon form.
      if(c.verts.size() == 4 && std::string(c.line).find("30 40") != std::string::npos) {
         // Corners are divided by the grid size on the way out, so (70, 160) becomes 7 16. The old
         // name and the centre form are both read but not written back.
         EXPECT_EQ(zone->toLevelCode(10), "NexusObject 7 16 13 16 13 24 7 24");
      }
      // The rules must have the zone in their own list too, exactly once, besides the game's
      // object list.
      ASSERT_EQ(dynamic_cast<NexusGameType *>(game.getGameType())->getNexusList().size(), 1u);
   }
}

TEST(NexusGameType, EditorParametersScoresAndQueries)
{
   // No game and no level line here: the values read first are the defaults of a newly built
   // object.
   NexusGameType nexus;
   // The comparison covers the order as well: the three Nexus entries stand between the game time
   // and the grid size.
   EXPECT_EQ(nexus.getGameParameterKeys(),
             (std::vector<std::string>{"Level Name", "Level Descr", "Level Credits", "Levelgen Script", "Game Time",
                                       "Nexus Time to Open", "Nexus Time Remain Open", "Nexus Win Score", "Grid Size",
                                       "Min Players", "Max Players", "Allow Engr", "Allow Robots"}));
   // One item is filled again for key after key, so the fields checked below also show that values
   // of the previous key were overwritten.
   GameParameterItem item;
   ASSERT_TRUE(nexus.makeParameterMenuItem("Nexus Time to Open", item));
   EXPECT_EQ(item.kind, GameParameterItem::Kind::TimeCounter);
   EXPECT_EQ(item.label, "Time for Nexus to Open:");
   EXPECT_EQ(item.value, 60);
   EXPECT_EQ(item.zeroText, "Never");
   EXPECT_EQ(item.step, 5);
   EXPECT_EQ(item.helpText, "Time it takes for the Nexus to open");
   // The menu works in seconds, unlike the level line, which takes the closed time in minutes; 45
   // is stored as it is.
   item.value = 45;
   EXPECT_TRUE(nexus.saveParameterMenuItem(item, "Nexus Time to Open"));
   EXPECT_EQ(nexus.getClosedTime(), 45);
   ASSERT_TRUE(nexus.makeParameterMenuItem("Nexus Time Remain Open", item));
   EXPECT_EQ(item.kind, GameParameterItem::Kind::TimeCounterSeconds);
   EXPECT_EQ(item.label, "Time Nexus Remains Open:");
   EXPECT_EQ(item.zeroText, "Always");
   EXPECT_EQ(item.helpText, "Time that the Nexus will remain open");
   // 0 is a valid setting and not an error; the menu shows it as "Always".
   item.value = 0;
   EXPECT_TRUE(nexus.saveParameterMenuItem(item, "Nexus Time Remain Open"));
   EXPECT_EQ(nexus.getOpenTime(), 0);
   ASSERT_TRUE(nexus.makeParameterMenuItem("Nexus Win Score", item));
   EXPECT_EQ(item.label, "Score to Win:");
   EXPECT_EQ(item.value, 100);
   EXPECT_EQ(item.step, 100);
   EXPECT_EQ(item.minValue, 100);
   EXPECT_EQ(item.maxValue, 20000);
   EXPECT_EQ(item.units, "points");
   EXPECT_EQ(item.helpText, "Game ends when one player or team gets this score");

   for(ScoreGroup group : {ScoreGroup::IndividualScore, ScoreGroup::TeamScore}) {
      // The first flag of a return is worth 10 points, the second 20 and so on, so n flags give 10
      // * n * (n + 1) / 2: 3 flags give 10 + 20 + 30 = 60, and 25 give 10 * 325 = 3250. Returning
      // many at once therefore pays more than returning them one by one.
      for(auto [n, points] : std::vector<std::pair<S32, S32>>{{0, 0}, {1, 10}, {2, 30}, {3, 60}, {8, 360}, {25, 3250}})
         EXPECT_EQ(nexus.getEventScore(group, ScoringEvent::ReturnFlagsToNexus, n), points) << n;
      EXPECT_EQ(nexus.getEventScore(group, ScoringEvent::KillEnemy, 0), 0);
      EXPECT_EQ(nexus.getEventScore(group, ScoringEvent::KilledByTurret, 0), 0);
      EXPECT_EQ(nexus.getEventScore(group, ScoringEvent::CaptureFlag, 0), GameType::NotUsed);
   }
   EXPECT_EQ(nexus.getGameTypeId(), GameTypeId::NexusGame);
   EXPECT_STREQ(nexus.getShortName(), "N");
   EXPECT_STREQ(nexus.getInstructionString(), "Collect flags from opposing players and bring them to the Nexus!");
   EXPECT_FALSE(nexus.flagsHaveTeams());
   EXPECT_TRUE(nexus.appliesLoadoutOnRespawn());
   EXPECT_EQ(nexus.getHudBottomMargin(), 88);
   EXPECT_TRUE(nexus.allowsIndividualPlay());
}

TEST_F(NexusWorld, FlagsCollectedAndReturnedInAnOpenNexus)
{
   loadLevel();
   FakeClientInfo *a = human("Ann");
   Ship *ann = shipOf(a);
   NexusFlagItem *counter = counterOf(ann);
   // Fatal, since the counter is used through the whole test.
   ASSERT_NE(counter, nullptr);
   EXPECT_EQ(counter->getMount(), ann);
   EXPECT_FALSE(nexus->isCarryingItems(ann));
   EXPECT_EQ(ann->getFlagCount(), 0) << "the counter from spawn holds no flag";

   // Three loose flags collected: each disappears.
   for(int i = 0; i < 3; i++) {
      // Thrown with no velocity; the touch below is reported to the rules directly, without a
      // collision having to happen.
      FlagItem *loose = nexus->spawnThrownFlag(Point(0, 0), Point(0, 0));
      ASSERT_NE(loose, nullptr);
      nexus->shipTouchFlag(ann, loose);
      // The touch marks the flag as deleted but does not free it at once, so the pointer can still
      // be read here.
      EXPECT_EQ(loose->getObjectTypeNumber(), DeletedType);
   }
   EXPECT_EQ(looseFlags(), 0u);
   EXPECT_EQ(counter->getFlagCount(), 3u);
   // The ship's own count has to follow the counter's, here and again after the return.
   EXPECT_EQ(ann->getFlagCount(), 3);
   EXPECT_TRUE(nexus->isCarryingItems(ann));

   // A closed Nexus does nothing.
   ann->setPos(Point(1000, 0));
   ASSERT_FALSE(nexus->isNexusOpen());
   // The collision is called by hand, so the ship's position alone does not decide this step: the
   // closed state is what keeps the three flags on the ship.
   nexusZone()->collide(ann);
   EXPECT_EQ(counter->getFlagCount(), 3u);
   EXPECT_EQ(a->getScore(), 0);

   // Open: 60 points, the counter goes to 0.
   ann->setPos(Point(0, 0));
   // The ship was moved out first. A ship inside at the moment of opening returns its flags then,
   // and the collision below would have nothing left to return.
   openNexus();
   nexusZone()->collide(ann);
   EXPECT_EQ(a->getScore(), 60);
   EXPECT_EQ(counter->getFlagCount(), 0u);
   EXPECT_EQ(ann->getFlagCount(), 0);
   // The changed count must be marked for sending, or clients would go on showing the old number.
   EXPECT_TRUE(counter->getDirtyMask() & NexusFlagItem::FlagCountMask);

   // Inside the open Nexus, a flag picked up goes in at once.
   ann->setPos(Point(1000, 0));
   // The count restarted at 0 after the return, so this flag is worth 10 and not 40 as a fourth
   // one would be: 60 + 10 = 70.
   nexus->shipTouchFlag(ann, nexus->spawnThrownFlag(Point(1000, 0), Point(0, 0)));
   EXPECT_EQ(a->getScore(), 70);
   EXPECT_EQ(counter->getFlagCount(), 0u);
}

TEST_F(NexusWorld, AShipInsideTheNexusWhenItOpensReturnsItsFlags)
{
   loadLevel();
   FakeClientInfo *a = human("Ann");
   Ship *ann = shipOf(a);
   ann->setPos(Point(1000, 0));
   counterOf(ann)->setFlagCount(2);
   // No collision is called in this test: opening the Nexus must itself look for ships already
   // inside. Two flags give 10 + 20 = 30.
   openNexus();
   EXPECT_EQ(a->getScore(), 30);
   EXPECT_EQ(counterOf(ann)->getFlagCount(), 0u);
}

TEST_F(NexusWorld, DeathThrowsEveryFlagAndEightMakeAYardSale)
{
   loadLevel();
   RecordingScriptEvents events;
   FakeClientInfo *a = human("Ann");
   FakeClientInfo *b = human("Bob");
   // 7 and 8 lie on both sides of the yard sale limit; 0 covers a counter that is still empty.
   struct Case {
      U32 collected;
      bool yardSale;
   } cases[] = {{0, false}, {7, false}, {8, true}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.collected);
      // Joining already gave the player a ship for the first case. Later cases need a new one,
      // since the case before killed it, and the ship and its counter must be looked up again.
      if(&c != &cases[0])
         rules->spawnShip(a);
      Ship *ann = shipOf(a);
      ann->setPos(Point(-300, 200));
      counterOf(ann)->setFlagCount(c.collected);
      // Flags from earlier cases stay in the game, so only the difference counts: the totals are
      // 1, then 9, then 18.
      size_t before = looseFlags();
      U32 drops = a->getStatistics()->getFlagDrops();
      Projectile *shot = game.add(new Projectile(WeaponType::WeaponPhaser, shipOf(b)));
      DamageInfo info;
      info.source = shot;
      info.amount = 1;
      ann->kill(&info);
      // Death throws one flag more than were collected, so even an empty counter leaves one
      // behind; the drop statistic counts that flag too.
      EXPECT_EQ(looseFlags(), before + c.collected + 1);
      EXPECT_EQ(a->getStatistics()->getFlagDrops(), drops + c.collected + 1);
      EXPECT_EQ(counterOf(ann), nullptr);
      // The thrown flags leave from the ship and cannot be picked up at once.
      for(FlagItem *thrown : game.objectsOf<FlagItem>()) {
         // Bob's ship is alive and its counter is a FlagItem as well; it lies elsewhere and was
         // not thrown.
         if(dynamic_cast<NexusFlagItem *>(thrown))
            continue;
         // Flags of earlier cases are checked again here. They still match because no tick runs in
         // this test: they have not moved and their timers have not started to run down.
         EXPECT_EQ(thrown->getActualPos(), Point(-300, 200));
         EXPECT_EQ(thrown->getDropTimer().getCurrent(), 500u);
         EXPECT_EQ(thrown->getMass(), 4);
         // The speed differs from flag to flag, up to 100; the small excess allows for rounding in
         // the length.
         EXPECT_LE(thrown->getActualVel().len(), 100.001f);
      }
   }
   EXPECT_TRUE(takeMessageTexts().empty());  // the yard sale is the Nexus's own message call
}

TEST_F(NexusWorld, TheDropCommandThrowsTheCollectedFlags)
{
   loadLevel();
   FakeClientInfo *a = human("Ann");
   Ship *ann = shipOf(a);
   NexusFlagItem *counter = counterOf(ann);
   counter->setFlagCount(1);
   // Unlike death, dropping throws no extra flag: the loose flags go from 1 to 1 + 4 = 5.
   counter->onItemDropped();
   // Reading the texts also empties the record, so each check sees only what came after the one
   // before. The recorder puts the arguments behind the unfilled message.
   EXPECT_EQ(takeMessageTexts(), (Texts{"%e0 dropped a flag! /31 Ann"}));
   EXPECT_EQ(looseFlags(), 1u);
   counter->setFlagCount(4);
   counter->onItemDropped();
   EXPECT_EQ(takeMessageTexts(), (Texts{"%e0 dropped %e1 flags! /31 Ann 4"}));
   EXPECT_EQ(looseFlags(), 5u);
   // The counter stays on the ship, emptied, so the ship can go on collecting.
   EXPECT_EQ(counter->getMount(), ann);
   EXPECT_EQ(counter->getFlagCount(), 0u);
   // With nothing collected the command is silent and throws nothing.
   counter->onItemDropped();
   EXPECT_TRUE(takeMessageTexts().empty());
   EXPECT_EQ(looseFlags(), 5u);
}

TEST_F(NexusWorld, NeutralFlagSpawnsThrowFlags)
{
   loadLevel();
   // The second value is the interval in seconds. The first flag comes after a full interval and
   // not at the start.
   rules->addFlagSpawn(FlagSpawnPoint(Point(30, 40), 5));
   rules->addFlagSpawn(FlagSpawnPoint(Point(0, 0), 0));  // 0: never
   runSeconds(4);
   EXPECT_EQ(looseFlags(), 0u);
   runSeconds(1);
   ASSERT_EQ(looseFlags(), 1u);
   // No player has joined, so there are no counters and these are all thrown flags.
   for(FlagItem *flag : game.objectsOf<FlagItem>())
      EXPECT_EQ(flag->getActualPos(), Point(30, 40));
   // 15 s in all: flags at 5, 10 and 15 s. Earlier flags still lying there do not hold back the
   // next.
   runSeconds(10);
   EXPECT_EQ(looseFlags(), 3u);
}

// The rhythm over the game clock: 10 minutes, closed 60 s, open 15 s.
TEST_F(NexusWorld, RhythmOverTheGameClock)
{
   // Neither a NexusObject nor a player is needed: the Nexus opens and closes by the clock alone.
   loadLevel("NexusGameType 10 1 15 1000\nGridSize 10\nTeam Blue 0 0 1\n");
   RecordingScriptEvents events;
   std::vector<int> switches;
   bool open = false;
   for(int second = 1; second <= 200; second++) {
      rules->idle(ServerIdleMainLoop, 1000);
      // Notes only the seconds at which the state differs from the one before. After second 61
      // there are 539 s left, the first value below 540.
      if(nexus->isNexusOpen() != open) {
         open = nexus->isNexusOpen();
         switches.push_back(second);
      }
   }
   // Opens once the remaining time is below 540 s, closes below 525 s, opens below 465 s ...
   EXPECT_EQ(switches, (std::vector<int>{61, 76, 136, 151}));
   // Each switch sends one event, not one a tick. The third opening would come below 390 s, at
   // second 211, after the loop has ended.
   EXPECT_EQ(events.count(ScriptEventType::NexusOpenedEvent), 2);
   EXPECT_EQ(events.count(ScriptEventType::NexusClosedEvent), 2);

   // An administrator adds 100 s: the next change moves with the clock.
   S32 change = nexus->getChangeTime();
   // The remaining time is in milliseconds, the change time in seconds. Here 400000 ms are left
   // and the next change is at 390, so adding 100 s must give 490; otherwise the Nexus would stay
   // shut 100 s too long.
   U32 remaining = nexus->getRemainingGameTimeInMs();
   nexus->setTimeRemainingKeepTotal(remaining + 100000, false);
   EXPECT_EQ(nexus->getChangeTime(), change + 100);
   // Setting the clock back by the same amount must move the change time back too.
   nexus->setGameTimer(remaining, false, 0);
   EXPECT_EQ(nexus->getChangeTime(), change);
}

TEST_F(NexusWorld, ZeroTimesKeepTheNexusAsItIs)
{
   // Closed time 0: never opens.
   loadLevel("NexusGameType 2 0 15 1000\nGridSize 10\nTeam Blue 0 0 1\n");
   RecordedGame &presentation = game.output;
   // Runs past the end of the two-minute game, so the whole game is covered.
   runSeconds(130);
   EXPECT_FALSE(nexus->isNexusOpen());
   nexus->renderHudOverlay();
   EXPECT_EQ(presentation.count("string Nexus never opens"), 1);

   // Open time 0: once open, never closes.
   RulesWorld other;
   other.load("NexusGameType 2 0.5 0 1000\nGridSize 10\nTeam Blue 0 0 1\n");
   NexusGameType *always = dynamic_cast<NexusGameType *>(other.rules);
   std::vector<bool> states;
   for(int second = 0; second < 125; second++) {
      always->idle(ServerIdleMainLoop, 1000);
      // Index 29 is the 30th tick, with exactly 90 s left: still closed, since the time has to
      // fall below the change time. Index 31 is safely past that, and 124 is beyond the end of the
      // game.
      if(second == 29 || second == 31 || second == 124)
         states.push_back(always->isNexusOpen());
   }
   EXPECT_EQ(states, (std::vector<bool>{false, true, true}));
   always->renderHudOverlay();
   EXPECT_EQ(other.game.output.count("string Nexus never closes"), 1);
}

TEST_F(NexusWorld, TheHudShowsTheTimeToTheNextChange)
{
   loadLevel();
   RecordedGame &presentation = game.output;
   runSeconds(10);  // 590 s left, the Nexus opens below 540 s: 50 s to go
   nexus->renderHudOverlay();
   // "Nexus opens: 00:00" is 18 characters, 10 units each at size 20 in the recorder's metric.
   EXPECT_EQ(presentation.count("string Nexus opens: 00:50 size 20 at 605 540"), 1) << presentation.calls.size();
   // The colour of a closed Nexus, the same as that of its objective arrow.
   EXPECT_EQ(presentation.count("color 0.85 0.3 0 1"), 1);
   // Without this the second count would search the calls of the first drawing as well.
   presentation.clear();
   openNexus();
   nexus->renderHudOverlay();
   // openNexus stops with 539 s left and the Nexus closes at 540 - 15 = 525, so 14 s remain.
   EXPECT_EQ(presentation.count("string Nexus closes: 00:14"), 1);
}

TEST_F(NexusWorld, TheTwentyFiveFlagsAchievementIsReportedToTheMaster)
{
   loadLevel();
   RecordingMaster masterEnd;
   RecordingMasterConnection *master = masterEnd.connect(game);
   ASSERT_NE(master, nullptr);
   FakeClientInfo *a = human("Ann");
   FakeClientInfo *b = human("Bob");
   human("Cid");
   human("Dee");
   // The second argument holds the badges the player has, one bit each; 0 is none. The case below
   // sets bit 2, the number that also leads the report to the master.
   a->setAuthenticated(true, 0);
   b->setAuthenticated(true, 0);
   Ship *ann = shipOf(a);
   ann->setPos(Point(1000, 0));
   // Ann is inside already but carries nothing, so opening returns no flags. No tick follows in
   // the cases, so the Nexus stays open for all of them.
   openNexus();

   // Each case breaks one condition and then undoes it, so that the next starts from the full set.
   // The flag spawn cannot be undone, which is why that case has to stay last.
   struct Case {
      const char *what;
      U32 flags;
      std::function<void()> change, undo;
      bool earned;
   } cases[] = {
      {"24 flags", 24, [] {}, [] {}, false},
      {"a player not authenticated", 25, [&] { a->setAuthenticated(false, 0); }, [&] { a->setAuthenticated(true, 0); },
       false},
      {"one authenticated player", 25, [&] { b->setAuthenticated(false, 0); }, [&] { b->setAuthenticated(true, 0); },
       false},
      {"the badge held already", 25, [&] { a->setAuthenticated(true, 1u << 2); }, [&] { a->setAuthenticated(true, 0); },
       false},
      {"a level with a flag spawn", 25,
       [&] {
          // With a time of 0 this spawn never throws a flag: its presence alone is enough to rule
          // out the report. The level-loaded step is run again after it has been added.
          rules->addFlagSpawn(FlagSpawnPoint(Point(0, 0), 0));
          rules->onLevelLoaded();
       },
       [] {}, false},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      c.change();
      counterOf(ann)->setFlagCount(c.flags);
      nexusZone()->collide(ann);
      // Only the report depends on the conditions; the flags are returned in any case.
      EXPECT_EQ(counterOf(ann)->getFlagCount(), 0u);
      // The list is not cleared between cases, so a report sent by mistake would fail the later
      // cases too.
      EXPECT_EQ(master->achievements.empty(), !c.earned);
      c.undo();
   }

   // Under every condition: reported once.
   RulesWorld fresh;
   // A second world, because the first one keeps the flag spawn added by the last case.
   fresh.load(Level);
   RecordingMaster freshEnd;
   RecordingMasterConnection *freshMaster = freshEnd.connect(fresh.game);
   ASSERT_NE(freshMaster, nullptr);
   FakeClientInfo *x = fresh.human("Xia");
   FakeClientInfo *y = fresh.human("Yul");
   fresh.human("Zed");
   fresh.human("Wes");
   x->setAuthenticated(true, 0);
   y->setAuthenticated(true, 0);
   NexusGameType *freshNexus = dynamic_cast<NexusGameType *>(fresh.rules);
   while(!freshNexus->isNexusOpen())
      freshNexus->idle(ServerIdleMainLoop, 1000);
   Ship *xia = fresh.shipOf(x);
   xia->setPos(Point(1000, 0));
   // The flags are given after the opening, so the collision below is the only return and the only
   // reason for a report.
   NexusGameType::findFlagCounter(xia)->setFlagCount(25);
   fresh.game.objectsOf<NexusObject>()[0]->collide(xia);
   EXPECT_EQ(freshMaster->achievements, (std::vector<std::string>{"2 Xia"}));
   EXPECT_EQ(x->getScore(), 3250);
}

TEST(NexusFlagReplication, CountRoundTripAndCutReads)
{
   GameSettings settings;
   FixtureGame server(&settings, true), client(&settings, false);
   NexusFlagItem *counter = server.add(new NexusFlagItem(Point(10, 20)));
   // Too large for 16 bits, so a count sent in a narrower field would come back changed.
   counter->setFlagCount(1234567);
   // With all mask bits set the count is part of the update, whatever is marked as changed.
   EncodedUpdate update = encodeUpdate(counter, nullptr, 0xFFFFFFFFu, true);
   NexusFlagItem *ghost = client.makeGhost<NexusFlagItem>();
   auto read = decodeUpdate(ghost, nullptr, update, true);
   EXPECT_TRUE(read.second);
   // The reader must use exactly the bits that were written, or whatever follows in the same
   // packet would be read from the wrong place.
   EXPECT_EQ(read.first, update.bits);
   EXPECT_EQ(ghost->getFlagCount(), 1234567u);
   // Tries all shorter lengths, from nothing up to one bit missing. Each must be reported as
   // failed, and each uses a new ghost so that nothing read before can help.
   for(U32 bits = 0; bits < update.bits; bits++) {
      NexusFlagItem *cut = client.makeGhost<NexusFlagItem>();
      EXPECT_FALSE(decodeUpdate(cut, nullptr, update, true, S32(bits)).second) << bits;
      cut->destroySelf();
   }
   ghost->destroySelf();
}

// Over UDP: a joining client gets the Nexus times and follows the rhythm by itself; the messages
// of returned flags and of a yard sale, with their text effects.
TEST(NexusClients, JoinRhythmAndMessages)
{
   GameTypeWorld world(Level);
   RecordedGame &presentation = world.recording;
   NexusGameType *server = dynamic_cast<NexusGameType *>(world.gameType());
   // The server runs 20 s before the join, so the client enters in the middle of a closed phase
   // and has to be told the change time rather than work it out from the start of the game.
   for(int i = 0; i < 20; i++)
      world.serverTick(1000);
   S32 index = world.joinClient("Ann");
   FakeClientInfo *a = world.serverPlayer("Ann");
   ASSERT_NE(a, nullptr);
   NexusGameType *client = nullptr;
   // The client's rules arrive over the network, so the pointer is looked up anew on each try and
   // may be null at first.
   ASSERT_TRUE(world.pumpUntil([&] {
      client = dynamic_cast<NexusGameType *>(world.clientRules(index));
      return client && client->getChangeTime() == server->getChangeTime() && client->getOpenTime() == 15;
   }));
   EXPECT_EQ(client->getClosedTime(), 60);
   EXPECT_FALSE(client->isNexusOpen());

   // The client's own clock opens its Nexus, with the message.
   for(int i = 0; i < 60 && !client->isNexusOpen(); i++)
      client->idle(ClientIdleMainLoop, 1000);
   // About 40 s were left until the opening, so 60 ticks are enough; the limit makes a Nexus that
   // never opens a failed check and not an endless loop.
   EXPECT_TRUE(client->isNexusOpen());
   EXPECT_EQ(world.client(index).messages.back(), "The Nexus is now OPEN!");
   for(int i = 0; i < 20 && client->isNexusOpen(); i++)
      client->idle(ClientIdleMainLoop, 1000);
   EXPECT_EQ(world.client(index).messages.back(), "The Nexus is now CLOSED!");

   // Flags returned, and a yard sale.
   Ship *ann = static_cast<Ship *>(a->getShip());
   // Ticking the client's rules did not move the server's clock, so the server has yet to reach
   // its own opening. Returns are decided there.
   while(!server->isNexusOpen())
      world.serverTick(1000);
   ann->setPos(Point(1000, 0));
   NexusGameType::findFlagCounter(ann)->setFlagCount(12);
   world.server.objectsOf<NexusObject>()[0]->collide(ann);
   // Searches all messages, since the opening and closing texts of the client's own rhythm may
   // come in between.
   auto shown = [&](const std::string &text) {
      const std::vector<std::string> &m = world.client(index).messages;
      return std::find(m.begin(), m.end(), text) != m.end();
   };
   // 12 flags give 10 * (12 * 13 / 2) = 780.
   EXPECT_TRUE(world.pumpUntil([&] { return shown("Ann returned 12 flags to the Nexus for 780 points!"); }));
   EXPECT_EQ(presentation.count("text effect 780 POINTS! 0.8 0 0"), 1);
   EXPECT_TRUE(world.pumpUntil([&] { return client->getZoneFlashFraction() > 0; })) << "every Nexus glows";
   ASSERT_EQ(world.client(index).objectsOf<NexusObject>().size(), 1u);
   // Drops what was drawn while waiting, so that exactly one Nexus drawing is expected below.
   presentation.clear();
   presentation.canvas.capture<NexusDrawing>();
   world.client(index).objectsOf<NexusObject>()[0]->render();
   // (This client ran its own clock ahead above: its Nexus may be shut while the server's is open.)
   std::vector<NexusDrawing> drawn = presentation.canvas.painted<NexusDrawing>();
   ASSERT_EQ(drawn.size(), 1u);
   EXPECT_EQ(drawn[0].outline.size(), 4u);
   EXPECT_EQ(drawn[0].open, client->isNexusOpen()) << "the client's state";
   EXPECT_FLOAT_EQ(drawn[0].glowFraction, 1) << "glowing from full";

   // Eight collected flags are the smallest number that makes a yard sale.
   NexusGameType::findFlagCounter(ann)->setFlagCount(8);
   DamageInfo info;
   info.amount = 1;
   ann->kill(&info);
   // The waypoint and the text are waited for separately, so their order of arrival does not
   // matter.
   EXPECT_TRUE(world.pumpUntil([&] { return !client->getYardSaleWaypoints().empty(); }));
   EXPECT_TRUE(world.pumpUntil([&] { return shown("Ann is having a YARD SALE!"); }));
   // The markers run out on the client's own clock, within these 6 s, without the server taking
   // them away.
   for(int i = 0; i < 6; i++)
      client->idle(ClientIdleMainLoop, 1000);
   EXPECT_TRUE(client->getYardSaleWaypoints().empty());

   // The other messages.
   client->s2cNexusMessage_receive(2, StringTableEntry("Ann"), 0, 0);
   // The first argument picks the text: 2 names the winner, 3 is a tie and uses no name, 0 is a
   // return with its flag count and points, where a single flag is written without the plural s.
   client->s2cNexusMessage_receive(3, StringTableEntry(""), 0, 0);
   client->s2cNexusMessage_receive(0, StringTableEntry("Bob"), 1, 10);
   size_t before = world.client(index).messages.size();
   // 4 is not a message the client knows: it must be passed over without adding a line.
   client->s2cNexusMessage_receive(4, StringTableEntry("Bob"), 1, 10);
   EXPECT_EQ(world.client(index).messages.size(), before);
   std::vector<std::string> last(world.client(index).messages.end() - 3, world.client(index).messages.end());
   EXPECT_EQ(last,
             (std::vector<std::string>{"Player Ann wins the game!", "The game ended in a tie.",
                                       "Bob returned 1 flag to the Nexus for 10 points!"}));
}
