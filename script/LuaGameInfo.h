// "GameInfo": what a robot's script may ask about the game it plays in. No state: every method
// reads the game of the interpreter (the hosted server game) and its game type, and answers nil
// when there is none.
#pragma once

#include "script/LuaBinder.h"
#include "script/LuaObject.h"

namespace Orv {

class Game;
class GameType;

class LuaGameInfo : public LuaObject {
public:
   explicit LuaGameInfo(lua_State *L);
   ~LuaGameInfo() override;

   Wexor::S32 getGameType(lua_State *L);
   Wexor::S32 getGameTypeName(lua_State *L);
   Wexor::S32 getFlagCount(lua_State *L);
   Wexor::S32 getWinningScore(lua_State *L);
   Wexor::S32 getGameTimeTotal(lua_State *L);
   Wexor::S32 getGameTimeRemaining(lua_State *L);
   Wexor::S32 getLeadingScore(lua_State *L);
   Wexor::S32 getLeadingTeam(lua_State *L);
   Wexor::S32 getTeamCount(lua_State *L);
   Wexor::S32 getLevelName(lua_State *L);
   Wexor::S32 getGridSize(lua_State *L);
   Wexor::S32 isTeamGame(lua_State *L);
   Wexor::S32 getEventScore(lua_State *L);
   Wexor::S32 getPlayers(lua_State *L);
   Wexor::S32 isNexusOpen(lua_State *L);
   Wexor::S32 getNexusTimeLeft(lua_State *L);

   /// Pushes a table (1..n) of the "PlayerInfo" values of the game's players: the humans of its
   /// client list in order (not those whose view is defunct), then every robot in the order of the
   /// robot list. With a team index, only the players of that team.
   static void pushPlayers(lua_State *L, Game *game, bool oneTeam = false, Wexor::S32 team = 0);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaGameInfo> luaMethods[];

private:
   static Game *getGame(lua_State *L);
   static GameType *getGameType(Game *game);
};

}  // namespace Orv
