// Opening the standard libraries of the engine, in their fixed order.

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace {

// Openers run in this order, and the null entry at the end stops the loop in luaL_openlibs, so a
// new library goes above it.
const luaL_Reg kStandardLibraries[] = {{"", luaopen_base},
                                       {LUA_LOADLIBNAME, luaopen_package},
                                       {LUA_TABLIBNAME, luaopen_table},
                                       {LUA_IOLIBNAME, luaopen_io},
                                       {LUA_OSLIBNAME, luaopen_os},
                                       {LUA_STRLIBNAME, luaopen_string},
                                       {LUA_MATHLIBNAME, luaopen_math},
                                       {LUA_VECLIBNAME, luaopen_vec},
                                       {LUA_GCVECLIBNAME, luaopen_gcvec},
                                       {LUA_DBLIBNAME, luaopen_debug},
                                       {nullptr, nullptr}};

}  // namespace

LUALIB_API void luaL_openlibs(lua_State* L) {
  for (const luaL_Reg* lib = kStandardLibraries; lib->func; lib++) {
    // Going through lua_call gives each opener its own stack frame with the library name as
    // argument 1. The result count of 0 drops what it returns, so the caller's stack ends as it
    // began.
    lua_pushcfunction(L, lib->func);
    lua_pushstring(L, lib->name);
    lua_call(L, 1, 0);
  }
}
