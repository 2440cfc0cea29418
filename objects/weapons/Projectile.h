// The bullet of the Phaser, Bouncer, Triple and Turret weapons: a small replicated object that
// flies in a straight line, sweeps its path for hits, bounces where its style allows (Bouncer
// bullets off walls, any bullet off a shielded ship), damages what it hits and ends after its
// life time. The server decides hits and damage; clients move their copies by the same rules and
// play the effects.
#pragma once

#include "core/GameObject.h"
#include "net/NetClassRep.h"
#include "objects/weapons/WeaponInfo.h"

namespace Orv {

class Projectile : public GameObject {
   typedef GameObject Parent;

public:
   // ---- update-mask bits ------------------------------------------------------------------------
   static constexpr Wexor::U32 InitialMask = 1u << 0;
   static constexpr Wexor::U32 ExplodedMask = 1u << 1;  ///< forces an update when the bullet dies
   static constexpr Wexor::U32 PositionMask = 1u << 2;

   static constexpr Wexor::U32 MaxSentVelocity = 2047;
   static constexpr Wexor::U32 ShooterImmunityTime = 500;  ///< ms a fresh bullet passes its shooter
   static constexpr Wexor::U32 DeleteDelay = 500;          ///< ms between the end of its life and its removal
   static constexpr Wexor::S32 MaxSweepsPerTick = 32;
   static constexpr Wexor::F32 ScriptRadius = 10;

   explicit Projectile(WeaponType weapon = WeaponType::WeaponPhaser, GameObject *shooter = nullptr,
                       const Point &pos = Point(), const Point &vel = Point());
   ~Projectile() override;

   /// The server's reaction to a hit: damage, the shooter's hit count, the end of the bullet.
   void handleCollision(GameObject *hit, const Point &collisionPoint);
   /// The client's sparks and sound of a hit (hit may be none); nothing on a server.
   void emitExplosion(GameObject *hit, const Point &pos);

   // ---- overrides -------------------------------------------------------------------------------
   Wexor::U32 writeUpdate(Wexor::GhostConnection *connection, Wexor::U32 updateMask, Wexor::BitStream *stream,
                          Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   using GameObject::render;
   void render() override;
   void idle(IdleCallPath path) override;
   /// Any damage ends the bullet: the server removes it at its next tick, without an effect.
   void damageObject(DamageInfo *info) override;
   Point getVel() const override { return mVelocity; }
   /// The velocity again, as the script face answers it.
   virtual Point getActualVel() const { return mVelocity; }

   // ---- state, and the script face's C++ side ----------------------------------------------------
   WeaponType getWeaponType() const { return mWeaponType; }
   Wexor::S32 getProjectileType() const { return mProjectileType; }
   Wexor::S32 getLiveTime() const { return mLiveTime; }
   bool hasCollided() const { return mCollided; }
   bool hasHitShip() const { return mHitShip; }
   bool isAlive() const { return mAlive; }
   bool hasBounced() const { return mHasBounced; }
   GameObject *getShooter() const { return mShooter; }
   void setVelocity(const Point &vel) { mVelocity = vel; }
   /// The team scripts see: the shooter's team at the shot, counted from 1 like every item's.
   Wexor::S32 getTeamIndexForScripts() const { return mTeam + 1; }
   Wexor::F32 getRadiusForScripts() const { return ScriptRadius; }

   WEXOR_DECLARE_CLASS(Projectile)

protected:
   Point mVelocity;
   Wexor::S32 mLiveTime;
   Wexor::S32 mProjectileType;
   WeaponType mWeaponType;
   bool mCollided = false;
   bool mHitShip = false;
   bool mAlive = true;
   bool mHasBounced = false;
   Wexor::SafePtr<GameObject> mShooter;
};

}  // namespace Orv
