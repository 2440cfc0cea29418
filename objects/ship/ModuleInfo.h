// The module table: the seven power modules a ship can carry, with their energy costs and the
// texts of the loadout menu. Constant data, indexed directly by ShipModule without range checks.
#pragma once

#include "net/Types.h"

namespace Orv {

/// Index into the module table. Module 1's table name is "Turbo", its constant ModuleBoost.
enum class ShipModule : Wexor::S32 {
   ModuleShield = 0,
   ModuleBoost = 1,
   ModuleSensor = 2,
   ModuleRepair = 3,
   ModuleEngineer = 4,
   ModuleCloak = 5,
   ModuleArmor = 6,
};

constexpr Wexor::S32 ModuleCount = 7;

enum class ModulePrimaryUseType {
   ModulePrimaryUseActive = 0,   ///< works while the player holds the module key
   ModulePrimaryUsePassive = 1,  ///< always on while in the loadout
   ModulePrimaryUseHybrid = 2,   ///< passive and active
};

/// One row of the module table.
struct ModuleInfo {
   const char *name;               ///< the word used in loadout presets
   Wexor::S32 primaryEnergyDrain;  ///< energy per second while the primary function is on
   Wexor::S32 primaryUseCost;      ///< energy of one use (the Engineer's deployment)
   ModulePrimaryUseType primaryUseType;
   bool hasSecondary;
   Wexor::S32 secondaryUseCost;  ///< energy of one secondary use
   const char *menuName;
   const char *menuHelp;
};

extern const ModuleInfo gModuleInfo[ModuleCount];

inline const ModuleInfo &getModuleInfo(ShipModule module)
{
   return gModuleInfo[Wexor::S32(module)];
}

}  // namespace Orv
