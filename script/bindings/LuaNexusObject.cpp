/*
 * Exposes the Nexus to scripts as "NexusObject", registered under NexusType during static
 * initialization, with the polygon answers in place of the usual location, radius and velocity.
 */
#include "script/bindings/LuaNexusObject.h"

namespace Orv {

using namespace Wexor;

namespace {

const bool gRegistered =
   LuaItemRegistry::add(NexusType, &pushThroughFace<LuaNexusObject>, &checkThroughFace<LuaNexusObject>);

}  // namespace

const char *const LuaNexusObject::luaClassName = "NexusObject";

const LuaMethodEntry<LuaNexusObject> LuaNexusObject::luaMethods[] = {
   {"getClassID", &LuaNexusObject::getClassID},   {"getLoc", &LuaNexusObject::getLoc},
   {"getRad", &LuaNexusObject::getRad},           {"getVel", &LuaNexusObject::getVel},
   {"getTeamIndx", &LuaNexusObject::getTeamIndx}, {nullptr, nullptr},
};

// The true flag makes this face the owner of the new object, which no level holds at this point.
LuaNexusObject::LuaNexusObject(lua_State *L)
   : LuaItem<NexusObject>(LuaLevelObjects::make<NexusObject>("NexusObject", "NexusObject constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

}  // namespace Orv
