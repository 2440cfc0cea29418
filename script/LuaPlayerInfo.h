// The script view of a player ("PlayerInfo"): the base of the human view (PlayerInfo) and the
// robot's view (RobotPlayerInfo, with the robot). Views are shared by reference count between the
// game (a player's record holds its view) and every script value of it, so a value a script keeps
// after the player left still answers: its view is then defunct, and one whose record is gone
// answers nil.
//
// A "PlayerInfo" made by a script has no player behind it: it answers nil from every query but
// isRobot (false).
#pragma once

#include "script/LuaBinder.h"
#include "script/LuaObject.h"

#include "net/Object.h"

namespace Orv {

class ClientRecord;

class LuaPlayerInfo : public LuaObject, public Wexor::Object {
public:
   LuaPlayerInfo() = default;
   /// The script constructor: a view of no player.
   explicit LuaPlayerInfo(lua_State *L);
   ~LuaPlayerInfo() override;

   // ---- script methods, in slot order ---------------------------------------------------------
   virtual Wexor::S32 getName(lua_State *L);
   virtual Wexor::S32 getShip(lua_State *L);
   virtual Wexor::S32 getTeamIndx(lua_State *L);
   virtual Wexor::S32 getRating(lua_State *L);
   virtual Wexor::S32 getScore(lua_State *L);
   virtual Wexor::S32 isRobot(lua_State *L);
   virtual Wexor::S32 getScriptName(lua_State *L);

   /// Set when the player has left.
   bool isDefunct() const { return mDefunct; }
   void setDefunct() { mDefunct = true; }

   /// Pushes the view's script value (game-owned; nil for null).
   static Wexor::S32 push(lua_State *L, LuaPlayerInfo *info);

   /// The view of a player's record: the one attached to the record, or a new human view that is
   /// attached to it now. Null for null.
   static LuaPlayerInfo *getPlayerInfo(ClientRecord *record);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaPlayerInfo> luaMethods[];

private:
   bool mDefunct = false;
};

}  // namespace Orv
