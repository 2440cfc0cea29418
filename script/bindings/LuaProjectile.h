// "ProjectileItem": a script's view of a bullet (Projectile) or a grenade (GrenadeProjectile),
// with getWeapon on top of the five item queries. A "ProjectileItem" made by a script has no
// projectile behind it and answers nil.
#pragma once

#include "script/bindings/LuaLevelObjects.h"

namespace Orv {

class LuaProjectile : public LuaItem<GameObject> {
public:
   LuaProjectile(GameObject *projectile, bool ownsTarget) : LuaItem<GameObject>(projectile, ownsTarget) {}
   explicit LuaProjectile(lua_State *L);

   /// A bullet's script radius (10); a grenade's item radius.
   Wexor::S32 getRad(lua_State *L);
   /// The team counted from 1.
   Wexor::S32 getTeamIndx(lua_State *L);
   /// The weapon type.
   Wexor::S32 getWeapon(lua_State *L);

   /// Pushes a bullet or a grenade; false for any other object.
   static bool push(lua_State *L, GameObject *object);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaProjectile> luaMethods[];
};

}  // namespace Orv
