// "LuaRobot": a robot script's own robot. The script makes it (the helper script does, once:
// LuaRobot(Robot)); it binds to the robot of its own interpreter whatever value it is handed (a
// light userdata from a script could name any memory), points the robot at itself and registers
// the robot's global constants. It answers the "Ship" queries for its robot, and steers it by
// writing the robot's current move, which the next tick applies; it also subscribes its
// interpreter to events, chats, and finds its way and aims (script/robots/RobotNavigator.h).
//
// Once the robot is gone every query answers nil and every request does nothing.
#pragma once

#include "script/LuaEventManager.h"
#include "script/LuaShip.h"

namespace Orv {

class Robot;

class LuaRobot : public LuaShip {
public:
   /// The script constructor: the interpreter's robot; refused (a LuaException) in an interpreter
   /// that belongs to no robot.
   explicit LuaRobot(lua_State *L);
   /// Leaves every event it subscribed to, and tells its robot it is gone.
   ~LuaRobot() override;

   Robot *getRobot() const;
   /// The robot is being destroyed: from now on this answers as a gone ship.
   void detachRobot();

   /// The global constants every robot script sees (teams, object types, modules, weapons, game
   /// types, scoring events, events, engineered objects).
   static void registerConstants(lua_State *L);

   // ---- queries ---------------------------------------------------------------------------------
   Wexor::S32 getClassID(lua_State *L);
   Wexor::S32 getCPUTime(lua_State *L);
   Wexor::S32 getTime(lua_State *L);
   Wexor::S32 isModActive(lua_State *L);
   Wexor::S32 getFlagCount(lua_State *L);

   // ---- zones, searching and aiming (RobotNavigator) --------------------------------------------
   Wexor::S32 getZoneCenter(lua_State *L);
   Wexor::S32 getGatewayFromZoneToZone(lua_State *L);
   Wexor::S32 getZoneCount(lua_State *L);
   Wexor::S32 getCurrentZone(lua_State *L);
   Wexor::S32 hasLosPt(lua_State *L);
   Wexor::S32 getWaypoint(lua_State *L);
   Wexor::S32 findItems(lua_State *L);
   Wexor::S32 findGlobalItems(lua_State *L);
   Wexor::S32 getFiringSolution(lua_State *L);
   Wexor::S32 getInterceptCourse(lua_State *L);

   // ---- steering --------------------------------------------------------------------------------
   Wexor::S32 setAngle(lua_State *L);
   Wexor::S32 setAnglePt(lua_State *L);
   Wexor::S32 getAnglePt(lua_State *L);
   Wexor::S32 setThrust(lua_State *L);
   Wexor::S32 setThrustPt(lua_State *L);
   Wexor::S32 setThrustToPt(lua_State *L);
   Wexor::S32 fire(lua_State *L);
   Wexor::S32 setWeapon(lua_State *L);
   Wexor::S32 setWeaponIndex(lua_State *L);
   Wexor::S32 hasWeapon(lua_State *L);
   Wexor::S32 activateModule(lua_State *L);
   Wexor::S32 activateModuleIndex(lua_State *L);
   Wexor::S32 copyMoveFromObject(lua_State *L);
   Wexor::S32 dropItem(lua_State *L);

   // ---- loadouts, engineering, events and chat --------------------------------------------------
   Wexor::S32 setReqLoadout(lua_State *L);
   Wexor::S32 setCurrLoadout(lua_State *L);
   Wexor::S32 engineerDeployObject(lua_State *L);
   Wexor::S32 subscribe(lua_State *L);
   Wexor::S32 unsubscribe(lua_State *L);
   Wexor::S32 globalMsg(lua_State *L);
   Wexor::S32 teamMsg(lua_State *L);

   bool isSubscribedTo(LuaEventType event) const { return mSubscriptions[Wexor::S32(event)]; }

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaRobot> luaMethods[];

private:
   /// findItems and findGlobalItems: the found objects of the given types as a table.
   Wexor::S32 pushFoundItems(lua_State *L, bool global);
   /// The angle from the robot's actual position to the point.
   Wexor::F32 angleTo(const Point &point) const;
   Wexor::S32 sendChat(lua_State *L, bool global, const char *methodName);

   lua_State *mInterpreter = nullptr;  ///< the main thread of the interpreter that made it
   bool mSubscriptions[LuaEventManager::EventTypes] = {};
};

}  // namespace Orv
