// The weapon table (timing, energy, projectile speed, life and damage of the eight weapons) and
// the projectile-style table (the looks and sounds of the four bullet kinds). Both are built once
// among the program's static initialisers and read-only afterwards; they are indexed directly,
// without range checks: callers keep their indexes valid (a loadout is validated before it is
// applied, and indexes read from a peer are checked where they are read).
#pragma once

#include "core/Color.h"
#include "net/StringTable.h"
#include "net/Types.h"

namespace Orv {

/// Index into the weapon table.
enum class WeaponType : Wexor::S32 {
   WeaponPhaser = 0,
   WeaponBounce = 1,
   WeaponTriple = 2,
   WeaponBurst = 3,
   WeaponHeatSeeker = 4,
   WeaponMine = 5,
   WeaponTurret = 6,
   WeaponSpyBug = 7,
};

constexpr Wexor::S32 WeaponCount = 8;

/// One row of the weapon table.
struct WeaponInfo {
   Wexor::StringTableEntry name;
   Wexor::U32 fireDelay = 0;             ///< ms between shots
   Wexor::S32 minEnergy = 0;             ///< energy the ship must hold to fire
   Wexor::S32 drainEnergy = 0;           ///< energy taken per shot
   Wexor::U32 projVelocity = 0;          ///< units per second
   Wexor::S32 projLiveTime = 0;          ///< ms; -1: lives until something ends it
   Wexor::F32 damageAmount = 0;          ///< per hit (health runs from 0 to 1)
   Wexor::F32 damageSelfMultiplier = 0;  ///< applied when victim and damager have the same owner
   bool canDamageTeammate = false;
   Wexor::S32 projectileType = 0;  ///< row of the projectile-style table; 5 for non-bullets
};

/// The weapon table, indexed by WeaponType.
extern WeaponInfo gWeapons[WeaponCount];
/// The largest fire delay of the table (900, the mine's): it bounds the fire-timer field of the
/// ship's control state.
extern Wexor::U32 gMaxFireDelay;

inline const WeaponInfo &getWeaponInfo(WeaponType weapon)
{
   return gWeapons[Wexor::S32(weapon)];
}

/// Fills the weapon table and gMaxFireDelay (run once among the static initialisers).
void initWeaponInfo();

/// One row of the projectile-style table.
struct ProjectileInfo {
   Color sparkColors[4];
   Color projColors[2];
   Wexor::F32 scale = 1;
   Wexor::S32 fireSound = 0;    ///< sound-profile number
   Wexor::S32 impactSound = 0;  ///< sound-profile number

   ProjectileInfo();
   ProjectileInfo(const Color &spark1, const Color &spark2, const Color &spark3, const Color &spark4,
                  const Color &proj1, const Color &proj2, Wexor::F32 scale, Wexor::S32 fireSound,
                  Wexor::S32 impactSound);
};

constexpr Wexor::S32 ProjectileStyleCount = 4;
/// The projectile-style table, indexed by WeaponInfo::projectileType (0 to 3).
extern ProjectileInfo gProjInfo[ProjectileStyleCount];

/// Fills the projectile-style table (run once among the static initialisers).
void initProjectileInfo();

}  // namespace Orv
