/*
 * Moves a bullet through each tick, tests its path for hits and carries the outcome to clients.
 * The constructor takes life time and style from the weapon table; idle() then sweeps the path and
 * either bounces the bullet or calls handleCollision(), which deals damage on the server and ends
 * in emitExplosion(), which acts on ghosts. mCollided stops further sweeps, while mLiveTime and
 * mAlive decide when the server deletes the object. writeUpdate() and readUpdate() must handle the
 * same fields in the same order.
 */
#include "objects/weapons/Projectile.h"

#include "core/Canvas.h"
#include "core/ClientRecord.h"
#include "core/EffectsSink.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/MoveObject.h"
#include "core/SoundSink.h"
#include "core/Statistics.h"
#include "net/BitStream.h"
#include "net/GhostConnection.h"
#include "objects/ship/Ship.h"
#include "objects/weapons/ProjectileDrawing.h"

#include <vector>

namespace Orv {

using namespace Wexor;

WEXOR_IMPLEMENT_CLASS(Projectile, GameGroupMask, ObjectType, 0)

Projectile::Projectile(WeaponType weapon, GameObject *shooter, const Point &pos, const Point &vel)
   : mVelocity(vel), mWeaponType(weapon)
{
   setObjectTypeNumber(BulletType);
   mNetFlags.set(Ghostable);
   setNewGeometry(GeomPoint);
   PxObject::setPos(pos);

   // The weapon must have a style from 0 to 3, because the style later indexes gProjInfo without a
   // check.
   const WeaponInfo &info = getWeaponInfo(weapon);
   mLiveTime = info.projLiveTime;
   mProjectileType = info.projectileType;

   mShooter = shooter;
   if(shooter) {
      setTeam(shooter->getTeam());
      setKillMessage(shooter->getKillMessage());
      if(Ship *ship = dynamic_cast<Ship *>(shooter))
         setOwner(ship->getClientInfo());
   }
}

Projectile::~Projectile() = default;

void Projectile::idle(IdleCallPath path)
{
   const U32 deltaT = mCurrentMove.time;
   Game *game = getGame();

   if(!mCollided && mAlive) {
      const U32 age = game ? game->getCurrentTime() - getCreationTime() : 0;
      F32 timeLeft = F32(deltaT);
      // One tick can hold several bounces, so its time is used up in parts. The cap ends the loop
      // for a bullet caught between close surfaces, and a remainder of 0.01 ms or less is dropped.
      for(S32 sweep = 0; sweep < MaxSweepsPerTick && timeLeft > 0.01f; sweep++) {
         const Point startPos = getPos();
         const Point endPos = startPos + mVelocity * (timeLeft * 0.001f);

         // What the bullet passes through in this sweep: a fresh bullet's own shooter, and every
         // object that refuses the collision (mines, which trigger instead). The shooter is kept
         // apart: most sweeps skip it alone, and then the list stays empty and costs nothing.
         SafePtr<GameObject> skippedShooter;
         std::vector<SafePtr<GameObject>> skipped;
         GameObject *shooter = mShooter;
         // A bounce ends the immunity early, so a bullet thrown back can hit its own shooter
         // within the first 500 ms.
         if(shooter && age < ShooterImmunityTime && !mHasBounced) {
            shooter->disableCollision();
            skippedShooter = shooter;
         }

         F32 collisionTime = 0;
         Point surfaceNormal;
         GameObject *hit = nullptr;
         // Each object that refuses the hit is switched off and the same path is searched again,
         // which finds what lies behind it. Without the switch the search would keep returning the
         // same object.
         for(;;) {
            hit = findObjectLOS(&isBulletCollideableType, MoveObject::RenderState, startPos, endPos, collisionTime,
                                surfaceNormal);
            if(!hit || hit->collide(this))
               break;
            hit->disableCollision();
            skipped.emplace_back(hit);
         }
         // Collision must be back on before the exits below. The safe pointers read null for an
         // object deleted during collide(), so such an object is left alone.
         if(GameObject *alive = skippedShooter.getPointer())
            alive->enableCollision();
         for(SafePtr<GameObject> &object : skipped)
            if(GameObject *alive = object.getPointer())
               alive->enableCollision();

         if(!hit) {
            PxObject::setPos(endPos);
            break;
         }

         const U8 hitType = hit->getObjectTypeNumber();
         Ship *hitShip = hit->asShip();
         // Style 1 is the Bouncer's row; the other styles end at a wall. An active shield turns
         // back a bullet of any style.
         const bool bounce = (mProjectileType == 1 && isWallType(hitType)) ||
            (isShipType(hitType) && hitShip && hitShip->isModulePrimaryActive(ShipModule::ModuleShield));
         const Point collisionPoint = startPos + (endPos - startPos) * collisionTime;
         if(!bounce) {
            handleCollision(hit, collisionPoint);
            break;
         }

         mHasBounced = true;
         // Mirrors the velocity about the surface: (3,-4) with normal (0,1) gives d = -8 and a new
         // velocity of (3,4). With normal (0,-1), d is 8 and the result is the same.
         F32 d = 2 * mVelocity.dot(surfaceNormal);
         mVelocity -= surfaceNormal * d;
         // A positive d means the normal pointed along the flight; it is turned to face the side
         // the bullet came from, or the bullet would be placed inside the surface.
         if(d > 0)
            surfaceNormal = -surfaceNormal;
         PxObject::setPos(collisionPoint + surfaceNormal);  // one unit off the surface
         timeLeft *= 1 - collisionTime;

         if(hit->isMoveObject()) {
            markDirty(PositionMask);
            if(MoveObject *mover = hit->asMoveObject()) {
               Point fromCentre = getPos() - mover->getRenderPos();
               if(fromCentre.len() < mover->getRadius()) {
                  fromCentre.normalize(mover->getRadius() * 1.01f);
                  PxObject::setPos(mover->getRenderPos() + fromCentre);
               }
            }
            if(isGhost())
               getSoundSink()->playEffect(SoundProfile::BounceShield, collisionPoint);
         }
      }
   }

   // The life counts down on the server's path alone. A hit in the sweep above has set mLiveTime
   // to 0, so the test below passes in this same call, whatever deltaT is.
   if(path == ServerIdleMainLoop && mAlive) {
      if(U32(mLiveTime) <= deltaT) {
         mLiveTime = 0;
         mAlive = false;
         markDirty(ExplodedMask);
         deleteObject(DeleteDelay);  // last: without a game it frees the bullet at once
      }
      else
         mLiveTime -= S32(deltaT);
   }
}

void Projectile::handleCollision(GameObject *hit, const Point &collisionPoint)
{
   mCollided = true;
   mHitShip = hit && hit->asShip();

   if(!isGhost()) {
      const WeaponInfo &info = getWeaponInfo(mWeaponType);
      DamageInfo damage;
      damage.hitPoint = collisionPoint;
      damage.impulse = mVelocity;
      damage.amount = info.damageAmount;
      damage.selfDamageFactor = info.damageSelfMultiplier;
      damage.kind = DamageInfo::PointDamage;
      damage.source = this;
      // Damage may delete the target, so the pointer is read back through a safe one and may be
      // null from here on. mHitShip was set earlier and still tells that a ship was hit.
      SafePtr<GameObject> target = hit;
      hit->damageObject(&damage);
      hit = target.getPointer();

      if(mHitShip)
         if(Ship *shooter = mShooter ? mShooter->asShip() : nullptr)
            if(ClientRecord *player = shooter->getClientInfo())
               if(Statistics *statistics = player->getStatistics())
                  statistics->addHit(U32(mWeaponType));
   }

   mLiveTime = 0;  // the server removes it at its next tick
   emitExplosion(hit, collisionPoint);
}

void Projectile::emitExplosion(GameObject *hit, const Point &pos)
{
   if(!isGhost())
      return;
   const ProjectileInfo &style = gProjInfo[mProjectileType];
   getEffects()->addExplosion(pos, 0.3f, std::vector<Color>(style.sparkColors, style.sparkColors + 4));

   Ship *ship = hit ? hit->asShip() : nullptr;
   // A shield outranks a ship hit, which outranks the style's own sound. When readUpdate() calls,
   // hit is null and mHitShip alone picks the ship sound.
   SoundProfile sound = SoundProfile(style.impactSound);
   if(ship && ship->isModulePrimaryActive(ShipModule::ModuleShield))
      sound = SoundProfile::BounceShield;
   else if(mHitShip || ship)
      sound = SoundProfile::ShipHit;
   getSoundSink()->playEffect(sound, 1, pos, mVelocity);
}

void Projectile::damageObject(DamageInfo *info)
{
   (void)info;
   mLiveTime = 0;
}

U32 Projectile::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)update;
   if(stream->writeFlag(updateMask & PositionMask)) {
      writeCompressedPoint(connection, getPos(), stream);
      writeCompressedVelocity(mVelocity, MaxSentVelocity, stream);
   }
   if(stream->writeFlag(updateMask & InitialMask)) {
      stream->writeEnum(U32(mProjectileType), ProjectileStyleCount);
      GameObject *shooter = mShooter;
      S32 index = shooter && connection ? connection->getGhostIndex(shooter) : -1;
      if(stream->writeFlag(index != -1))
         stream->writeInt(U32(index), 10);
   }
   // The collided and alive flags go out in every update, whatever the mask, so ExplodedMask needs
   // no block of its own.
   if(stream->writeFlag(mCollided))
      stream->writeFlag(mHitShip);
   stream->writeFlag(mAlive);
   return 0;
}

void Projectile::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   (void)update;
   if(stream->readFlag()) {
      Point pos;
      readCompressedPoint(connection, pos, stream);
      PxObject::setPos(pos);
      readCompressedVelocity(mVelocity, MaxSentVelocity, stream);
   }

   bool initial = false;
   if(stream->readFlag()) {
      initial = true;
      mProjectileType = S32(stream->readEnum(ProjectileStyleCount));  // 2 bits: always a style
      mShooter = nullptr;
      if(stream->readFlag()) {
         U32 index = stream->readInt(10);
         if(stream->isValid() && connection)
            mShooter = dynamic_cast<Ship *>(connection->getGhostObject(index));
      }
      setExtent(Rect(getPos(), getPos()));
   }

   bool wasCollided = mCollided;
   mCollided = stream->readFlag();
   if(mCollided)
      mHitShip = stream->readFlag();
   mAlive = stream->readFlag();
   if(!stream->isValid())
      return;  // a cut update neither sounds nor explodes

   if(initial)
      getSoundSink()->playEffect(SoundProfile(gProjInfo[mProjectileType].fireSound), 1, getPos(), mVelocity);
   if(!wasCollided && mCollided)
      emitExplosion(nullptr, getPos());
   // idle() takes this as its time step: a round trip of 120 ms gives 60 ms of flight.
   if(initial && !mCollided)
      mCurrentMove.time = connection ? U32(connection->getRoundTripTime() / 2) : 0;  // catch up with the server
}

void Projectile::render()
{
   if(mCollided || !mAlive)
      return;
   Game *game = getGame();
   U32 age = game ? game->getCurrentTime() - getCreationTime() : 0;
   getCanvas()->paint(ProjectileDrawing{getPos(), U32(mProjectileType), age});
}

}  // namespace Orv
