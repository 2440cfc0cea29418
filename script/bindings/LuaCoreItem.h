// "CoreItem": a team's core in the Core game, with getHealth (the sum of its ten panels' health,
// not divided by the starting health) on top of the five item queries. Its script constructor
// builds the object the level loader makes for "CoreItem", owned by the script.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

#include "gametypes/CoreItem.h"

namespace Orv {

class LuaCoreItem : public LuaItem<CoreItem> {
public:
   LuaCoreItem(CoreItem *target, bool ownsTarget) : LuaItem<CoreItem>(target, ownsTarget) {}
   explicit LuaCoreItem(lua_State *L);

   Wexor::S32 getHealth(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaCoreItem> luaMethods[];
};

}  // namespace Orv
