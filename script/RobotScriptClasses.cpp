/*
 * Registers the script classes that robots use in one interpreter, in two groups. Neither group
 * contains a robot class, so the caller has to register that itself, between the two calls as
 * their names say. Both functions work only on the interpreter passed in, so each new one needs
 * both calls again.
 */
#include "script/RobotScriptClasses.h"

#include "script/LuaGameInfo.h"
#include "script/LuaLoadout.h"
#include "script/LuaModuleInfo.h"
#include "script/LuaPlayerInfo.h"
#include "script/LuaShip.h"
#include "script/LuaTeamInfo.h"
#include "script/LuaUtil.h"
#include "script/LuaWeaponInfo.h"
#include "script/bindings/LuaAsteroid.h"
#include "script/bindings/LuaCoreItem.h"
#include "script/bindings/LuaEngineeredItem.h"
#include "script/bindings/LuaFlagItem.h"
#include "script/bindings/LuaGoalZone.h"
#include "script/bindings/LuaLoadoutZone.h"
#include "script/bindings/LuaNexusObject.h"
#include "script/bindings/LuaPickupItem.h"
#include "script/bindings/LuaPlantedItem.h"
#include "script/bindings/LuaProjectile.h"
#include "script/bindings/LuaResourceItem.h"
#include "script/bindings/LuaSoccerBallItem.h"
#include "script/bindings/LuaTeleporter.h"
#include "script/bindings/LuaTestItem.h"

namespace Orv {

// These classes cover the utilities, game, teams, players, weapons, modules and loadouts.
// LuaScriptRunner has script classes registered before any library is opened, so registration
// cannot count on Lua's own libraries being there.
void RobotScriptClasses::registerBeforeRobot(lua_State *L)
{
   LuaBinder<LuaUtil>::registerClass(L);
   LuaBinder<LuaGameInfo>::registerClass(L);
   LuaBinder<LuaTeamInfo>::registerClass(L);
   LuaBinder<LuaPlayerInfo>::registerClass(L);
   LuaBinder<LuaWeaponInfo>::registerClass(L);
   LuaBinder<LuaModuleInfo>::registerClass(L);
   LuaBinder<LuaLoadout>::registerClass(L);
}

// LuaShip also serves robots, as its registry entries show. A new item class needs its line here
// as well as its header above; some headers, such as the one for planted items, do not share a
// class's name.
void RobotScriptClasses::registerAfterRobot(lua_State *L)
{
   LuaBinder<LuaShip>::registerClass(L);
   LuaBinder<LuaRepairItem>::registerClass(L);
   LuaBinder<LuaResourceItem>::registerClass(L);
   LuaBinder<LuaTestItem>::registerClass(L);
   LuaBinder<LuaAsteroid>::registerClass(L);
   LuaBinder<LuaTurret>::registerClass(L);
   LuaBinder<LuaTeleporter>::registerClass(L);
   LuaBinder<LuaForceFieldProjector>::registerClass(L);
   LuaBinder<LuaFlagItem>::registerClass(L);
   LuaBinder<LuaSoccerBallItem>::registerClass(L);
   LuaBinder<LuaEnergyItem>::registerClass(L);
   LuaBinder<LuaProjectile>::registerClass(L);
   LuaBinder<LuaMine>::registerClass(L);
   LuaBinder<LuaSpyBug>::registerClass(L);
   LuaBinder<LuaGoalZone>::registerClass(L);
   LuaBinder<LuaLoadoutZone>::registerClass(L);
   LuaBinder<LuaNexusObject>::registerClass(L);
   LuaBinder<LuaCoreItem>::registerClass(L);
}

}  // namespace Orv
