// Bullets and grenades on the server: flight, hits, bounces, life, fuse and blasts.
#include "support/ObjectFixture.h"

#include "objects/ship/Ship.h"
#include "objects/weapons/GrenadeProjectile.h"
#include "objects/weapons/Projectile.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;

namespace {

class Weapons : public ::testing::Test {
protected:
   void SetUp() override { rules = game.installRules(); }

   Ship *addShip(const Point &pos, S32 team = 0, ClientRecord *player = nullptr)
   {
      Ship *ship = game.add(new Ship(player, team, pos));
      ship->setOwner(player);
      ship->getSpawnShieldTimer().clear();
      return ship;
   }

   void tick(int count = 1, U32 ms = 10)
   {
      for(int i = 0; i < count; i++)
         game.serverTick(ms);
   }

   /// Turns the ship's Shield (module slot 1 of the default loadout) on.
   static void raiseShield(Ship *ship)
   {
      Move shield;
      shield.modulePrimary[1] = true;
      shield.time = 10;
      ship->setCurrentMove(shield);
      ship->idle(ServerProcessingClientMove);
      ship->setCurrentMove(Move());
   }

   GameSettings settings;
   FixtureGame game{&settings, true};
   SwitchableGameType *rules = nullptr;
};

}  // namespace

TEST_F(Weapons, AFreshBulletPassesThroughItsShooter)
{
   RefPtr<FakeClientInfo> player = new FakeClientInfo("Pilot");
   Ship *shooter = addShip(Point(0, 0), 0, player);
   Projectile *fresh = game.add(new Projectile(WeaponType::WeaponPhaser, shooter, Point(100, 0), Point(-600, 0)));
   tick(30);
   EXPECT_FALSE(fresh->hasCollided());
   EXPECT_LT(fresh->getPos().x, -24);

   // Older than 500 ms it can hit the shooter; the Phaser's self multiplier is 0.
   Projectile *old = game.add(new Projectile(WeaponType::WeaponPhaser, shooter, Point(100, 0), Point(-600, 0)));
   game.addToCurrentTime(600);
   tick(30);
   EXPECT_TRUE(old->hasCollided());
   EXPECT_TRUE(old->hasHitShip());
   EXPECT_EQ(shooter->getHealth(), 1);
   EXPECT_EQ(player->getStatistics()->getHits(U32(WeaponType::WeaponPhaser)), 1u);
}

TEST_F(Weapons, BouncerReflectsOffWallsWhileAPhaserBulletStops)
{
   game.add(FixtureBlock::makeBox(Point(100, -50), Point(120, 50)));
   Projectile *bouncer = game.add(new Projectile(WeaponType::WeaponBounce, nullptr, Point(90, 0), Point(300, 100)));
   Projectile *phaser = game.add(new Projectile(WeaponType::WeaponPhaser, nullptr, Point(90, 0), Point(300, 100)));

   tick(1, 100);
   // Angle in equals angle out, and the rest of the tick is flown away from the wall.
   EXPECT_EQ(bouncer->getVel(), Point(-300, 100));
   EXPECT_TRUE(bouncer->hasBounced());
   EXPECT_FALSE(bouncer->hasCollided());
   EXPECT_NEAR(bouncer->getPos().x, 79, 1e-3);
   EXPECT_NEAR(bouncer->getPos().y, 10, 1e-3);

   // The hit ends its life at once, and the same tick's life step hands it to the delete list.
   EXPECT_TRUE(phaser->hasCollided());
   EXPECT_FALSE(phaser->hasHitShip());
   EXPECT_EQ(phaser->getLiveTime(), 0);
   EXPECT_FALSE(phaser->isAlive());
   EXPECT_EQ(phaser->getObjectTypeNumber(), DeletedType);
   SafePtr<Projectile> watch = phaser;
   tick(39);
   EXPECT_TRUE(watch);
   tick(2);
   EXPECT_FALSE(watch);  // 500 ms later
}

TEST_F(Weapons, AnyBulletReflectsOffAShieldedShipWithoutHarm)
{
   Ship *target = addShip(Point(200, 0), 1);
   raiseShield(target);
   ASSERT_TRUE(target->isModulePrimaryActive(ShipModule::ModuleShield));
   Projectile *bullet = game.add(new Projectile(WeaponType::WeaponPhaser, nullptr, Point(100, 0), Point(600, 0)));
   tick(1, 200);
   EXPECT_FALSE(bullet->hasCollided());
   EXPECT_TRUE(bullet->hasBounced());
   EXPECT_LT(bullet->getVel().x, 0);
   EXPECT_LT(bullet->getPos().x, 200 - 24);
   EXPECT_EQ(target->getHealth(), 1);

   // Unshielded it takes the bullet.
   Ship *open = addShip(Point(200, 300), 1);
   Projectile *second = game.add(new Projectile(WeaponType::WeaponPhaser, nullptr, Point(100, 300), Point(600, 0)));
   tick(1, 200);
   EXPECT_TRUE(second->hasCollided());
   EXPECT_TRUE(second->hasHitShip());
   EXPECT_FLOAT_EQ(open->getHealth(), 1 - 0.21f);
}

TEST_F(Weapons, ABulletPassesWhatRefusesTheCollision)
{
   FixtureCarriable *refusing = game.add(new FixtureCarriable(ResourceItemType, Point(150, 0)));
   refusing->refuses = true;
   Ship *behind = addShip(Point(220, 0), 1);
   Projectile *bullet = game.add(new Projectile(WeaponType::WeaponPhaser, nullptr, Point(100, 0), Point(600, 0)));
   tick(1, 200);
   EXPECT_TRUE(bullet->hasHitShip());  // in the same sweep, past the item
   EXPECT_LT(behind->getHealth(), 1);
   EXPECT_TRUE(refusing->isCollisionEnabled());
}

TEST_F(Weapons, MoreThan32BouncesInATickCarryOnNextTick)
{
   // A gap of 2 units: each leg between the walls is 1 unit long, 54 are owed in 100 ms.
   game.add(FixtureBlock::makeBox(Point(0, -50), Point(10, 50)));
   game.add(FixtureBlock::makeBox(Point(12, -50), Point(22, 50)));
   Projectile *bullet = game.add(new Projectile(WeaponType::WeaponBounce, nullptr, Point(11, 0), Point(540, 0)));
   for(int i = 0; i < 3; i++) {
      tick(1, 100);
      SCOPED_TRACE(i);
      EXPECT_FALSE(bullet->hasCollided());
      EXPECT_TRUE(bullet->isAlive());
      EXPECT_GE(bullet->getPos().x, 10);
      EXPECT_LE(bullet->getPos().x, 12);
   }
}

TEST_F(Weapons, ABulletLivesItsTimeAndDamageEndsIt)
{
   Projectile *bullet = game.add(new Projectile(WeaponType::WeaponPhaser, nullptr, Point(0, 0), Point(0, 1)));
   tick(99);
   EXPECT_TRUE(bullet->isAlive());
   EXPECT_EQ(bullet->getLiveTime(), 10);
   NetObject::collapseDirtyList();
   tick();
   EXPECT_FALSE(bullet->isAlive());
   EXPECT_NE(bullet->getDirtyMask() & Projectile::ExplodedMask, 0u);

   Projectile *hitByBlast = game.add(new Projectile(WeaponType::WeaponPhaser, nullptr, Point(0, 100), Point(0, 1)));
   DamageInfo damage;
   damage.amount = 0.1f;
   hitByBlast->damageObject(&damage);
   EXPECT_EQ(hitByBlast->getLiveTime(), 0);
   tick();
   EXPECT_EQ(hitByBlast->getObjectTypeNumber(), DeletedType);

   // What scripts see: the shooter's team at the shot, from 1; radius 10.
   Ship *shooter = addShip(Point(500, 500), 2);
   Projectile *fired = game.add(new Projectile(WeaponType::WeaponTriple, shooter, Point(0, 0), Point(1, 0)));
   EXPECT_EQ(fired->getTeamIndexForScripts(), 3);
   EXPECT_EQ(fired->getRadiusForScripts(), 10);
   EXPECT_EQ(fired->getActualVel(), Point(1, 0));
}

TEST_F(Weapons, GrenadeFuseAndSpeed)
{
   GrenadeProjectile *thrown = game.add(new GrenadeProjectile(Point(0, 0), Point(500, 0)));
   GrenadeProjectile *lobbed = game.add(new GrenadeProjectile(Point(0, 500), Point(3, 0)));
   tick();
   EXPECT_TRUE(lobbed->hasExploded());  // below 4 units/s
   EXPECT_FALSE(thrown->hasExploded());
   EXPECT_NEAR(thrown->getActualVel().x, 495, 1e-3);  // drag: its own speed times dt each tick
   tick(98);
   EXPECT_FALSE(thrown->hasExploded());
   tick();
   EXPECT_TRUE(thrown->hasExploded());  // 1000 ms
   EXPECT_EQ(thrown->getObjectTypeNumber(), DeletedType);
   EXPECT_EQ(thrown->getWeaponType(), WeaponType::WeaponBurst);
}

TEST_F(Weapons, BlastsFallOffAndStopAtWalls)
{
   RefPtr<FakeClientInfo> thrower = new FakeClientInfo("Thrower");
   Ship *throwerShip = addShip(Point(-1000, -1000), 0, thrower);
   Ship *near = addShip(Point(50, 0), 1);
   Ship *mid = addShip(Point(0, 175), 1);
   Ship *far = addShip(Point(0, -260), 1);
   Ship *sheltered = addShip(Point(-175, 0), 1);
   game.add(FixtureBlock::makeBox(Point(-100, -30), Point(-90, 30)));

   GrenadeProjectile *grenade = game.add(new GrenadeProjectile(Point(0, 0), Point(), throwerShip));
   grenade->explode(WeaponType::WeaponBurst, grenade->getActualPos());
   EXPECT_TRUE(grenade->hasExploded());
   EXPECT_EQ(grenade->getObjectTypeNumber(), DeletedType);

   EXPECT_FLOAT_EQ(near->getHealth(), 0.5f);  // full damage within 100
   EXPECT_NEAR(near->getImpulse().x, 2000, 1e-3);
   EXPECT_FLOAT_EQ(mid->getHealth(), 0.75f);  // factor 0.5 at 175
   EXPECT_NEAR(mid->getImpulse().y, 1000, 1e-3);
   EXPECT_EQ(far->getHealth(), 1);
   EXPECT_EQ(sheltered->getHealth(), 1);  // a wall between
   EXPECT_EQ(sheltered->getImpulse(), Point(0, 0));
   EXPECT_EQ(thrower->getStatistics()->getHits(U32(WeaponType::WeaponBurst)), 2u);  // near and mid

   // Exploding again does nothing.
   grenade->explode(WeaponType::WeaponBurst, grenade->getActualPos());
   EXPECT_FLOAT_EQ(near->getHealth(), 0.5f);
}

TEST_F(Weapons, BlastsChainAndPointHitsOnlyPush)
{
   GrenadeProjectile *first = game.add(new GrenadeProjectile(Point(0, 0), Point()));
   GrenadeProjectile *second = game.add(new GrenadeProjectile(Point(200, 0), Point()));
   GrenadeProjectile *third = game.add(new GrenadeProjectile(Point(400, 0), Point()));  // only the second reaches it
   GrenadeProjectile *apart = game.add(new GrenadeProjectile(Point(1000, 0), Point()));
   Ship *byThird = addShip(Point(600, 0), 1);
   first->explode(WeaponType::WeaponBurst, first->getActualPos());
   EXPECT_TRUE(second->hasExploded());
   EXPECT_TRUE(third->hasExploded());
   EXPECT_FALSE(apart->hasExploded());
   EXPECT_FLOAT_EQ(byThird->getHealth(), 1 - 0.5f * (1 - 100.0f / 150));  // the third's own blast, at its own place

   // A grenade pushed by a point hit does not go off.
   DamageInfo push;
   push.amount = 0.1f;
   push.hitPoint = Point(990, 0);
   push.impulse = Point(100, 0);
   apart->damageObject(&push);
   EXPECT_FALSE(apart->hasExploded());
   EXPECT_GT(apart->getActualVel().x, 0);
}

TEST(GrenadeOnAClient, TheOwnShipPassesAFreshGrenade)
{
   GameSettings settings;
   FixtureGame client(&settings, false);
   client.installRules();
   RefPtr<FixtureConnection> connection = new FixtureConnection;
   Ship *own = client.add(new Ship(nullptr, 0, Point(60, 0)));
   own->markAsGhost();
   connection->setControlObject(own);

   // A grenade thrown at the own ship, as a ghost; the server decides what it hits.
   auto throwAt = [&]() {
      GrenadeProjectile *grenade = client.add(new GrenadeProjectile(Point(0, 0), Point(600, 0)));
      grenade->markAsGhost();
      grenade->setControllingConnection(connection);
      return grenade;
   };
   GrenadeProjectile *fresh = throwAt();
   Move tick;
   tick.time = 50;
   client.runMoves(fresh, tick, 1, 50, ClientIdleMainLoop);
   EXPECT_GT(fresh->getActualPos().x, 25);  // it flew into the ship's circle unhindered
   EXPECT_TRUE(own->isCollisionEnabled());  // and the ship collides again afterwards

   GrenadeProjectile *old = throwAt();
   client.addToCurrentTime(300);
   client.runMoves(old, tick, 1, 50, ClientIdleMainLoop);
   EXPECT_LT(old->getActualPos().x, 60 - 24 - 7 + 0.01);  // older than 250 ms it meets the ship
   EXPECT_FALSE(old->hasExploded());                      // a client never explodes it itself
}
