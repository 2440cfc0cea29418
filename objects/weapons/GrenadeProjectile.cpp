/*
 * Moves a grenade, slows it down and sets it off, with the decision made on the server and the
 * effects played on clients. On the server idle watches speed and fuse, damageObject reacts to
 * other blasts, and both end in explode. That sets mExploded, which writeUpdate sends and
 * readUpdate turns into a call of explode on the client. The flag also makes explode work once per
 * object, however many triggers or updates arrive.
 */
#include "objects/weapons/GrenadeProjectile.h"

#include "core/Canvas.h"
#include "core/ClientRecord.h"
#include "core/EffectsSink.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/SoundSink.h"
#include "core/Statistics.h"
#include "net/BitStream.h"
#include "objects/weapons/GrenadeDrawing.h"

namespace Orv {

using namespace Wexor;

WEXOR_IMPLEMENT_CLASS(GrenadeProjectile, GameGroupMask, ObjectType, 0)

GrenadeProjectile::GrenadeProjectile(const Point &pos, const Point &vel, GameObject *shooter)
   : MoveItem(pos, true, GrenadeRadius, GrenadeMass)
{
   setObjectTypeNumber(BulletType);
   mNetFlags.set(Ghostable);
   mMoveState[ActualState].vel = vel;
   // Both states get the velocity; otherwise the drawn state would begin at rest while the actual
   // one moves.
   mMoveState[RenderState].vel = vel;
   mFuse = getWeaponInfo(WeaponType::WeaponBurst).projLiveTime;
   if(shooter) {
      setOwner(shooter->getOwner());
      setTeam(shooter->getTeam());
   }
}

GrenadeProjectile::~GrenadeProjectile() = default;

void GrenadeProjectile::idle(IdleCallPath path)
{
   Game *game = getGame();
   const U32 deltaT = mCurrentMove.time;

   // On a client the own ship, which fired it, passes through a fresh grenade.
   SafePtr<GameObject> passing;
   // The ship's collision is switched off just for the parent's move and restored right after it.
   // The SafePtr covers the case that the ship is deleted during that move.
   if(isGhost() && game && game->getCurrentTime() - getCreationTime() < ShooterImmunityTime)
      if(GameConnectionBase *connection = getControllingConnection())
         if(GameObject *own = connection->getControlObject()) {
            own->disableCollision();
            passing = own;
         }
   Parent::idle(path);
   if(GameObject *own = passing.getPointer())
      own->enableCollision();

   MoveState &actual = mMoveState[ActualState];
   // Removes a share of the speed equal to the step in seconds: at speed 500 a step of 20 ms
   // leaves 490. The slowing depends on the current speed, so it weakens as the grenade slows.
   actual.vel -= actual.vel * (F32(deltaT) / 1000.0f);  // drag

   // A client does not judge speed or fuse itself; it waits for the exploded flag in an update.
   if(isGhost())
      return;
   if(!mExploded && actual.vel.len() < ExplodeSpeed)
      explode(WeaponType::WeaponBurst, getActualPos());
   // Tested again because the speed check may just have set it off. The fuse ends in the step that
   // would use it up: with 20 ms left, a step of 32 ms explodes now.
   if(!mExploded) {
      if(mFuse <= S32(deltaT))
         explode(WeaponType::WeaponBurst, getActualPos());
      else
         mFuse -= S32(deltaT);
   }
}

void GrenadeProjectile::explode(WeaponType weapon, const Point &pos)
{
   // The exploded flag is written with every update, so a client may get here repeatedly; this
   // keeps the blast and its sound to one.
   if(mExploded)
      return;

   if(isGhost()) {
      getEffects()->addBlast(pos, BlastRadius);
      getSoundSink()->playEffect(SoundProfile::MineExplode, pos);
   }

   disableCollision();
   mExploded = true;  // first: a grenade this blast sets off cannot set this one off again

   Game *game = getGame();
   if(!isGhost() && game) {
      // Causes an update that carries mExploded to the clients. The delay before deletion leaves
      // time for it to go out.
      markDirty(PositionMask);
      deleteObject(DeleteDelay);  // also before the blast: blast queries no longer find it

      const WeaponInfo &info = getWeaponInfo(weapon);
      DamageInfo damage;
      damage.hitPoint = pos;
      damage.impulse = Point(0, 0);
      damage.amount = info.damageAmount;
      damage.selfDamageFactor = info.damageSelfMultiplier;
      damage.kind = DamageInfo::AreaDamage;
      damage.source = this;
      // The count returned goes to the owner's statistics under mWeaponType, while the damage
      // figures come from the weapon passed in; callers should keep the two the same.
      S32 shipsReached = applyAreaDamage(&damage, pos);

      if(ClientRecord *owner = getOwner())
         if(Statistics *statistics = owner->getStatistics())
            statistics->addHit(U32(mWeaponType), U32(shipsReached));
   }
}

bool GrenadeProjectile::collide(GameObject *other)
{
   (void)other;
   return true;
}

void GrenadeProjectile::damageObject(DamageInfo *info)
{
   // Area damage explodes the grenade whatever its amount; other kinds change its motion, which
   // then has to be sent.
   if(info->kind == DamageInfo::AreaDamage) {
      explode(WeaponType::WeaponBurst, getActualPos());  // grenades set each other off
      return;
   }
   applyDamageImpulse(info);
   markDirty(PositionMask);
}

U32 GrenadeProjectile::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   U32 retMask = Parent::writeUpdate(connection, updateMask, stream, update);
   // readUpdate must read these two flags in the same order, after the parent's part.
   stream->writeFlag(mExploded);
   Game *game = getGame();
   U32 age = game ? game->getCurrentTime() - getCreationTime() : 0;
   // The launch sound belongs to a first update of a young grenade: an age of 499 ms plays it, 500
   // does not. A client to which an older grenade comes into view hears nothing.
   stream->writeFlag((updateMask & InitialMask) && age < SoundAge);
   return retMask;
}

void GrenadeProjectile::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   Parent::readUpdate(connection, stream, update);
   const bool exploded = stream->readFlag();
   const bool launched = stream->readFlag();
   if(!stream->isValid())
      return;  // a cut update neither sounds nor explodes
   if(exploded)
      explode(WeaponType::WeaponBurst, getActualPos());
   if(launched)
      getSoundSink()->playEffect(SoundProfile::Grenade, 1, getActualPos(), getActualVel());
}

void GrenadeProjectile::renderItem(const Point &pos)
{
   if(mExploded)
      return;
   Game *game = getGame();
   U32 age = game ? game->getCurrentTime() - getCreationTime() : 0;
   // The fraction is worked out from the age because a client's mFuse is neither counted down nor
   // sent. Halfway through the live time it is 0.5.
   const F32 lifeTime = F32(getWeaponInfo(WeaponType::WeaponBurst).projLiveTime);
   getCanvas()->paint(GrenadeDrawing{pos, (lifeTime - F32(age)) / lifeTime});
}

}  // namespace Orv
