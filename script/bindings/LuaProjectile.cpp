/*
 * Presents bullets and grenades to scripts as one class, "ProjectileItem". The target is held as a
 * plain GameObject, and the queries find the concrete type by dynamic_cast, falling back to the
 * general item queries where a bullet needs its own answer and a grenade does not.
 */
#include "script/bindings/LuaProjectile.h"

#include "objects/weapons/GrenadeProjectile.h"
#include "objects/weapons/Projectile.h"

namespace Orv {

using namespace Wexor;

namespace {

// Bullets and grenades share the type number.
const bool gRegistered = LuaItemRegistry::add(BulletType, &LuaProjectile::push, &checkThroughFace<LuaProjectile>);

}  // namespace

const char *const LuaProjectile::luaClassName = "ProjectileItem";

const LuaMethodEntry<LuaProjectile> LuaProjectile::luaMethods[] = {
   {"getClassID", &LuaProjectile::getClassID},
   {"getLoc", &LuaProjectile::getLoc},
   {"getRad", &LuaProjectile::getRad},
   {"getVel", &LuaProjectile::getVel},
   {"getTeamIndx", &LuaProjectile::getTeamIndx},
   {"getWeapon", &LuaProjectile::getWeapon},
   {nullptr, nullptr},
};

// A script cannot create a projectile: this face starts with a null target and owns nothing, so
// getWeapon on it answers nil.
LuaProjectile::LuaProjectile(lua_State *L) : LuaItem<GameObject>(nullptr, false)
{
   (void)L;
   (void)gRegistered;
}

bool LuaProjectile::push(lua_State *L, GameObject *object)
{
   // The type number alone does not settle the class, so the object must prove to be one of the
   // two. A null object fails both casts and is refused as well.
   if(!dynamic_cast<Projectile *>(object) && !dynamic_cast<GrenadeProjectile *>(object))
      return false;
   LuaBinder<LuaProjectile>::pushTarget(L, object);
   return true;
}

S32 LuaProjectile::getRad(lua_State *L)
{
   GameObject *object = getTarget();
   // A null target makes the cast yield null too, so it falls through to the general query.
   if(Projectile *bullet = dynamic_cast<Projectile *>(object))
      return pushFloatResult(L, bullet->getRadiusForScripts());
   return LuaItemQueries::getRad(L, object);
}

S32 LuaProjectile::getTeamIndx(lua_State *L)
{
   GameObject *object = getTarget();
   if(Projectile *bullet = dynamic_cast<Projectile *>(object))
      return pushIntResult(L, bullet->getTeamIndexForScripts());
   return LuaItemQueries::getTeamIndx(L, object);
}

S32 LuaProjectile::getWeapon(lua_State *L)
{
   GameObject *object = getTarget();
   if(Projectile *bullet = dynamic_cast<Projectile *>(object))
      return pushIntResult(L, S32(bullet->getWeaponType()));
   // The bullet cast has already failed here; if this one fails as well, the target is gone and
   // the answer is nil.
   if(GrenadeProjectile *grenade = dynamic_cast<GrenadeProjectile *>(object))
      return pushIntResult(L, S32(grenade->getWeaponType()));
   return pushNilResult(L);
}

}  // namespace Orv
