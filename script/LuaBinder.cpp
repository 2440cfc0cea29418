/*
 * Does the interpreter-side stack work that the LuaBinder templates share: finding a class's
 * metatable, testing whether a value is one of its boxes, and creating and caching boxes. A lookup
 * starts with the cheapest key, an integer ref kept by LuaInterpreterState, then the address of
 * the class name, then the name itself. What a slower step finds is stored under the integer ref
 * when the interpreter has a state, so later pushes and receiver checks skip that step. A class
 * must be registered before its boxes are pushed, since the pushing functions raise a script error
 * otherwise.
 */
#include "script/LuaBinder.h"

#include "script/LuaInterpreterState.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

void LuaBinderBase::getWeakSubtable(lua_State *L, int tableIndex, const char *name, const char *mode)
{
   // A relative index would point elsewhere once something is pushed, so it is made absolute: with
   // 5 values on the stack, -2 becomes 4. Pseudo-indices such as the registry lie at or below
   // LUA_REGISTRYINDEX and stay as they are.
   if(tableIndex < 0 && tableIndex > LUA_REGISTRYINDEX)
      tableIndex = lua_gettop(L) + tableIndex + 1;
   lua_getfield(L, tableIndex, name);
   if(lua_istable(L, -1))
      return;
   lua_pop(L, 1);
   lua_newtable(L);
   lua_pushvalue(L, -1);
   lua_setmetatable(L, -2);  // its own metatable
   lua_pushstring(L, mode);
   lua_setfield(L, -2, "__mode");
   // lua_setfield pops its value, so a copy is stored and the table itself stays on the stack for
   // the caller.
   lua_pushvalue(L, -1);
   lua_setfield(L, tableIndex, name);
}

namespace {
// The key under which a class metatable keeps its cache of boxes beside the named field: a light
// value looked up without making a string (pushing an object is the binder's most common work).
char gBoxCacheKey;
}  // namespace

void LuaBinderBase::rememberClassMetatable(lua_State *L, const char *className, int metatableIndex)
{
   if(metatableIndex < 0 && metatableIndex > LUA_REGISTRYINDEX)
      metatableIndex = lua_gettop(L) + metatableIndex + 1;
   // The key is the pointer, not the text: a lookup hits only with the same pointer, and an equal
   // name at another address falls back to the lookup by name.
   lua_pushlightuserdata(L, const_cast<char *>(className));
   lua_pushvalue(L, metatableIndex);
   lua_rawset(L, LUA_REGISTRYINDEX);
}

int LuaBinderBase::pushClassMetatable(lua_State *L, const char *className)
{
   luaL_checkstack(L, 6, "no room to push a script value");
   // Registered under the name and under the name's own address (see registerClass): the address
   // needs no string made of the name.
   lua_pushlightuserdata(L, const_cast<char *>(className));
   lua_rawget(L, LUA_REGISTRYINDEX);
   if(lua_isnil(L, -1)) {
      lua_pop(L, 1);
      luaL_getmetatable(L, className);
   }
   // luaL_error does not return, so a caller that gets an index back has a real metatable there.
   if(lua_isnil(L, -1))
      luaL_error(L, "%s missing metatable", className);
   return lua_gettop(L);
}

bool LuaBinderBase::isBoxOf(lua_State *L, int index, const char *className)
{
   // lua_getmetatable pushes nothing when it fails, so this early return leaves the stack
   // balanced.
   if(!lua_touserdata(L, index) || !lua_getmetatable(L, index))
      return false;
   // Every method call checks its receiver: the metatable is found under the name's address.
   lua_pushlightuserdata(L, const_cast<char *>(className));
   lua_rawget(L, LUA_REGISTRYINDEX);
   if(lua_isnil(L, -1)) {
      lua_pop(L, 1);
      luaL_getmetatable(L, className);
   }
   // For an unregistered class this compares nil with a metatable, which gives false rather than
   // an error.
   bool same = lua_rawequal(L, -1, -2);
   lua_pop(L, 2);
   return same;
}

void LuaBinderBase::pushBoxCache(lua_State *L, int metatableIndex)
{
   if(metatableIndex < 0 && metatableIndex > LUA_REGISTRYINDEX)
      metatableIndex = lua_gettop(L) + metatableIndex + 1;
   lua_pushlightuserdata(L, &gBoxCacheKey);
   lua_rawget(L, metatableIndex);
   if(lua_istable(L, -1))
      return;
   lua_pop(L, 1);
   // The table made here is stored under both the named field and the light key, so either way
   // leads to the same cache.
   getWeakSubtable(L, metatableIndex, "userdata", "v");
   lua_pushlightuserdata(L, &gBoxCacheKey);
   lua_pushvalue(L, -2);
   lua_rawset(L, metatableIndex);
}

void LuaBinderBase::pushCachedBox(lua_State *L, int metatableIndex, const void *key)
{
   pushBoxCache(L, metatableIndex);
   lua_pushlightuserdata(L, const_cast<void *>(key));
   lua_rawget(L, -2);
   lua_remove(L, -2);
}

namespace {

// Slots are handed out across all interpreters; the atomic counter keeps two classes from getting
// the same number even when threads ask at once.
std::atomic<int> gClassSlots{0};

// Where an interpreter keeps a class's tables among the binder's registry keys.
int metatableRefIndex(int slot)
{
   // Even numbers hold metatables and odd ones caches, so slot 3 uses 6 and 7 and no two classes
   // overlap.
   return 2 * slot;
}

int cacheRefIndex(int slot)
{
   return 2 * slot + 1;
}

// Pushes the class metatable, or nil when the class is not registered; the first one found is
// kept under an integer key of the interpreter's registry.
void pushKnownMetatable(lua_State *L, const char *className, int slot)
{
   LuaInterpreterState *state = LuaInterpreterState::get(L);
   int ref = state ? state->getBinderRef(metatableRefIndex(slot)) : 0;
   if(ref) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
      return;
   }
   lua_pushlightuserdata(L, const_cast<char *>(className));
   lua_rawget(L, LUA_REGISTRYINDEX);
   if(lua_isnil(L, -1)) {
      lua_pop(L, 1);
      luaL_getmetatable(L, className);
   }
   // A nil is not kept, so a class registered after a failed lookup is still found later. luaL_ref
   // pops the copy and leaves the metatable as the result.
   if(state && lua_istable(L, -1)) {
      lua_pushvalue(L, -1);
      state->setBinderRef(metatableRefIndex(slot), luaL_ref(L, LUA_REGISTRYINDEX));
   }
}

}  // namespace

int LuaBinderBase::newClassSlot()
{
   return gClassSlots++;
}

int LuaBinderBase::pushClassMetatable(lua_State *L, const char *className, int slot)
{
   luaL_checkstack(L, 6, "no room to push a script value");
   pushKnownMetatable(L, className, slot);
   if(lua_isnil(L, -1))
      luaL_error(L, "%s missing metatable", className);
   return lua_gettop(L);
}

bool LuaBinderBase::isBoxOf(lua_State *L, int index, const char *className, int slot)
{
   return toBoxOf(L, index, className, slot) != nullptr;
}

void *LuaBinderBase::toBoxOf(lua_State *L, int index, const char *className, int slot)
{
   void *block = lua_touserdata(L, index);
   if(!block)
      return nullptr;
   // Must come before the metatable is pushed, or a negative index would then name a different
   // value.
   if(index < 0 && index > LUA_REGISTRYINDEX)
      index = lua_gettop(L) + index + 1;
   pushKnownMetatable(L, className, slot);
   bool same = lua_touserdataof(L, index, -1) != nullptr;
   // A light userdata has its type's metatable, which a debug script could make the class's.
   if(!same && lua_type(L, index) == LUA_TLIGHTUSERDATA && lua_getmetatable(L, index)) {
      same = lua_rawequal(L, -1, -2);
      lua_pop(L, 1);
   }
   lua_pop(L, 1);
   return same ? block : nullptr;
}

void LuaBinderBase::pushBoxCache(lua_State *L, const char *className, int slot)
{
   luaL_checkstack(L, 6, "no room to push a script value");
   LuaInterpreterState *state = LuaInterpreterState::get(L);
   int ref = state ? state->getBinderRef(cacheRefIndex(slot)) : 0;
   if(ref) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
      return;
   }
   int metatable = pushClassMetatable(L, className, slot);
   pushBoxCache(L, metatable);
   // Takes the metatable out from under the cache, leaving one new value as in the quick path
   // above.
   lua_remove(L, metatable);
   if(state) {
      lua_pushvalue(L, -1);
      state->setBinderRef(cacheRefIndex(slot), luaL_ref(L, LUA_REGISTRYINDEX));
   }
}

// The metatable index must be absolute, because the new box is pushed before the index is used.
// The box stays on top of the stack as the result.
void LuaBinderBase::createBox(lua_State *L, int metatableIndex, const void *key, void *object, bool scriptOwned)
{
   void **box = static_cast<void **>(lua_newuserdata(L, sizeof(void *)));
   *box = object;
   lua_pushvalue(L, metatableIndex);
   lua_setmetatable(L, -2);

   pushBoxCache(L, metatableIndex);
   lua_pushlightuserdata(L, const_cast<void *>(key));
   lua_pushvalue(L, -3);
   lua_rawset(L, -3);
   lua_pop(L, 1);

   if(!scriptOwned) {
      // Weak keys do not keep the box alive, yet the entry outlasts the start of its finalization,
      // so isGameOwned can still find it from within __gc.
      getWeakSubtable(L, metatableIndex, "do not trash", "k");
      lua_pushvalue(L, -2);
      lua_pushboolean(L, 1);
      lua_rawset(L, -3);
      lua_pop(L, 1);
   }
}

bool LuaBinderBase::isGameOwned(lua_State *L, int boxIndex, int metatableIndex)
{
   // Reads the field without creating it: no table means that no box of this class was ever
   // entered, so the game owns none.
   lua_getfield(L, metatableIndex, "do not trash");
   if(!lua_istable(L, -1)) {
      lua_pop(L, 1);
      return false;
   }
   lua_pushvalue(L, boxIndex);
   lua_rawget(L, -2);
   bool owned = lua_toboolean(L, -1);
   lua_pop(L, 2);
   return owned;
}

std::string LuaBinderBase::getTypeName(const std::type_info &type)
{
   int status = 0;
   // The demangler allocates its result with malloc, so the text is copied before the free. On
   // failure the raw type name is used, and freeing null does nothing.
   char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
   std::string result = status == 0 && name ? name : type.name();
   std::free(name);
   return result;
}

void LuaBinderBase::logConstructionFailure(const std::type_info &type, const char *message)
{
   logMessageAll("LUA ERROR: Cannot instantiate object %s: %s", getTypeName(type).c_str(), message);
}

}  // namespace Orv
