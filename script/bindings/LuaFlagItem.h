// "FlagItem": the flag of the flag games. Its script constructor builds the object the level loader makes for
// "FlagItem", owned by the script.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

#include "objects/items/FlagItem.h"

namespace Orv {

class LuaFlagItem : public LuaItem<FlagItem> {
public:
   LuaFlagItem(FlagItem *target, bool ownsTarget) : LuaItem<FlagItem>(target, ownsTarget) {}
   explicit LuaFlagItem(lua_State *L);

   /// True when the flag lies in a goal zone.
   Wexor::S32 isInCaptureZone(lua_State *L);
   /// The goal zone's value, nil when none.
   Wexor::S32 getCaptureZone(lua_State *L);
   Wexor::S32 isOnShip(lua_State *L);
   Wexor::S32 getShip(lua_State *L);
   /// The at-home mark.
   Wexor::S32 isInInitLoc(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaFlagItem> luaMethods[];
};

}  // namespace Orv
