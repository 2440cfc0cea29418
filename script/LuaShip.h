// "Ship": a script's view of any ship (robots' too). Each interpreter has its own face of a ship,
// with a serial number from one counter (100 first); once the ship is gone every query answers
// nil and isAlive false. A "Ship" made by a script has no ship behind it.
#pragma once

#include "script/LuaItem.h"

#include "objects/ship/Ship.h"

namespace Orv {

class LuaShip : public LuaItem<Ship> {
public:
   LuaShip(Ship *ship, bool ownsShip);
   /// The script constructor: a value with no ship.
   explicit LuaShip(lua_State *L);
   ~LuaShip() override;

   /// The ship, null when gone.
   virtual Ship *getShipObject() const { return getTarget(); }
   /// The ship as an item argument: a value whose ship is gone logs "Bad programmer!" (a script
   /// that keeps a ship past its death) and gives null.
   GameObject *getGameObject() const;

   Wexor::S32 getClassID(lua_State *L);
   Wexor::S32 isAlive(lua_State *L);
   /// The actual position and velocity.
   Wexor::S32 getLoc(lua_State *L);
   Wexor::S32 getVel(lua_State *L);
   Wexor::S32 getPlayerInfo(lua_State *L);
   Wexor::S32 isModActive(lua_State *L);
   /// Energy as a fraction (energy times 0.00001).
   Wexor::S32 getEnergy(lua_State *L);
   Wexor::S32 getHealth(lua_State *L);
   Wexor::S32 hasFlag(lua_State *L);
   /// The aim angle of the ship's current move.
   Wexor::S32 getAngle(lua_State *L);
   Wexor::S32 getActiveWeapon(lua_State *L);
   /// The script values of the carried items, only those of the leading numeric arguments' type
   /// numbers when there are any; items without a script class are left out.
   Wexor::S32 getMountedItems(lua_State *L);
   Wexor::S32 getCurrLoadout(lua_State *L);
   Wexor::S32 getReqLoadout(lua_State *L);

   Wexor::S32 getSerialNumber() const { return mSerialNumber; }

   /// Pushes the ship's value (nil for null).
   static Wexor::S32 push(lua_State *L, Ship *ship);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaShip> luaMethods[];

private:
   void logCreation();
   Wexor::S32 mSerialNumber;
};

}  // namespace Orv
