// The weapon, projectile-style and module tables as the rest of the game reads them.
#include "objects/ship/ModuleInfo.h"
#include "objects/weapons/WeaponInfo.h"

#include <gtest/gtest.h>

#include <string>

using namespace Orv;
using namespace Wexor;

// Checks literal values in the weapon, projectile-style and module tables, reached both by array
// index and through the getWeaponInfo and getModuleInfo lookups. The tests only read and share no
// state, so they can run in any order. Expected arrays sized by WeaponCount and
// ProjectileStyleCount follow the tables' row order, so moving a row fails here just as changing a
// value does.
TEST(WeaponTables, MaxFireDelayIsTheMinesFromTheTable)
{
   EXPECT_EQ(gMaxFireDelay, 900u);
   EXPECT_EQ(getWeaponInfo(WeaponType::WeaponMine).fireDelay, gMaxFireDelay);
   // The mine above reaches the maximum and this loop shows that no row exceeds it; a slower
   // weapon would need a new gMaxFireDelay.
   for(const WeaponInfo &weapon : gWeapons)
      EXPECT_LE(weapon.fireDelay, gMaxFireDelay) << weapon.name.getString();
}

TEST(WeaponTables, RowsThatOtherRulesDependOn)
{
   // Names are the preset words; the bullet weapons name a projectile style, the others 5.
   const char *names[WeaponCount] = {"Phaser",      "Bouncer", "Triple", "Burst",
                                     "Heat Seeker", "Mine",    "Turret", "Spy Bug"};
   // Indexed by weapon, not by style: the Turret, weapon 6, uses style 3, while Burst, weapon 3,
   // has none.
   const int styles[WeaponCount] = {0, 1, 2, 5, 5, 5, 3, 5};
   for(int i = 0; i < WeaponCount; i++) {
      SCOPED_TRACE(names[i]);
      EXPECT_STREQ(gWeapons[i].name.getString(), names[i]);
      EXPECT_EQ(gWeapons[i].projectileType, styles[i]);
   }
   // Exact float equality, so the suffix matters: the double 0.21 would not equal the float in the
   // table.
   EXPECT_EQ(getWeaponInfo(WeaponType::WeaponPhaser).damageAmount, 0.21f);
   EXPECT_EQ(getWeaponInfo(WeaponType::WeaponBurst).projLiveTime, 1000);
   EXPECT_EQ(getWeaponInfo(WeaponType::WeaponMine).projLiveTime, -1);
   EXPECT_TRUE(getWeaponInfo(WeaponType::WeaponTurret).canDamageTeammate);
   EXPECT_FALSE(getWeaponInfo(WeaponType::WeaponBounce).canDamageTeammate);
}

TEST(WeaponTables, ProjectileStylesAndTheirSounds)
{
   const int fire[ProjectileStyleCount] = {4, 6, 8, 10};
   const int impact[ProjectileStyleCount] = {5, 7, 9, 11};
   const float scale[ProjectileStyleCount] = {1.0f, 1.3f, 0.7f, 0.6f};
   // Both sound numbers step by two per style: style 2 fires with 8 and hits with 9.
   for(int i = 0; i < ProjectileStyleCount; i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(gProjInfo[i].fireSound, fire[i]);
      EXPECT_EQ(gProjInfo[i].impactSound, impact[i]);
      EXPECT_EQ(gProjInfo[i].scale, scale[i]);
   }
   EXPECT_EQ(gProjInfo[0].sparkColors[0].toRGBString(), "1 0 1");
   EXPECT_EQ(gProjInfo[3].projColors[1].toRGBString(), "0 1 0.5");
   // A style made without arguments is white all over.
   ProjectileInfo blank;
   for(const Color &c : blank.sparkColors)
      EXPECT_EQ(c.toRGBString(), "1 1 1");
}

TEST(WeaponTables, Modules)
{
   EXPECT_STREQ(getModuleInfo(ShipModule::ModuleBoost).name, "Turbo");  // the preset word
   EXPECT_EQ(getModuleInfo(ShipModule::ModuleShield).primaryEnergyDrain, 27000);
   EXPECT_EQ(getModuleInfo(ShipModule::ModuleSensor).secondaryUseCost, 35000);
   EXPECT_EQ(getModuleInfo(ShipModule::ModuleSensor).primaryUseType, ModulePrimaryUseType::ModulePrimaryUseHybrid);
   EXPECT_EQ(getModuleInfo(ShipModule::ModuleArmor).primaryUseType, ModulePrimaryUseType::ModulePrimaryUsePassive);
   EXPECT_EQ(getModuleInfo(ShipModule::ModuleEngineer).primaryUseCost, 75000);
   EXPECT_STREQ(getModuleInfo(ShipModule::ModuleArmor).menuHelp, "(makes ship harder to control)");
}
