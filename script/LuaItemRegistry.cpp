#include "script/LuaItemRegistry.h"

#include "core/GameObject.h"

#include "script/lua/lua.h"

namespace Orv {

using namespace Wexor;

namespace {

// Zero-initialised before any static initialiser runs, so entries made at start-up are kept.
LuaItemRegistry::PushFunction gPushFunctions[256];
LuaItemRegistry::CheckFunction gCheckFunctions[256];

}  // namespace

bool LuaItemRegistry::add(U8 typeNumber, PushFunction push, CheckFunction check)
{
   gPushFunctions[typeNumber] = push;
   gCheckFunctions[typeNumber] = check;
   return true;
}

LuaItemRegistry::CheckFunction LuaItemRegistry::findCheck(U8 typeNumber)
{
   return gCheckFunctions[typeNumber];
}

LuaItemRegistry::PushFunction LuaItemRegistry::find(U8 typeNumber)
{
   return gPushFunctions[typeNumber];
}

bool LuaItemRegistry::push(lua_State *L, GameObject *object)
{
   if(!object)
      return false;
   PushFunction function = gPushFunctions[object->getObjectTypeNumber()];
   return function && function(L, object);
}

void LuaItemRegistry::pushTable(lua_State *L, const GameObject *const *objects, S32 count)
{
   lua_createtable(L, count, 0);
   int table = lua_gettop(L);
   S32 filled = 0;
   for(S32 i = 0; i < count; i++)
      if(push(L, const_cast<GameObject *>(objects[i])))
         lua_rawseti(L, table, ++filled);
   lua_settop(L, table);
}

}  // namespace Orv
