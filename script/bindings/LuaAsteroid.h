// "Asteroid": getSize is 3 minus the size left, getSizeCount always 3. Its script constructor builds the object the
// level loader makes for "Asteroid", owned by the script.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

#include "objects/items/Asteroid.h"

namespace Orv {

class LuaAsteroid : public LuaItem<Asteroid> {
public:
   LuaAsteroid(Asteroid *target, bool ownsTarget) : LuaItem<Asteroid>(target, ownsTarget) {}
   explicit LuaAsteroid(lua_State *L);

   Wexor::S32 getSize(lua_State *L);
   Wexor::S32 getSizeCount(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaAsteroid> luaMethods[];
};

}  // namespace Orv
