// "LoadoutZone": a polygon zone (its centroid, radius 0, no velocity). Its script constructor builds the object the
// level loader makes for "LoadoutZone", owned by the script.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

#include "objects/zones/LoadoutZone.h"

namespace Orv {

class LuaLoadoutZone : public LuaItem<LoadoutZone> {
public:
   LuaLoadoutZone(LoadoutZone *target, bool ownsTarget) : LuaItem<LoadoutZone>(target, ownsTarget) {}
   explicit LuaLoadoutZone(lua_State *L);

   Wexor::S32 getLoc(lua_State *L) { return LuaLevelObjects::getPolygonLoc(L, getTarget()); }
   Wexor::S32 getRad(lua_State *L) { return LuaLevelObjects::getZeroRad(L, getTarget()); }
   Wexor::S32 getVel(lua_State *L) { return LuaLevelObjects::getZeroVel(L, getTarget()); }

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaLoadoutZone> luaMethods[];
};

}  // namespace Orv
