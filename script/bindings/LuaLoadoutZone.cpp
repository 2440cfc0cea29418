/*
 * Exposes loadout zones to scripts as "LoadoutZone", registered under LoadoutZoneType during
 * static initialization. It adds no query of its own beyond the polygon answers for place, radius
 * and velocity.
 */
#include "script/bindings/LuaLoadoutZone.h"

namespace Orv {

using namespace Wexor;

namespace {

const bool gRegistered =
   LuaItemRegistry::add(LoadoutZoneType, &pushThroughFace<LuaLoadoutZone>, &checkThroughFace<LuaLoadoutZone>);

}  // namespace

const char *const LuaLoadoutZone::luaClassName = "LoadoutZone";

const LuaMethodEntry<LuaLoadoutZone> LuaLoadoutZone::luaMethods[] = {
   {"getClassID", &LuaLoadoutZone::getClassID},   {"getLoc", &LuaLoadoutZone::getLoc},
   {"getRad", &LuaLoadoutZone::getRad},           {"getVel", &LuaLoadoutZone::getVel},
   {"getTeamIndx", &LuaLoadoutZone::getTeamIndx}, {nullptr, nullptr},
};

// L is not read, so arguments given by the script have no effect here.
LuaLoadoutZone::LuaLoadoutZone(lua_State *L)
   : LuaItem<LoadoutZone>(LuaLevelObjects::make<LoadoutZone>("LoadoutZone", "LoadoutZone constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

}  // namespace Orv
