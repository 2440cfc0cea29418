/*
 * Answers a robot script's questions about its game by turning live game state into Lua values. A
 * call finds its game through the interpreter's own record, in most methods goes on to the game
 * type, and pushes one value, with nil standing for a missing link in that chain. Nothing is
 * cached between calls, so two calls in one handler read the state afresh. The player list is
 * built by a static function that other code can also use with a team filter.
 */
#include "script/LuaGameInfo.h"

#include "script/LuaInterpreterState.h"
#include "script/LuaPlayerInfo.h"

#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameObject.h"
#include "core/ItemCarrier.h"
#include "core/RobotManager.h"
#include "core/ScoringEvent.h"
#include "gametypes/GameType.h"
#include "gametypes/NexusGameType.h"
#include "net/Log.h"

namespace Orv {

using namespace Wexor;

const char *const LuaGameInfo::luaClassName = "GameInfo";

// The null pair ends the table, which the class declares without a size, so new entries go above
// it.
const LuaMethodEntry<LuaGameInfo> LuaGameInfo::luaMethods[] = {
   {"getGameType", &LuaGameInfo::getGameType},
   {"getGameTypeName", &LuaGameInfo::getGameTypeName},
   {"getFlagCount", &LuaGameInfo::getFlagCount},
   {"getWinningScore", &LuaGameInfo::getWinningScore},
   {"getGameTimeTotal", &LuaGameInfo::getGameTimeTotal},
   {"getGameTimeRemaining", &LuaGameInfo::getGameTimeRemaining},
   {"getLeadingScore", &LuaGameInfo::getLeadingScore},
   {"getLeadingTeam", &LuaGameInfo::getLeadingTeam},
   {"getTeamCount", &LuaGameInfo::getTeamCount},
   {"getLevelName", &LuaGameInfo::getLevelName},
   {"getGridSize", &LuaGameInfo::getGridSize},
   {"isTeamGame", &LuaGameInfo::isTeamGame},
   {"getEventScore", &LuaGameInfo::getEventScore},
   {"getPlayers", &LuaGameInfo::getPlayers},
   {"isNexusOpen", &LuaGameInfo::isNexusOpen},
   {"getNexusTimeLeft", &LuaGameInfo::getNexusTimeLeft},
   {nullptr, nullptr},
};

LuaGameInfo::LuaGameInfo(lua_State *L)
{
   (void)L;
}

LuaGameInfo::~LuaGameInfo()
{
   logMessage(LogLuaObjectLifecycle, "Deleted LuaGameObject (%p)\n", static_cast<void *>(this));
}

// The record hangs on the allocator value, which all coroutines of an interpreter share, so a call
// from a coroutine finds the same game.
Game *LuaGameInfo::getGame(lua_State *L)
{
   LuaInterpreterState *state = LuaInterpreterState::get(L);
   return state ? state->getGame() : nullptr;
}

GameType *LuaGameInfo::getGameType(Game *game)
{
   // The qualifier is needed: inside the class, the members of the same name hide the free
   // function.
   return game ? Orv::getGameType(game) : nullptr;
}

S32 LuaGameInfo::getGameType(lua_State *L)
{
   GameType *gameType = getGameType(getGame(L));
   return gameType ? pushIntResult(L, S32(gameType->getGameTypeId())) : pushNilResult(L);
}

S32 LuaGameInfo::getGameTypeName(lua_State *L)
{
   GameType *gameType = getGameType(getGame(L));
   // The text is the class name from the game type's net class rep, so scripts comparing it depend
   // on that name.
   return gameType ? pushStringResult(L, gameType->getNetClassRep()->getClassName()) : pushNilResult(L);
}

S32 LuaGameInfo::getFlagCount(lua_State *L)
{
   GameType *gameType = getGameType(getGame(L));
   return gameType ? pushIntResult(L, gameType->getFlagCount()) : pushNilResult(L);
}

S32 LuaGameInfo::getWinningScore(lua_State *L)
{
   GameType *gameType = getGameType(getGame(L));
   return gameType ? pushIntResult(L, gameType->getWinningScore()) : pushNilResult(L);
}

S32 LuaGameInfo::getGameTimeTotal(lua_State *L)
{
   GameType *gameType = getGameType(getGame(L));
   // Integer division drops the part second: 90500 gives 90.
   return gameType ? pushIntResult(L, S32(gameType->getGameTimer().getPeriod() / 1000)) : pushNilResult(L);
}

S32 LuaGameInfo::getGameTimeRemaining(lua_State *L)
{
   GameType *gameType = getGameType(getGame(L));
   return gameType ? pushIntResult(L, S32(gameType->getGameTimer().getCurrent() / 1000)) : pushNilResult(L);
}

S32 LuaGameInfo::getLeadingScore(lua_State *L)
{
   GameType *gameType = getGameType(getGame(L));
   return gameType ? pushIntResult(L, gameType->getLeadingTeamScore()) : pushNilResult(L);
}

S32 LuaGameInfo::getLeadingTeam(lua_State *L)
{
   GameType *gameType = getGameType(getGame(L));
   // Scripts count teams from 1, so team index 0 is answered as 1.
   return gameType ? pushIntResult(L, gameType->getLeadingTeam() + 1) : pushNilResult(L);
}

S32 LuaGameInfo::getTeamCount(lua_State *L)
{
   Game *game = getGame(L);
   // Needs only the game, so it answers even while there is no game type.
   return game ? pushIntResult(L, game->getTeamCount()) : pushNilResult(L);
}

S32 LuaGameInfo::getLevelName(lua_State *L)
{
   GameType *gameType = getGameType(getGame(L));
   return gameType ? pushStringResult(L, gameType->getLevelName().getString()) : pushNilResult(L);
}

S32 LuaGameInfo::getGridSize(lua_State *L)
{
   Game *game = getGame(L);
   return game ? pushFloatResult(L, game->getGridSize()) : pushNilResult(L);
}

S32 LuaGameInfo::isTeamGame(lua_State *L)
{
   GameType *gameType = getGameType(getGame(L));
   return gameType ? pushBoolResult(L, gameType->isTeamGame()) : pushNilResult(L);
}

S32 LuaGameInfo::getEventScore(lua_State *L)
{
   static const char *const methodName = "GameInfo:getEventScore()";
   requireArgCount(L, 1, methodName);
   // Arguments are checked before the game is looked up, so a bad one is an error even where the
   // answer would be nil. The range keeps the cast to ScoringEvent below within the enumeration.
   S32 event = readIntInRange(L, 1, methodName, 0, S32(ScoringEventCount) - 1);
   GameType *gameType = getGameType(getGame(L));
   if(!gameType)
      return pushNilResult(L);
   return pushIntResult(L, gameType->getEventScore(ScoreGroup::IndividualScore, ScoringEvent(event), 0));
}

void LuaGameInfo::pushPlayers(lua_State *L, Game *game, bool oneTeam, S32 team)
{
   lua_newtable(L);
   // An absolute index, because the values pushed later move the top of the stack.
   int table = lua_gettop(L);
   S32 count = 0;
   auto add = [&](ClientRecord *player) {
      if(!player || (oneTeam && player->getTeamIndex() != team))
         return;
      LuaPlayerInfo *info = LuaPlayerInfo::getPlayerInfo(player);
      if(info->isDefunct())
         return;
      LuaPlayerInfo::push(L, info);
      // Pops the value and stores it. The count rises only for players that passed the filters, so
      // the table has no gaps: with the second of three skipped, the others get 1 and 2.
      lua_rawseti(L, table, ++count);
   };
   // Without a game the empty table stays on the stack, so the caller still has its one result.
   if(!game)
      return;
   for(S32 i = 0; i < game->getClientCount(); i++) {
      ClientRecord *player = game->getClientInfoByIndex(i);
      // Robots are left to the second loop; taking them here too could list them twice.
      if(player && !player->isRobot())
         add(player);
   }
   RobotManager *robots = getRobotManager();
   for(S32 i = 0; i < robots->getRobotCount(); i++)
      if(ItemCarrier *robot = robots->getRobot(i))
         add(robot->getOwner());
   // Drops whatever may lie above the table, leaving it on top as the result.
   lua_settop(L, table);
}

S32 LuaGameInfo::getPlayers(lua_State *L)
{
   pushPlayers(L, getGame(L));
   return 1;
}

S32 LuaGameInfo::isNexusOpen(lua_State *L)
{
   // Only a Nexus game has a Nexus.
   NexusGameType *nexusGame = dynamic_cast<NexusGameType *>(getGameType(getGame(L)));
   // The cast gives null for a null game type as well, so one test covers no game, no type and
   // another kind of game.
   return nexusGame ? pushBoolResult(L, nexusGame->isNexusOpen()) : pushNilResult(L);
}

S32 LuaGameInfo::getNexusTimeLeft(lua_State *L)
{
   // The remaining game seconds down to the remaining-seconds mark of the next change.
   NexusGameType *nexusGame = dynamic_cast<NexusGameType *>(getGameType(getGame(L)));
   if(!nexusGame)
      return pushNilResult(L);
   // Cut to whole seconds before subtracting: 125999 ms left and a change mark of 100 give 125 -
   // 100 = 25.
   S64 remainingSeconds = nexusGame->getRemainingGameTimeInMs() / 1000;
   return pushIntResult(L, S32(remainingSeconds - nexusGame->getChangeTime()));
}

}  // namespace Orv
