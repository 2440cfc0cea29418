// "MineItem" and "SpyBugItem": planted grenades, answering as "ProjectileItem" does (the five
// item queries and getWeapon: 5 for a mine, 7 for a spy bug). Their script constructors build the
// objects the level loader makes for "Mine" and "SpyBug", owned by the script.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

#include "objects/weapons/Mine.h"
#include "objects/weapons/SpyBug.h"

namespace Orv {

template <class Target> class LuaPlantedItem : public LuaItem<Target> {
public:
   LuaPlantedItem(Target *target, bool ownsTarget) : LuaItem<Target>(target, ownsTarget) {}

   /// The weapon that plants it.
   Wexor::S32 getWeapon(lua_State *L)
   {
      Target *item = this->getTarget();
      return item ? LuaObject::pushIntResult(L, Wexor::S32(item->getWeaponType())) : LuaObject::pushNilResult(L);
   }
};

class LuaMine : public LuaPlantedItem<Mine> {
public:
   LuaMine(Mine *target, bool ownsTarget) : LuaPlantedItem<Mine>(target, ownsTarget) {}
   explicit LuaMine(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaMine> luaMethods[];
};

class LuaSpyBug : public LuaPlantedItem<SpyBug> {
public:
   LuaSpyBug(SpyBug *target, bool ownsTarget) : LuaPlantedItem<SpyBug>(target, ownsTarget) {}
   explicit LuaSpyBug(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaSpyBug> luaMethods[];
};

}  // namespace Orv
