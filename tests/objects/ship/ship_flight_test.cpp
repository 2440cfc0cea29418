// A ship flying under moves: thrust and its limits, energy spent and recharged, the modules, the
// spawn shield, repair, the per-path rules of the tick and a crowd of ships pushing each other.
// 10 ms ticks unless said.
#include "support/ObjectFixture.h"

#include "objects/items/TestItem.h"
#include "objects/ship/Ship.h"
#include "objects/walls/Barrier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

class ShipFlight : public ::testing::Test, public PlayerShipGame {
protected:
   static Move thrust(F32 x, F32 y)
   {
      Move m;
      m.x = x;
      m.y = y;
      return m;
   }

   /// A ship whose spawn shield is over, so that it recharges.
   void endSpawnShield() { ship->getSpawnShieldTimer().clear(); }
};

}  // namespace

TEST_F(ShipFlight, FullThrustReaches450In180Ms)
{
   run(thrust(1, 0), 17);
   EXPECT_LT(ship->getActualVel().x, 450);
   run(thrust(1, 0), 1);
   EXPECT_EQ(ship->getActualVel(), Point(450, 0));
   run(thrust(1, 0), 10);
   EXPECT_EQ(ship->getActualVel(), Point(450, 0));
   EXPECT_GT(ship->getActualPos().x, 0);
   EXPECT_EQ(ship->getRenderPos(), ship->getActualPos());  // the server copies its motion to what it sends
}

TEST_F(ShipFlight, ArmorAcceleratesAtAThirdAndABit)
{
   run(thrust(1, 0), 1);
   const F32 plain = ship->getActualVel().x;
   EXPECT_EQ(plain, 25);

   ship->setActualVel(Point(0, 0));
   ASSERT_TRUE(ship->setLoadout({6, 0, 0, 5, 3}));
   run(thrust(1, 0), 1);
   EXPECT_FLOAT_EQ(ship->getActualVel().x, plain * 0.35f);
}

TEST_F(ShipFlight, DiagonalThrustIsCappedAtTheSameSpeed)
{
   run(thrust(1, 1), 30);
   EXPECT_NEAR(ship->getActualVel().len(), 450, 0.01);
   EXPECT_NEAR(ship->getActualVel().x, ship->getActualVel().y, 0.01);
}

TEST_F(ShipFlight, AboveAThousandThrustIsIgnoredUntilTheShipSlows)
{
   // Flung at 1200 (as by a speed zone), thrusting sideways.
   ship->setActualVel(Point(1200, 0));
   run(thrust(0, 1), 1);
   EXPECT_EQ(ship->getActualVel(), Point(1175, 0));  // easing toward rest at the limit
   run(thrust(0, 1), 7);
   EXPECT_EQ(ship->getActualVel(), Point(1000, 0));  // at 1000 the ship answers again
   run(thrust(0, 1), 1);
   EXPECT_LT(ship->getActualVel().x, 1000);
   EXPECT_GT(ship->getActualVel().y, 0);
}

TEST_F(ShipFlight, ResetGivesEnergyAndASpawnShieldThatHoldsOffRecharge)
{
   ship->setEnergy(1234);
   ship->setHealth(0.5f);
   ship->reset(Point(50, 60));
   EXPECT_EQ(ship->getEnergy(), 80000);
   EXPECT_EQ(ship->getHealth(), 1);
   EXPECT_EQ(ship->getActualPos(), Point(50, 60));
   EXPECT_EQ(ship->getSpawnShieldTimer().getCurrent(), 5000u);

   Move still;
   run(still, 499);
   EXPECT_EQ(ship->getEnergy(), 80000);  // 4990 ms: the shield still holds
   run(still, 1);
   EXPECT_EQ(ship->getEnergy(), 80080);  // it ran out in this tick, and recharge began
}

TEST_F(ShipFlight, RechargeRates)
{
   game.add(FixtureZone::makeBox(Point(900, -100), Point(1100, 100), LoadoutZoneType, 0));    // own team
   game.add(FixtureZone::makeBox(Point(1900, -100), Point(2100, 100), LoadoutZoneType, -2));  // hostile
   game.add(FixtureZone::makeBox(Point(2900, -100), Point(3100, 100), LoadoutZoneType, 1));   // another team
   game.add(FixtureZone::makeBox(Point(3900, -100), Point(4100, 100), LoadoutZoneType, -1));  // neutral

   struct Case {
      const char *what;
      Point where;
      bool moving;
      S32 perSecond;
   } cases[] = {
      {"still, no zone", Point(0, 0), false, 8000},           {"moving, no zone", Point(0, 0), true, 6000},
      {"still, own zone", Point(1000, 0), false, 12000},      {"moving, own zone", Point(1000, 0), true, 6000},
      {"still, hostile zone", Point(2000, 0), false, -12000}, {"still, other team's zone", Point(3000, 0), false, 5400},
      {"still, neutral zone", Point(4000, 0), false, 12000},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      ship->reset(c.where);
      endSpawnShield();
      ship->setEnergy(50000);
      // A moving ship: thrust that holds it at 450 along y, from the start.
      ship->setActualVel(c.moving ? Point(0, 450) : Point(0, 0));
      Move move = c.moving ? thrust(0, 1) : Move();
      run(move, 10);  // 100 ms, inside the zone all along
      EXPECT_EQ(ship->getEnergy(), 50000 + c.perSecond / 10);
   }
}

TEST_F(ShipFlight, ModuleDrains)
{
   endSpawnShield();

   // Boost with thrust drains 15000 per second; without thrust it is off and drains nothing.
   Move boost = thrust(1, 0);
   boost.modulePrimary[0] = true;  // slot 0 holds the Boost
   ship->setEnergy(50000);
   run(boost, 100);
   EXPECT_EQ(ship->getEnergy(), 35000);
   EXPECT_TRUE(ship->isModulePrimaryActive(ShipModule::ModuleBoost));
   EXPECT_NEAR(ship->getActualVel().len(), 700, 0.01);  // Boost lifts the top speed

   Move idleBoost;
   idleBoost.modulePrimary[0] = true;
   ship->setActualVel(Point(0, 0));
   ship->setEnergy(50000);
   run(idleBoost, 100);
   EXPECT_FALSE(ship->isModulePrimaryActive(ShipModule::ModuleBoost));
   EXPECT_EQ(ship->getEnergy(), 58000);  // no drain, so the still ship recharges

   // Two Shields: the flag is per module, so they drain once.
   ASSERT_TRUE(ship->setLoadout({0, 0, 0, 5, 3}));
   Move shields;
   shields.modulePrimary[0] = shields.modulePrimary[1] = true;
   ship->setEnergy(50000);
   run(shields, 100);
   EXPECT_EQ(ship->getEnergy(), 23000);
   EXPECT_EQ(player->getStatistics()->getModuleUsed(U32(ShipModule::ModuleShield)), 1000u);
}

TEST_F(ShipFlight, BoostSecondaryTurnsAllEnergyIntoAnImpulse)
{
   // The spawn shield holds recharge off, so the energy that is left shows.
   ship->setActualVel(Point(100, 0));
   ship->setEnergy(40000);
   Move kick;
   kick.moduleSecondary[0] = true;
   run(kick, 1);
   EXPECT_EQ(ship->getEnergy(), 0);
   EXPECT_EQ(ship->getImpulse(), Point(1600, 0));  // 40000 * 0.015 + 1000, along the velocity
   EXPECT_TRUE(ship->isCooldown());

   // The impulse goes into the next movement step.
   run(Move(), 1);
   EXPECT_EQ(ship->getImpulse(), Point(0, 0));
   EXPECT_GT(ship->getActualVel().x, 1000);
}

TEST_F(ShipFlight, TheSensorsChargeMayDipBelowZeroForOneTick)
{
   ASSERT_TRUE(ship->setLoadout({2, 0, 0, 5, 3}));
   endSpawnShield();

   Move sensor;
   sensor.modulePrimary[0] = true;
   // A tick without time shows the charge alone.
   ship->setEnergy(3000);
   run(sensor, 1, 0);
   EXPECT_EQ(ship->getEnergy(), -2000);
   EXPECT_EQ(ship->getSensorStatus(), 1);
   // The next step clamps it, switches everything off and cools down.
   run(sensor, 1);
   EXPECT_EQ(ship->getEnergy(), 0);
   EXPECT_TRUE(ship->isCooldown());
   EXPECT_FALSE(ship->isModulePrimaryActive(ShipModule::ModuleSensor));
   EXPECT_EQ(ship->getSensorStatus(), 0);

   // In a 10 ms tick the tick's own drain (80) comes first, then the charge.
   ship->reset(Point());
   ASSERT_TRUE(ship->setLoadout({2, 0, 0, 5, 3}));
   ship->setEnergy(3000);
   run(sensor, 1);
   EXPECT_EQ(ship->getEnergy(), 3000 - 80 - 5000);
}

TEST_F(ShipFlight, CooldownHoldsModulesOffUntilEnergyPasses15000)
{
   endSpawnShield();
   ship->setEnergy(15000);
   run(Move(), 1);  // a tick without drain at or below 15000 cools down
   EXPECT_TRUE(ship->isCooldown());

   Move shield;
   shield.modulePrimary[1] = true;  // slot 1 holds the Shield
   ship->setEnergy(15000);
   run(shield, 1);
   EXPECT_FALSE(ship->isModulePrimaryActive(ShipModule::ModuleShield));
   ship->setEnergy(15001);
   run(shield, 1);
   EXPECT_TRUE(ship->isModulePrimaryActive(ShipModule::ModuleShield));
   EXPECT_FALSE(ship->isCooldown());

   // Passive modules run through a cooldown, and when the game type forbids module use.
   ASSERT_TRUE(ship->setLoadout({6, 0, 0, 5, 3}));
   rules->moduleUseAllowed = false;
   run(shield, 1);
   EXPECT_TRUE(ship->isModulePrimaryActive(ShipModule::ModuleArmor));
   EXPECT_FALSE(ship->isModulePrimaryActive(ShipModule::ModuleShield));
}

TEST_F(ShipFlight, SpawnShieldEndsWhenTheServerSeesThrust)
{
   run(Move(), 10);
   EXPECT_EQ(ship->getSpawnShieldTimer().getCurrent(), 4900u);
   NetObject::collapseDirtyList();
   ship->markDirty(0);
   run(thrust(0.5f, 0), 1, 10, ClientIdleControlObject);  // a client never ends it
   EXPECT_EQ(ship->getSpawnShieldTimer().getCurrent(), 4890u);
   run(thrust(0.5f, 0), 1);
   EXPECT_EQ(ship->getSpawnShieldTimer().getCurrent(), 0u);
   EXPECT_NE(ship->getDirtyMask() & Ship::SpawnShieldMask, 0u);
}

TEST_F(ShipFlight, RepairHealsTheShipAndDamagedTeammatesInReach)
{
   ASSERT_TRUE(ship->setLoadout({3, 0, 0, 5, 3}));
   endSpawnShield();
   Ship *friendNear = game.add(new Ship(nullptr, 0, Point(100, 0)));
   Ship *friendFar = game.add(new Ship(nullptr, 0, Point(200, 0)));
   Ship *enemy = game.add(new Ship(nullptr, 1, Point(-100, 0)));
   for(Ship *s : {ship, friendNear, friendFar, enemy})
      s->setHealth(0.5f);

   Move repair;
   repair.modulePrimary[0] = true;
   run(repair, 100);  // one second
   EXPECT_NEAR(ship->getHealth(), 0.66, 1e-4);
   EXPECT_NEAR(friendNear->getHealth(), 0.66, 1e-4);  // 100 < 24 + 89
   EXPECT_EQ(friendFar->getHealth(), 0.5f);
   EXPECT_EQ(enemy->getHealth(), 0.5f);
   EXPECT_EQ(ship->getRepairTargets().size(), 2u);

   // Nothing to repair: the module does not run.
   for(Ship *s : {ship, friendNear})
      s->setHealth(1);
   ship->setEnergy(50000);
   run(repair, 1);
   EXPECT_FALSE(ship->isModulePrimaryActive(ShipModule::ModuleRepair));
}

TEST_F(ShipFlight, LostContactFreezesAMovingShipOnTheClient)
{
   RefPtr<FixtureConnection> connection = new FixtureConnection;
   ship->setControllingConnection(connection);
   ship->setActualVel(Point(100, 0));
   connection->contactLost = true;
   run(thrust(1, 0), 5, 10, ClientIdleMainLoop);
   EXPECT_EQ(ship->getActualPos(), Point(0, 0));
   connection->contactLost = false;
   run(thrust(1, 0), 5, 10, ClientIdleMainLoop);
   EXPECT_GT(ship->getActualPos().x, 0);
}

TEST_F(ShipFlight, ServerExtrapolatesAPlayersShipOnItsOwnTick)
{
   // A ship a player drives moves on the server's own tick only in what others see.
   RefPtr<FixtureConnection> connection = new FixtureConnection;
   connection->setControlObject(ship);
   ship->setActualVel(Point(100, 0));
   run(thrust(1, 0), 1);  // the player's move: actual state, render state copied
   const Point actual = ship->getActualPos();
   NetObject::collapseDirtyList();
   run(thrust(1, 0), 3, 10, ServerIdleMainLoop);
   EXPECT_EQ(ship->getActualPos(), actual);
   EXPECT_GT(ship->getRenderPos().x, actual.x);
   EXPECT_NE(ship->getDirtyMask() & Ship::PositionMask, 0u);
}

TEST_F(ShipFlight, ZonesVisibilityAndViewArea)
{
   FixtureZone *zone = game.add(FixtureZone::makeBox(Point(-50, -50), Point(50, 50), LoadoutZoneType, 0));
   EXPECT_EQ(ship->isInZone(LoadoutZoneType), zone);
   EXPECT_EQ(ship->isInZone(SlipZoneType), nullptr);
   ship->setActualPos(Point(60, 0));
   ship->updateExtentInDatabase();
   EXPECT_EQ(ship->isInZone(LoadoutZoneType), nullptr);  // the centre is outside

   EXPECT_EQ(ship->getSensorStatus(), 2);
   EXPECT_EQ(ship->computePlayerVisArea(), Game::computePlayerVisArea(2, 0, 0));

   // Cloaked, the ship is hidden unless it carries an item that shows it.
   ASSERT_TRUE(ship->setLoadout({5, 0, 0, 5, 3}));
   endSpawnShield();
   Move cloak;
   cloak.modulePrimary[0] = true;
   run(cloak, 1);
   ASSERT_TRUE(ship->isModulePrimaryActive(ShipModule::ModuleCloak));
   EXPECT_FALSE(ship->isVisible());
   FixtureCarriable *hiding = game.add(new FixtureCarriable(FlagType));
   hiding->reveals = false;
   hiding->mountToShip(ship);
   EXPECT_FALSE(ship->isVisible());
   FixtureCarriable *showing = game.add(new FixtureCarriable(FlagType));
   showing->mountToShip(ship);
   EXPECT_TRUE(ship->isVisible());
   EXPECT_EQ(ship->carryingFlag(), 0);
   EXPECT_EQ(ship->getFlagCount(), 2);
   EXPECT_EQ(ship->unmountItem(FlagType), showing);
   EXPECT_EQ(ship->getFlagCount(), 1);
   EXPECT_EQ(ship->unmountItem(ResourceItemType), nullptr);
}

TEST_F(ShipFlight, TheLevelLineReaderTakesExactlyThreeWords)
{
   const char *words[] = {"ignored", "2", "-1.5"};
   EXPECT_FALSE(ship->processArguments(2, words, &game));
   EXPECT_TRUE(ship->processArguments(3, words, &game));
   const F32 grid = game.getGridSize();
   EXPECT_EQ(ship->getActualPos(), Point(2 * grid, -1.5f * grid));
   EXPECT_EQ(ship->getRenderPos(), ship->getActualPos());
   EXPECT_EQ(ship->getState(MoveObject::LastProcessState).pos, ship->getActualPos());
}

namespace {

/// FNV-1a over the bytes of the floats given.
struct FloatDigest {
   U64 hash = 14695981039346656037ull;
   void add(F32 value)
   {
      U32 bits;
      std::memcpy(&bits, &value, sizeof bits);
      for(int i = 0; i < 4; i++) {
         hash ^= (bits >> (8 * i)) & 0xFF;
         hash *= 1099511628211ull;
      }
   }
   void add(const Point &p) { add(p.x), add(p.y); }
};

}  // namespace

// Eighty ships crowded onto one small circle, walls across it and loose items among them: every
// move is a chain of pushes and bounces between touching ships. Where each ship is and how fast
// it goes after every tick is folded into one digest, which must stay what it was recorded as:
// work on the speed of moves (the collision search, the grid, the geometry) must not move a ship
// by a single bit.
TEST_F(ShipFlight, ACrowdOfShipsPushingEachOtherMovesExactlyAsRecorded)
{
   const Point centre(3000, 3000);
   const F32 radius = 60;
   std::vector<Ship *> crowd;
   for(int i = 0; i < 80; i++)
      crowd.push_back(game.add(new Ship(player, 0, centre + Point(F32(i % 8) * 60 - 210, F32(i / 8) * 55 - 250))));
   // Three wall pieces among the crowd.
   for(const std::vector<Point> &line : {std::vector<Point>{centre + Point(60, -200), centre + Point(180, -60)},
                                         std::vector<Point>{centre + Point(-200, 40), centre + Point(-90, 170)},
                                         std::vector<Point>{centre + Point(-60, 165), centre + Point(80, 170)}})
      game.add(new Barrier(line, 30, false));
   // Two loose items in the way, drifting (an asteroid would split at random).
   std::vector<ResourceItem *> items;
   for(const Point &at : {Point(0, -130), Point(140, 20)}) {
      items.push_back(game.add(new ResourceItem));
      items.back()->setPos(centre + at);
      items.back()->setActualVel(Point(-at.y, at.x) * 0.5f);
   }

   FloatDigest digest;
   for(int tick = 0; tick < 150; tick++) {
      // Each ship's move flies it along the circle, pulled in or pushed out towards its radius.
      for(Ship *ship : crowd) {
         Point out = ship->getActualPos() - centre;
         F32 distance = std::max(out.len(), 1.0f);
         out *= 1 / distance;
         Point heading = Point(-out.y, out.x) + out * ((radius - distance) / radius * 2);
         heading.normalize();
         Move move;
         move.x = heading.x;
         move.y = heading.y;
         move.angle = std::atan2(heading.y, heading.x);
         move.time = 10;
         ship->setCurrentMove(move);
         ship->idle(ServerProcessingClientMove);
      }
      game.serverTick(10);
      for(Ship *ship : crowd) {
         digest.add(ship->getActualPos());
         digest.add(ship->getActualVel());
         digest.add(ship->getRenderPos());
      }
      for(ResourceItem *item : items)
         digest.add(item->getActualPos());
   }

   // The crowd is packed: most ships touch another.
   S32 touching = 0;
   for(size_t i = 0; i < crowd.size(); i++)
      for(size_t j = i + 1; j < crowd.size(); j++)
         if((crowd[i]->getActualPos() - crowd[j]->getActualPos()).len() < 50)
            touching++;
   EXPECT_GT(touching, 100);
   std::printf("crowd: %d touching pairs, digest %016llx\n", touching, (unsigned long long)digest.hash);
   EXPECT_EQ(digest.hash, 0xd651da0d3c691baaull);
}
