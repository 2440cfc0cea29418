// "Loadout": five entries, module slot 0, module slot 1, weapon slots 0 to 2. Made by a script it
// holds the default loadout (Boost, Shield; Phaser, Mine, Burst); ships hand out new ones. Slots
// count from 1 in the script methods.
#pragma once

#include "script/LuaBinder.h"
#include "script/LuaObject.h"

#include "net/Types.h"

#include <vector>

namespace Orv {

class LuaLoadout : public LuaObject {
public:
   enum { ModuleSlots = 2, WeaponSlots = 3, Size = ModuleSlots + WeaponSlots };

   /// The default loadout (the script's arguments are ignored).
   explicit LuaLoadout(lua_State *L);
   /// A loadout of five entries (missing entries take the default's).
   explicit LuaLoadout(const std::vector<Wexor::U8> &entries);
   ~LuaLoadout() override;

   Wexor::S32 setWeapon(lua_State *L);
   Wexor::S32 setModule(lua_State *L);
   Wexor::S32 isValid(lua_State *L);
   Wexor::S32 equals(lua_State *L);
   Wexor::S32 getWeapon(lua_State *L);
   Wexor::S32 getModule(lua_State *L);

   /// Valid unless the two modules are equal, two weapons are equal, or a weapon slot holds the
   /// spy bug while neither module is the sensor.
   bool isValid() const;
   Wexor::U8 getEntry(Wexor::S32 index) const { return mEntries[index]; }
   std::vector<Wexor::U8> toVector() const;

   /// Pushes a new loadout owned by the script.
   static Wexor::S32 pushNew(lua_State *L, const std::vector<Wexor::U8> &entries);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaLoadout> luaMethods[];

private:
   Wexor::U8 mEntries[Size];
};

}  // namespace Orv
