/*
 * Defines the table of module data. Row order must match ShipModule's values, since getModuleInfo
 * and the ship code index it by them.
 */
#include "objects/ship/ModuleInfo.h"

namespace Orv {

// Drains are per second, costs per use: a Shield held for 20 ms takes 540 energy.
const ModuleInfo gModuleInfo[ModuleCount] = {
   {"Shield", 27000, 0, ModulePrimaryUseType::ModulePrimaryUseActive, false, 0, "Shield Generator", ""},
   {"Turbo", 15000, 0, ModulePrimaryUseType::ModulePrimaryUseActive, true, 0, "Turbo Boost", ""},
   {"Sensor", 8000, 0, ModulePrimaryUseType::ModulePrimaryUseHybrid, true, 35000, "Enhanced Sensor", ""},
   {"Repair", 15000, 0, ModulePrimaryUseType::ModulePrimaryUseActive, false, 0, "Repair Module", ""},
   {"Engineer", 0, 75000, ModulePrimaryUseType::ModulePrimaryUseActive, false, 0, "Engineer", ""},
   {"Cloak", 8000, 0, ModulePrimaryUseType::ModulePrimaryUseActive, false, 0, "Cloak Field Modulator", ""},
   {"Armor", 0, 0, ModulePrimaryUseType::ModulePrimaryUsePassive, false, 0, "Armor", "(makes ship harder to control)"},
};

}  // namespace Orv
