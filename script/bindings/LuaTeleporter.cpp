/*
 * Lets scripts query a teleporter as they would an item: the position is its first vertex, the
 * radius is the trigger radius, and the team is a constant.
 */
#include "script/bindings/LuaTeleporter.h"

namespace Orv {

using namespace Wexor;

namespace {

const bool gRegistered =
   LuaItemRegistry::add(TeleportType, &pushThroughFace<LuaTeleporter>, &checkThroughFace<LuaTeleporter>);

}  // namespace

const char *const LuaTeleporter::luaClassName = "Teleporter";

// Naming the members through LuaTeleporter picks this class's own getLoc, getRad, getVel and
// getTeamIndx over the base's; getClassID is inherited.
const LuaMethodEntry<LuaTeleporter> LuaTeleporter::luaMethods[] = {
   {"getClassID", &LuaTeleporter::getClassID},   {"getLoc", &LuaTeleporter::getLoc},
   {"getRad", &LuaTeleporter::getRad},           {"getVel", &LuaTeleporter::getVel},
   {"getTeamIndx", &LuaTeleporter::getTeamIndx}, {nullptr, nullptr},
};

LuaTeleporter::LuaTeleporter(lua_State *L)
   : LuaItem<Teleporter>(LuaLevelObjects::make<Teleporter>("Teleporter", "Teleporter constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

S32 LuaTeleporter::getLoc(lua_State *L)
{
   Teleporter *teleporter = getTarget();
   return teleporter ? pushVecResult(L, teleporter->getVert(0)) : pushNilResult(L);
}

S32 LuaTeleporter::getRad(lua_State *L)
{
   return getTarget() ? pushFloatResult(L, Teleporter::TriggerRadius) : pushNilResult(L);
}

S32 LuaTeleporter::getTeamIndx(lua_State *L)
{
   // Zero is a real answer, given while the teleporter exists; nil is kept for a missing one.
   return getTarget() ? pushIntResult(L, 0) : pushNilResult(L);
}

}  // namespace Orv
