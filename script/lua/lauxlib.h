/* Auxiliary functions for building libraries on the host interface. */
#ifndef lauxlib_h
#define lauxlib_h

#include <stddef.h>
#include <stdio.h>

#include "lua.h"

#if defined(LUA_COMPAT_GETN)
LUALIB_API int(luaL_getn)(lua_State* L, int t);
LUALIB_API void(luaL_setn)(lua_State* L, int t, int n);
#else
/* Without LUA_COMPAT_GETN the size is the object's raw length, and luaL_setn evaluates none of its
   arguments, so side effects in them are lost. */
#define luaL_getn(L, i) ((int)lua_objlen(L, i))
#define luaL_setn(L, i, j) ((void)0)
#endif

#if defined(LUA_COMPAT_OPENLIB)
/* Has to precede the declaration below: the macro renames it, so the function declared there is
   luaL_openlib. */
#define luaI_openlib luaL_openlib
#endif

/* Extra error code for luaL_load. */
#define LUA_ERRFILE (LUA_ERRERR + 1)

/* One function of a library under its script name; an array of these ends with a {NULL, NULL}
   entry, the only sign of its length. */
typedef struct luaL_Reg {
  const char* name;
  lua_CFunction func;
} luaL_Reg;

#ifdef __cplusplus
extern "C" {
#endif

LUALIB_API void luaI_openlib(lua_State* L, const char* libname, const luaL_Reg* l, int nup);
LUALIB_API void luaL_register(lua_State* L, const char* libname, const luaL_Reg* l);
LUALIB_API int luaL_getmetafield(lua_State* L, int obj, const char* e);
LUALIB_API int luaL_callmeta(lua_State* L, int obj, const char* e);
LUALIB_API int luaL_typerror(lua_State* L, int narg, const char* tname);
LUALIB_API int luaL_argerror(lua_State* L, int numarg, const char* extramsg);
LUALIB_API const char* luaL_checklstring(lua_State* L, int numArg, size_t* l);
LUALIB_API const char* luaL_optlstring(lua_State* L, int numArg, const char* def, size_t* l);
LUALIB_API lua_Number luaL_checknumber(lua_State* L, int numArg);
LUALIB_API lua_Number luaL_optnumber(lua_State* L, int nArg, lua_Number def);
LUALIB_API lua_Integer luaL_checkinteger(lua_State* L, int numArg);
LUALIB_API lua_Integer luaL_optinteger(lua_State* L, int nArg, lua_Integer def);
/* The two floats (x, y) of the vec argument; raises "vec expected, got ..." otherwise. */
LUALIB_API float* luaL_checkvec(lua_State* L, int numArg);

LUALIB_API void luaL_checkstack(lua_State* L, int sz, const char* msg);
LUALIB_API void luaL_checktype(lua_State* L, int narg, int t);
LUALIB_API void luaL_checkany(lua_State* L, int narg);

/* Returns 0 when the registry already holds tname; either way a value is left on the stack for the
   caller to pop. */
LUALIB_API int luaL_newmetatable(lua_State* L, const char* tname);
LUALIB_API void* luaL_checkudata(lua_State* L, int ud, const char* tname);

LUALIB_API void luaL_where(lua_State* L, int lvl);
LUALIB_API int luaL_error(lua_State* L, const char* fmt, ...);

LUALIB_API int luaL_checkoption(lua_State* L, int narg, const char* def, const char* const lst[]);

/* Pops the top value and stores it in table t; a nil takes no slot and gives LUA_REFNIL. */
LUALIB_API int luaL_ref(lua_State* L, int t);
LUALIB_API void luaL_unref(lua_State* L, int t, int ref);

LUALIB_API int luaL_loadfile(lua_State* L, const char* filename);
LUALIB_API int luaL_loadbuffer(lua_State* L, const char* buff, size_t sz, const char* name);
LUALIB_API int luaL_loadstring(lua_State* L, const char* s);

LUALIB_API lua_State* luaL_newstate(void);

/* The result is also pushed, and the pointer is good only while that string stays reachable, so
   callers keep it on the stack while they use it. */
LUALIB_API const char* luaL_gsub(lua_State* L, const char* s, const char* p, const char* r);
/* Returns NULL with the table pushed, creating missing levels; a non-table on the way gives the
   rest of the name from there, which module() reports as a name conflict. */
LUALIB_API const char* luaL_findtable(lua_State* L, int idx, const char* fname, int szhint);

#ifdef __cplusplus
}
#endif

/* Useful macros. */
#define luaL_argcheck(L, cond, numarg, extramsg) ((void)((cond) || luaL_argerror(L, (numarg), (extramsg))))
#define luaL_checkstring(L, n) (luaL_checklstring(L, (n), NULL))
#define luaL_optstring(L, n, d) (luaL_optlstring(L, (n), (d), NULL))
#define luaL_checkint(L, n) ((int)luaL_checkinteger(L, (n)))
#define luaL_optint(L, n, d) ((int)luaL_optinteger(L, (n), (d)))
#define luaL_checklong(L, n) ((long)luaL_checkinteger(L, (n)))
#define luaL_optlong(L, n, d) ((long)luaL_optinteger(L, (n), (d)))

#define luaL_typename(L, i) lua_typename(L, lua_type(L, (i)))

/* Runs the chunk only if loading gave 0. The || turns any error code into 1, so the kind of
   failure is lost and only the message on the stack tells it. */
#define luaL_dofile(L, fn) (luaL_loadfile(L, fn) || lua_pcall(L, 0, LUA_MULTRET, 0))
#define luaL_dostring(L, s) (luaL_loadstring(L, s) || lua_pcall(L, 0, LUA_MULTRET, 0))

#define luaL_getmetatable(L, n) (lua_getfield(L, LUA_REGISTRYINDEX, (n)))

/* A present argument has n evaluated twice; d is evaluated only when the argument is absent or
   nil. */
#define luaL_opt(L, f, n, d) (lua_isnoneornil(L, (n)) ? (d) : f(L, (n)))

/* Generic buffer manipulation. */
typedef struct luaL_Buffer {
  char* p; /* current position in buffer */
  int lvl; /* number of strings in the stack (level) */
  lua_State* L;
  char buffer[LUAL_BUFFERSIZE];
} luaL_Buffer;

/* Once p reaches the end of buffer, luaL_prepbuffer moves the contents to the stack and resets p
   before the write. B is evaluated more than once. */
#define luaL_addchar(B, c) \
  ((void)((B)->p < ((B)->buffer + LUAL_BUFFERSIZE) || luaL_prepbuffer(B)), (*(B)->p++ = (char)(c)))

/* compatibility only */
#define luaL_putchar(B, c) luaL_addchar(B, c)

/* Counts bytes the caller wrote directly at p; nothing here checks that they fit. */
#define luaL_addsize(B, n) ((B)->p += (n))

#ifdef __cplusplus
extern "C" {
#endif

LUALIB_API void luaL_buffinit(lua_State* L, luaL_Buffer* B);
LUALIB_API char* luaL_prepbuffer(luaL_Buffer* B);
LUALIB_API void luaL_addlstring(luaL_Buffer* B, const char* s, size_t l);
LUALIB_API void luaL_addstring(luaL_Buffer* B, const char* s);
/* Takes its value from the stack top, above the pieces the buffer keeps there. */
LUALIB_API void luaL_addvalue(luaL_Buffer* B);
LUALIB_API void luaL_pushresult(luaL_Buffer* B);

#ifdef __cplusplus
}
#endif

/* Compatibility with ref system. */
#define LUA_NOREF (-2)
#define LUA_REFNIL (-1)

/* A zero lock raises an error; the final 0 only gives that branch an int value. */
#define lua_ref(L, lock) ((lock) ? luaL_ref(L, LUA_REGISTRYINDEX) : (lua_pushstring(L, "unlocked references are obsolete"), lua_error(L), 0))
#define lua_unref(L, ref) luaL_unref(L, LUA_REGISTRYINDEX, (ref))
#define lua_getref(L, ref) lua_rawgeti(L, LUA_REGISTRYINDEX, (ref))

#define luaL_reg luaL_Reg

#endif
