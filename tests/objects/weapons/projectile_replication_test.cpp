// Bullets and grenades on the wire: every mask, reads cut short, and their ghosts over an
// in-process connection pair.
#include "support/ObjectFixture.h"

#include "objects/ship/Ship.h"
#include "objects/weapons/GrenadeProjectile.h"
#include "objects/weapons/Projectile.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

// Pairs a server game with a client game but no connection: a test encodes an object from the
// server by hand and decodes the bits into a ghost of the client.
class WeaponWire : public ::testing::Test {
protected:
   void SetUp() override
   {
      // Runs before either game has objects to encode or decode, so that the net classes are set
      // up for both.
      NetClassRep::initialize();
      server.installRules();
      client.installRules();
   }

   // The caller owns the ghost and deletes it, as the tests do after each mask or cut.
   template <class T> T *newGhost() { return client.makeGhost<T>(); }

   GameSettings settings;
   FixtureGame server{&settings, true};
   FixtureGame client{&settings, false};
};

/// Sets the projectile's end flags as a hit and its life would.
class TestProjectile : public Projectile {
public:
   using Projectile::Projectile;
   // Writes the flags straight into the members and raises no dirty bits, so what is sent depends
   // solely on the mask that the test passes to encodeUpdate.
   void setFlags(bool collided, bool hitShip, bool alive)
   {
      mCollided = collided;
      mHitShip = hitShip;
      mAlive = alive;
   }
};

}  // namespace

TEST_F(WeaponWire, ProjectileEveryMaskRoundTrips)
{
   RecordedGame &recording = client.output;
   TestProjectile *bullet =
      server.add(new TestProjectile(WeaponType::WeaponTriple, nullptr, Point(12.5f, -3), Point(550, -40)));
   // In order: still flying, stopped by something other than a ship, ended by hitting a ship, and
   // run out of life without a hit.
   const struct {
      bool collided, hitShip, alive;
   } states[] = {{false, false, true}, {true, false, true}, {true, true, false}, {false, false, false}};
   for(const auto &state : states) {
      bullet->setFlags(state.collided, state.hitShip, state.alive);
      // Counting from 0 to 7 gives every combination of the three lowest mask bits, the empty mask
      // included.
      for(U32 mask = 0; mask < 8; mask++) {
         SCOPED_TRACE(testing::Message() << "mask " << mask << " collided " << state.collided << " alive "
                                         << state.alive);
         recording.clear();
         EncodedUpdate encoded = encodeUpdate(bullet, nullptr, mask);
         Projectile *ghost = newGhost<Projectile>();
         // A mask without PositionMask is not expected to bring a velocity, so the ghost starts
         // with one of its own.
         ghost->setVelocity(Point(1, 1));
         std::pair<U32, bool> read = decodeUpdate(ghost, nullptr, encoded);
         EXPECT_TRUE(read.second);
         EXPECT_EQ(read.first, encoded.bits);
         if(mask & Projectile::PositionMask) {
            EXPECT_EQ(ghost->getPos(), bullet->getPos());
            // The velocity is rounded on its way over the wire, so the server's value is put
            // through the same rounding before comparing, while the position must arrive exactly.
            EXPECT_EQ(ghost->getVel(), quantisedVelocity(bullet->getVel(), Projectile::MaxSentVelocity));
         }
         if(mask & Projectile::InitialMask) {
            EXPECT_EQ(ghost->getProjectileType(), 2);
            EXPECT_EQ(recording.count("sound 8 "), 1);  // the Triple's fire sound
         }
         // The three flags are expected under every mask, even 0, so a hit or the end of life
         // reaches the client with whichever update is sent next.
         EXPECT_EQ(ghost->hasCollided(), state.collided);
         EXPECT_EQ(ghost->hasHitShip(), state.hitShip);
         EXPECT_EQ(ghost->isAlive(), state.alive);
         // A bullet that arrives collided shows its hit: sparks and the ship's sound, or the impact
         // sound of its style (the Triple's once the initial part named it, else the Phaser's).
         EXPECT_EQ(recording.count("explosion"), state.collided ? 1 : 0);
         if(state.collided) {
            const char *impact = (mask & Projectile::InitialMask) ? "sound 9 " : "sound 5 ";
            EXPECT_EQ(recording.count(state.hitShip ? "sound 22 " : impact), 1);
         }
         delete ghost;
      }
   }
}

TEST_F(WeaponWire, GrenadeEveryMaskRoundTrips)
{
   RecordedGame &recording = client.output;
   GrenadeProjectile *grenade = server.add(new GrenadeProjectile(Point(40, 50), Point(300, 400)));
   const U32 bits[] = {MoveItem::InitialMask, MoveItem::PositionMask, MoveItem::WarpPositionMask, MoveItem::MountMask};
   for(bool exploded : {false, true}) {
      // Exploding cannot be undone, so the round with the live grenade comes first. It happens in
      // the server's game, while the recording belongs to the client and hears just what decoding
      // causes.
      if(exploded)
         grenade->explode(WeaponType::WeaponBurst, grenade->getActualPos());
      for(U32 combination = 0; combination < 16; combination++) {
         U32 mask = 0;
         for(U32 i = 0; i < 4; i++)
            if(combination & (1u << i))
               mask |= bits[i];
         SCOPED_TRACE(testing::Message() << "mask " << mask << (exploded ? " exploded" : ""));
         recording.clear();
         EncodedUpdate encoded = encodeUpdate(grenade, nullptr, mask);
         GrenadeProjectile *ghost = newGhost<GrenadeProjectile>();
         std::pair<U32, bool> read = decodeUpdate(ghost, nullptr, encoded);
         EXPECT_TRUE(read.second);
         EXPECT_EQ(read.first, encoded.bits);
         // No tick runs in this test, so the grenade is still where it was created, even in the
         // exploded round.
         if(mask & MoveItem::PositionMask) {
            EXPECT_EQ(ghost->getActualPos(), Point(40, 50));
            EXPECT_EQ(ghost->getActualVel(), quantisedVelocity(Point(300, 400), MoveItem::MaxSentSpeed));
         }
         if(mask & MoveItem::InitialMask) {
            EXPECT_EQ(ghost->getItemId(), grenade->getItemId());
            EXPECT_EQ(recording.count("sound 12 "), 1);  // thrown less than 500 ms ago
         }
         EXPECT_EQ(ghost->hasExploded(), exploded);
         // The ghost is new for each mask, so it learns of the explosion for the first time and
         // shows the blast once, whichever bits were set.
         EXPECT_EQ(recording.count("blast 250"), exploded ? 1 : 0);
         EXPECT_EQ(recording.count("sound 15 "), exploded ? 1 : 0);
         delete ghost;
      }
   }

   // An older grenade's first update arrives silently.
   GrenadeProjectile *old = server.add(new GrenadeProjectile(Point(0, 0), Point(300, 0)));
   // 600 ms puts the grenade past the 500 ms within which a first update still plays the throw
   // sound.
   server.addToCurrentTime(600);
   recording.clear();
   GrenadeProjectile *ghost = newGhost<GrenadeProjectile>();
   decodeUpdate(ghost, nullptr, encodeUpdate(old, nullptr, 0xFFFFFFFFu, true), true);
   EXPECT_EQ(recording.count("sound 12"), 0);
   delete ghost;
}

TEST_F(WeaponWire, ReadsCutAtAnyBitEndBad)
{
   RecordedGame &recording = client.output;
   Projectile *bullet = server.add(new Projectile(WeaponType::WeaponPhaser, nullptr, Point(1, 2), Point(3000, 4)));
   GrenadeProjectile *grenade = server.add(new GrenadeProjectile(Point(5, 6), Point(700, 8)));
   // The casts give both objects one common type, which the braced list needs; the ghost's class
   // is then chosen by comparing pointers.
   for(NetObject *object : {(NetObject *)bullet, (NetObject *)grenade}) {
      EncodedUpdate encoded = encodeUpdate(object, nullptr, 0xFFFFFFFFu, true);
      // Stops one bit short of the full length, so even an update that lacks just its last bit has
      // to be reported as bad.
      for(U32 cut = 0; cut < encoded.bits; cut++) {
         SCOPED_TRACE(cut);
         NetObject *ghost = object == bullet ? (NetObject *)newGhost<Projectile>() : newGhost<GrenadeProjectile>();
         recording.clear();
         EXPECT_FALSE(decodeUpdate(ghost, nullptr, encoded, true, S32(cut)).second);
         // The message is evaluated only when the check fails, so front() is not called on an
         // empty list. Effects must therefore wait until the whole update has been read.
         EXPECT_TRUE(recording.calls.empty()) << "a cut update plays nothing: " << recording.calls.front();
         delete ghost;
      }
   }
}

TEST(WeaponReplication, BulletsAndGrenadesReachTheClientAndEnd)
{
   ReplicationPair pair;
   RecordedGame &recording = pair.recording;
   ASSERT_TRUE(pair.connected);
   Ship *ship = pair.server.add(new Ship(nullptr, 0, Point(0, 0)));
   // The ship has to reach the client before it fires, so that the bullet's update can refer to a
   // shooter the client already knows.
   Ship *shipGhost = pair.tickUntilGhosted<Ship>(ship);
   ASSERT_NE(shipGhost, nullptr);
   pair.server.add(FixtureBlock::makeBox(Point(300, -100), Point(320, 100)));

   // A bullet at the wall: its ghost knows its shooter, flies, and shows the hit.
   createWeaponProjectiles(WeaponType::WeaponPhaser, Point(1, 0), ship->getActualPos(), Point(0, 0), 22, ship);
   ASSERT_EQ(pair.server.objectsOf<Projectile>().size(), 1u);
   Projectile *bullet = pair.server.objectsOf<Projectile>()[0];
   // A SafePtr turns null when its object is deleted, which the plain pointer beside it cannot
   // show. The checks for removal at the end rest on this.
   SafePtr<Projectile> serverBullet = bullet;
   Projectile *bulletGhost = pair.tickUntilGhosted<Projectile>(bullet, 5);
   ASSERT_NE(bulletGhost, nullptr);
   EXPECT_EQ(bulletGhost->getShooter(), shipGhost);
   EXPECT_EQ(recording.count("sound 4 "), 1);
   SafePtr<Projectile> watchBullet = bulletGhost;
   // The watch is tested before the ghost is touched, because a tick may delete the ghost and
   // leave the plain pointer dangling.
   for(int i = 0; i < 60 && watchBullet && !bulletGhost->hasCollided(); i++)
      pair.tick();
   ASSERT_TRUE(watchBullet);
   EXPECT_TRUE(bulletGhost->hasCollided());
   EXPECT_GE(recording.count("explosion"), 1);
   // A collided bullet lingers for a while before it is removed, so the loop keeps ticking until
   // the ghost is gone, with 100 ticks as its limit.
   for(int i = 0; i < 100 && watchBullet; i++)
      pair.tick();
   EXPECT_FALSE(serverBullet);
   EXPECT_FALSE(watchBullet);

   // A grenade: thrown, slowing, exploding on both sides.
   createWeaponProjectiles(WeaponType::WeaponBurst, Point(0, 1), ship->getActualPos(), Point(0, 0), 22, ship);
   ASSERT_EQ(pair.server.objectsOf<GrenadeProjectile>().size(), 1u);
   GrenadeProjectile *grenade = pair.server.objectsOf<GrenadeProjectile>()[0];
   GrenadeProjectile *grenadeGhost = pair.tickUntilGhosted<GrenadeProjectile>(grenade, 5);
   ASSERT_NE(grenadeGhost, nullptr);
   EXPECT_EQ(recording.count("sound 12 "), 1);
   SafePtr<GrenadeProjectile> watchGrenade = grenadeGhost;
   for(int i = 0; i < 110 && watchGrenade && !grenadeGhost->hasExploded(); i++)
      pair.tick();
   ASSERT_TRUE(watchGrenade);
   EXPECT_TRUE(grenadeGhost->hasExploded());
   // Both the server's grenade and its ghost explode, yet the client must show a single blast.
   EXPECT_EQ(recording.count("blast 250"), 1);
   for(int i = 0; i < 50 && watchGrenade; i++)
      pair.tick();
   EXPECT_FALSE(watchGrenade);
}
