// "GoalZone": a polygon zone (its centroid, radius 0, no velocity) with the has-flag mark. Its script constructor
// builds the object the level loader makes for "GoalZone", owned by the script.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

#include "objects/zones/GoalZone.h"

namespace Orv {

class LuaGoalZone : public LuaItem<GoalZone> {
public:
   LuaGoalZone(GoalZone *target, bool ownsTarget) : LuaItem<GoalZone>(target, ownsTarget) {}
   explicit LuaGoalZone(lua_State *L);

   Wexor::S32 getLoc(lua_State *L) { return LuaLevelObjects::getPolygonLoc(L, getTarget()); }
   Wexor::S32 getRad(lua_State *L) { return LuaLevelObjects::getZeroRad(L, getTarget()); }
   Wexor::S32 getVel(lua_State *L) { return LuaLevelObjects::getZeroVel(L, getTarget()); }

   Wexor::S32 hasFlag(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaGoalZone> luaMethods[];
};

}  // namespace Orv
