// A ship firing its weapons, taking damage and dying, on the server.
#include "support/ObjectFixture.h"

#include "objects/ship/Ship.h"
#include "objects/weapons/GrenadeProjectile.h"
#include "objects/weapons/Projectile.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;

namespace {

// gtest builds a new fixture object for each test, so the game, rules, player and ship start
// afresh every time. The ship starts with its spawn shield up, which swallows harm and holds off
// recharge. Tests that deal damage therefore clear the shield first, and tests that compare exact
// energy rely on it still being up.
class ShipCombat : public ::testing::Test, public PlayerShipGame {
protected:
   static Move firing(bool fire = true)
   {
      Move m;
      m.fire = fire;
      return m;
   }

   // The objects come back in the order they were added. The tests depend on this when they index
   // the shots or take back() as the newest one.
   template <class T> std::vector<T *> objectsOf() const { return game.objectsOf<T>(); }

   /// A point hit from the source of the amount.
   static DamageInfo hit(F32 amount, GameObject *source, S32 kind = DamageInfo::PointDamage)
   {
      DamageInfo info;
      info.amount = amount;
      info.source = source;
      info.kind = kind;
      // A factor of 1 leaves damage from the ship's own shots unscaled, so a test that wants
      // scaling must set its own value. A negative amount heals.
      info.selfDamageFactor = 1;
      return info;
   }
};

}  // namespace

TEST_F(ShipCombat, HeldPhaserKeepsItsCadence)
{
   // 32 ms ticks: shots leave on the first tick, then each time the held time reaches 100 ms more.
   run(firing(), 31, 32);
   // 31 ticks of 32 ms are 992 ms. The first tick fires, and the remaining 960 ms bring nine more
   // shots at 100 ms each. The part of a tick that overshoots the delay is carried over: 100, 68,
   // 36, 4, -28, then a shot sets 72 rather than 100.
   EXPECT_EQ(player->getStatistics()->getShots(U32(WeaponType::WeaponPhaser)), 10u);
   EXPECT_EQ(objectsOf<Projectile>().size(), 10u);
}

TEST_F(ShipCombat, FireTimerCarriesOnlyWhileTheTriggerIsHeld)
{
   // A negative timer is time owed to the next shot. With the trigger released it must go back to
   // 0, or waiting would earn an early shot later.
   ship->setFireTimer(-20);
   run(firing(false), 1);
   EXPECT_EQ(ship->getFireTimer(), 0);

   // A tick longer than the delay fires several shots.
   ship->setFireTimer(100);
   // The timer goes from 100 to -150, one shot brings it to -50 and a second to 50, which is above
   // zero and ends the firing for this tick.
   run(firing(), 1, 250);
   EXPECT_EQ(objectsOf<Projectile>().size(), 2u);
   EXPECT_EQ(ship->getFireTimer(), 50);
}

TEST_F(ShipCombat, NoShotWithoutEnergyOrWhenTheGameTypeForbids)
{
   // A phaser shot costs 500, so 400 is just too little. A refused shot must leave energy, timer
   // and shot count untouched. The energy stays at exactly 400 because the spawn shield holds off
   // recharge, which also shows that a refused shot does not end the shield.
   ship->setEnergy(400);
   run(firing(), 1);
   EXPECT_EQ(objectsOf<Projectile>().size(), 0u);
   EXPECT_EQ(ship->getEnergy(), 400);
   EXPECT_EQ(ship->getFireTimer(), 0);
   EXPECT_EQ(player->getStatistics()->getShots(), 0u);

   ship->setEnergy(50000);
   // Energy is ample here, so only the game type's answer can stop the shot.
   rules->firingAllowed = false;
   run(firing(), 1);
   EXPECT_EQ(objectsOf<Projectile>().size(), 0u);
   EXPECT_EQ(ship->getEnergy(), 50000);
}

TEST_F(ShipCombat, FiringEndsTheSpawnShield)
{
   ASSERT_GT(ship->getSpawnShieldTimer().getCurrent(), 0u);
   // Emptying the dirty list first means that the mask bit checked below was set by this firing
   // tick and not by the ship's creation.
   NetObject::collapseDirtyList();
   run(firing(), 1);
   EXPECT_EQ(ship->getSpawnShieldTimer().getCurrent(), 0u);
   EXPECT_NE(ship->getDirtyMask() & Ship::SpawnShieldMask, 0u);
   EXPECT_GT(ship->getWeaponFireTimer().getCurrent(), 0u);  // and keeps the Cloak off for 350 ms
}

TEST_F(ShipCombat, ShotsTakeTheShootersSpeedAlongTheAim)
{
   // The phaser's own speed is 600. Aimed along x, the shooter's 300 is added to give 900; aimed
   // along y, none of the 300 lies along the aim, so the shot keeps 600. The 22 is the distance
   // from the given position to where the shot starts.
   createWeaponProjectiles(WeaponType::WeaponPhaser, Point(1, 0), Point(0, 0), Point(300, 0), 22, ship);
   createWeaponProjectiles(WeaponType::WeaponPhaser, Point(0, 1), Point(0, 0), Point(300, 0), 22, ship);
   std::vector<Projectile *> shots = objectsOf<Projectile>();
   ASSERT_EQ(shots.size(), 2u);
   EXPECT_EQ(shots[0]->getVel(), Point(900, 0));
   EXPECT_EQ(shots[0]->getPos(), Point(22, 0));
   EXPECT_EQ(shots[1]->getVel(), Point(0, 600));  // the speed across the aim is dropped
   EXPECT_EQ(shots[0]->getTeam(), ship->getTeam());
   EXPECT_EQ(shots[0]->getOwner(), player.getPointer());
   EXPECT_EQ(shots[0]->getShooter(), ship);
}

TEST_F(ShipCombat, WhatEachWeaponCreates)
{
   createWeaponProjectiles(WeaponType::WeaponTriple, Point(1, 0), Point(0, 0), Point(0, 0), 22, ship);
   std::vector<Projectile *> triple = objectsOf<Projectile>();
   ASSERT_EQ(triple.size(), 3u);
   // The middle shot is created first, then the two side shots, which differ only by 40 units of
   // speed across the aim.
   EXPECT_EQ(triple[0]->getVel(), Point(550, 0));
   EXPECT_EQ(triple[1]->getVel(), Point(550, -40));
   EXPECT_EQ(triple[2]->getVel(), Point(550, 40));
   for(Projectile *p : triple)
      EXPECT_EQ(p->getWeaponType(), WeaponType::WeaponTriple);

   createWeaponProjectiles(WeaponType::WeaponBurst, Point(0, 1), Point(0, 0), Point(0, 0), 22, ship);
   std::vector<GrenadeProjectile *> grenades = objectsOf<GrenadeProjectile>();
   ASSERT_EQ(grenades.size(), 1u);
   // A grenade starts at nine tenths of the given distance, 19.8 instead of 22, unlike the phaser
   // shot, which starts at the full 22.
   EXPECT_NEAR(grenades[0]->getActualPos().y, 22 * 0.9f, 1e-5);
   EXPECT_EQ(grenades[0]->getActualVel(), Point(0, 500));
   EXPECT_EQ(grenades[0]->getOwner(), player.getPointer());

   // The heat seeker (never allowed by loadout validation) and values outside the table make
   // nothing.
   size_t before = game.objects().size();
   createWeaponProjectiles(WeaponType::WeaponHeatSeeker, Point(1, 0), Point(0, 0), Point(0, 0), 22, ship);
   createWeaponProjectiles(WeaponType(-1), Point(1, 0), Point(0, 0), Point(0, 0), 22, ship);
   createWeaponProjectiles(WeaponType(8), Point(1, 0), Point(0, 0), Point(0, 0), 22, ship);
   EXPECT_EQ(game.objects().size(), before);

   // The ship fires its active weapon from its nose (22 along the aim).
   ASSERT_TRUE(ship->setLoadout({1, 0, 1, 5, 3}));
   Move aimUp = firing();
   aimUp.angle = 1.5707963f;  // up the y axis
   run(aimUp, 1);
   std::vector<Projectile *> all = objectsOf<Projectile>();
   // Three Triple shots from above and the new Bounce make four. The grenade is not counted, since
   // it is not a Projectile.
   ASSERT_EQ(all.size(), 4u);
   EXPECT_EQ(all.back()->getWeaponType(), WeaponType::WeaponBounce);
   EXPECT_NEAR(all.back()->getPos().x, 0, 1e-4);
   EXPECT_NEAR(all.back()->getPos().y, 22, 1e-4);
}

TEST_F(ShipCombat, ArmorAndShields)
{
   ship->getSpawnShieldTimer().clear();
   ASSERT_TRUE(ship->setLoadout({6, 0, 0, 5, 3}));  // Armor

   // These projectiles have no shooter and lie far from the ship. They serve only as damage
   // sources, from which the ship reads the weapon type for the Armor factor and the hit
   // statistics.
   Projectile *bouncer = game.add(new Projectile(WeaponType::WeaponBounce, nullptr, Point(500, 500)));
   Projectile *phaser = game.add(new Projectile(WeaponType::WeaponPhaser, nullptr, Point(500, 500)));
   DamageInfo fromBouncer = hit(0.15f, bouncer);
   ship->damageObject(&fromBouncer);
   // Armor halves the phaser's damage below, 0.21 to 0.105, but lets through about three quarters
   // of the Bounce's: 0.15 becomes about 0.1125.
   EXPECT_FLOAT_EQ(ship->getHealth(), 1 - 0.15f * 0.7500188f);
   ship->setHealth(1);
   DamageInfo fromPhaser = hit(0.21f, phaser);
   ship->damageObject(&fromPhaser);
   EXPECT_FLOAT_EQ(ship->getHealth(), 1 - 0.105f);
   EXPECT_EQ(player->getStatistics()->getHitBy(U32(WeaponType::WeaponPhaser)), 1u);
   EXPECT_EQ(player->getStatistics()->getHitBy(U32(WeaponType::WeaponBounce)), 1u);

   // The spawn shield, the Shield module and the game type's team rule each keep harm off; heals
   // still land.
   ship->setHealth(0.5f);
   ship->getSpawnShieldTimer().reset(5000);
   DamageInfo harm = hit(0.2f, nullptr);
   ship->damageObject(&harm);
   EXPECT_EQ(ship->getHealth(), 0.5f);
   DamageInfo heal = hit(-0.2f, nullptr);
   ship->damageObject(&heal);
   // The whole 0.2 is healed although Armor is still fitted, so the Armor factor applies to harm
   // only. Two more heals would reach 1.1, and health stops at 1.
   EXPECT_FLOAT_EQ(ship->getHealth(), 0.7f);
   ship->damageObject(&heal);
   ship->damageObject(&heal);
   EXPECT_EQ(ship->getHealth(), 1);  // never above full

   // With the spawn shield gone, each protection that follows has to stop the harm by itself.
   ship->getSpawnShieldTimer().clear();
   rules->damageAllowed = false;
   ship->damageObject(&harm);
   EXPECT_EQ(ship->getHealth(), 1);
   rules->damageAllowed = true;

   // Module 0 is the Shield and sits in slot 0, the slot that the move switches on. The tick must
   // run before the hit, because the module becomes active only while a move is processed.
   ASSERT_TRUE(ship->setLoadout({0, 1, 0, 5, 3}));
   Move shield;
   shield.modulePrimary[0] = true;
   run(shield, 1);
   ASSERT_TRUE(ship->isModulePrimaryActive(ShipModule::ModuleShield));
   ship->damageObject(&harm);
   EXPECT_EQ(ship->getHealth(), 1);
}

TEST_F(ShipCombat, AreaDamagePushesAndOwnDamageTakesTheSelfFactor)
{
   ship->getSpawnShieldTimer().clear();
   DamageInfo blast = hit(0.2f, nullptr, DamageInfo::AreaDamage);
   blast.impulse = Point(0, 300);
   // Area damage hands its impulse to the ship as well as lowering health. With no source there is
   // no owner to match, so the full 0.2 is taken.
   ship->damageObject(&blast);
   EXPECT_EQ(ship->getImpulse(), Point(0, 300));
   EXPECT_FLOAT_EQ(ship->getHealth(), 0.8f);

   // Damage from an object the ship's own player owns is scaled by the self factor.
   GrenadeProjectile *own = game.add(new GrenadeProjectile(Point(500, 500), Point(), ship));
   DamageInfo selfHit = hit(0.2f, own);
   selfHit.selfDamageFactor = 0.5f;
   ship->damageObject(&selfHit);
   EXPECT_FLOAT_EQ(ship->getHealth(), 0.7f);
}

TEST_F(ShipCombat, DeathCallsTheGameTypeOnceAndLeavesTheWreckBehind)
{
   RecordingScriptEvents events;
   ship->getSpawnShieldTimer().clear();
   ASSERT_TRUE(ship->setLoadout({0, 2, 1, 5, 3}));
   FixtureCarriable *first = game.add(new FixtureCarriable(FlagType));
   FixtureCarriable *second = game.add(new FixtureCarriable(FlagType));
   first->mountToShip(ship);
   second->mountToShip(ship);
   Projectile *killer = game.add(new Projectile(WeaponType::WeaponPhaser, nullptr, Point(500, 500)));

   // Twice the full health, to show that health stops at 0 instead of going to -1.
   DamageInfo lethal = hit(2.0f, killer);
   ship->damageObject(&lethal);
   EXPECT_EQ(ship->getHealth(), 0);
   ASSERT_EQ(rules->kills.size(), 1u);
   EXPECT_EQ(rules->kills[0].victim, player.getPointer());
   EXPECT_EQ(rules->kills[0].ship, ship);
   EXPECT_EQ(rules->kills[0].damager, killer);
   EXPECT_TRUE(ship->hasExploded());
   EXPECT_TRUE(ship->isDestroyed());
   EXPECT_EQ(events.count(ScriptEventType::ShipKilledEvent), 1);
   // Death stores the ship's current loadout with the player as the spawn loadout.
   EXPECT_EQ(player->getSpawnLoadout(), (std::vector<U8>{0, 2, 1, 5, 3}));
   EXPECT_TRUE(ship->getMountedItems().empty());
   EXPECT_FALSE(first->isMounted());
   EXPECT_FALSE(second->isMounted());
   EXPECT_FALSE(ship->isCollisionEnabled());
   EXPECT_EQ(ship->getObjectTypeNumber(), DeletedType);

   // A second hit in the same tick finds health 0; a second kill finds the ship exploded.
   ship->damageObject(&lethal);
   ship->kill(&lethal);
   EXPECT_EQ(rules->kills.size(), 1u);
   EXPECT_EQ(events.count(ScriptEventType::ShipKilledEvent), 1);
   // Disabling collision is counted, so a repeated death would show up here as 2.
   EXPECT_EQ(ship->getDisableCollisionCount(), 1);

   // An exploded ship does nothing, and is gone 1500 ms later.
   const Point wreck = ship->getActualPos();
   // A SafePtr turns null when its object is deleted, so it can be tested after the ship is gone,
   // when the raw pointer would dangle.
   SafePtr<Ship> watch = ship;
   Move move;
   move.x = 1;
   move.fire = true;
   run(move, 10);
   EXPECT_EQ(ship->getActualPos(), wreck);
   // 1400 ms is still short of the 1500 ms limit, and 200 ms more goes past it.
   game.idle(1400);
   EXPECT_TRUE(watch);
   game.idle(200);
   EXPECT_FALSE(watch);
}

TEST_F(ShipCombat, AnAsteroidCrashIsCounted)
{
   ship->getSpawnShieldTimer().clear();
   // The crash is recognised by the source's type number, so any object carrying AsteroidType will
   // do.
   FixtureCarriable *asteroid = game.add(new FixtureCarriable(AsteroidType, Point(300, 300)));
   DamageInfo crash = hit(1.0f, asteroid);
   ship->damageObject(&crash);
   EXPECT_EQ(ship->getHealth(), 0);
   EXPECT_EQ(player->getStatistics()->getAsteroidCrashes(), 1u);
}

TEST_F(ShipCombat, AClientPredictsShotsButCreatesNothing)
{
   FixtureGame clientGame(&settings, false);
   clientGame.installRules();
   Ship *ghost = clientGame.add(new Ship(nullptr, 0, Point(0, 0)));
   ghost->markAsGhost();
   // Both the first prediction of a move and its later replay must spend energy and set the timer
   // alike. Timer and energy are therefore put back before each pass.
   for(IdleCallPath path : {ClientIdleControlObject, ClientReplayingPendingMoves}) {
      Move m = firing();
      m.time = 10;
      ghost->setFireTimer(0);
      ghost->setEnergy(50000);
      ghost->setCurrentMove(m);
      ghost->idle(path);
      // The recharge is 6000 per second, or 60 in 10 ms, which leaves 49560.
      EXPECT_EQ(ghost->getEnergy(), 50000 - 500 + 60);  // spent, then recharged as a firing ship
      EXPECT_EQ(ghost->getFireTimer(), 100);
   }
   // The ghost is the only object, so neither path added a projectile.
   EXPECT_EQ(clientGame.objects().size(), 1u);
}

TEST_F(ShipCombat, SpawnEventAndUpdatePriority)
{
   RecordingScriptEvents events;
   // The fixture's own ship was created before the recorder, so the single spawn event belongs to
   // this one.
   Ship *other = game.add(new Ship(nullptr, 1, Point(100, 0)));
   EXPECT_EQ(events.count(ScriptEventType::ShipSpawnedEvent), 1);
   EXPECT_EQ(events.fired[0].object, other);
   EXPECT_EQ(other->getSpawnTime(), game.getCurrentTime());

   RefPtr<FixtureConnection> connection = new FixtureConnection;
   F32 free = other->computeUpdatePriority(ship, 0, 0);
   connection->setControlObject(other);
   // The arguments are the same as in the call before, so the difference comes only from the ship
   // now being a connection's control object.
   F32 driven = other->computeUpdatePriority(ship, 0, 0);
   EXPECT_FLOAT_EQ(driven - free, 4.6f);
}
