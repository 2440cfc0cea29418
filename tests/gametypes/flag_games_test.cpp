// Capture the Flag, Hold the Flag and Retrieve on a hosted game: flags taken, captured, returned,
// dropped, placed in zones, held and stolen, touchdowns, and who sees a carried flag.
#include "support/GameTypeFixture.h"

#include "gametypes/CTFGameType.h"
#include "gametypes/HTFGameType.h"
#include "gametypes/RetrieveGameType.h"
#include "objects/items/FlagItem.h"
#include "objects/zones/GoalZone.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;

namespace {

using Message = FixtureConnection::Message;

/// A hosted flag game of two teams (Blue 0, Red 1) with grid size 10, and its players.
struct FlagWorld : ::testing::Test, RulesWorld {
   void loadLevel(const std::string &gameTypeLine, const std::string &objects)
   {
      load(gameTypeLine + "\nGridSize 10\nTeam Blue 0 0 1\nTeam Red 1 0 0\n" + objects);
   }
   FlagItem *flag(size_t index) { return dynamic_cast<FlagItem *>(rules->getFlags().at(index).getPointer()); }
   GoalZone *zone(size_t index) { return game.objectsOf<GoalZone>().at(index); }
   /// A human of the next team (players alternate between the two teams).
   Ship *player(const char *name)
   {
      FakeClientInfo *p = human(name);
      return shipOf(p);
   }
   std::vector<Message> takeMessages()
   {
      std::vector<Message> m = connections.front()->messages;
      takeMessageTexts();
      return m;
   }
   std::vector<std::string> takeTexts() { return takeMessageTexts(); }
};

using Texts = std::vector<std::string>;

}  // namespace

// ---- Capture the Flag -------------------------------------------------------------------------

TEST_F(FlagWorld, CaptureTheFlagTakeCaptureReturnAndDrop)
{
   loadLevel("CTFGameType 10 8", "FlagItem 0 0 0\nFlagItem 1 100 0\n");
   Ship *ann = player("Ann");
   Ship *bob = player("Bob");
   ASSERT_EQ(ann->getTeam(), 0);
   ASSERT_EQ(bob->getTeam(), 1);
   FlagItem *blue = flag(0), *red = flag(1);
   ASSERT_TRUE(rules->isTeamGame());

   // Bob takes the Blue flag.
   blue->collide(bob);
   EXPECT_EQ(takeTexts(), (Texts{"%e0 took the %e1 flag! /33 Bob Blue"}));
   EXPECT_EQ(blue->getMount(), bob);
   EXPECT_TRUE(rules->teamHasFlag(1));
   EXPECT_FALSE(rules->teamHasFlag(0));
   EXPECT_EQ(bob->getClientInfo()->getStatistics()->getFlagPickups(), 1u);

   // ... and touches his own flag at home: a capture, which is no drop.
   red->collide(bob);
   EXPECT_EQ(takeTexts(), (Texts{"%e0 captured the %e1 flag! /30 Bob Blue"}));
   EXPECT_FALSE(blue->isMounted());
   EXPECT_TRUE(blue->isAtHome());
   EXPECT_EQ(blue->getActualPos(), Point(0, 0));
   EXPECT_EQ(bob->getClientInfo()->getScore(), 5);
   EXPECT_EQ(team(1)->getScore(), 1);
   EXPECT_EQ(team(0)->getScore(), 0);
   EXPECT_EQ(bob->getClientInfo()->getStatistics()->getFlagScores(), 1u);
   EXPECT_EQ(bob->getClientInfo()->getStatistics()->getFlagDrops(), 0u);

   // Ann takes the Red flag and drops it (the drop command): one message, the flag lies loose.
   red->collide(ann);
   ann->setPos(Point(500, 300));
   takeMessages();
   red->onItemDropped();
   EXPECT_EQ(takeTexts(), (Texts{"%e0 dropped the %e1 flag! /31 Ann Red"}));
   EXPECT_FALSE(red->isMounted());
   EXPECT_FALSE(red->isAtHome());
   EXPECT_EQ(ann->getClientInfo()->getStatistics()->getFlagDrops(), 1u);

   // Bob returns it once the pick-up delay is over: one point for him, none for the team.
   red->collide(bob);
   EXPECT_TRUE(takeMessages().empty());
   for(int i = 0; i < 60; i++)
      game.serverTick(10);
   red->collide(bob);
   EXPECT_EQ(takeTexts(), (Texts{"%e0 returned the %e1 flag. /32 Bob Red"}));
   EXPECT_TRUE(red->isAtHome());
   EXPECT_EQ(red->getActualPos(), Point(1000, 0));
   EXPECT_EQ(bob->getClientInfo()->getScore(), 6);
   EXPECT_EQ(team(1)->getScore(), 1);
   EXPECT_EQ(bob->getClientInfo()->getStatistics()->getFlagReturns(), 1u);

   // A ship that dies drops what it carries.
   red->collide(ann);
   takeMessages();
   ann->kill();
   EXPECT_EQ(takeTexts(), (Texts{"%e0 dropped the %e1 flag! /31 Ann Red"}));
   EXPECT_FALSE(red->isMounted());
}

TEST_F(FlagWorld, CaptureTheFlagCarrierReturnsItsOwnFlagAndKeepsTheEnemyFlag)
{
   loadLevel("CTFGameType 10 8", "FlagItem 0 0 0\nFlagItem 1 100 0\nFlagItem 0 0 50\n");
   Ship *ann = player("Ann");
   Ship *bob = player("Bob");
   FlagItem *blue = flag(0), *red = flag(1), *secondBlue = flag(2);

   // Ann carries Red off and drops it in the field; Bob takes Blue.
   rules->shipTouchFlag(ann, red);
   red->MoveItem::dismount();
   rules->shipTouchFlag(bob, blue);
   takeMessages();

   // Bob touches his own flag lying away from home: he returns it and keeps Blue.
   rules->shipTouchFlag(bob, red);
   EXPECT_EQ(takeTexts(), (Texts{"%e0 returned the %e1 flag. /32 Bob Red"}));
   EXPECT_EQ(blue->getMount(), bob);
   EXPECT_EQ(bob->getClientInfo()->getScore(), 1);
   EXPECT_EQ(team(1)->getScore(), 0);

   // A second enemy flag is ignored while he carries one.
   rules->shipTouchFlag(bob, secondBlue);
   EXPECT_TRUE(takeMessages().empty());
   EXPECT_FALSE(secondBlue->isMounted());

   // A ship without a player record touches nothing.
   Ship *stray = game.add(new Ship(nullptr, 1, Point(0, 0)));
   rules->shipTouchFlag(stray, secondBlue);
   rules->shipTouchFlag(stray, red);
   EXPECT_TRUE(takeMessages().empty());
   EXPECT_FALSE(secondBlue->isMounted());
}

TEST_F(FlagWorld, GameTypeQueries)
{
   struct Case {
      const char *line;
      GameTypeId id;
      const char *longName, *shortName, *instruction;
      bool individual;
   } cases[] = {
      {"CTFGameType", GameTypeId::CTFGame, "Capture the Flag", "CTF",
       "Take the opposing team's flag and touch it to your flag!", false},
      {"HTFGameType", GameTypeId::HTFGame, "Hold the Flag", "HTF", "Hold the flags at your capture zones!", false},
      {"RetrieveGameType", GameTypeId::RetrieveGame, "Retrieve", "Ret",
       "Find all the flags, and bring them to your capture zones!", false},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      FixtureGame fresh(&settings, true);
      fresh.parseLevelLines(std::string(c.line) + "\n", fresh.getGameObjDatabase(), false, "t.level");
      GameType *gameType = getGameType(&fresh);
      ASSERT_NE(gameType, nullptr);
      EXPECT_STREQ(gameType->getNetClassRep()->getClassName(), c.line);
      EXPECT_EQ(gameType->getGameTypeId(), c.id);
      EXPECT_EQ(gameType->getGameTypeName(), c.longName);
      EXPECT_STREQ(gameType->getShortName(), c.shortName);
      EXPECT_STREQ(gameType->getInstructionString(), c.instruction);
      EXPECT_EQ(gameType->allowsIndividualPlay(), c.individual);
      EXPECT_TRUE(gameType->isFlagGame());
      EXPECT_EQ(gameType->getWinningScore(), 8);
   }
}

// ---- Hold the Flag ----------------------------------------------------------------------------

TEST_F(FlagWorld, HoldTheFlagPlacesHoldsAndLosesAFlag)
{
   loadLevel("HTFGameType 10 8",
             "FlagItem -1 0 0\n" + goalZoneLine(0, 50, 0) + goalZoneLine(0, 80, 0) + goalZoneLine(1, -50, 0));
   Ship *ann = player("Ann");
   Ship *bob = player("Bob");
   FlagItem *neutral = flag(0);
   GoalZone *blueZone = zone(0), *blueZone2 = zone(1), *redZone = zone(2);
   HTFGameType *htf = dynamic_cast<HTFGameType *>(rules);
   ASSERT_NE(htf, nullptr);
   ASSERT_EQ(htf->getZones().size(), 3u);

   // One flag in the level: "the".
   neutral->collide(ann);
   EXPECT_EQ(takeTexts(), (Texts{"%e0 of team %e1 took %e2 flag! /33 Ann Blue the"}));
   // Taking it from the field still counts as taking it from an enemy zone.
   EXPECT_EQ(ann->getClientInfo()->getScore(), 1);

   // A zone of another team does nothing; Ann's own zone takes it, centred.
   redZone->collide(ann);
   EXPECT_TRUE(takeMessages().empty());
   blueZone->collide(ann);
   EXPECT_EQ(takeTexts(), (Texts{"%e0 retrieved %e1 flag.  Team %e2 holds %e1 flag! /30 Ann the Blue"}));
   EXPECT_FALSE(neutral->isMounted());
   EXPECT_EQ(neutral->getZone(), blueZone);
   EXPECT_TRUE(blueZone->hasFlag());
   EXPECT_EQ(neutral->getActualPos(), Point(500, 0));
   EXPECT_EQ(ann->getClientInfo()->getScore(), 3);
   EXPECT_EQ(ann->getClientInfo()->getStatistics()->getFlagDrops(), 0u);

   // Ann cannot take a flag out of her own zone.
   neutral->collide(ann);
   EXPECT_FALSE(neutral->isMounted());

   // Held for 12 s: 2 points for Blue.
   for(int i = 0; i < 1200; i++)
      rules->idle(ServerIdleMainLoop, 10);
   EXPECT_EQ(team(0)->getScore(), 2);
   EXPECT_EQ(ann->getClientInfo()->getScore(), 3);

   // Bob steals it: the zone forgets it and the holding stops.
   takeMessages();
   neutral->collide(bob);
   EXPECT_EQ(takeTexts(), (Texts{"%e0 stole %e2 flag from team %e1! /33 Bob Blue the"}));
   EXPECT_EQ(neutral->getMount(), bob);
   EXPECT_EQ(neutral->getZone(), nullptr);
   EXPECT_FALSE(blueZone->hasFlag());
   EXPECT_EQ(bob->getClientInfo()->getStatistics()->getFlagReturns(), 1u);
   for(int i = 0; i < 600; i++)
      rules->idle(ServerIdleMainLoop, 10);
   EXPECT_EQ(team(0)->getScore(), 2);

   // Bob dies: the drop message.
   bob->kill();
   EXPECT_EQ(takeTexts(), (Texts{"%e0 dropped %e1 flag! /31 Bob the"}));
   (void)blueZone2;
}

TEST_F(FlagWorld, HoldTheFlagOccupiedZoneAndArticleA)
{
   loadLevel("HTFGameType 10 8", "FlagItem -1 0 0\nFlagItem 0 0 20\nFlagItem 1 0 40\n" + goalZoneLine(0, 50, 0));
   Ship *ann = player("Ann");
   Ship *bob = player("Bob");
   FlagItem *neutral = flag(0), *blue = flag(1), *red = flag(2);

   // Another team's flag cannot be taken.
   red->collide(ann);
   EXPECT_FALSE(red->isMounted());
   EXPECT_TRUE(takeMessages().empty());

   neutral->collide(ann);
   EXPECT_EQ(takeTexts(), (Texts{"%e0 of team %e1 took %e2 flag! /33 Ann Blue a"}));
   zone(0)->collide(ann);
   takeMessages();
   // A Blue teammate with the second flag finds the zone occupied and keeps carrying it.
   Ship *cid = player("Cid");
   (void)bob;
   ASSERT_EQ(cid->getTeam(), 0);
   blue->collide(cid);
   takeMessages();
   zone(0)->collide(cid);
   EXPECT_TRUE(takeMessages().empty());
   EXPECT_EQ(blue->getMount(), cid);
   EXPECT_EQ(blue->getZone(), nullptr);
}

// ---- Retrieve ---------------------------------------------------------------------------------

TEST_F(FlagWorld, RetrieveTouchdownWithSeveralFlags)
{
   loadLevel("RetrieveGameType 10 8",
             "FlagItem -1 0 0\nFlagItem 0 0 20\nFlagItem 1 0 40\n" + goalZoneLine(0, 50, 0) + goalZoneLine(0, 80, 0) +
                goalZoneLine(1, -50, 0));
   Ship *ann = player("Ann");
   Ship *bob = player("Bob");
   FlagItem *neutral = flag(0), *blue = flag(1), *red = flag(2);

   neutral->collide(ann);
   EXPECT_EQ(takeTexts(), (Texts{"%e0 of team %e1 took a flag! /33 Ann Blue"}));
   zone(0)->collide(ann);
   EXPECT_EQ(takeTexts(), (Texts{"%e0 retrieved a flag! /30 Ann"}));
   EXPECT_EQ(ann->getClientInfo()->getScore(), 3);  // 1 for taking, 2 for placing
   EXPECT_EQ(team(0)->getScore(), 1);

   // Bob steals it from Blue's zone: Blue loses the point.
   neutral->collide(bob);
   EXPECT_EQ(takeTexts(), (Texts{"%e0 stole a flag from team %e1! /33 Bob Blue"}));
   EXPECT_EQ(team(0)->getScore(), 0);
   bob->kill();
   EXPECT_EQ(takeTexts(), (Texts{"%e0 dropped a flag! /31 Bob"}));

   // Ann places the neutral flag and Blue's own flag: a touchdown, no points for it, the flags go
   // home; Red's flag is not Blue's business.
   rules->shipTouchFlag(ann, neutral);
   rules->shipTouchZone(ann, zone(0));
   rules->shipTouchFlag(ann, blue);
   takeMessages();
   S32 blueScore = team(0)->getScore();
   rules->shipTouchZone(ann, zone(1));
   std::vector<Message> messages = takeMessages();
   ASSERT_EQ(messages.size(), 2u);
   EXPECT_EQ(describe(messages[0]), "%e0 retrieved a flag! /30 Ann");
   EXPECT_EQ(messages[1].kind, "touchdown");
   EXPECT_EQ(describe(messages[1]), "Team %e0 retrieved all the flags! /30 Blue");
   EXPECT_EQ(messages[1].team, 0);
   EXPECT_EQ(team(0)->getScore(), blueScore + 1);  // the placing only
   for(FlagItem *f : {neutral, blue}) {
      EXPECT_EQ(f->getZone(), nullptr);
      EXPECT_TRUE(f->isAtHome());
   }
   EXPECT_FALSE(zone(0)->hasFlag());
   EXPECT_FALSE(zone(1)->hasFlag());
   EXPECT_TRUE(red->isAtHome());

   // What a client does with the touchdown call: the scoring team's zones glow from full.
   rules->onTouchdown(0);
   EXPECT_EQ(rules->getGlowingZoneTeam(), 0);
   EXPECT_FLOAT_EQ(rules->getZoneFlashFraction(), 1.0f);
}

TEST_F(FlagWorld, RetrieveWithOneFlagSendsNoTouchdownButTheFlagGoesHome)
{
   loadLevel("RetrieveGameType 10 8", "FlagItem -1 0 0\n" + goalZoneLine(0, 50, 0));
   Ship *ann = player("Ann");
   player("Bob");
   FlagItem *neutral = flag(0);
   neutral->collide(ann);
   EXPECT_EQ(takeTexts(), (Texts{"%e0 of team %e1 took the flag! /33 Ann Blue"}));
   zone(0)->collide(ann);
   EXPECT_EQ(takeTexts(), (Texts{"%e0 retrieved the flag! /30 Ann"}));
   EXPECT_TRUE(neutral->isAtHome());
   EXPECT_EQ(neutral->getActualPos(), Point(0, 0));
   EXPECT_EQ(neutral->getZone(), nullptr);
}

// ---- scope ------------------------------------------------------------------------------------

// Over UDP: a flag at home reaches everyone; a carried flag reaches its carrier's team only.
TEST(FlagScope, CarriedFlagIsGhostedOnlyToTheCarriersTeam)
{
   GameTypeWorld world("CTFGameType 10 8\nGridSize 10\nTeam Blue 0 0 1\nTeam Red 1 0 0\nFlagItem 0 0 0\n"
                       "FlagItem 1 100 0\n");
   world.joinClient("Ann");
   world.joinClient("Bob");
   world.joinClient("Cid");
   FakeClientInfo *ann = world.serverPlayer("Ann"), *bob = world.serverPlayer("Bob"), *cid = world.serverPlayer("Cid");
   ASSERT_TRUE(ann && bob && cid);
   ASSERT_EQ(ann->getTeamIndex(), 0);
   ASSERT_EQ(bob->getTeamIndex(), 1);
   ASSERT_EQ(cid->getTeamIndex(), 0);
   Ship *annShip = static_cast<Ship *>(ann->getShip());
   static_cast<Ship *>(bob->getShip())->setPos(Point(-20000, 0));
   static_cast<Ship *>(cid->getShip())->setPos(Point(0, 20000));
   FlagItem *red = dynamic_cast<FlagItem *>(world.gameType()->getFlags()[1].getPointer());

   auto ghosted = [&](const char *name, GameObject *object) {
      return world.serverConnection(name)->getGhostIndex(object) != -1;
   };
   ASSERT_TRUE(world.pumpUntil([&] { return ghosted("Bob", red) && ghosted("Cid", red); }));

   // Ann takes Red's flag far away from everyone else and flies on (her ship sends updates, as a
   // moving ship does).
   annShip->setPos(Point(20000, 20000));
   world.gameType()->shipTouchFlag(annShip, red);
   ASSERT_EQ(red->getMount(), annShip);
   auto flying = [&](const std::function<bool()> &condition) {
      return world.pumpUntil([&] {
         annShip->markDirty(Ship::PositionMask);
         return condition();
      });
   };
   EXPECT_TRUE(flying([&] { return !ghosted("Bob", red) && !ghosted("Bob", annShip); }));
   EXPECT_TRUE(ghosted("Cid", red));
   EXPECT_TRUE(ghosted("Cid", annShip));
   EXPECT_TRUE(ghosted("Ann", red));

   // Dropped far from everyone, it reaches nobody but its carrier's neighbourhood; back home,
   // everyone.
   red->MoveItem::dismount();
   EXPECT_TRUE(flying([&] { return !ghosted("Cid", red); }));
   red->sendHome();
   EXPECT_TRUE(flying([&] { return ghosted("Bob", red) && ghosted("Cid", red); }));
}
