/*
 * Binds two wall-mounted classes whose common queries come from the LuaEngineeredItem template,
 * which takes the distance from the wall as its second argument. Each class adds its own name,
 * method table and constructor, while a single static initializer registers both.
 */
#include "script/bindings/LuaEngineeredItem.h"

namespace Orv {

using namespace Wexor;

namespace {

// The && runs the turret's add only after the projector's add has returned true.
const bool gRegistered = LuaItemRegistry::add(ForceFieldProjectorType, &pushThroughFace<LuaForceFieldProjector>,
                                              &checkThroughFace<LuaForceFieldProjector>) &&
   LuaItemRegistry::add(TurretType, &pushThroughFace<LuaTurret>, &checkThroughFace<LuaTurret>);

}  // namespace

const char *const LuaForceFieldProjector::luaClassName = "ForceFieldProjector";

// getLoc, getRad and getVel resolve to the template's versions here: an anchor at (100, 50) with
// normal (1, 0) is reported at (107, 50) with radius 7.
const LuaMethodEntry<LuaForceFieldProjector> LuaForceFieldProjector::luaMethods[] = {
   {"getClassID", &LuaForceFieldProjector::getClassID},
   {"getLoc", &LuaForceFieldProjector::getLoc},
   {"getRad", &LuaForceFieldProjector::getRad},
   {"getVel", &LuaForceFieldProjector::getVel},
   {"getTeamIndx", &LuaForceFieldProjector::getTeamIndx},
   {"getHealth", &LuaForceFieldProjector::getHealth},
   {"isActive", &LuaForceFieldProjector::isActive},
   {"getAngle", &LuaForceFieldProjector::getAngle},
   {nullptr, nullptr},
};

LuaForceFieldProjector::LuaForceFieldProjector(lua_State *L)
   : LuaEngineeredItem<ForceFieldProjector, 7>(
        LuaLevelObjects::make<ForceFieldProjector>("ForceFieldProjector", "ForceFieldProjector constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

const char *const LuaTurret::luaClassName = "Turret";

// With the turret's offset of 15, an anchor at (100, 50) with normal (1, 0) is reported at (115,
// 50).
const LuaMethodEntry<LuaTurret> LuaTurret::luaMethods[] = {
   {"getClassID", &LuaTurret::getClassID},   {"getLoc", &LuaTurret::getLoc},
   {"getRad", &LuaTurret::getRad},           {"getVel", &LuaTurret::getVel},
   {"getTeamIndx", &LuaTurret::getTeamIndx}, {"getHealth", &LuaTurret::getHealth},
   {"isActive", &LuaTurret::isActive},       {"getAngle", &LuaTurret::getAngle},
   {"getAngleAim", &LuaTurret::getAngleAim}, {nullptr, nullptr},
};

LuaTurret::LuaTurret(lua_State *L)
   : LuaEngineeredItem<Turret, 15>(LuaLevelObjects::make<Turret>("Turret", "Turret constructor"), true)
{
   (void)L;
   (void)gRegistered;
}

S32 LuaTurret::getAngleAim(lua_State *L)
{
   // The angle comes from the turret's aim, whereas getAngle is computed from the wall normal.
   Turret *turret = getTarget();
   return turret ? pushFloatResult(L, turret->getAimAngle()) : pushNilResult(L);
}

}  // namespace Orv
