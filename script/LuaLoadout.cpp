/*
 * Keeps a ship's loadout as five bytes in one array, modules first and weapons after them, and
 * lets scripts read, change, compare and check it. Script slots count from 1 and are turned into
 * array indexes in each getter and setter. The setters check only the range of slot and value, so
 * a script may pass through invalid combinations and ask isValid at the end.
 */
#include "script/LuaLoadout.h"

#include "net/Log.h"
#include "objects/ship/ModuleInfo.h"
#include "objects/weapons/WeaponInfo.h"

namespace Orv {

using namespace Wexor;

namespace {

// In array order: modules 1 and 0, then weapons 0, 5 and 3.
const U8 DefaultLoadout[LuaLoadout::Size] = {1, 0, 0, 5, 3};
const U8 SpyBugWeapon = U8(WeaponType::WeaponSpyBug);
const U8 SensorModule = U8(ShipModule::ModuleSensor);

}  // namespace

const char *const LuaLoadout::luaClassName = "Loadout";

const LuaMethodEntry<LuaLoadout> LuaLoadout::luaMethods[] = {
   {"setWeapon", &LuaLoadout::setWeapon},
   {"setModule", &LuaLoadout::setModule},
   {"isValid", &LuaLoadout::isValid},
   {"equals", &LuaLoadout::equals},
   {"getWeapon", &LuaLoadout::getWeapon},
   {"getModule", &LuaLoadout::getModule},
   {nullptr, nullptr},
};

LuaLoadout::LuaLoadout(lua_State *L)
{
   (void)L;
   for(S32 i = 0; i < Size; i++)
      mEntries[i] = DefaultLoadout[i];
}

LuaLoadout::LuaLoadout(const std::vector<U8> &entries)
{
   // Entries past the fifth are ignored and missing ones are filled by position: a vector holding
   // only 4 gives 4, 0, 0, 5, 3.
   for(S32 i = 0; i < Size; i++)
      mEntries[i] = size_t(i) < entries.size() ? entries[size_t(i)] : DefaultLoadout[i];
}

LuaLoadout::~LuaLoadout()
{
   logMessage(LogLuaObjectLifecycle, "Deleted LuaLoadout object (%p)\n", static_cast<void *>(this));
}

std::vector<U8> LuaLoadout::toVector() const
{
   return std::vector<U8>(mEntries, mEntries + Size);
}

S32 LuaLoadout::pushNew(lua_State *L, const std::vector<U8> &entries)
{
   // The true hands the new object to the script, so nothing here deletes it.
   LuaBinder<LuaLoadout>::push(L, new LuaLoadout(entries), true);
   return 1;
}

bool LuaLoadout::isValid() const
{
   if(mEntries[0] == mEntries[1])
      return false;
   // Modules and weapons are numbered apart, so the default's module 0 and weapon 0 are no
   // duplicate.
   const U8 *weapons = mEntries + ModuleSlots;
   if(weapons[0] == weapons[1] || weapons[0] == weapons[2] || weapons[1] == weapons[2])
      return false;
   // Either module slot will do for the sensor.
   bool hasSensor = mEntries[0] == SensorModule || mEntries[1] == SensorModule;
   for(S32 i = 0; i < WeaponSlots; i++)
      if(weapons[i] == SpyBugWeapon && !hasSensor)
         return false;
   return true;
}

S32 LuaLoadout::setWeapon(lua_State *L)
{
   static const char *const methodName = "Loadout:setWeapon()";
   requireArgCount(L, 2, methodName);
   S32 slot = readIntInRange(L, 1, methodName, 1, WeaponSlots);
   S32 weapon = readIntInRange(L, 2, methodName, 0, WeaponCount - 1);
   // Weapon slot 1 is index 2 and slot 3 is index 4. Both arguments are read before this write, so
   // a rejected one leaves the loadout unchanged.
   mEntries[ModuleSlots + slot - 1] = U8(weapon);
   return 0;
}

S32 LuaLoadout::setModule(lua_State *L)
{
   static const char *const methodName = "Loadout:setModule()";
   requireArgCount(L, 2, methodName);
   S32 slot = readIntInRange(L, 1, methodName, 1, ModuleSlots);
   S32 module = readIntInRange(L, 2, methodName, 0, ModuleCount - 1);
   mEntries[slot - 1] = U8(module);
   return 0;
}

S32 LuaLoadout::isValid(lua_State *L)
{
   return pushBoolResult(L, isValid());
}

S32 LuaLoadout::equals(lua_State *L)
{
   static const char *const methodName = "Loadout:equals()";
   requireArgCount(L, 1, methodName);
   LuaLoadout *other = LuaBinder<LuaLoadout>::check(L, 1);
   // Compares slot by slot, so the same weapons in another order are not equal.
   for(S32 i = 0; i < Size; i++)
      if(mEntries[i] != other->mEntries[i])
         return pushBoolResult(L, false);
   return pushBoolResult(L, true);
}

S32 LuaLoadout::getWeapon(lua_State *L)
{
   static const char *const methodName = "Loadout:getWeapon()";
   requireArgCount(L, 1, methodName);
   S32 slot = readIntInRange(L, 1, methodName, 1, WeaponSlots);
   return pushIntResult(L, mEntries[ModuleSlots + slot - 1]);
}

S32 LuaLoadout::getModule(lua_State *L)
{
   static const char *const methodName = "Loadout:getModule()";
   requireArgCount(L, 1, methodName);
   S32 slot = readIntInRange(L, 1, methodName, 1, ModuleSlots);
   return pushIntResult(L, mEntries[slot - 1]);
}

}  // namespace Orv
