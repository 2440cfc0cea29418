// The script classes of a robot's interpreter, registered in this order: "LuaUtil", "GameInfo",
// "TeamInfo", "PlayerInfo", "WeaponInfo", "ModuleInfo", "Loadout", then the robot's own
// "LuaRobot" (the robot registers it between the two halves), then "Ship" and the level objects
// ("RepairItem", "ResourceItem", "TestItem", "Asteroid", "Turret", "Teleporter",
// "ForceFieldProjector", "FlagItem", "SoccerBallItem", "EnergyItem", "ProjectileItem",
// "MineItem", "SpyBugItem", "GoalZone", "LoadoutZone", "NexusObject", "CoreItem").
#pragma once

struct lua_State;

namespace Orv {

class RobotScriptClasses {
public:
   /// "LuaUtil" .. "Loadout".
   static void registerBeforeRobot(lua_State *L);
   /// "Ship" .. "CoreItem".
   static void registerAfterRobot(lua_State *L);
};

}  // namespace Orv
