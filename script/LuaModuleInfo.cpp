/*
 * Gives a script the name and number of one ship module, holding only the index and looking the
 * name up in the module table at each call.
 */
#include "script/LuaModuleInfo.h"

#include "objects/ship/ModuleInfo.h"

namespace Orv {

using namespace Wexor;

const char *const LuaModuleInfo::luaClassName = "ModuleInfo";

const LuaMethodEntry<LuaModuleInfo> LuaModuleInfo::luaMethods[] = {
   {"getName", &LuaModuleInfo::getName},
   {"getID", &LuaModuleInfo::getID},
   {nullptr, nullptr},
};

LuaModuleInfo::LuaModuleInfo(lua_State *L)
{
   static const char *const methodName = "ModuleInfo constructor";
   requireArgCount(L, 1, methodName);
   // The index is set only here, so this range check is what getName's table lookup relies on.
   mIndex = readIntInRange(L, 1, methodName, 0, ModuleCount - 1);
}

LuaModuleInfo::~LuaModuleInfo() = default;

S32 LuaModuleInfo::getName(lua_State *L)
{
   return pushStringResult(L, getModuleInfo(ShipModule(mIndex)).name);
}

S32 LuaModuleInfo::getID(lua_State *L)
{
   return pushIntResult(L, mIndex);
}

}  // namespace Orv
