/* Standard libraries of the script engine. */
#ifndef lualib_h
#define lualib_h

#include "lua.h"

/* Key, in the registry, for the metatable of file handles. */
#define LUA_FILEHANDLE "FILE*"

/* Passed to luaL_register as libname, such a name becomes both the global table and its key in
   _LOADED, so scripts depend on its spelling. */
#define LUA_COLIBNAME "coroutine"
#define LUA_TABLIBNAME "table"
#define LUA_IOLIBNAME "io"
#define LUA_OSLIBNAME "os"
#define LUA_STRLIBNAME "string"
#define LUA_MATHLIBNAME "math"
#define LUA_DBLIBNAME "debug"
#define LUA_LOADLIBNAME "package"
#define LUA_VECLIBNAME "vec"
#define LUA_GCVECLIBNAME "gcvec"

#ifdef __cplusplus
extern "C" {
#endif

/* The openers have the lua_CFunction form, so a host can push one and run it with lua_call. */
LUALIB_API int luaopen_base(lua_State* L);
LUALIB_API int luaopen_table(lua_State* L);
LUALIB_API int luaopen_io(lua_State* L);
LUALIB_API int luaopen_os(lua_State* L);
LUALIB_API int luaopen_string(lua_State* L);
LUALIB_API int luaopen_math(lua_State* L);
LUALIB_API int luaopen_debug(lua_State* L);
LUALIB_API int luaopen_package(lua_State* L);
LUALIB_API int luaopen_vec(lua_State* L);
LUALIB_API int luaopen_gcvec(lua_State* L);

/* Open all standard libraries. */
LUALIB_API void luaL_openlibs(lua_State* L);

#ifdef __cplusplus
}
#endif

#ifndef lua_assert
/* The argument is dropped unevaluated, so it must have no side effects that other code relies on. */
#define lua_assert(x) ((void)0)
#endif

#endif
