// "WeaponInfo": a script's view of one row of the weapon table.
#pragma once

#include "script/LuaBinder.h"
#include "script/LuaObject.h"

namespace Orv {

class LuaWeaponInfo : public LuaObject {
public:
   /// Exactly one argument, the weapon index 0..7.
   explicit LuaWeaponInfo(lua_State *L);
   ~LuaWeaponInfo() override;

   Wexor::S32 getName(lua_State *L);
   Wexor::S32 getID(lua_State *L);
   /// Projectile speed times lifetime in ms, divided by 1000 (unsigned arithmetic).
   Wexor::S32 getRange(lua_State *L);
   Wexor::S32 getFireDelay(lua_State *L);
   Wexor::S32 getMinEnergy(lua_State *L);
   Wexor::S32 getEnergyDrain(lua_State *L);
   Wexor::S32 getProjVel(lua_State *L);
   Wexor::S32 getProjLife(lua_State *L);
   Wexor::S32 getDamage(lua_State *L);
   Wexor::S32 getDamageSelf(lua_State *L);
   Wexor::S32 getCanDamageTeammate(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaWeaponInfo> luaMethods[];

private:
   Wexor::S32 mIndex = 0;
};

}  // namespace Orv
