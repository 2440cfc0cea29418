// "NexusObject": the Nexus of the Nexus game, a polygon zone (its centroid, radius 0, no
// velocity). Its script constructor builds the object the level loader makes for "NexusObject",
// owned by the script.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

#include "gametypes/NexusObject.h"

namespace Orv {

class LuaNexusObject : public LuaItem<NexusObject> {
public:
   LuaNexusObject(NexusObject *target, bool ownsTarget) : LuaItem<NexusObject>(target, ownsTarget) {}
   explicit LuaNexusObject(lua_State *L);

   Wexor::S32 getLoc(lua_State *L) { return LuaLevelObjects::getPolygonLoc(L, getTarget()); }
   Wexor::S32 getRad(lua_State *L) { return LuaLevelObjects::getZeroRad(L, getTarget()); }
   Wexor::S32 getVel(lua_State *L) { return LuaLevelObjects::getZeroVel(L, getTarget()); }

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaNexusObject> luaMethods[];
};

}  // namespace Orv
