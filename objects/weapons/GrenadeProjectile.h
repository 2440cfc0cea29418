// The Burst weapon's grenade: a moving item that slows down and explodes, damaging everything
// within 250 units that no wall shields, when it is slow, when its fuse burns out or when another
// blast reaches it. Mines and spy bugs are built on it.
#pragma once

#include "core/MoveObject.h"
#include "net/NetClassRep.h"
#include "net/StringTable.h"
#include "objects/weapons/WeaponInfo.h"

namespace Orv {

class GrenadeProjectile : public MoveItem {
   typedef MoveItem Parent;

public:
   static constexpr Wexor::F32 GrenadeRadius = 7;
   static constexpr Wexor::F32 GrenadeMass = 1;
   static constexpr Wexor::F32 ExplodeSpeed = 4;           ///< slower than this it explodes
   static constexpr Wexor::U32 ShooterImmunityTime = 250;  ///< ms the client's own ship passes it
   static constexpr Wexor::U32 SoundAge = 500;             ///< a younger grenade's first update sounds
   static constexpr Wexor::U32 DeleteDelay = 100;
   static constexpr Wexor::F32 BlastRadius = 250;

   explicit GrenadeProjectile(const Point &pos = Point(), const Point &vel = Point(), GameObject *shooter = nullptr);
   ~GrenadeProjectile() override;

   /// Explodes once at the position: on a client the blast and its sound, on the server the area
   /// damage and the owner's hit count; the grenade is removed 100 ms later.
   void explode(WeaponType weapon, const Point &pos);

   // ---- overrides -------------------------------------------------------------------------------
   Wexor::U32 writeUpdate(Wexor::GhostConnection *connection, Wexor::U32 updateMask, Wexor::BitStream *stream,
                          Wexor::GhostUpdate &update) override;
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   void idle(IdleCallPath path) override;
   bool collide(GameObject *other) override;
   /// Area damage sets it off; other damage only pushes it.
   void damageObject(DamageInfo *info) override;
   void renderItem(const Point &pos) override;

   // ---- state, and the script face's C++ side ----------------------------------------------------
   bool hasExploded() const { return mExploded; }
   Wexor::S32 getFuse() const { return mFuse; }
   WeaponType getWeaponType() const { return mWeaponType; }
   const Wexor::StringTableEntry &getOwnerName() const { return mOwnerName; }
   void setOwnerName(const Wexor::StringTableEntry &name) { mOwnerName = name; }

   WEXOR_DECLARE_CLASS(GrenadeProjectile)

protected:
   Wexor::S32 mFuse;
   bool mExploded = false;
   WeaponType mWeaponType = WeaponType::WeaponBurst;
   Wexor::StringTableEntry mOwnerName;
};

}  // namespace Orv
