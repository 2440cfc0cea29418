/*
 * Binds the two pick-up classes, which differ only in target type, name and registry entry. Their
 * shared visibility query lives in the LuaPickupItem template, and each class has its own method
 * table because the entries are pointers to members of that class.
 */
#include "script/bindings/LuaPickupItem.h"

namespace Orv {

using namespace Wexor;

namespace {

// The energy item's add is evaluated only if the repair item's add returned true, so the order of
// the two matters.
const bool gRegistered =
   LuaItemRegistry::add(RepairItemType, &pushThroughFace<LuaRepairItem>, &checkThroughFace<LuaRepairItem>) &&
   LuaItemRegistry::add(EnergyItemType, &pushThroughFace<LuaEnergyItem>, &checkThroughFace<LuaEnergyItem>);

}  // namespace

const char *const LuaRepairItem::luaClassName = "RepairItem";

const LuaMethodEntry<LuaRepairItem> LuaRepairItem::luaMethods[] = {
   {"getClassID", &LuaRepairItem::getClassID},
   {"getLoc", &LuaRepairItem::getLoc},
   {"getRad", &LuaRepairItem::getRad},
   {"getVel", &LuaRepairItem::getVel},
   {"getTeamIndx", &LuaRepairItem::getTeamIndx},
   {"isVis", &LuaRepairItem::isVis},
   {nullptr, nullptr},
};

// make checks the built object's dynamic type and deletes a mismatch before reporting it, so the
// base receives a RepairItem to own.
LuaRepairItem::LuaRepairItem(lua_State *L)
   : LuaPickupItem<RepairItem>(LuaLevelObjects::make<RepairItem>("RepairItem", "RepairItem constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

const char *const LuaEnergyItem::luaClassName = "EnergyItem";

const LuaMethodEntry<LuaEnergyItem> LuaEnergyItem::luaMethods[] = {
   {"getClassID", &LuaEnergyItem::getClassID},
   {"getLoc", &LuaEnergyItem::getLoc},
   {"getRad", &LuaEnergyItem::getRad},
   {"getVel", &LuaEnergyItem::getVel},
   {"getTeamIndx", &LuaEnergyItem::getTeamIndx},
   {"isVis", &LuaEnergyItem::isVis},
   {nullptr, nullptr},
};

LuaEnergyItem::LuaEnergyItem(lua_State *L)
   : LuaPickupItem<EnergyItem>(LuaLevelObjects::make<EnergyItem>("EnergyItem", "EnergyItem constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

}  // namespace Orv
