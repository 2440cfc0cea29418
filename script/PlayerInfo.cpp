/*
 * Answers a script's questions about a human player from the player's client record. The record is
 * held by a SafePtr that turns null when it is deleted, so each query tests it first.
 */
#include "script/PlayerInfo.h"

#include "script/LuaItemRegistry.h"

#include "core/GameObject.h"
#include "core/ItemCarrier.h"

#include "script/lua/lua.h"

namespace Orv {

using namespace Wexor;

PlayerInfo::PlayerInfo(ClientRecord *record) : mRecord(record)
{
   if(record)
      mLastName = record->getName();
}

PlayerInfo::~PlayerInfo() = default;

// Refreshes the stored name while the record exists. Afterwards the answer is the name from the
// last call, or from construction if there was none.
S32 PlayerInfo::getName(lua_State *L)
{
   if(ClientRecord *record = mRecord)
      mLastName = record->getName();
   return pushStringResult(L, mLastName.getString());
}

S32 PlayerInfo::getShip(lua_State *L)
{
   ClientRecord *record = mRecord;
   // A defunct view answers nil even while its record still exists.
   if(isDefunct() || !record)
      return pushNilResult(L);
   // The registry's false result is replaced by nil, so exactly one value is returned either way.
   if(!LuaItemRegistry::push(L, record->getShip()))
      lua_pushnil(L);
   return 1;
}

S32 PlayerInfo::getTeamIndx(lua_State *L)
{
   ClientRecord *record = mRecord;
   return record ? pushIntResult(L, record->getTeamIndex() + 1) : pushNilResult(L);
}

S32 PlayerInfo::getRating(lua_State *L)
{
   ClientRecord *record = mRecord;
   return record ? pushFloatResult(L, record->getRating()) : pushNilResult(L);
}

S32 PlayerInfo::getScore(lua_State *L)
{
   ClientRecord *record = mRecord;
   return record ? pushIntResult(L, record->getScore()) : pushNilResult(L);
}

S32 PlayerInfo::isRobot(lua_State *L)
{
   // A robot's record carries its robot's own view; one that has none is still a robot.
   ClientRecord *record = mRecord;
   return pushBoolResult(L, record && record->isRobot());
}

S32 PlayerInfo::getScriptName(lua_State *L)
{
   return pushNilResult(L);
}

}  // namespace Orv
