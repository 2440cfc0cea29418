// "TeamInfo": a script's view of one team of its game, by index. It reads the team live on each
// call, so a team that went with its level answers nil.
#pragma once

#include "script/LuaBinder.h"
#include "script/LuaObject.h"

namespace Orv {

class Game;
class Team;

class LuaTeamInfo : public LuaObject {
public:
   /// One argument: a team number 1..(teams of the game).
   explicit LuaTeamInfo(lua_State *L);
   ~LuaTeamInfo() override;

   Wexor::S32 getName(lua_State *L);
   /// The team number, counted from 1.
   Wexor::S32 getIndex(lua_State *L);
   /// Recounts the game's teams, then this team's players and robots.
   Wexor::S32 getPlayerCount(lua_State *L);
   Wexor::S32 getScore(lua_State *L);
   /// The "PlayerInfo" values of the team's humans (client-list order), then its robots.
   Wexor::S32 getPlayers(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaTeamInfo> luaMethods[];

private:
   Team *getTeam(lua_State *L) const;
   Wexor::S32 mTeamIndex = 0;  ///< counted from 0
};

}  // namespace Orv
