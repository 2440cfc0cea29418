// "Teleporter": its intake, radius 50, no velocity, team 0. Its script constructor builds the object the level loader
// makes for "Teleporter", owned by the script.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

#include "objects/zones/Teleporter.h"

namespace Orv {

class LuaTeleporter : public LuaItem<Teleporter> {
public:
   LuaTeleporter(Teleporter *target, bool ownsTarget) : LuaItem<Teleporter>(target, ownsTarget) {}
   explicit LuaTeleporter(lua_State *L);

   /// The intake.
   Wexor::S32 getLoc(lua_State *L);
   Wexor::S32 getRad(lua_State *L);
   Wexor::S32 getVel(lua_State *L) { return LuaLevelObjects::getZeroVel(L, getTarget()); }
   Wexor::S32 getTeamIndx(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaTeleporter> luaMethods[];
};

}  // namespace Orv
