// The ship on the wire: its ghost update for every mask, the control-object state of the player's
// own ship, reads cut short or holding what no server sends, and a ship that flies, fires and
// dies over an in-process connection pair.
#include "support/ObjectFixture.h"

#include "objects/ship/Ship.h"
#include "objects/weapons/GrenadeProjectile.h"
#include "objects/walls/Barrier.h"
#include "objects/weapons/Projectile.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

constexpr U32 ShipMaskBits = 13;

class ShipWire : public ::testing::Test {
protected:
   void SetUp() override
   {
      NetClassRep::initialize();
      server.installRules();
      client.installRules();
      player = new FakeClientInfo("Pilot");
      server.addToClientList(player);
      remotePlayer = new FakeClientInfo("Pilot");
      client.addToClientList(remotePlayer);
      for(int i = 0; i < 4; i++) {
         server.addFixtureTeam("Team", Color(1, 0, 0));
         client.addFixtureTeam("Team", Color(1, 0, 0));
      }

      ship = server.add(new Ship(player, 3, Point(0, 0)));
      ship->setOwner(player);
      // Modules on, as a move turns them on: the Sensor (with its spy-bug secondary) and Repair
      // (the damaged ship repairs itself).
      EXPECT_TRUE(ship->setLoadout({2, 3, 1, 5, 7}));
      ship->setHealth(0.6f);
      Move modules;
      modules.modulePrimary[0] = modules.modulePrimary[1] = true;
      modules.moduleSecondary[0] = true;
      modules.time = 10;
      ship->setCurrentMove(modules);
      ship->idle(ServerProcessingClientMove);
      EXPECT_TRUE(ship->isModulePrimaryActive(ShipModule::ModuleSensor));
      EXPECT_TRUE(ship->isModulePrimaryActive(ShipModule::ModuleRepair));
      EXPECT_TRUE(ship->isModuleSecondaryActive(ShipModule::ModuleSensor));

      // A motion and a move to send.
      ship->getState(MoveObject::ActualState).pos = Point(123.5f, -77.25f);
      ship->getState(MoveObject::ActualState).vel = Point(300.3f, 40.7f);
      ship->copyMoveState(MoveObject::ActualState, MoveObject::RenderState);
      Move move;
      move.x = 0.5f;
      move.y = -1;
      move.angle = 1.2f;
      move.fire = true;
      move.modulePrimary[1] = true;
      move.prepare();
      sentMove = move;
      ship->setCurrentMove(move);
      ship->getSpawnShieldTimer().reset(4000);
      ship->setHealth(0.6f);
   }

   Ship *newGhost() { return client.makeGhost<Ship>(); }

   GameSettings settings;
   FixtureGame server{&settings, true};
   FixtureGame client{&settings, false};
   RefPtr<FakeClientInfo> player;
   RefPtr<FakeClientInfo> remotePlayer;
   Ship *ship = nullptr;
   Move sentMove;
};

}  // namespace

TEST_F(ShipWire, EveryMaskRoundTrips)
{
   RecordedGame &recording = client.output;
   for(bool exploded : {false, true}) {
      if(exploded)
         ship->kill();
      for(U32 mask = 0; mask < (1u << ShipMaskBits); mask++) {
         SCOPED_TRACE(testing::Message() << "mask " << std::hex << mask << (exploded ? " exploded" : ""));
         EncodedUpdate encoded = encodeUpdate(ship, nullptr, mask);
         ASSERT_TRUE(encoded.valid);
         Ship *ghost = newGhost();
         std::pair<U32, bool> read = decodeUpdate(ghost, nullptr, encoded);
         ASSERT_TRUE(read.second);
         ASSERT_EQ(read.first, encoded.bits);  // the reader takes exactly what the writer wrote

         if(mask & Ship::ChangeTeamMask) {
            EXPECT_EQ(ghost->getTeam(), 3);
         }
         if(mask & Ship::LoadoutMask) {
            for(S32 slot = 0; slot < Ship::LoadoutSize; slot++) {
               EXPECT_EQ(slot < 2 ? S32(ghost->getModule(slot)) : S32(ghost->getWeapon(slot - 2)),
                         (std::vector<S32>{2, 3, 1, 5, 7})[size_t(slot)]);
            }
         }
         EXPECT_EQ(ghost->hasExploded(), exploded);
         if(exploded) {
            EXPECT_EQ(ghost->getHealth(), 0);
         }
         else {
            if(mask & (Ship::RespawnMask | Ship::SpawnShieldMask)) {
               EXPECT_EQ(ghost->getSpawnShieldTimer().getCurrent(), 4062u);
            }
            if(mask & Ship::HealthMask) {
               EXPECT_NEAR(ghost->getHealth(), 0.6f, 0.5f / 63);
            }
         }
         if(mask & Ship::PositionMask) {
            EXPECT_EQ(ghost->getActualPos(), ship->getRenderPos());  // no reference: raw floats
            EXPECT_EQ(ghost->getActualVel(), quantisedVelocity(ship->getRenderVel(), Ship::MaxSentVelocity));
         }
         if(mask & Ship::MoveMask) {
            const Move &got = ghost->getCurrentMove();
            EXPECT_TRUE(got.isEqualMove(sentMove));
            EXPECT_EQ(ghost->getState(MoveObject::ActualState).angle, sentMove.angle);
         }
         for(S32 k = 0; k < ModuleCount; k++) {
            ShipModule module = ShipModule(k);
            if(mask & Ship::ModulePrimaryMask) {
               EXPECT_EQ(ghost->isModulePrimaryActive(module), ship->isModulePrimaryActive(module));
            }
            if(mask & Ship::ModuleSecondaryMask) {
               EXPECT_EQ(ghost->isModuleSecondaryActive(module), ship->isModuleSecondaryActive(module));
            }
         }
         delete ghost;
      }
   }
   // Every update of an exploded ship to a fresh ghost showed the explosion once.
   EXPECT_EQ(recording.count("sound 19"), 1 << ShipMaskBits);
}

TEST_F(ShipWire, TheInitialUpdateNamesThePlayerAndWarps)
{
   RecordedGame &recording = client.output;
   server.addToCurrentTime(1000);
   EncodedUpdate encoded = encodeUpdate(ship, nullptr, 0xFFFFFFFFu, true);
   Ship *ghost = newGhost();
   std::pair<U32, bool> read = decodeUpdate(ghost, nullptr, encoded, true);
   EXPECT_TRUE(read.second);
   EXPECT_EQ(read.first, encoded.bits);
   EXPECT_EQ(ghost->getClientInfo(), remotePlayer.getPointer());
   EXPECT_EQ(ghost->getTeam(), 3);
   EXPECT_EQ(ghost->getRenderPos(), ghost->getActualPos());  // warped, not gliding
   EXPECT_FALSE(ghost->isInterpolating());
   // A ship spawned more than 300 ms ago arrives without the teleport-in effect.
   EXPECT_EQ(recording.count("teleport-in"), 0);
   delete ghost;

   // A fresh spawn plays it.
   Ship *fresh = server.add(new Ship(player, 1, Point(10, 10)));
   encoded = encodeUpdate(fresh, nullptr, 0xFFFFFFFFu, true);
   ghost = newGhost();
   decodeUpdate(ghost, nullptr, encoded, true);
   EXPECT_EQ(recording.count("teleport-in 1 at 10 10"), 1);
   EXPECT_EQ(recording.count("sound 34 at 10 10"), 1);
   EXPECT_EQ(ghost->getWarpInTimer().getCurrent(), 500u);
   delete ghost;
}

TEST_F(ShipWire, AnExplodedShipArrivesExplodedWithoutTheExplosion)
{
   RecordedGame &recording = client.output;
   ship->kill();
   EncodedUpdate encoded = encodeUpdate(ship, nullptr, 0xFFFFFFFFu, true);
   Ship *ghost = newGhost();
   decodeUpdate(ghost, nullptr, encoded, true);
   EXPECT_TRUE(ghost->hasExploded());
   EXPECT_EQ(ghost->getHealth(), 0);
   EXPECT_FALSE(ghost->isCollisionEnabled());
   EXPECT_EQ(recording.count("sound 19"), 0);

   // A robot's ship respawning on the same ghost clears it again.
   Ship *robot = server.add(new Ship(nullptr, 0, Point(5, 5), true));
   encoded = encodeUpdate(robot, nullptr, Ship::RespawnMask);
   decodeUpdate(ghost, nullptr, encoded);
   EXPECT_FALSE(ghost->hasExploded());
   EXPECT_TRUE(ghost->isCollisionEnabled());
   delete ghost;
}

TEST_F(ShipWire, SpawnShieldTravelsInSixteenths)
{
   const std::pair<U32, U32> cases[] = {{4000, 4062}, {5000, 5000}, {100, 0}, {0, 0}, {156, 0}, {157, 312}};
   for(const auto &c : cases) {
      SCOPED_TRACE(c.first);
      ship->getSpawnShieldTimer().reset(c.first);
      Ship *ghost = newGhost();
      ghost->getSpawnShieldTimer().reset(1234);
      decodeUpdate(ghost, nullptr, encodeUpdate(ship, nullptr, Ship::SpawnShieldMask));
      EXPECT_EQ(ghost->getSpawnShieldTimer().getCurrent(), c.second);
      delete ghost;
   }
}

TEST_F(ShipWire, ThePlayersOwnShipGetsNoMotionInItsGhostUpdate)
{
   RefPtr<FixtureConnection> connection = new FixtureConnection;
   connection->setControlObject(ship);
   const U32 mask = Ship::PositionMask | Ship::MoveMask | Ship::ModulePrimaryMask | Ship::HealthMask;
   EncodedUpdate own = encodeUpdate(ship, connection, mask);
   EncodedUpdate other = encodeUpdate(ship, nullptr, mask);
   EXPECT_LT(own.bits, other.bits);
   Ship *ghost = newGhost();
   std::pair<U32, bool> read = decodeUpdate(ghost, connection, own);
   EXPECT_EQ(read.first, own.bits);
   EXPECT_EQ(ghost->getActualPos(), Point(0, 0));
   EXPECT_NEAR(ghost->getHealth(), 0.6f, 0.01f);  // what comes before the motion still comes
   delete ghost;
}

TEST_F(ShipWire, AReadCutAtAnyBitEndsBadAndSafely)
{
   FixtureCarriable *flag = server.add(new FixtureCarriable(FlagType));
   flag->mountToShip(ship);
   EncodedUpdate encoded = encodeUpdate(ship, nullptr, 0xFFFFFFFFu, true);
   for(U32 cut = 0; cut < encoded.bits; cut++) {
      SCOPED_TRACE(cut);
      Ship *ghost = newGhost();
      std::pair<U32, bool> read = decodeUpdate(ghost, nullptr, encoded, true, S32(cut));
      EXPECT_FALSE(read.second);
      EXPECT_LE(read.first, cut);
      delete ghost;
   }
}

TEST_F(ShipWire, WhatNoServerSendsMarksTheStreamBad)
{
   // A module number past the table.
   EncodedUpdate bad;
   bad.bytes.assign(64, 0);
   {
      BitStream out(bad.bytes.data(), 64);
      out.writeFlag(false);  // team
      out.writeFlag(true);   // loadout
      out.writeEnum(7, ModuleCount);
      out.writeEnum(0, ModuleCount);
      for(int i = 0; i < 3; i++)
         out.writeEnum(0, WeaponCount);
      for(int i = 0; i < 10; i++)
         out.writeFlag(false);
      bad.bits = out.getBitPosition();
   }
   Ship *ghost = newGhost();
   EXPECT_FALSE(decodeUpdate(ghost, nullptr, bad).second);
   EXPECT_EQ(ghost->getModule(0), ShipModule::ModuleBoost);  // the loadout is left as it was
   delete ghost;

   // A velocity that is not a number.
   EncodedUpdate nan;
   nan.bytes.assign(64, 0);
   {
      BitStream out(nan.bytes.data(), 64);
      for(int i = 0; i < 6; i++)
         out.writeFlag(false);  // team, loadout, exploded, respawn, health, warp... then teleport
      out.writeFlag(false);
      out.writeFlag(true);  // position
      out.write(F32(10));
      out.write(F32(20));
      out.writeFlag(false);  // not zero
      out.writeFlag(true);   // raw
      out.write(std::numeric_limits<F32>::quiet_NaN());
      out.write(F32(1));
      for(int i = 0; i < 3; i++)
         out.writeFlag(false);
      nan.bits = out.getBitPosition();
   }
   ghost = newGhost();
   EXPECT_FALSE(decodeUpdate(ghost, nullptr, nan).second);
   EXPECT_EQ(ghost->getActualVel(), Point(0, 0));
   delete ghost;
}

TEST_F(ShipWire, ControlObjectState)
{
   struct Case {
      const char *what;
      S32 energy, fireTimer, weaponIndex;
      S32 energyRead, fireTimerRead;
   } cases[] = {
      {"plain", 54321, 250, 1, 54321, 250},
      {"full and ready", 100000, 0, 0, 100000, 0},
      {"shots owed", 1000, -500, 2, 1000, -123},
      {"a little owed", 1000, -20, 2, 1000, -20},
      {"the mine's delay", 1000, 900, 0, 1000, 900},
      // The Sensor's charge may leave energy below 0 for one tick: the wire carries 0.
      {"energy below zero", -2000, 0, 0, 0, 0},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      ship->setEnergy(c.energy);
      ship->setFireTimer(c.fireTimer);
      ship->selectWeapon(c.weaponIndex);
      ship->setCooldown(c.energy < 15000);

      U8 data[64] = {};
      BitStream out(data, sizeof(data));
      ship->writeControlObjectState(&out);
      U8 again[64] = {};
      BitStream outAgain(again, sizeof(again));
      ship->writeControlObjectState(&outAgain);
      EXPECT_EQ(out.getBitPosition(), outAgain.getBitPosition());  // the checksum sees the same bytes
      EXPECT_EQ(0, memcmp(data, again, sizeof(data)));

      Ship *own = newGhost();
      BitStream in(data, sizeof(data));
      in.setMaxBitSizes(out.getBitPosition(), sizeof(data) * 8);
      own->readControlObjectState(&in);
      EXPECT_TRUE(in.isValid());
      EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
      EXPECT_EQ(own->getActualPos(), ship->getActualPos());
      EXPECT_EQ(own->getActualVel(), ship->getActualVel());
      EXPECT_EQ(own->getEnergy(), c.energyRead);
      EXPECT_EQ(own->isCooldown(), ship->isCooldown());
      EXPECT_EQ(own->getFireTimer(), c.fireTimerRead);
      EXPECT_EQ(own->getActiveWeaponIndex(), c.weaponIndex);
      delete own;
   }
}

TEST_F(ShipWire, AWeaponChangeInTheControlStateIsShown)
{
   ship->selectWeapon(1);  // the Mine of {2, 3, 1, 5, 7}
   U8 data[64] = {};
   BitStream out(data, sizeof(data));
   ship->writeControlObjectState(&out);

   Ship *own = client.add(new Ship(nullptr, 3, Point()));
   own->markAsGhost();
   ASSERT_TRUE(own->setLoadout({2, 3, 1, 5, 7}));
   for(bool suppressed : {false, true}) {
      client.messages.clear();
      client.suppressWeaponNotice = suppressed;
      own->selectWeapon(0);
      BitStream in(data, sizeof(data));
      own->readControlObjectState(&in);
      EXPECT_EQ(own->getActiveWeaponIndex(), 1);
      EXPECT_EQ(client.messages, suppressed ? std::vector<std::string>() : std::vector<std::string>{"Mine selected."});
   }
   client.messages.clear();
   BitStream same(data, sizeof(data));
   own->readControlObjectState(&same);
   EXPECT_TRUE(client.messages.empty());  // no change, no notice

   // A weapon index past the three slots, and a position that is not a number.
   U8 bad[64] = {};
   BitStream badOut(bad, sizeof(bad));
   badOut.write(std::numeric_limits<F32>::infinity());
   for(int i = 0; i < 3; i++)
      badOut.write(F32(0));
   badOut.writeRangedU32(0, 0, 100000);
   badOut.writeFlag(false);
   badOut.writeRangedU32(0, 0, gMaxFireDelay + 123);
   badOut.writeRangedU32(5, 0, 8);
   BitStream badIn(bad, sizeof(bad));
   own->readControlObjectState(&badIn);
   EXPECT_FALSE(badIn.isValid());
   EXPECT_EQ(own->getActualPos(), Point(0, 0));
   EXPECT_EQ(own->getActiveWeaponIndex(), 1);
}

// A control state holding a motion no game produces: the hostile packet that hung clients (a
// speed of 6e16 towards a wall), a speed past where the spark counter overflowed, and a position
// far outside the level. The client holds speeds to MaxWireSpeed and positions to the level's
// extents with their margin, and its next tick bounces off the wall with a bounded shower.
TEST_F(ShipWire, ImpossibleMotionInTheControlStateIsHeldToWhatTheGameProduces)
{
   WallRec({-1000, -1000, 1000, -1000, 1000, 1000, -1000, 1000, -1000, -1000}, 40, false).constructWalls(&client);
   client.computeWorldObjectExtents();
   const Rect extents = client.getWorldExtents();
   const F32 reach = extents.max.x + std::max(extents.getWidth(), extents.getHeight()) + Game::WireMargin;
   struct Case {
      const char *name;
      Point pos, vel;
      Point posRead, velRead;
      bool bounces;  ///< within the tick
   } cases[] = {
      {"the hostile packet", Point(0, 900), Point(0, 6e16f), Point(0, 900), Point(0, MaxWireSpeed), true},
      {"past the spark counter", Point(900, -900), Point(3e19f, -3e19f), Point(900, -900),
       Point(MaxWireSpeed / std::sqrt(2.0f), -MaxWireSpeed / std::sqrt(2.0f)), true},
      {"far outside the level", Point(1e30f, -1e30f), Point(0, 0), Point(reach, -reach), Point(0, 0), false},
      {"a real motion", Point(5, -6), Point(3000, -4000), Point(5, -6), Point(3000, -4000), false},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      U8 data[64] = {};
      BitStream out(data, sizeof(data));
      out.write(c.pos.x);
      out.write(c.pos.y);
      out.write(c.vel.x);
      out.write(c.vel.y);
      out.writeRangedU32(0, 0, U32(Ship::EnergyMax));
      out.writeFlag(false);
      out.writeRangedU32(0, 0, gMaxFireDelay + 123);
      out.writeRangedU32(0, 0, 8);

      Ship *own = client.add(new Ship(nullptr, 3, Point()));
      own->markAsGhost();
      BitStream in(data, sizeof(data));
      in.setMaxBitSizes(out.getBitPosition(), sizeof(data) * 8);
      own->readControlObjectState(&in);
      EXPECT_TRUE(in.isValid());
      EXPECT_NEAR(own->getActualPos().x, c.posRead.x, std::abs(c.posRead.x) * 1e-5f);
      EXPECT_NEAR(own->getActualPos().y, c.posRead.y, std::abs(c.posRead.y) * 1e-5f);
      EXPECT_NEAR(own->getActualVel().x, c.velRead.x, 1);
      EXPECT_NEAR(own->getActualVel().y, c.velRead.y, 1);

      // The client's next tick moves the ship into the wall and off it again.
      RecordedGame &recording = client.output;
      recording.clear();
      Move move;
      move.time = 10;
      own->setCurrentMove(move);
      own->idle(ClientIdleControlObject);
      int bounces = recording.count("sound 23");
      EXPECT_EQ(bounces > 0, c.bounces);
      EXPECT_LE(recording.count("particle"), 80 * bounces);  // a corner takes two bounces
      EXPECT_LE(own->getActualVel().len(), MaxWireSpeed);
      own->removeFromGame();
      delete own;
   }
}

TEST(ShipReplication, AShipThatFliesFiresAndDiesEndsWhereTheServersDoes)
{
   ReplicationPair pair;
   RecordedGame &recording = pair.recording;
   ASSERT_TRUE(pair.connected);
   ASSERT_NE(pair.toClient, nullptr);

   RefPtr<FakeClientInfo> player = new FakeClientInfo("Pilot");
   pair.server.addToClientList(player);
   Ship *ship = pair.server.add(new Ship(player, 0, Point(0, 0)));
   ship->setOwner(player);
   // The player's moves come over a connection of their own (not the observing client's).
   RefPtr<FixtureConnection> driver = new FixtureConnection;
   driver->setControlObject(ship);

   Ship *ghost = pair.tickUntilGhosted<Ship>(ship);
   ASSERT_NE(ghost, nullptr);
   EXPECT_TRUE(ghost->isGhost());
   EXPECT_EQ(ghost->getGame(), &pair.client);

   auto fly = [&](const Move &move, int ticks) {
      for(int i = 0; i < ticks; i++) {
         Move m = move;
         m.time = 10;
         m.prepare();
         ship->setCurrentMove(m);
         ship->idle(ServerProcessingClientMove);  // as the player's connection runs its moves
         pair.tick();
      }
   };

   // Fly a curve, firing.
   Move move;
   move.x = 1;
   move.y = 0.5f;
   move.angle = 0.3f;
   move.fire = true;
   fly(move, 60);
   move.x = -0.4f;
   move.fire = false;
   fly(move, 40);
   EXPECT_GT(recording.count("sound 4"), 0);  // the ghost bullets' fire sound
   EXPECT_GT(ship->getActualPos().len(), 100);

   // Come to rest, and see the ghost arrive where the server's ship is.
   fly(Move(), 150);
   EXPECT_EQ(ship->getActualVel(), Point(0, 0));
   EXPECT_NEAR(ghost->getActualPos().x, ship->getActualPos().x, 0.01);
   EXPECT_NEAR(ghost->getActualPos().y, ship->getActualPos().y, 0.01);
   EXPECT_NEAR(ghost->getRenderPos().x, ship->getActualPos().x, 0.01);
   EXPECT_NEAR(ghost->getRenderPos().y, ship->getActualPos().y, 0.01);
   EXPECT_EQ(ghost->getEnergy() >= 0, true);

   // Die: the ghost explodes once, with its sound, and goes when the server's ship goes.
   SafePtr<Ship> watchGhost = ghost;
   ship->getSpawnShieldTimer().clear();
   DamageInfo lethal;
   lethal.amount = 2;
   ship->damageObject(&lethal);
   EXPECT_EQ(pair.serverRules->kills.size(), 1u);
   for(int i = 0; i < 5; i++)
      pair.tick();
   ASSERT_TRUE(watchGhost);
   EXPECT_TRUE(ghost->hasExploded());
   EXPECT_EQ(recording.count("sound 19"), 1);
   for(int i = 0; i < 200 && watchGhost; i++)
      pair.tick();
   EXPECT_FALSE(watchGhost);
}

TEST(ShipReplication, CarriedItemsArriveMountedAndFallOffAtDeath)
{
   ReplicationPair pair;
   ASSERT_TRUE(pair.connected);
   Ship *ship = pair.server.add(new Ship(nullptr, 0, Point(0, 0)));
   FixtureCarriable *flag = pair.server.add(new FixtureCarriable(FlagType, Point(0, 0)));
   flag->mountToShip(ship);

   Ship *ghost = pair.tickUntilGhosted<Ship>(ship);
   ASSERT_NE(ghost, nullptr);
   FixtureCarriable *flagGhost = pair.tickUntilGhosted<FixtureCarriable>(flag);
   ASSERT_NE(flagGhost, nullptr);
   for(int i = 0; i < 5; i++)
      pair.tick();
   ASSERT_EQ(ghost->getMountedItems().size(), 1u);
   EXPECT_EQ(ghost->getMountedItems()[0].getPointer(), flagGhost);
   EXPECT_TRUE(
      ghost->isCarryingItem(flagGhost->getObjectTypeNumber()));  // the fixture item arrives as its default type

   ship->kill();
   EXPECT_FALSE(flag->isMounted());
   for(int i = 0; i < 5; i++)
      pair.tick();
   EXPECT_TRUE(ghost->hasExploded());
   EXPECT_FALSE(flagGhost->isMounted());
   EXPECT_TRUE(ghost->getMountedItems().empty());
}
