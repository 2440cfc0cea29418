// Flags in a game: their level line and flag spawns, sending home with and without a free spawn,
// touches by live and exploded ships, thrown flags, drops, and the zone a flag lies in as the
// clients learn it.
#include "support/ObjectFixture.h"

#include "objects/items/FlagItem.h"
#include "objects/ship/Ship.h"
#include "objects/zones/GoalZone.h"
#include "net/BitStream.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;

namespace {

// Plays flags through a server-side game with two teams and a grid of 100, and reads the results
// off the flags, the teams and the game type, which records touches and drops. flagFromLine builds
// a flag as a level line does, spawn included, while a flag made with a constructor brings no
// spawn. The sendHome tests rest on that difference, since a flag goes home to a spawn that no
// other resting flag occupies. The replication tests use a connected pair instead of the fixture
// and tick it until the ghosts exist.
class FlagTest : public ::testing::Test {
protected:
   void SetUp() override
   {
      game.setGridSize(100);
      rules = game.installRules();
      rules->setLevelName(StringTableEntry("Flag Level"));
      game.addFixtureTeam("Blue", Color(0, 0, 1));
      game.addFixtureTeam("Red", Color(1, 0, 0));
      player = new FakeClientInfo("Pilot");
   }

   // Returns null when the words are refused; the flag is then deleted and does not enter the
   // game.
   FlagItem *flagFromLine(std::vector<const char *> words)
   {
      FlagItem *flag = new FlagItem;
      if(!flag->processArguments(S32(words.size()), words.data(), &game)) {
         delete flag;
         return nullptr;
      }
      return game.add(flag);
   }
   // Ships made here share one player and belong to team 0. The owner is set so that a drop can be
   // counted in that player's statistics.
   Ship *addShip(const Point &pos)
   {
      Ship *ship = game.add(new Ship(player, 0, pos));
      ship->setOwner(player);
      return ship;
   }
   // Index 0 is Blue and 1 is Red, in the order SetUp adds them.
   Team *team(S32 i) { return dynamic_cast<Team *>(game.getTeam(i)); }

   GameSettings settings;
   FixtureGame game{&settings, true};
   SwitchableGameType *rules = nullptr;
   RefPtr<FakeClientInfo> player;
};

}  // namespace

TEST_F(FlagTest, LevelLineMakesTheFlagAndItsSpawn)
{
   FlagItem *flag = flagFromLine({"0", "10", "20", "5"});
   ASSERT_NE(flag, nullptr);
   EXPECT_EQ(flag->getTeam(), 0);
   // The grid of 100 turns the words 10 and 20 into 1000 and 2000.
   EXPECT_EQ(flag->getActualPos(), Point(1000, 2000));
   EXPECT_TRUE(flag->isAtHome());
   EXPECT_EQ(flag->getRadius(), 24);
   EXPECT_EQ(flag->getMass(), 1);
   ASSERT_EQ(team(0)->getFlagSpawns().size(), 1u);
   EXPECT_EQ(team(0)->getFlagSpawns()[0].getSpawnTime(), 5u);
   ASSERT_EQ(rules->getFlags().size(), 1u) << "the game type hears of every flag added";

   // Without a spawn time: 0. A neutral flag's spawn is the game type's.
   FlagItem *neutral = flagFromLine({"-1", "1", "2"});
   ASSERT_NE(neutral, nullptr);
   ASSERT_EQ(rules->getNeutralFlagSpawns().size(), 1u);
   EXPECT_EQ(rules->getNeutralFlagSpawns()[0].getSpawnTime(), 0u);

   // A team and a single coordinate are too few words for a flag.
   EXPECT_EQ(flagFromLine({"0", "10"}), nullptr);
}

TEST_F(FlagTest, ThirdFlagOfATeamFindsNoFreeSpawn)
{
   FlagItem *a = flagFromLine({"0", "1", "1"});
   FlagItem *b = flagFromLine({"0", "2", "2"});
   // A third flag of the team, away from home, is sent home while the two rest on both spawns.
   FlagItem *c = game.add(new FlagItem(Point(900, 900), true, 24, 1));
   // This flag did not come from a level line, so team 0 still has just two spawns, at (100, 100)
   // and (200, 200).
   c->setTeam(0);
   // Mounting takes the flag away from home, and that makes the sendHome below a real search for a
   // spawn.
   c->mountToShip(addShip(Point(900, 900)));
   ASSERT_FALSE(c->isAtHome());
   ASSERT_TRUE(a->isAtHome() && b->isAtHome());

   CapturedLogLines log(LogError);
   c->sendHome();
   ASSERT_EQ(log.lines.size(), 1u);
   EXPECT_EQ(log.lines[0], "LEVEL ERROR!! Level Flag Level has no flag spawn points for team 0\n"
                           "**Please submit this level to the devs!**");
   EXPECT_EQ(c->getActualPos(), Point(900, 900)) << "the flag keeps its previous home";
   EXPECT_TRUE(c->isAtHome());

   // When one of the two leaves its spawn, that spawn is free for the third.
   a->mountToShip(addShip(Point(0, 0)));
   // With one spawn free the choice has a single outcome, the place flag a came from.
   c->sendHome();
   EXPECT_EQ(c->getActualPos(), Point(100, 100));
   EXPECT_EQ(c->getActualVel(), Point(0, 0));
}

TEST_F(FlagTest, WithoutFlagTeamsEveryRestingFlagBlocksItsSpawn)
{
   // This has to be set before the lines are read, because it decides where their spawns go: both
   // land in the game type's neutral list although the flags name teams 0 and 1.
   rules->flagsTeamed = false;
   FlagItem *a = flagFromLine({"0", "1", "1"});
   FlagItem *b = flagFromLine({"1", "2", "2"});
   ASSERT_EQ(rules->getNeutralFlagSpawns().size(), 2u);
   (void)a;
   b->mountToShip(addShip(Point(500, 500)));
   // Only b's spawn is free, whatever the teams.
   for(int i = 0; i < 20; i++) {
      // From the second round on b itself rests at (200, 200), so a flag that is being sent home
      // must not block its own spawn. Repeating the call would also bring out an occasional wrong
      // pick.
      b->sendHome();
      EXPECT_EQ(b->getActualPos(), Point(200, 200));
   }
}

TEST_F(FlagTest, ShipsTouchOnlyLiveAndAfterThePickupDelay)
{
   Ship *ship = addShip(Point(0, 0));
   FlagItem *flag = game.add(new FlagItem(Point(0, 0), true, 24, 1));
   EXPECT_FALSE(flag->collide(ship)) << "a flag never stops a ship";
   // The touch is reported to the game type even though collide returns false.
   ASSERT_EQ(rules->flagTouches.size(), 1u);
   EXPECT_EQ(rules->flagTouches[0].ship, ship);

   // A thrown flag waits 500 ms.
   FlagItem *thrown = game.add(new FlagItem(Point(0, 0), Point(100, 0)));
   EXPECT_EQ(thrown->getMass(), 4);
   thrown->collide(ship);
   EXPECT_EQ(rules->flagTouches.size(), 1u);
   // 499 ms falls just short of the delay and the 2 ms tick below carries it past the end. The
   // unchanged count also shows that ticking adds no touch by itself.
   game.serverTick(499);
   thrown->collide(ship);
   EXPECT_EQ(rules->flagTouches.size(), 1u);
   game.serverTick(2);
   thrown->collide(ship);
   EXPECT_EQ(rules->flagTouches.size(), 2u);

   // An exploded ship touches nothing.
   ship->kill();
   ASSERT_TRUE(ship->hasExploded());
   // This flag was not thrown and has no delay to wait for, so the explosion alone explains why
   // the touch is not counted.
   flag->collide(ship);
   EXPECT_EQ(rules->flagTouches.size(), 2u);

   // Walls stop a flag.
   FixtureBlock *wall = game.add(FixtureBlock::makeBox(Point(50, -10), Point(60, 10), BarrierType));
   EXPECT_TRUE(flag->collide(wall));
}

TEST_F(FlagTest, DropCountsOnceTellsTheGameTypeAndStartsTheDelay)
{
   Ship *ship = addShip(Point(0, 0));
   FlagItem *flag = flagFromLine({"0", "0", "0"});
   flag->mountToShip(ship);
   ASSERT_TRUE(flag->isMounted());
   EXPECT_FALSE(flag->isAtHome());
   ASSERT_EQ(ship->getMountedItems().size(), 1u);

   // Dropping has to undo both ends of the link, the flag's mount and the ship's list of items, or
   // one would still point to the other. It then reports to the game type and to the carrier's
   // player.
   flag->dismount();
   EXPECT_FALSE(flag->isMounted());
   EXPECT_EQ(flag->getMount(), nullptr);
   EXPECT_TRUE(ship->getMountedItems().empty());
   EXPECT_EQ(rules->itemDroppedCount, 1);
   EXPECT_EQ(player->getStatistics()->getFlagDrops(), 1u);
   EXPECT_EQ(flag->getDropTimer().getCurrent(), 500u);
}

TEST(FlagReplication, ZoneBitStaysDirtyUntilTheZoneIsGhosted)
{
   ReplicationPair pair;
   ASSERT_TRUE(pair.connected);
   FlagItem *flag = pair.server.add(new FlagItem(Point(0, 0), true, 24, 1));
   GoalZone *zone = new GoalZone;
   for(Point p : {Point(-50, -50), Point(50, -50), Point(50, 50), Point(-50, 50)})
      zone->getGeometry()->addVert(p);
   // Called once the four corners are in, so that the zone works with the complete square.
   zone->onPointsChanged();
   zone->setGhostable(false);   // not sent yet
   pair.server.add(zone);
   flag->setZone(zone);
   EXPECT_TRUE(zone->hasFlag());

   BitStream stream;
   GhostUpdate update;
   // The update is written by hand into a local stream. The return value holds the bits that still
   // have to be sent: as the client has no ghost of the zone to refer to, ZoneMask comes back.
   U32 left = flag->writeUpdate(pair.toClient, FlagItem::ZoneMask, &stream, update);
   EXPECT_EQ(left, U32(FlagItem::ZoneMask));

   zone->setGhostable(true);
   FlagItem *ghost = pair.tickUntilGhosted<FlagItem>(flag);
   ASSERT_NE(ghost, nullptr);
   GoalZone *zoneGhost = pair.tickUntilGhosted<GoalZone>(zone);
   ASSERT_NE(zoneGhost, nullptr);
   flag->setZone(zone);
   // A few ticks let the reference cross, now that the client has a ghost for both the flag and
   // the zone.
   for(int i = 0; i < 5; i++)
      pair.tick();
   EXPECT_EQ(ghost->getZone(), zoneGhost);

   flag->setZone(nullptr);
   // setZone keeps the zone's side up to date as well, so leaving the zone clears its flag.
   EXPECT_FALSE(zone->hasFlag());
   for(int i = 0; i < 5; i++)
      pair.tick();
   EXPECT_EQ(ghost->getZone(), nullptr);
}

TEST(FlagReplication, AGhostDropsFromItsCarrier)
{
   ReplicationPair pair;
   RefPtr<FakeClientInfo> player = new FakeClientInfo("Pilot");
   Ship *ship = pair.server.add(new Ship(player, 0, Point(0, 0)));
   FlagItem *flag = pair.server.add(new FlagItem(Point(0, 0), true, 24, 1));
   flag->setTeam(1);
   flag->mountToShip(ship);
   FlagItem *ghost = pair.tickUntilGhosted<FlagItem>(flag);
   ASSERT_NE(ghost, nullptr);
   Ship *shipGhost = pair.tickUntilGhosted<Ship>(ship);
   // The flag's ghost may arrive before its carrier's, so a few more ticks give the mount time to
   // reach the client.
   for(int i = 0; i < 5; i++)
      pair.tick();
   ASSERT_TRUE(ghost->isMounted());
   // The ghost must hang on the client's own ship, not on the server's object.
   EXPECT_EQ(ghost->getMount(), shipGhost);
   EXPECT_EQ(ghost->getTeam(), 1);

   flag->dismount();
   for(int i = 0; i < 5; i++)
      pair.tick();
   EXPECT_FALSE(ghost->isMounted());
   EXPECT_EQ(ghost->getMount(), nullptr);
   EXPECT_TRUE(shipGhost->getMountedItems().empty());
}
