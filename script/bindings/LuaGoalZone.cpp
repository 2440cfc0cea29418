/*
 * Exposes goal zones to scripts as "GoalZone", registered under GoalZoneType during static
 * initialization, with a flag query added to the item queries.
 */
#include "script/bindings/LuaGoalZone.h"

namespace Orv {

using namespace Wexor;

namespace {

const bool gRegistered =
   LuaItemRegistry::add(GoalZoneType, &pushThroughFace<LuaGoalZone>, &checkThroughFace<LuaGoalZone>);

}  // namespace

const char *const LuaGoalZone::luaClassName = "GoalZone";

// Name lookup through LuaGoalZone picks the class's own getLoc, getRad and getVel, which answer
// for a polygon. The null pair ends the table, so new entries go before it.
const LuaMethodEntry<LuaGoalZone> LuaGoalZone::luaMethods[] = {
   {"getClassID", &LuaGoalZone::getClassID},
   {"getLoc", &LuaGoalZone::getLoc},
   {"getRad", &LuaGoalZone::getRad},
   {"getVel", &LuaGoalZone::getVel},
   {"getTeamIndx", &LuaGoalZone::getTeamIndx},
   {"hasFlag", &LuaGoalZone::hasFlag},
   {nullptr, nullptr},
};

LuaGoalZone::LuaGoalZone(lua_State *L)
   : LuaItem<GoalZone>(LuaLevelObjects::make<GoalZone>("GoalZone", "GoalZone constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

S32 LuaGoalZone::hasFlag(lua_State *L)
{
   GoalZone *zone = getTarget();
   return zone ? pushBoolResult(L, zone->hasFlag()) : pushNilResult(L);
}

}  // namespace Orv
