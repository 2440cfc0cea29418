/*
 * Binds mines and spy bugs for scripts, with the weapon query shared through the LuaPlantedItem
 * template. One static initializer registers both types, the spy bug's add running only after the
 * mine's has returned true.
 */
#include "script/bindings/LuaPlantedItem.h"

namespace Orv {

using namespace Wexor;

namespace {

const bool gRegistered = LuaItemRegistry::add(MineType, &pushThroughFace<LuaMine>, &checkThroughFace<LuaMine>) &&
   LuaItemRegistry::add(SpyBugType, &pushThroughFace<LuaSpyBug>, &checkThroughFace<LuaSpyBug>);

}  // namespace

const char *const LuaMine::luaClassName = "MineItem";

const LuaMethodEntry<LuaMine> LuaMine::luaMethods[] = {
   {"getClassID", &LuaMine::getClassID},
   {"getLoc", &LuaMine::getLoc},
   {"getRad", &LuaMine::getRad},
   {"getVel", &LuaMine::getVel},
   {"getTeamIndx", &LuaMine::getTeamIndx},
   {"getWeapon", &LuaMine::getWeapon},
   {nullptr, nullptr},
};

// Two names are in play: "Mine" is the level keyword that selects the object to build, while
// "MineItem" is the script's class name and the one used in error messages.
LuaMine::LuaMine(lua_State *L) : LuaPlantedItem<Mine>(LuaLevelObjects::make<Mine>("Mine", "MineItem constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

const char *const LuaSpyBug::luaClassName = "SpyBugItem";

const LuaMethodEntry<LuaSpyBug> LuaSpyBug::luaMethods[] = {
   {"getClassID", &LuaSpyBug::getClassID},
   {"getLoc", &LuaSpyBug::getLoc},
   {"getRad", &LuaSpyBug::getRad},
   {"getVel", &LuaSpyBug::getVel},
   {"getTeamIndx", &LuaSpyBug::getTeamIndx},
   {"getWeapon", &LuaSpyBug::getWeapon},
   {nullptr, nullptr},
};

// As with the mine, the level keyword "SpyBug" differs from the script name "SpyBugItem", and the
// two must not be swapped.
LuaSpyBug::LuaSpyBug(lua_State *L)
   : LuaPlantedItem<SpyBug>(LuaLevelObjects::make<SpyBug>("SpyBug", "SpyBugItem constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

}  // namespace Orv
