// "ModuleInfo": a script's view of one row of the module table.
#pragma once

#include "script/LuaBinder.h"
#include "script/LuaObject.h"

namespace Orv {

class LuaModuleInfo : public LuaObject {
public:
   /// Exactly one argument, the module index 0..6.
   explicit LuaModuleInfo(lua_State *L);
   ~LuaModuleInfo() override;

   /// "Shield", "Turbo", "Sensor", "Repair", "Engineer", "Cloak" or "Armor".
   Wexor::S32 getName(lua_State *L);
   Wexor::S32 getID(lua_State *L);

   static const char *const luaClassName;
   static const LuaMethodEntry<LuaModuleInfo> luaMethods[];

private:
   Wexor::S32 mIndex = 0;
};

}  // namespace Orv
