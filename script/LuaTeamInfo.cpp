/*
 * Lets a script ask about one team, holding nothing but the team's index. Each query finds the
 * game through the interpreter's record and then looks the team up again, so no team pointer
 * outlives a call. Indexes are counted from 0 inside and from 1 in scripts; the constructor and
 * getIndex convert between them.
 */
#include "script/LuaTeamInfo.h"

#include "script/LuaGameInfo.h"
#include "script/LuaInterpreterState.h"

#include "core/Game.h"
#include "core/Team.h"
#include "net/Log.h"

namespace Orv {

using namespace Wexor;

namespace {

Game *gameOf(lua_State *L)
{
   LuaInterpreterState *state = LuaInterpreterState::get(L);
   return state ? state->getGame() : nullptr;
}

}  // namespace

const char *const LuaTeamInfo::luaClassName = "TeamInfo";

const LuaMethodEntry<LuaTeamInfo> LuaTeamInfo::luaMethods[] = {
   {"getName", &LuaTeamInfo::getName},
   {"getIndex", &LuaTeamInfo::getIndex},
   {"getPlayerCount", &LuaTeamInfo::getPlayerCount},
   {"getScore", &LuaTeamInfo::getScore},
   {"getPlayers", &LuaTeamInfo::getPlayers},
   {nullptr, nullptr},
};

// With no game the team count is 0, so the accepted range 1..0 is empty. In a game of two teams,
// argument 2 is stored as index 1.
LuaTeamInfo::LuaTeamInfo(lua_State *L)
{
   static const char *const methodName = "TeamInfo constructor";
   requireArgCount(L, 1, methodName);
   Game *game = gameOf(L);
   S32 teams = game ? game->getTeamCount() : 0;
   mTeamIndex = readIntInRange(L, 1, methodName, 1, teams) - 1;
}

LuaTeamInfo::~LuaTeamInfo()
{
   logMessage(LogLuaObjectLifecycle, "deleted LuaTeamInfo (%p)\n", static_cast<void *>(this));
}

// Null when there is no game, the index no longer exists in it, or the entry is not a Team.
Team *LuaTeamInfo::getTeam(lua_State *L) const
{
   Game *game = gameOf(L);
   if(!game || !game->isTeamIndex(mTeamIndex))
      return nullptr;
   return dynamic_cast<Team *>(game->getTeam(mTeamIndex));
}

S32 LuaTeamInfo::getName(lua_State *L)
{
   Team *team = getTeam(L);
   return team ? pushStringResult(L, team->getName().getString()) : pushNilResult(L);
}

S32 LuaTeamInfo::getIndex(lua_State *L)
{
   return pushIntResult(L, mTeamIndex + 1);
}

S32 LuaTeamInfo::getPlayerCount(lua_State *L)
{
   Game *game = gameOf(L);
   // A team found here also proves that game is not null, which the recount below relies on.
   if(!getTeam(L))
      return pushNilResult(L);
   game->countTeamPlayers();
   return pushIntResult(L, getTeam(L)->getPlayerBotCount());
}

S32 LuaTeamInfo::getScore(lua_State *L)
{
   Team *team = getTeam(L);
   return team ? pushIntResult(L, team->getScore()) : pushNilResult(L);
}

S32 LuaTeamInfo::getPlayers(lua_State *L)
{
   if(!getTeam(L))
      return pushNilResult(L);
   LuaGameInfo::pushPlayers(L, gameOf(L), true, mTeamIndex);
   return 1;
}

}  // namespace Orv
