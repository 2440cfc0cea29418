// Zones in a game: goal zones and their flashing on a client, loadout zones for their team or
// for all, slip zones slowing a ship's control, speed zones throwing ships (and snapping only
// where the way is free), and teleporters with their intakes, delays and loadout zones.
#include "support/ObjectFixture.h"

#include "objects/ship/Ship.h"
#include "objects/zones/GoalZone.h"
#include "objects/zones/LoadoutZone.h"
#include "objects/zones/SpeedZone.h"
#include "objects/zones/Teleporter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

// Drives zones in small test games, by calling collide and collided directly or by running server
// ticks; the replication tests tick a server and client pair and read the client's ghost. A
// ZonesTest starts with two teams, one player and a rules object that records what zones report to
// it. Zones come from level words, whose coordinates are scaled by the grid size, or from box,
// which takes game coordinates as they are.
template <class Zone>
Zone *box(Zone *zone, const Point &a, const Point &b, S32 team)
{
   // The corners go round the outline: (0, 0) and (100, 100) give (0, 0), (100, 0), (100, 100),
   // (0, 100). Adding them in another order could cross the edges.
   for(Point p : {a, Point(b.x, a.y), b, Point(a.x, b.y)})
      zone->getGeometry()->addVert(p);
   zone->onPointsChanged();
   zone->setTeam(team);
   return zone;
}

class ZonesTest : public ::testing::Test {
protected:
   void SetUp() override
   {
      // Level coordinates are multiplied by 10, so a teleporter line's 100 lands at 1000.
      game.setGridSize(10);
      rules = game.installRules();
      game.addFixtureTeam("Blue", Color(0, 0, 1));
      game.addFixtureTeam("Red", Color(1, 0, 0));
      player = new FakeClientInfo("Pilot");
   }
   Ship *addShip(const Point &pos, S32 team = 0)
   {
      Ship *ship = game.add(new Ship(player, team, pos));
      ship->setOwner(player);
      return ship;
   }
   // The words are a level line's arguments without the object's name. An object that refuses them
   // was never added to the game, so it is deleted here and the caller gets null; an accepted one
   // is handed to the game.
   template <class T>
   T *fromLine(std::vector<const char *> words)
   {
      T *object = new T;
      if(!object->processArguments(S32(words.size()), words.data(), &game)) {
         delete object;
         return nullptr;
      }
      return game.add(object);
   }

   GameSettings settings;
   // The game takes the address of settings, so settings must be declared first: members are built
   // in order and destroyed in reverse.
   FixtureGame game{&settings, true};
   SwitchableGameType *rules = nullptr;
   RefPtr<FakeClientInfo> player;
};

void expectNear(const Point &a, const Point &b)
{
   EXPECT_NEAR(a.x, b.x, 0.0001);
   EXPECT_NEAR(a.y, b.y, 0.0001);
}

}  // namespace

TEST_F(ZonesTest, GoalZoneLinesAndTouches)
{
   // A team and two corners are too few for a polygon; the seven numbers below give a team and
   // three corners.
   EXPECT_EQ(fromLine<GoalZone>({"0", "0", "0", "10", "0"}), nullptr) << "five numbers";
   GoalZone *zone = fromLine<GoalZone>({"1", "0", "0", "10", "0", "10", "10"});
   ASSERT_NE(zone, nullptr);
   EXPECT_EQ(zone->getTeam(), 1);
   ASSERT_EQ(rules->zonesAdded.size(), 1u);
   EXPECT_EQ(rules->zonesAdded[0], zone);

   Ship *ship = addShip(Point(60, 40));
   EXPECT_FALSE(zone->collide(ship));
   ASSERT_EQ(rules->zoneTouches.size(), 1u);
   EXPECT_EQ(rules->zoneTouches[0].ship, ship);
}

TEST(GoalZoneReplication, ChangingTeamFlashesFiveTimes)
{
   ReplicationPair pair;
   GoalZone *zone = pair.server.add(box(new GoalZone, Point(0, 0), Point(100, 100), 0));
   GoalZone *ghost = pair.tickUntilGhosted<GoalZone>(zone);
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->getVertCount(), 4);
   EXPECT_EQ(ghost->getScore(), 1);
   EXPECT_EQ(ghost->getFlashCount(), 0) << "the first update does not flash";

   zone->setTeam(1);
   pair.tick();
   pair.tick();
   EXPECT_EQ(ghost->getTeam(), 1);
   EXPECT_EQ(ghost->getFlashCount(), 5);
   S32 ticks = 0;
   while(ghost->getFlashCount() > 0 && ticks < 1000) {
      pair.tick(10);
      ticks++;
   }
   // Five flashes of 500 last 2500, so about 250 passes of 10; the tolerance of 30 allows three
   // passes either way.
   EXPECT_NEAR(ticks * 10, 5 * 500, 30);

   // Losing its owner (team -1) does not flash.
   zone->setTeam(-1);
   pair.tick();
   pair.tick();
   EXPECT_EQ(ghost->getTeam(), -1);
   EXPECT_EQ(ghost->getFlashCount(), 0);
}

TEST_F(ZonesTest, LoadoutZoneServesItsTeamOrEveryTeamWhenNeutral)
{
   player->getLoadout() = {4, 0, 0, 5, 3};
   LoadoutZone *teamZone = game.add(box(new LoadoutZone, Point(0, 0), Point(100, 100), 1));
   LoadoutZone *neutral = game.add(box(new LoadoutZone, Point(200, 0), Point(300, 100), -1));
   // Both ships stand in one place, so only their team can make the difference. At the team zone
   // collide returns false for both; loadoutsApplied shows who was served, growing from 0 to 1 and
   // then to 3.
   Ship *blue = addShip(Point(50, 50), 0);
   Ship *red = addShip(Point(50, 50), 1);

   EXPECT_FALSE(teamZone->collide(blue));
   EXPECT_TRUE(rules->loadoutsApplied.empty()) << "another team's zone";
   EXPECT_FALSE(teamZone->collide(red));
   ASSERT_EQ(rules->loadoutsApplied.size(), 1u);
   EXPECT_EQ(rules->loadoutsApplied[0].loadout, player->getLoadout());
   EXPECT_EQ(rules->loadoutsApplied[0].player, player.getPointer());
   EXPECT_FALSE(rules->loadoutsApplied[0].silent);
   neutral->collide(blue);
   neutral->collide(red);
   EXPECT_EQ(rules->loadoutsApplied.size(), 3u);

   EXPECT_EQ(fromLine<LoadoutZone>({"0", "0", "0", "1", "0"}), nullptr);
}

TEST_F(ZonesTest, SlipZoneCutsTheSpeedChangeTenfold)
{
   // Eight numbers are four corners and leave the factor at 0.1; the odd count further down puts a
   // factor, 0.5, before three corners.
   SlipZone *slip = fromLine<SlipZone>({"0", "0", "100", "0", "100", "100", "0", "100"});
   ASSERT_NE(slip, nullptr);
   EXPECT_EQ(slip->getSlipFactor(), 0.1f);
   EXPECT_FALSE(slip->collide(nullptr));

   // A new ship makes one move of 10, so its speed afterwards is the change. It is destroyed
   // before the next measurement.
   auto speedChange = [&](const Point &at) {
      Ship *ship = addShip(at);
      Move move;
      move.x = 1;
      move.time = 10;
      move.prepare();
      ship->setCurrentMove(move);
      ship->processMove(MoveObject::ActualState);
      F32 change = ship->getActualVel().len();
      Game::destroyObject(ship);
      return change;
   };
   // Scaled by the grid, the zone spans 0 to 1000 on both axes, so (500, 500) lies within it.
   F32 inside = speedChange(Point(500, 500));
   F32 outside = speedChange(Point(-5000, -5000));
   // Without this, two ships that never moved would pass the next check as 0 near 0.
   ASSERT_GT(outside, 0);
   EXPECT_NEAR(inside, outside * 0.1f, outside * 0.001f);

   SlipZone *seven = fromLine<SlipZone>({"0.5", "0", "0", "1", "0", "1", "1"});
   EXPECT_EQ(seven->getSlipFactor(), 0.5f);
}

TEST(SpeedZoneShape, OutlineOfTwoArrowheads)
{
   SpeedZone zone;
   zone.setVert(0, Point(0, 0));
   zone.setVert(1, Point(64, 0));
   zone.generatePoints();
   const std::vector<Point> &outline = zone.getOutline();
   ASSERT_EQ(outline.size(), 12u);
   const Point expected[6] = {Point(21.333334f, 0), Point(3, 19),  Point(24.333334f, 19),
                              Point(46.333332f, 0), Point(24.333334f, -19), Point(3, -19)};
   for(S32 i = 0; i < 6; i++) {
      SCOPED_TRACE(i);
      expectNear(outline[i], expected[i]);
      expectNear(outline[i + 6], expected[i] + Point(46, 0));
   }
   EXPECT_EQ(zone.getExtent(), Rect(Point(3, -19), Point(46.333332f + 46, 19)));
}

TEST_F(ZonesTest, SpeedZoneThrowsShipsItsWay)
{
   SpeedZone *zone = fromLine<SpeedZone>({"0", "0", "1", "0", "1000"});
   ASSERT_NE(zone, nullptr);
   // The line's end only sets the direction: (10, 0) after scaling becomes a point 64 from the
   // start.
   EXPECT_EQ(zone->getVert(1), Point(64, 0));
   Ship *ship = addShip(Point(30, 0));
   RefPtr<FixtureConnection> connection = new FixtureConnection;
   connection->setControlObject(ship);
   ship->getState(MoveObject::ActualState).vel = Point(0, 100);

   EXPECT_TRUE(zone->collide(ship));
   EXPECT_TRUE(zone->collided(ship, MoveObject::ActualState));
   // A speed of 1000 throws the ship at 1500 along the zone, while the sideways 100 stays, since
   // this zone does not snap.
   expectNear(ship->getActualVel(), Point(1500, 100));
   EXPECT_TRUE(zone->getDirtyMask() & SpeedZone::HitMask);
   ASSERT_EQ(connection->messages.size(), 1u);
   EXPECT_EQ(connection->messages[0].soundIndex, 37u);
   EXPECT_EQ(connection->messages[0].text, "");

   // Already going that way fast: nothing more.
   EXPECT_FALSE(zone->collided(ship, MoveObject::ActualState));
   EXPECT_EQ(connection->messages.size(), 1u);
   // The connection is a local and goes before the fixture's game, so the ship is released while
   // both still exist.
   connection->setControlObject(nullptr);
}

TEST_F(ZonesTest, SnappingZoneLeavesAShipWhereItIsWhenAWallIsInTheWay)
{
   SpeedZone *zone = fromLine<SpeedZone>({"0", "0", "1", "0", "SnapEnabled"});
   ASSERT_NE(zone, nullptr);
   ASSERT_TRUE(zone->getSnapping());

   // Free way: the ship is put on the centre line and thrown along it.
   Ship *ship = addShip(Point(20, 40));
   ASSERT_TRUE(zone->collided(ship, MoveObject::ActualState));
   EXPECT_NEAR(ship->getActualPos().y, 0, 0.2);
   expectNear(ship->getActualVel(), Point(3000, 0));
   Game::destroyObject(ship);

   // A wall between the ship and the centre line.
   game.add(FixtureBlock::makeBox(Point(-100, 15), Point(200, 20), BarrierType));
   ship = addShip(Point(20, 60));
   ship->getState(MoveObject::ActualState).vel = Point(5, 0);
   // A blocked snap changes nothing at all: no partial move, and no boost either.
   EXPECT_FALSE(zone->collided(ship, MoveObject::ActualState));
   EXPECT_EQ(ship->getActualPos(), Point(20, 60));
   EXPECT_EQ(ship->getActualVel(), Point(5, 0));
}

TEST(SpeedZoneReplication, GeometryAndTheBoostSound)
{
   ReplicationPair pair;
   const char *words[] = {"0", "0", "0", "1", "900", "Rotate=1"};
   SpeedZone *zone = new SpeedZone;
   ASSERT_TRUE(zone->processArguments(6, words, &pair.server));
   pair.server.add(zone);
   SpeedZone *ghost = pair.tickUntilGhosted<SpeedZone>(zone);
   ASSERT_NE(ghost, nullptr);
   pair.tick();
   EXPECT_EQ(ghost->getSpeed(), 900);
   EXPECT_GE(ghost->getFullUpdatesReceived(), 1u);
   EXPECT_EQ(ghost->getOutline().size(), 12u);
   EXPECT_EQ(ghost->getRotation(), 0) << "the rotation stays on the server";
   // Unturned, the second point would be exactly (0, 64).
   EXPECT_NE(zone->getVert(1), Point(0, 64)) << "the server turns it";
}

TEST_F(ZonesTest, TeleporterLinesWithOneIntakeMakeOneTeleporter)
{
   // With the grid of 10 the second intake lies at (0.5, 0), near enough to the first to join it;
   // the third, at (500, 500), stays apart.
   game.parseLevelLines("Teleporter 0 0 100 0\nTeleporter 0.05 0 0 100 Delay=0\nTeleporter 50 50 0 0\n",
                        game.getGameObjDatabase(), false, "teleporters");
   std::vector<Teleporter *> teleporters;
   for(GameObject *object : game.objects())
      if(Teleporter *t = dynamic_cast<Teleporter *>(object))
         teleporters.push_back(t);
   ASSERT_EQ(teleporters.size(), 2u);
   Teleporter *first = teleporters[0]->getVert(0) == Point(0, 0) ? teleporters[0] : teleporters[1];
   ASSERT_EQ(first->getDestinations().size(), 2u);
   EXPECT_EQ(first->getDestinations()[1], Point(0, 1000));
   EXPECT_EQ(first->getDelay(), 1500u) << "the second line's options belong to the object it deleted";
}

TEST_F(ZonesTest, TeleporterMovesShipsAndRests)
{
   Teleporter *teleporter = fromLine<Teleporter>({"0", "0", "100", "0"});
   ASSERT_NE(teleporter, nullptr);
   Ship *ship = addShip(Point(10, 0));
   ship->updateExtentInDatabase();
   game.serverTick(10);
   // The offset from the intake is kept: 10 to its right becomes 10 to the right of (1000, 0).
   EXPECT_NEAR(ship->getActualPos().x, 1010, 1);
   EXPECT_EQ(teleporter->getCountdown(), 1500u);
   EXPECT_EQ(player->getStatistics()->getTeleportUses(), 1u);

   // Resting: a ship at the intake stays.
   Ship *second = addShip(Point(5, 0));
   game.serverTick(10);
   EXPECT_NEAR(second->getActualPos().x, 5, 1);
}

TEST_F(ZonesTest, TeleporterWithoutDelayIsReadyNextTick)
{
   Teleporter *teleporter = fromLine<Teleporter>({"0", "0", "100", "0", "Delay=0"});
   ASSERT_NE(teleporter, nullptr);
   EXPECT_EQ(teleporter->getDelay(), 0u);
   Ship *a = addShip(Point(0, 0));
   game.serverTick(10);
   EXPECT_NEAR(a->getActualPos().x, 1000, 1);
   Ship *b = addShip(Point(0, 0));
   game.serverTick(10);
   EXPECT_NEAR(b->getActualPos().x, 1000, 1);
   EXPECT_EQ(Teleporter::getRadiusFraction(0, 0), 1);
}

TEST_F(ZonesTest, ShipTeleportedIntoALoadoutZoneGetsItsLoadout)
{
   player->getLoadout() = {4, 0, 0, 5, 3};
   // Encloses the teleporter's exit at (1000, 0) but not its intake, so the loadout can only come
   // from the jump.
   game.add(box(new LoadoutZone, Point(900, -100), Point(1100, 100), -1));
   fromLine<Teleporter>({"0", "0", "100", "0"});
   addShip(Point(0, 0));
   game.serverTick(10);
   ASSERT_FALSE(rules->loadoutsApplied.empty());
   EXPECT_EQ(rules->loadoutsApplied.back().loadout, player->getLoadout());
}

TEST(TeleporterDrawing, RadiusFractionOverTheRest)
{
   // The radius shrinks to nothing over the first 150 of the rest and grows back over the
   // remainder. For 1500, 1425 is halfway down, 75 / 150 = 0.5, and 675 halfway up, 1 - 675 / 1350
   // = 0.5; for 1000 the growth takes 850, so 500 gives 1 - 500 / 850 = 0.4117647.
   struct Case {
      U32 countdown, delay;
      F32 fraction;
   } cases[] = {{0, 1500, 1}, {1500, 1500, 1}, {1425, 1500, 0.5f}, {1350, 1500, 0}, {675, 1500, 0.5f},
                {1000, 1000, 1}, {500, 1000, 0.4117647f}, {200, 400, 0.2f}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.countdown);
      EXPECT_NEAR(Teleporter::getRadiusFraction(c.countdown, c.delay), c.fraction, 0.0001f);
   }
}
