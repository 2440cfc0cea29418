/*
 * Holds the two tables and fills them from constants before main() runs. The constructor of
 * gTableInitialiser calls both fill functions, and other code then reads rows by index. A weapon
 * row points to its look through projectileType, which leads from gWeapons to gProjInfo for the
 * values 0 to 3.
 */
#include "objects/weapons/WeaponInfo.h"

namespace Orv {

using namespace Wexor;

WeaponInfo gWeapons[WeaponCount];
U32 gMaxFireDelay = 0;
ProjectileInfo gProjInfo[ProjectileStyleCount];

namespace {

WeaponInfo makeWeapon(const char *name, U32 fireDelay, S32 minEnergy, S32 drainEnergy, U32 projVelocity,
                      S32 projLiveTime, F32 damageAmount, F32 damageSelfMultiplier, bool canDamageTeammate,
                      S32 projectileType)
{
   WeaponInfo info;
   info.name = StringTableEntry(name);
   info.fireDelay = fireDelay;
   info.minEnergy = minEnergy;
   info.drainEnergy = drainEnergy;
   info.projVelocity = projVelocity;
   info.projLiveTime = projLiveTime;
   info.damageAmount = damageAmount;
   info.damageSelfMultiplier = damageSelfMultiplier;
   info.canDamageTeammate = canDamageTeammate;
   info.projectileType = projectileType;
   return info;
}

}  // namespace

void initWeaponInfo()
{
   // Row order must match the WeaponType values, since getWeaponInfo() indexes by them. With
   // health from 0 to 1, five Phaser hits of 0.21 add up to 1.05, more than full health.
   gWeapons[0] = makeWeapon("Phaser", 100, 500, 500, 600, 1000, 0.21f, 0, false, 0);
   gWeapons[1] = makeWeapon("Bouncer", 100, 1800, 1800, 540, 1500, 0.15f, 0.5f, false, 1);
   gWeapons[2] = makeWeapon("Triple", 200, 1700, 1700, 550, 850, 0.14f, 0, false, 2);
   gWeapons[3] = makeWeapon("Burst", 700, 5000, 5000, 500, 1000, 0.5f, 1.0f, false, 5);
   // Style 5 lies past the four rows of gProjInfo, so it must not be used as an index there.
   gWeapons[4] = makeWeapon("Heat Seeker", 700, 5000, 5000, 100, 6000, 0.12f, 1.0f, false, 5);
   gWeapons[5] = makeWeapon("Mine", 900, 55000, 55000, 500, -1, 0.5f, 1.0f, true, 5);
   gWeapons[6] = makeWeapon("Turret", 150, 0, 0, 800, 800, 0.11f, 1.0f, true, 3);
   gWeapons[7] = makeWeapon("Spy Bug", 800, 50000, 50000, 800, -1, 0, 0, true, 5);

   // Starting again from 0 means that a second call cannot keep a maximum from older rows.
   gMaxFireDelay = 0;
   for(const WeaponInfo &weapon : gWeapons)
      if(weapon.fireDelay > gMaxFireDelay)
         gMaxFireDelay = weapon.fireDelay;
}

ProjectileInfo::ProjectileInfo()
{
   for(Color &c : sparkColors)
      c.set(1, 1, 1);
   for(Color &c : projColors)
      c.set(1, 1, 1);
}

ProjectileInfo::ProjectileInfo(const Color &spark1, const Color &spark2, const Color &spark3, const Color &spark4,
                               const Color &proj1, const Color &proj2, F32 scaleFactor, S32 fire, S32 impact)
   : ProjectileInfo()
{
   sparkColors[0] = spark1;
   sparkColors[1] = spark2;
   sparkColors[2] = spark3;
   sparkColors[3] = spark4;
   projColors[0] = proj1;
   projColors[1] = proj2;
   scale = scaleFactor;
   fireSound = fire;
   impactSound = impact;
}

void initProjectileInfo()
{
   // The last two numbers are cast to SoundProfile when a bullet appears or hits, so they must
   // keep matching that enumeration.
   gProjInfo[0] = ProjectileInfo(Color(1, 0, 1), Color(1, 1, 1), Color(0, 0, 1), Color(1, 0, 0), Color(1, 0, 0.5f),
                                 Color(0.5f, 0, 1), 1.0f, 4, 5);
   gProjInfo[1] = ProjectileInfo(Color(1, 1, 0), Color(1, 0, 0), Color(1, 0.5f, 0), Color(1, 1, 1), Color(1, 1, 0),
                                 Color(1, 0, 0), 1.3f, 6, 7);
   gProjInfo[2] = ProjectileInfo(Color(0, 0, 1), Color(0, 1, 0), Color(0, 0.5f, 1), Color(0, 1, 0.5f),
                                 Color(0, 0.5f, 1), Color(0, 1, 0.5f), 0.7f, 8, 9);
   gProjInfo[3] = ProjectileInfo(Color(0, 1, 1), Color(1, 1, 0), Color(0, 1, 0.5f), Color(0.5f, 1, 0),
                                 Color(0.5f, 1, 0), Color(0, 1, 0.5f), 0.6f, 10, 11);
}

namespace {

// The tables are built before main, after the definitions above (same file: definition order).
struct TableInitialiser {
   // Static objects in other source files may be built earlier than this one, so their
   // constructors must not read the tables.
   TableInitialiser()
   {
      initWeaponInfo();
      initProjectileInfo();
   }
} gTableInitialiser;

}  // namespace

}  // namespace Orv
