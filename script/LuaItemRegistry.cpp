#include "script/LuaItemRegistry.h"

#include "core/GameObject.h"

#include "script/lua/lua.h"

namespace Orv {

using namespace Wexor;

namespace {

// Zero-initialised before any static initialiser runs, so entries made at start-up are kept.
LuaItemRegistry::PushFunction gPushFunctions[256];
LuaItemRegistry::CheckFunction gCheckFunctions[256];
LuaItemRegistry::CachePushFunction gCachePushFunctions[256];
LuaItemRegistry::CachedPushFunction gCachedPushFunctions[256];

}  // namespace

bool LuaItemRegistry::add(U8 typeNumber, PushFunction push, CheckFunction check)
{
   gPushFunctions[typeNumber] = push;
   gCheckFunctions[typeNumber] = check;
   gCachePushFunctions[typeNumber] = nullptr;
   gCachedPushFunctions[typeNumber] = nullptr;
   return true;
}

bool LuaItemRegistry::addCached(U8 typeNumber, CachePushFunction cache, CachedPushFunction push)
{
   gCachePushFunctions[typeNumber] = cache;
   gCachedPushFunctions[typeNumber] = push;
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
   const int table = lua_gettop(L);
   // A run of objects of one face class keeps that class's cache of values just above the table.
   CachePushFunction cacheAbove = nullptr;
   S32 filled = 0;
   S32 i = 0;
   while(i < count) {
      GameObject *object = const_cast<GameObject *>(objects[i++]);
      if(!object)
         continue;
      const U8 type = object->getObjectTypeNumber();
      CachedPushFunction cachedPush = gCachedPushFunctions[type];
      if(!cachedPush) {
         if(push(L, object))
            lua_rawseti(L, table, ++filled);
         continue;
      }
      if(gCachePushFunctions[type] != cacheAbove) {
         lua_settop(L, table);
         cacheAbove = gCachePushFunctions[type];
         cacheAbove(L);
      }
      // The objects of the same type that follow (a search gives each type's objects together)
      // take the same function, so it is looked up once for the run.
      for(;;) {
         if(cachedPush(L, object, table + 1))
            lua_rawseti(L, table, ++filled);
         if(i == count)
            break;
         GameObject *next = const_cast<GameObject *>(objects[i]);
         if(!next || next->getObjectTypeNumber() != type)
            break;
         object = next;
         i++;
      }
   }
   lua_settop(L, table);
}

}  // namespace Orv
