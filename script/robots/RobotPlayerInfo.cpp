/*
 * Answers a script's questions about one robot through a safe pointer that turns null once the
 * robot is destroyed. Name and script path are copied here at each successful read, and the last
 * copy is what later calls return.
 */
#include "script/robots/RobotPlayerInfo.h"

#include "script/LuaShip.h"
#include "script/robots/Robot.h"

#include "core/ClientRecord.h"

namespace Orv {

using namespace Wexor;

RobotPlayerInfo::RobotPlayerInfo(Robot *robot) : mRobot(robot) {}

RobotPlayerInfo::~RobotPlayerInfo() = default;

S32 RobotPlayerInfo::getName(lua_State *L)
{
   if(Robot *robot = mRobot)
      if(ClientRecord *record = robot->getClientInfo())
         mLastName = record->getName();
   return pushStringResult(L, mLastName.getString());
}

S32 RobotPlayerInfo::getShip(lua_State *L)
{
   Robot *robot = mRobot;
   if(isDefunct() || !robot)
      return pushNilResult(L);
   LuaShip::push(L, robot);
   return 1;
}

S32 RobotPlayerInfo::getTeamIndx(lua_State *L)
{
   Robot *robot = mRobot;
   // A team of -1, which a new robot has, gives 0; team 0 gives 1.
   return robot ? pushIntResult(L, robot->getTeam() + 1) : pushNilResult(L);
}

S32 RobotPlayerInfo::getRating(lua_State *L)
{
   Robot *robot = mRobot;
   if(!robot)
      return pushNilResult(L);
   S32 games = robot->getGamesPlayed();
   // Zero games must not reach the division; 3 points over 4 games give 0.75.
   return pushFloatResult(L, games == 0 ? 0.5 : F64(robot->getScore()) / F64(games));
}

S32 RobotPlayerInfo::getScore(lua_State *L)
{
   Robot *robot = mRobot;
   return robot ? pushIntResult(L, robot->getScore()) : pushNilResult(L);
}

S32 RobotPlayerInfo::isRobot(lua_State *L)
{
   return pushBoolResult(L, true);
}

S32 RobotPlayerInfo::getScriptName(lua_State *L)
{
   // A first call made after the robot is gone returns an empty string.
   if(Robot *robot = mRobot)
      mScriptName = robot->getScriptName();
   return pushStringResult(L, mScriptName);
}

}  // namespace Orv
