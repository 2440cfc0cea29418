/*
 * Lets a robot's Lua script question and steer its robot. A method reads and checks its arguments
 * on the Lua stack, looks the robot up through getRobot and pushes its answer. Steering goes
 * through the robot's current move, which is read whole, changed in part and written back, so
 * several calls combine into one move; weapon choice and loadouts act on the robot or its client
 * record directly. The object can outlast its robot: most queries then answer nil, and commands do
 * nothing. Event subscriptions are made under the interpreter kept at construction, and the
 * destructor withdraws them.
 */
#include "script/robots/LuaRobot.h"

#include "script/LuaException.h"
#include "script/LuaInterpreterState.h"
#include "script/LuaItemRegistry.h"
#include "script/LuaLoadout.h"
#include "script/LuaPlayerInfo.h"
#include "script/LuaScriptRunner.h"
#include "script/nav/BotNavMeshZone.h"
#include "script/robots/Robot.h"
#include "script/robots/RobotNavigator.h"
#include "script/robots/RobotPlayerInfo.h"

#include "core/GameRules.h"
#include "core/GridDatabase.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientInfo.h"
#include "net/Log.h"
#include "objects/weapons/WeaponInfo.h"

#include "script/lua/lua.h"

#include <algorithm>
#include <cmath>

namespace Orv {

using namespace Wexor;

namespace {

// One global variable of the script: its name and the whole number it holds.
struct Constant {
   const char *name;
   S32 value;
};

// The groups reuse the same numbers: 1 is ShipType, ModuleBoost, WeaponBounce and CTFGame alike,
// so a number has a meaning only for the method it is passed to. The values are plain literals, so
// a renumbered enum in the game must be carried over here by hand.
const Constant RobotConstants[] = {
   // teams
   {"NeutralTeamIndx", 0},
   {"HostileTeamIndx", -1},
   // object types
   {"ShipType", 1},
   {"BarrierType", 2},
   {"LineType", 4},
   {"ResourceItemType", 5},
   {"TextItemType", 6},
   {"ForceFieldType", 7},
   {"LoadoutZoneType", 8},
   {"TestItemType", 9},
   {"FlagType", 10},
   {"SpeedZoneType", 11},
   {"SlipZoneType", 12},
   {"BulletType", 13},
   {"MineType", 14},
   {"SpyBugType", 15},
   {"NexusType", 16},
   {"RobotType", 18},
   {"TeleportType", 19},
   {"GoalZoneType", 20},
   {"AsteroidType", 21},
   {"RepairItemType", 22},
   {"EnergyItemType", 23},
   {"SoccerBallItemType", 24},
   {"WormType", 25},
   {"TurretType", 26},
   {"ForceFieldProjectorType", 27},
   {"PolyWallType", 28},
   {"CoreType", 30},
   {"BotNavMeshZoneType", 64},
   {"WallItemType", 66},
   {"WallEdgeType", 67},
   {"WallSegmentType", 68},
   {"ShipSpawnType", 69},
   {"FlagSpawnType", 70},
   {"AsteroidSpawnType", 71},
   // modules
   {"ModuleShield", 0},
   {"ModuleBoost", 1},
   {"ModuleSensor", 2},
   {"ModuleRepair", 3},
   {"ModuleEngineer", 4},
   {"ModuleCloak", 5},
   {"ModuleArmor", 6},
   // weapons
   {"WeaponPhaser", 0},
   {"WeaponBounce", 1},
   {"WeaponTriple", 2},
   {"WeaponBurst", 3},
   {"WeaponMine", 5},
   {"WeaponTurret", 6},
   {"WeaponSpyBug", 7},
   // game types
   {"VexmatchGame", 0},
   {"CTFGame", 1},
   {"HTFGame", 2},
   {"NexusGame", 3},
   {"RabbitGame", 4},
   {"RetrieveGame", 5},
   {"SoccerGame", 6},
   {"ZoneControlGame", 7},
   {"CoreGame", 8},
   // scoring events
   {"KillEnemy", 0},
   {"KillSelf", 1},
   {"KillTeammate", 2},
   {"KillEnemyTurret", 3},
   {"KillOwnTurret", 4},
   {"KilledByAsteroid", 5},
   {"KilledByTurret", 6},
   {"CaptureFlag", 7},
   {"CaptureZone", 8},
   {"UncaptureZone", 9},
   {"HoldFlagInZone", 10},
   {"RemoveFlagFromEnemyZone", 11},
   {"RabbitHoldsFlag", 12},
   {"RabbitKilled", 13},
   {"RabbitKills", 14},
   {"ReturnFlagsToNexus", 15},
   {"ReturnFlagToZone", 16},
   {"LostFlag", 17},
   {"ReturnTeamFlag", 18},
   {"ScoreGoalEnemyTeam", 19},
   {"ScoreGoalHostileTeam", 20},
   {"ScoreGoalOwnTeam", 21},
   // events
   {"TickEvent", 0},
   {"ShipSpawnedEvent", 1},
   {"ShipKilledEvent", 2},
   {"PlayerJoinedEvent", 3},
   {"PlayerLeftEvent", 4},
   {"MsgReceivedEvent", 5},
   {"NexusOpenedEvent", 6},
   {"NexusClosedEvent", 7},
   // engineered objects
   {"EngineeredTurret", 0},
   {"EngineeredForceField", 1},
};

// The robot of the interpreter that runs this script, whatever the script passed.
Robot *interpretersRobot(lua_State *L)
{
   // The dynamic_cast also yields null when the interpreter is run by something other than a
   // robot, so the constructor needs just one test for both cases.
   LuaInterpreterState *state = LuaInterpreterState::get(L);
   return state ? dynamic_cast<Robot *>(state->getRunner()) : nullptr;
}

// The leading numeric arguments as type numbers.
void readTypeNumbers(lua_State *L, std::vector<U8> &types)
{
   // Reading stops at the first argument whose Lua type is not number, even a string of digits,
   // while numbers outside 0 to 255 are skipped. The arguments (1, 300, 5) give types 1 and 5, but
   // (1, "x", 5) gives only 1. Clearing first matters because the list may still hold the types of
   // an earlier search.
   types.clear();
   for(S32 i = 1; i <= lua_gettop(L) && lua_type(L, i) == LUA_TNUMBER; i++) {
      lua_Integer type = lua_tointeger(L, i);
      if(type >= 0 && type <= 255)
         types.push_back(U8(type));
   }
}

// The lists of one search, kept for their room by the thread's outermost search. Pushing the
// found objects may run a collection, and a search made meanwhile gets lists of its own.
struct SearchLists {
   // Object types asked for, rewritten by readTypeNumbers at the start of a search.
   std::vector<U8> types;
   // The search's results, which must stay unchanged while pushTable walks them.
   std::vector<GameObject *> found;
   // True from the moment a search takes the lists until its Release object is destroyed.
   bool inUse = false;
};
// One set per thread, so searches on different threads cannot overwrite each other's lists.
thread_local SearchLists gSearchLists;

}  // namespace

const char *const LuaRobot::luaClassName = "LuaRobot";

// The pair of null pointers ends the table, so new entries go before it.
const LuaMethodEntry<LuaRobot> LuaRobot::luaMethods[] = {
   {"getClassID", &LuaRobot::getClassID},
   {"getCPUTime", &LuaRobot::getCPUTime},
   {"getTime", &LuaRobot::getTime},
   {"isAlive", &LuaRobot::isAlive},
   {"getLoc", &LuaRobot::getLoc},
   {"getRad", &LuaRobot::getRad},
   {"getVel", &LuaRobot::getVel},
   {"getTeamIndx", &LuaRobot::getTeamIndx},
   {"isModActive", &LuaRobot::isModActive},
   {"getEnergy", &LuaRobot::getEnergy},
   {"getHealth", &LuaRobot::getHealth},
   {"hasFlag", &LuaRobot::hasFlag},
   {"getFlagCount", &LuaRobot::getFlagCount},
   {"getAngle", &LuaRobot::getAngle},
   {"getActiveWeapon", &LuaRobot::getActiveWeapon},
   {"getMountedItems", &LuaRobot::getMountedItems},
   {"getCurrLoadout", &LuaRobot::getCurrLoadout},
   {"getReqLoadout", &LuaRobot::getReqLoadout},
   {"getZoneCenter", &LuaRobot::getZoneCenter},
   {"getGatewayFromZoneToZone", &LuaRobot::getGatewayFromZoneToZone},
   {"getZoneCount", &LuaRobot::getZoneCount},
   {"getCurrentZone", &LuaRobot::getCurrentZone},
   {"setAngle", &LuaRobot::setAngle},
   {"setAnglePt", &LuaRobot::setAnglePt},
   {"getAnglePt", &LuaRobot::getAnglePt},
   {"hasLosPt", &LuaRobot::hasLosPt},
   {"getWaypoint", &LuaRobot::getWaypoint},
   {"setThrust", &LuaRobot::setThrust},
   {"setThrustPt", &LuaRobot::setThrustPt},
   {"setThrustToPt", &LuaRobot::setThrustToPt},
   {"fire", &LuaRobot::fire},
   {"setWeapon", &LuaRobot::setWeapon},
   {"setWeaponIndex", &LuaRobot::setWeaponIndex},
   {"hasWeapon", &LuaRobot::hasWeapon},
   {"activateModule", &LuaRobot::activateModule},
   {"activateModuleIndex", &LuaRobot::activateModuleIndex},
   {"setReqLoadout", &LuaRobot::setReqLoadout},
   {"setCurrLoadout", &LuaRobot::setCurrLoadout},
   {"subscribe", &LuaRobot::subscribe},
   {"unsubscribe", &LuaRobot::unsubscribe},
   {"globalMsg", &LuaRobot::globalMsg},
   {"teamMsg", &LuaRobot::teamMsg},
   {"getActiveWeapon", &LuaRobot::getActiveWeapon},
   {"findItems", &LuaRobot::findItems},
   {"findGlobalItems", &LuaRobot::findGlobalItems},
   {"getFiringSolution", &LuaRobot::getFiringSolution},
   {"getInterceptCourse", &LuaRobot::getInterceptCourse},
   {"engineerDeployObject", &LuaRobot::engineerDeployObject},
   {"dropItem", &LuaRobot::dropItem},
   {"copyMoveFromObject", &LuaRobot::copyMoveFromObject},
   {nullptr, nullptr},
};

// ================================================================================================
// Construction

LuaRobot::LuaRobot(lua_State *L) : LuaShip(L), mInterpreter(LuaInterpreterState::getMainInterpreter(L))
{
   // The script may try to construct a LuaRobot in any interpreter, so the robot is taken from the
   // interpreter itself. The lines after the test use the pointer unchecked and rely on
   // failQuietly not returning.
   Robot *robot = interpretersRobot(L);
   if(!robot)
      failQuietly("LuaRobot can only be made by a robot's own script");
   setTarget(robot, false);
   // The link now runs both ways. If a script makes a second LuaRobot, the robot points to the
   // newer one while the older still has the robot as its target; the destructor allows for this.
   robot->setLuaRobot(this);
   registerConstants(L);
}

LuaRobot::~LuaRobot()
{
   // An event may be in the subscriber list or still waiting in either pending list, so all three
   // are cleared. An entry left behind would keep naming this interpreter after the object is
   // gone.
   LuaEventManager &events = getLuaEventManager();
   for(S32 i = 0; i < LuaEventManager::EventTypes; i++)
      if(mSubscriptions[i]) {
         LuaEventType event = LuaEventType(i);
         events.removeFromSubscribed(event, mInterpreter);
         events.removeFromPendingSubscriptions(event, mInterpreter);
         events.removeFromPendingUnsubscriptions(event, mInterpreter);
      }
   // The robot's link is cleared only if it still leads here; otherwise destroying an older
   // LuaRobot would cut off a newer one.
   if(Robot *robot = getRobot())
      if(robot->getLuaRobot() == this)
         robot->setLuaRobot(nullptr);
   logMessage(LogLuaObjectLifecycle, "Deleted Lua Robot Object (%p)\n", static_cast<void *>(this));
}

Robot *LuaRobot::getRobot() const
{
   // The static_cast needs no type test because the constructor sets a Robot as the target and
   // detachRobot sets null, which stays null through the cast.
   return static_cast<Robot *>(getTarget());
}

void LuaRobot::detachRobot()
{
   // From here on getRobot returns null, which is why each method tests it before use. The robot's
   // own link to this object is left as it is.
   setTarget(nullptr, false);
}

void LuaRobot::registerConstants(lua_State *L)
{
   // lua_setglobal pops the value just pushed, so the stack ends as it began. Constructing another
   // LuaRobot in the same interpreter writes the constants again, over anything the script
   // assigned to those names.
   for(const Constant &constant : RobotConstants) {
      lua_pushinteger(L, constant.value);
      lua_setglobal(L, constant.name);
   }
}

F32 LuaRobot::angleTo(const Point &point) const
{
   // The result is in radians from -pi to pi: for a robot at (0, 0), the point (0, 10) gives pi/2,
   // about 1.57. The robot is used without a test, so callers must have checked getRobot first.
   Point pos = getRobot()->getActualPos();
   return std::atan2(point.y - pos.y, point.x - pos.x);
}

// ================================================================================================
// Queries

S32 LuaRobot::getClassID(lua_State *L)
{
   // The answer is fixed, so it is given even after the robot is detached.
   return pushIntResult(L, RobotType);
}

S32 LuaRobot::getCPUTime(lua_State *L)
{
   Robot *robot = getRobot();
   Game *game = robot ? robot->getGame() : nullptr;
   // The value is the game's current time, not processor time used by the script. A robot that is
   // in no game gives nil too.
   return game ? pushIntResult(L, S32(game->getCurrentTime())) : pushNilResult(L);
}

S32 LuaRobot::getTime(lua_State *L)
{
   Robot *robot = getRobot();
   // This is the duration stored in the current move, the same number setThrustToPt divides by.
   return robot ? pushIntResult(L, S32(robot->getCurrentMove().time)) : pushNilResult(L);
}

S32 LuaRobot::isModActive(lua_State *L)
{
   static const char *const methodName = "Robot:isModActive()";
   // Arguments are checked before the robot is looked up, so a wrong call is reported the same way
   // whether or not the robot still exists.
   requireArgCount(L, 1, methodName);
   S32 module = readIntInRange(L, 1, methodName, 0, ModuleCount - 1);
   Robot *robot = getRobot();
   if(!robot)
      return pushNilResult(L);
   // A module counts as active when either its primary or its secondary function is running.
   return pushBoolResult(
      L, robot->isModulePrimaryActive(ShipModule(module)) || robot->isModuleSecondaryActive(ShipModule(module)));
}

S32 LuaRobot::getFlagCount(lua_State *L)
{
   Robot *robot = getRobot();
   return robot ? pushIntResult(L, robot->getFlagCount()) : pushNilResult(L);
}

// ================================================================================================
// Zones, searching and aiming

S32 LuaRobot::getZoneCenter(lua_State *L)
{
   static const char *const methodName = "Robot:getZoneCenter()";
   requireArgCount(L, 1, methodName);
   // The conversion drops a fraction, so 2.7 asks for zone 2. An id without a zone gives nil.
   S32 id = S32(readNumber(L, 1, methodName));
   BotNavMeshZone *zone = getRobot() ? BotNavMeshZone::getZone(id) : nullptr;
   return zone ? pushVecResult(L, zone->getCenter()) : pushNilResult(L);
}

S32 LuaRobot::getGatewayFromZoneToZone(lua_State *L)
{
   static const char *const methodName = "Robot:getGatewayFromZoneToZone()";
   requireArgCount(L, 2, methodName);
   S32 from = S32(readNumber(L, 1, methodName));
   S32 to = S32(readNumber(L, 2, methodName));
   BotNavMeshZone *zone = getRobot() ? BotNavMeshZone::getZone(from) : nullptr;
   // The range is tested before narrowing to 16 bits, since 65537 would otherwise turn into zone
   // 1. The result is also -1 when there is no starting zone, so the single test of index below
   // protects the use of zone as well.
   S32 index = zone && to >= 0 && to < BotNavMeshZone::NoZone ? zone->getNeighborIndex(U16(to)) : -1;
   if(index < 0)
      return pushNilResult(L);
   const NeighboringZone &border = zone->getNeighbors()[size_t(index)];
   // The gateway is the middle of the shared border: ends at (0, 0) and (100, 0) give (50, 0). If
   // several records lead to the same zone, the first one is used.
   return pushVecResult(L, (border.borderStart + border.borderEnd) * 0.5f);
}

S32 LuaRobot::getZoneCount(lua_State *L)
{
   Robot *robot = getRobot();
   GridDatabase *zones = robot ? RobotNavigator::getZoneDatabase(robot->getGame()) : nullptr;
   // Unlike most queries, a missing robot or database gives 0 here rather than nil.
   return pushIntResult(L, zones ? zones->getObjectCount() : 0);
}

S32 LuaRobot::getCurrentZone(lua_State *L)
{
   Robot *robot = getRobot();
   GridDatabase *zones = robot ? RobotNavigator::getZoneDatabase(robot->getGame()) : nullptr;
   if(!zones)
      return pushNilResult(L);
   // The zone is worked out afresh from the robot's position on each call, not taken from the zone
   // the robot has stored.
   U16 zone = BotNavMeshZone::findZoneIndexContaining(robot->getActualPos(), zones);
   if(zone == BotNavMeshZone::NoZone)
      return pushNilResult(L);
   // The query has a side effect: it updates the robot's stored zone. When no zone holds the
   // position, the method has already returned and the stored zone stays as it was.
   robot->setCurrentZone(zone);
   return pushIntResult(L, zone);
}

S32 LuaRobot::hasLosPt(lua_State *L)
{
   Point point = readPointArgs(L, "Robot:hasLosPt()");
   Robot *robot = getRobot();
   return robot ? pushBoolResult(L, RobotNavigator::canSeePoint(robot, false, point)) : pushNilResult(L);
}

S32 LuaRobot::getWaypoint(lua_State *L)
{
   Point target = readPointArgs(L, "Robot:getWaypoint()");
   Robot *robot = getRobot();
   Point waypoint;
   // A failed search and a missing robot look the same to the script: both give nil.
   if(!robot || !RobotNavigator::getWaypoint(robot, target, waypoint))
      return pushNilResult(L);
   return pushVecResult(L, waypoint);
}

S32 LuaRobot::findItems(lua_State *L)
{
   return pushFoundItems(L, false);
}

S32 LuaRobot::findGlobalItems(lua_State *L)
{
   return pushFoundItems(L, true);
}

S32 LuaRobot::pushFoundItems(lua_State *L, bool global)
{
   // These lists serve a search started while another on this thread is still using the shared
   // ones; for an outermost search they stay empty.
   SearchLists own;
   // The choice must come before inUse is set, or the outermost search would find its own mark and
   // never use the shared lists.
   SearchLists &lists = gSearchLists.inUse ? own : gSearchLists;
   lists.inUse = true;
   // The destructor frees the lists on a normal return and on a C++ exception alike. A nested
   // search resets only the flag of its own lists, so the shared ones remain taken until the outer
   // search ends.
   struct Release {
      SearchLists &lists;
      ~Release() { lists.inUse = false; }
   } release{lists};
   readTypeNumbers(L, lists.types);
   RobotNavigator::findItems(getRobot(), lists.types, global, lists.found);
   LuaItemRegistry::pushTable(L, lists.found.data(), S32(lists.found.size()));
   // The single result is the table, whatever number of objects was found.
   return 1;
}

S32 LuaRobot::getFiringSolution(lua_State *L)
{
   static const char *const methodName = "Robot:getFiringSolution()";
   requireArgCount(L, 2, methodName);
   S32 type = S32(readNumber(L, 1, methodName));
   GameObject *target = readItemArg(L, type, methodName);
   Robot *robot = getRobot();
   if(!robot || !target)
      return pushNilResult(L);
   // The angle is computed for the weapon active at this moment, so a script that changes weapon
   // must ask again.
   const WeaponInfo &weapon = getWeaponInfo(robot->getActiveWeapon());
   F32 angle;
   if(!RobotNavigator::calcIntercept(robot, target, F32(weapon.projVelocity), F32(weapon.projLiveTime), angle))
      return pushNilResult(L);
   return pushFloatResult(L, angle);
}

S32 LuaRobot::getInterceptCourse(lua_State *L)
{
   static const char *const methodName = "Robot:getInterceptCourse()";
   requireArgCount(L, 2, methodName);
   S32 type = S32(readNumber(L, 1, methodName));
   GameObject *target = readItemArg(L, type, methodName);
   Robot *robot = getRobot();
   F32 angle;
   // This is the computation of getFiringSolution with a fixed speed of 256 and time of 3000 in
   // place of the weapon's figures. The order of the tests matters: calcIntercept runs only with
   // both objects present, and angle is read only after it succeeds.
   if(!robot || !target || !RobotNavigator::calcIntercept(robot, target, 256, 3000, angle))
      return pushNilResult(L);
   return pushFloatResult(L, angle);
}

// ================================================================================================
// Steering

S32 LuaRobot::setAngle(lua_State *L)
{
   static const char *const methodName = "Robot:setAngle()";
   requireArgCount(L, 1, methodName);
   Robot *robot = getRobot();
   F32 angle;
   // A number is taken as an angle in radians and anything else is read as a point. The test looks
   // at the Lua type, so a string of digits is treated as a point argument.
   if(lua_type(L, 1) == LUA_TNUMBER)
      angle = F32(lua_tonumber(L, 1));
   else {
      Point point = readVec(L, 1, methodName);
      if(!robot)
         return 0;
      angle = angleTo(point);
   }
   if(robot) {
      // Only the angle changes; thrust, fire and module flags set by earlier calls stay in the
      // move.
      Move move = robot->getCurrentMove();
      move.angle = angle;
      robot->setCurrentMove(move);
   }
   return 0;
}

S32 LuaRobot::setAnglePt(lua_State *L)
{
   static const char *const methodName = "Robot:setAnglePt()";
   requireArgCount(L, 1, methodName);
   Point point = readVec(L, 1, methodName);
   if(Robot *robot = getRobot()) {
      Move move = robot->getCurrentMove();
      move.angle = angleTo(point);
      robot->setCurrentMove(move);
   }
   return 0;
}

S32 LuaRobot::getAnglePt(lua_State *L)
{
   static const char *const methodName = "Robot:getAnglePt()";
   requireArgCount(L, 1, methodName);
   Point point = readVec(L, 1, methodName);
   // Computes the same angle that setAnglePt would set, but leaves the robot's move alone.
   return getRobot() ? pushFloatResult(L, angleTo(point)) : pushNilResult(L);
}

namespace {

// Turns a speed and a direction into the move's x and y parts: speed 0.5 at angle pi/2 gives x
// near 0 and y 0.5. The direction of travel is separate from move.angle, so a robot can fly one
// way and face another. The speed is not limited here.
void setThrustOf(Robot *robot, F64 speed, F64 angle)
{
   Move move = robot->getCurrentMove();
   move.x = F32(std::cos(angle) * speed);
   move.y = F32(std::sin(angle) * speed);
   robot->setCurrentMove(move);
}

}  // namespace

S32 LuaRobot::setThrust(lua_State *L)
{
   static const char *const methodName = "Robot:setThrust()";
   requireArgCount(L, 2, methodName);
   F64 speed = readNumber(L, 1, methodName);
   F64 angle = readNumber(L, 2, methodName);
   if(Robot *robot = getRobot())
      setThrustOf(robot, speed, angle);
   return 0;
}

S32 LuaRobot::setThrustPt(lua_State *L)
{
   static const char *const methodName = "Robot:setThrustPt()";
   requireArgCount(L, 2, methodName);
   F64 speed = readNumber(L, 1, methodName);
   Point point = readVec(L, 2, methodName);
   if(Robot *robot = getRobot())
      setThrustOf(robot, speed, angleTo(point));
   return 0;
}

S32 LuaRobot::setThrustToPt(lua_State *L)
{
   static const char *const methodName = "Robot:setThrustToPt()";
   requireArgCount(L, 1, methodName);
   Point point = readVec(L, 1, methodName);
   Robot *robot = getRobot();
   if(!robot)
      return 0;
   F32 distance = (point - robot->getActualPos()).len();
   U32 time = robot->getCurrentMove().time;
   // The speed shrinks near the point so that the robot does not aim past it: with a move time of
   // 32, a distance of 8 gives 0.25 and a distance of 100 is capped at 1. A time of 0 would divide
   // by zero, so it means full speed. At the point itself the distance, and so the thrust, is 0.
   F64 speed = time == 0 ? 1 : std::min(1.0, F64(distance) / F64(time));
   setThrustOf(robot, speed, angleTo(point));
   return 0;
}

S32 LuaRobot::fire(lua_State *L)
{
   (void)L;
   if(Robot *robot = getRobot()) {
      Move move = robot->getCurrentMove();
      // The flag is only ever set here; the script stops firing by not calling this for a later
      // move.
      move.fire = true;
      robot->setCurrentMove(move);
   }
   return 0;
}

S32 LuaRobot::setWeapon(lua_State *L)
{
   static const char *const methodName = "Robot:setWeapon()";
   requireArgCount(L, 1, methodName);
   S32 weapon = readIntInRange(L, 1, methodName, 0, WeaponCount - 1);
   // The first slot holding the weapon is selected at once, without passing through the move. If
   // no slot holds it, the current choice stays and the script gets no error.
   if(Robot *robot = getRobot())
      for(S32 slot = 0; slot < Ship::WeaponSlots; slot++)
         if(S32(robot->getWeapon(slot)) == weapon) {
            robot->selectWeapon(slot);
            break;
         }
   return 0;
}

S32 LuaRobot::setWeaponIndex(lua_State *L)
{
   static const char *const methodName = "Robot:setWeaponIndex()";
   requireArgCount(L, 1, methodName);
   // Scripts count weapon slots from 1, the ship from 0, so index 1 selects slot 0.
   S32 index = readIntInRange(L, 1, methodName, 1, Ship::WeaponSlots);
   if(Robot *robot = getRobot())
      robot->selectWeapon(index - 1);
   return 0;
}

S32 LuaRobot::hasWeapon(lua_State *L)
{
   static const char *const methodName = "Robot:hasWeapon()";
   requireArgCount(L, 1, methodName);
   S32 weapon = readIntInRange(L, 1, methodName, 0, WeaponCount - 1);
   Robot *robot = getRobot();
   if(!robot)
      return pushNilResult(L);
   for(S32 slot = 0; slot < Ship::WeaponSlots; slot++)
      if(S32(robot->getWeapon(slot)) == weapon)
         return pushBoolResult(L, true);
   return pushBoolResult(L, false);
}

S32 LuaRobot::activateModule(lua_State *L)
{
   static const char *const methodName = "Robot:activateModule()";
   requireArgCount(L, 1, methodName);
   S32 module = readIntInRange(L, 1, methodName, 0, ModuleCount - 1);
   // Modules are requested by slot, so the slot carrying this one is looked up first. Only the
   // primary function is triggered, and a module the robot does not carry is silently ignored.
   if(Robot *robot = getRobot())
      for(S32 slot = 0; slot < Ship::ModuleSlots; slot++)
         if(S32(robot->getModule(slot)) == module) {
            Move move = robot->getCurrentMove();
            move.modulePrimary[slot] = true;
            robot->setCurrentMove(move);
            break;
         }
   return 0;
}

S32 LuaRobot::activateModuleIndex(lua_State *L)
{
   static const char *const methodName = "Robot:activateModuleIndex()";
   requireArgCount(L, 1, methodName);
   // These indexes start at 0, unlike those of setWeaponIndex.
   S32 index = readIntInRange(L, 1, methodName, 0, 2);
   if(Robot *robot = getRobot()) {
      Move move = robot->getCurrentMove();
      // Indexes below the number of slots trigger that slot's primary function, and a higher one
      // triggers the secondary function of the first slot. With two slots, 0 and 1 are primaries
      // and 2 is the secondary.
      if(index < Ship::ModuleSlots)
         move.modulePrimary[index] = true;
      else
         move.moduleSecondary[0] = true;
      robot->setCurrentMove(move);
   }
   return 0;
}

S32 LuaRobot::copyMoveFromObject(lua_State *L)
{
   static const char *const methodName = "Robot:copyMoveFromObject()";
   requireArgCount(L, 2, methodName);
   S32 type = S32(readNumber(L, 1, methodName));
   GameObject *object = readItemArg(L, type, methodName);
   Robot *robot = getRobot();
   if(!robot || !object)
      return 0;  // a gone object has no move to copy
   // The whole move is replaced, so steering done earlier for this move is lost, while later calls
   // adjust the copy.
   Move move = object->getCurrentMove();
   // The duration must remain the robot's own, since getTime reports it and setThrustToPt computes
   // its speed from it.
   move.time = robot->getCurrentMove().time;
   robot->setCurrentMove(move);
   return 0;
}

S32 LuaRobot::dropItem(lua_State *L)
{
   (void)L;
   Robot *robot = getRobot();
   if(!robot)
      return 0;
   // Copies: dropping an item takes it off the list being walked.
   std::vector<SafePtr<MoveItem>> items = robot->getMountedItems();
   // The walk goes from last to first. The test compares i before decrementing it, so three items
   // are visited as 2, 1, 0 and an empty list is never entered, although the index is unsigned. A
   // safe pointer may have become null by its turn, hence the test of each item.
   for(size_t i = items.size(); i-- > 0;)
      if(MoveItem *item = items[i])
         item->onItemDropped();
   return 0;
}

// ================================================================================================
// Loadouts, engineering, events and chat

S32 LuaRobot::setReqLoadout(lua_State *L)
{
   requireArgCount(L, 1, "Robot:setReqLoadout()");
   LuaLoadout *loadout = LuaBinder<LuaLoadout>::check(L, 1);
   Robot *robot = getRobot();
   // The loadout is only requested through the client record; setCurrLoadout is the call that
   // changes the robot directly.
   if(FullClientInfo *record = robot ? robot->getRobotRecord() : nullptr)
      record->requestLoadout(loadout->toVector());
   return 0;
}

S32 LuaRobot::setCurrLoadout(lua_State *L)
{
   requireArgCount(L, 1, "Robot:setCurrLoadout()");
   LuaLoadout *loadout = LuaBinder<LuaLoadout>::check(L, 1);
   Robot *robot = getRobot();
   Game *game = robot ? robot->getGame() : nullptr;
   GameRules *rules = game ? game->getGameType() : nullptr;
   std::vector<U8> entries = loadout->toVector();
   // An empty answer from validateLoadout means there is no objection. A loadout that the rules
   // reject, or a game without rules, leaves the robot's present loadout in place with no error to
   // the script.
   if(rules && rules->validateLoadout(entries).empty())
      robot->setLoadout(entries, false);
   return 0;
}

S32 LuaRobot::engineerDeployObject(lua_State *L)
{
   static const char *const methodName = "Robot:engineerDeployObject()";
   requireArgCount(L, 1, methodName);
   S32 type = readIntInRange(L, 1, methodName, 0, 1);
   Robot *robot = getRobot();
   FullClientInfo *record = robot ? robot->getRobotRecord() : nullptr;
   // A missing robot or record gives false, not nil, so the script can treat the answer as plain
   // success or failure.
   return pushBoolResult(L, record && record->sEngineerDeployObject(U32(type)));
}

S32 LuaRobot::subscribe(lua_State *L)
{
   static const char *const methodName = "Robot:subscribe()";
   requireArgCount(L, 1, methodName);
   S32 number = S32(readNumber(L, 1, methodName));
   LuaEventType event;
   // Only a number that passes this test may index mSubscriptions below; an unknown event number
   // is ignored without an error.
   if(!LuaEventManager::toEventType(number, event))
      return 0;
   // The stored interpreter is used, not the L of this call, so that the destructor can withdraw
   // the subscription under the same one.
   getLuaEventManager().subscribe(mInterpreter, event);
   // Without this mark the destructor would skip the event and leave the subscription behind.
   mSubscriptions[number] = true;
   return 0;
}

S32 LuaRobot::unsubscribe(lua_State *L)
{
   static const char *const methodName = "Robot:unsubscribe()";
   requireArgCount(L, 1, methodName);
   S32 number = S32(readNumber(L, 1, methodName));
   LuaEventType event;
   if(!LuaEventManager::toEventType(number, event))
      return 0;
   getLuaEventManager().unsubscribe(mInterpreter, event);
   mSubscriptions[number] = false;
   return 0;
}

S32 LuaRobot::sendChat(lua_State *L, bool global, const char *methodName)
{
   requireArgCount(L, 1, methodName);
   // The text is copied into a local string, which stays valid through both the broadcast and the
   // event.
   std::string text = readString(L, 1, methodName);
   Robot *robot = getRobot();
   GameType *gameType = robot ? Orv::getGameType(robot->getGame()) : nullptr;
   ClientRecord *record = robot ? robot->getClientInfo() : nullptr;
   if(!gameType || !record)
      return 0;
   gameType->broadcastChatMessage(global, record->getName(), StringPtr(text.c_str()));
   // The broadcast delivers the chat, while this event is what informs scripts subscribed to
   // MsgReceivedEvent. Neither happens when the robot lacks a game type or client record.
   getLuaEventManager().fireMsgReceivedEvent(mInterpreter, text, robot->getPlayerInfo(), global);
   return 0;
}

S32 LuaRobot::globalMsg(lua_State *L)
{
   return sendChat(L, true, "Robot:globalMsg()");
}

S32 LuaRobot::teamMsg(lua_State *L)
{
   return sendChat(L, false, "Robot:teamMsg()");
}

}  // namespace Orv
