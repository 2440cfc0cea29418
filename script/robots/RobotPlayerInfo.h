// The robot's "PlayerInfo": made with the robot, marked defunct and released by its destructor. A
// script may keep the value longer; it then answers from what it remembers (name, script) and nil
// for the ship.
#pragma once

#include "script/LuaPlayerInfo.h"

#include "net/Object.h"
#include "net/StringTable.h"

#include <string>

namespace Orv {

class Robot;

class RobotPlayerInfo : public LuaPlayerInfo {
public:
   explicit RobotPlayerInfo(Robot *robot);
   ~RobotPlayerInfo() override;

   /// The robot's player name (the last one known once the robot is gone).
   Wexor::S32 getName(lua_State *L) override;
   /// Nil when defunct, else the robot's "Ship" value.
   Wexor::S32 getShip(lua_State *L) override;
   /// The robot's team plus 1.
   Wexor::S32 getTeamIndx(lua_State *L) override;
   /// The robot's score divided by its games counter; 0.5 while that counter is 0.
   Wexor::S32 getRating(lua_State *L) override;
   /// The robot's own score counter.
   Wexor::S32 getScore(lua_State *L) override;
   Wexor::S32 isRobot(lua_State *L) override;
   /// The robot's script path.
   Wexor::S32 getScriptName(lua_State *L) override;

   Robot *getRobot() const { return mRobot; }

private:
   Wexor::SafePtr<Robot> mRobot;
   Wexor::StringTableEntry mLastName;
   std::string mScriptName;
};

}  // namespace Orv
