/*
 * Answers script queries for a player view that has no player behind it, and finds or makes the
 * view that belongs to a player's record. The query methods are virtual, so these nil and false
 * answers hold only where a derived view does not replace them.
 */
#include "script/LuaPlayerInfo.h"

#include "script/PlayerInfo.h"

#include "core/ClientRecord.h"
#include "net/Log.h"

namespace Orv {

using namespace Wexor;

const char *const LuaPlayerInfo::luaClassName = "PlayerInfo";

// The entries point to virtual methods, so a call through one reaches the override of a derived
// view. The null pair marks the end.
const LuaMethodEntry<LuaPlayerInfo> LuaPlayerInfo::luaMethods[] = {
   {"getName", &LuaPlayerInfo::getName},
   {"getShip", &LuaPlayerInfo::getShip},
   {"getScriptName", &LuaPlayerInfo::getScriptName},
   {"getTeamIndx", &LuaPlayerInfo::getTeamIndx},
   {"getScore", &LuaPlayerInfo::getScore},
   {"getRating", &LuaPlayerInfo::getRating},
   {"isRobot", &LuaPlayerInfo::isRobot},
   {nullptr, nullptr},
};

LuaPlayerInfo::LuaPlayerInfo(lua_State *L)
{
   (void)L;
}

LuaPlayerInfo::~LuaPlayerInfo() = default;

S32 LuaPlayerInfo::getName(lua_State *L)
{
   return pushNilResult(L);
}

S32 LuaPlayerInfo::getShip(lua_State *L)
{
   return pushNilResult(L);
}

S32 LuaPlayerInfo::getTeamIndx(lua_State *L)
{
   return pushNilResult(L);
}

S32 LuaPlayerInfo::getRating(lua_State *L)
{
   return pushNilResult(L);
}

S32 LuaPlayerInfo::getScore(lua_State *L)
{
   return pushNilResult(L);
}

S32 LuaPlayerInfo::isRobot(lua_State *L)
{
   return pushBoolResult(L, false);
}

S32 LuaPlayerInfo::getScriptName(lua_State *L)
{
   return pushNilResult(L);
}

S32 LuaPlayerInfo::push(lua_State *L, LuaPlayerInfo *info)
{
   return LuaBinder<LuaPlayerInfo>::push(L, info, false);
}

LuaPlayerInfo *LuaPlayerInfo::getPlayerInfo(ClientRecord *record)
{
   if(!record)
      return nullptr;
   // The cast gives null both for a record without a proxy and for a proxy of another class.
   if(LuaPlayerInfo *info = dynamic_cast<LuaPlayerInfo *>(record->getScriptProxy()))
      return info;
   LuaPlayerInfo *info = new PlayerInfo(record);
   // Once attached, the view is found by the next call, so later events for this player share it.
   record->setScriptProxy(info);
   return info;
}

}  // namespace Orv
