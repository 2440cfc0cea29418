/*
 * Gives scripts the "Asteroid" class. Static initialization enters its push and check functions in
 * LuaItemRegistry under AsteroidType, luaMethods lists what a script may call, and both size
 * queries answer nil when getTarget returns null.
 */
#include "script/bindings/LuaAsteroid.h"

namespace Orv {

using namespace Wexor;

namespace {

const bool gRegistered =
   LuaItemRegistry::add(AsteroidType, &pushThroughFace<LuaAsteroid>, &checkThroughFace<LuaAsteroid>);

}  // namespace

const char *const LuaAsteroid::luaClassName = "Asteroid";

const LuaMethodEntry<LuaAsteroid> LuaAsteroid::luaMethods[] = {
   {"getClassID", &LuaAsteroid::getClassID},
   {"getLoc", &LuaAsteroid::getLoc},
   {"getRad", &LuaAsteroid::getRad},
   {"getVel", &LuaAsteroid::getVel},
   {"getTeamIndx", &LuaAsteroid::getTeamIndx},
   {"getSize", &LuaAsteroid::getSize},
   {"getSizeCount", &LuaAsteroid::getSizeCount},
   {nullptr, nullptr},
};

LuaAsteroid::LuaAsteroid(lua_State *L)
   : LuaItem<Asteroid>(LuaLevelObjects::make<Asteroid>("Asteroid", "Asteroid constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

S32 LuaAsteroid::getSize(lua_State *L)
{
   // The number rises as the size left falls: 3 left gives 0, 1 left gives 2.
   Asteroid *asteroid = getTarget();
   return asteroid ? pushIntResult(L, 3 - asteroid->getSizeLeft()) : pushNilResult(L);
}

S32 LuaAsteroid::getSizeCount(lua_State *L)
{
   return getTarget() ? pushIntResult(L, 3) : pushNilResult(L);
}

}  // namespace Orv
