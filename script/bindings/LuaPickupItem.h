// "RepairItem" and "EnergyItem": the pick-ups, with isVis (whether the item is there to be
// collected, not waiting to come back) on top of the five item queries. Their script
// constructors build the objects the level loader makes for "RepairItem" and "EnergyItem", owned
// by the script.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

#include "objects/items/PickupItem.h"

namespace Orv {

/// The queries both pick-ups answer.
template <class Target> class LuaPickupItem : public LuaItem<Target> {
public:
   LuaPickupItem(Target *target, bool ownsTarget) : LuaItem<Target>(target, ownsTarget) {}

   Wexor::S32 isVis(lua_State *L)
   {
      Target *item = this->getTarget();
      return item ? LuaObject::pushBoolResult(L, item->isVisible()) : LuaObject::pushNilResult(L);
   }
};

class LuaRepairItem : public LuaPickupItem<RepairItem> {
public:
   LuaRepairItem(RepairItem *target, bool ownsTarget) : LuaPickupItem<RepairItem>(target, ownsTarget) {}
   explicit LuaRepairItem(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaRepairItem> luaMethods[];
};

class LuaEnergyItem : public LuaPickupItem<EnergyItem> {
public:
   LuaEnergyItem(EnergyItem *target, bool ownsTarget) : LuaPickupItem<EnergyItem>(target, ownsTarget) {}
   explicit LuaEnergyItem(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaEnergyItem> luaMethods[];
};

}  // namespace Orv
