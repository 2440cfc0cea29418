// "SoccerBallItem": the ball of the Soccer game, with isOnShip and getShip on top of the five
// item queries. Its script constructor builds the object the level loader makes for
// "SoccerBallItem", owned by the script.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

#include "gametypes/SoccerBallItem.h"

namespace Orv {

class LuaSoccerBallItem : public LuaItem<SoccerBallItem> {
public:
   LuaSoccerBallItem(SoccerBallItem *target, bool ownsTarget) : LuaItem<SoccerBallItem>(target, ownsTarget) {}
   explicit LuaSoccerBallItem(lua_State *L);

   Wexor::S32 isOnShip(lua_State *L) { return LuaLevelObjects::isOnShip(L, getTarget()); }
   Wexor::S32 getShip(lua_State *L) { return LuaLevelObjects::getShip(L, getTarget()); }

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaSoccerBallItem> luaMethods[];
};

}  // namespace Orv
