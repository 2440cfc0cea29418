/*
 * Shows a script one row of the weapon table, chosen by index when the value is made. The
 * constructor checks the index once and nothing changes it afterwards, so the queries use it
 * without another check. Each query goes through row and reads the table at the time of the call;
 * no weapon data is copied into the object.
 */
#include "script/LuaWeaponInfo.h"

#include "net/Log.h"
#include "objects/weapons/WeaponInfo.h"

namespace Orv {

using namespace Wexor;

const char *const LuaWeaponInfo::luaClassName = "WeaponInfo";

const LuaMethodEntry<LuaWeaponInfo> LuaWeaponInfo::luaMethods[] = {
   {"getName", &LuaWeaponInfo::getName},
   {"getID", &LuaWeaponInfo::getID},
   {"getRange", &LuaWeaponInfo::getRange},
   {"getFireDelay", &LuaWeaponInfo::getFireDelay},
   {"getMinEnergy", &LuaWeaponInfo::getMinEnergy},
   {"getEnergyDrain", &LuaWeaponInfo::getEnergyDrain},
   {"getProjVel", &LuaWeaponInfo::getProjVel},
   {"getProjLife", &LuaWeaponInfo::getProjLife},
   {"getDamage", &LuaWeaponInfo::getDamage},
   {"getDamageSelf", &LuaWeaponInfo::getDamageSelf},
   {"getCanDamageTeammate", &LuaWeaponInfo::getCanDamageTeammate},
   {nullptr, nullptr},
};

LuaWeaponInfo::LuaWeaponInfo(lua_State *L)
{
   static const char *const methodName = "WeaponInfo constructor";
   requireArgCount(L, 1, methodName);
   mIndex = readIntInRange(L, 1, methodName, 0, WeaponCount - 1);
}

LuaWeaponInfo::~LuaWeaponInfo()
{
   logMessage(LogLuaObjectLifecycle, "Deleted LuaWeaponInfo object (%p)\n", static_cast<void *>(this));
}

namespace {

// The index must already be in 0..WeaponCount - 1, as the cast to WeaponType checks nothing.
const WeaponInfo &row(S32 index)
{
   return getWeaponInfo(WeaponType(index));
}

}  // namespace

S32 LuaWeaponInfo::getName(lua_State *L)
{
   return pushStringResult(L, row(mIndex).name.getString());
}

S32 LuaWeaponInfo::getID(lua_State *L)
{
   return pushIntResult(L, mIndex);
}

S32 LuaWeaponInfo::getRange(lua_State *L)
{
   const WeaponInfo &weapon = row(mIndex);
   // Multiplying before dividing keeps short lifetimes from becoming 0. A speed of 333 over 500 ms
   // gives 166500 / 1000 = 166, with the fraction dropped before the value becomes a float.
   U32 range = U32(weapon.projVelocity) * U32(weapon.projLiveTime) / 1000;
   return pushFloatResult(L, F64(range));
}

S32 LuaWeaponInfo::getFireDelay(lua_State *L)
{
   return pushFloatResult(L, F64(row(mIndex).fireDelay));
}

S32 LuaWeaponInfo::getMinEnergy(lua_State *L)
{
   return pushIntResult(L, row(mIndex).minEnergy);
}

S32 LuaWeaponInfo::getEnergyDrain(lua_State *L)
{
   return pushIntResult(L, row(mIndex).drainEnergy);
}

S32 LuaWeaponInfo::getProjVel(lua_State *L)
{
   return pushFloatResult(L, F64(row(mIndex).projVelocity));
}

S32 LuaWeaponInfo::getProjLife(lua_State *L)
{
   return pushIntResult(L, row(mIndex).projLiveTime);
}

S32 LuaWeaponInfo::getDamage(lua_State *L)
{
   return pushFloatResult(L, row(mIndex).damageAmount);
}

S32 LuaWeaponInfo::getDamageSelf(lua_State *L)
{
   const WeaponInfo &weapon = row(mIndex);
   return pushFloatResult(L, weapon.damageAmount * weapon.damageSelfMultiplier);
}

S32 LuaWeaponInfo::getCanDamageTeammate(lua_State *L)
{
   return pushBoolResult(L, row(mIndex).canDamageTeammate);
}

}  // namespace Orv
