/* Plaxor script engine: the Lua 5.1 host interface with the native vec value. */
#ifndef lua_h
#define lua_h

#include <stdarg.h>
#include <stddef.h>

#include "luaconf.h"

#define LUA_VERSION "Lua 5.1"
#define LUA_RELEASE "Lua 5.1.4"
#define LUA_VERSION_NUM 501
#define LUA_COPYRIGHT ""
#define LUA_AUTHORS ""

/* Mark for precompiled code. */
#define LUA_SIGNATURE "\033Lua"

/* Option for multiple returns in lua_pcall and lua_call. */
#define LUA_MULTRET (-1)

/* Pseudo-indices. */
#define LUA_REGISTRYINDEX (-10000)
#define LUA_ENVIRONINDEX (-10001)
#define LUA_GLOBALSINDEX (-10002)
#define lua_upvalueindex(i) (LUA_GLOBALSINDEX - (i))

/* Thread status; 0 is OK. */
#define LUA_YIELD 1
#define LUA_ERRRUN 2
#define LUA_ERRSYNTAX 3
#define LUA_ERRMEM 4
#define LUA_ERRERR 5

typedef struct lua_State lua_State;

typedef int (*lua_CFunction)(lua_State* L);
typedef const char* (*lua_Reader)(lua_State* L, void* ud, size_t* sz);
typedef int (*lua_Writer)(lua_State* L, const void* p, size_t sz, void* ud);
typedef void* (*lua_Alloc)(void* ud, void* ptr, size_t osize, size_t nsize);

/* Basic types (vec is a native two-float value). */
#define LUA_TNONE (-1)
#define LUA_TNIL 0
#define LUA_TBOOLEAN 1
#define LUA_TLIGHTUSERDATA 2
#define LUA_TNUMBER 3
#define LUA_TVEC 4
#define LUA_TSTRING 5
#define LUA_TTABLE 6
#define LUA_TFUNCTION 7
#define LUA_TUSERDATA 8
#define LUA_TTHREAD 9

/* Minimum stack available to a C function. */
#define LUA_MINSTACK 20

typedef LUA_NUMBER lua_Number;
typedef LUA_INTEGER lua_Integer;

#ifdef __cplusplus
extern "C" {
#endif

/* State manipulation. */
LUA_API lua_State* lua_newstate(lua_Alloc f, void* ud);
LUA_API void lua_close(lua_State* L);
LUA_API lua_State* lua_newthread(lua_State* L);
LUA_API lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf);

/* Basic stack manipulation. */
LUA_API int lua_gettop(lua_State* L);
LUA_API void lua_settop(lua_State* L, int idx);
LUA_API void lua_pushvalue(lua_State* L, int idx);
LUA_API void lua_remove(lua_State* L, int idx);
LUA_API void lua_insert(lua_State* L, int idx);
LUA_API void lua_replace(lua_State* L, int idx);
LUA_API int lua_checkstack(lua_State* L, int sz);
LUA_API void lua_xmove(lua_State* from, lua_State* to, int n);

/* Access functions (stack -> C). */
LUA_API int lua_isnumber(lua_State* L, int idx);
LUA_API int lua_isstring(lua_State* L, int idx);
LUA_API int lua_iscfunction(lua_State* L, int idx);
LUA_API int lua_isuserdata(lua_State* L, int idx);
LUA_API int lua_type(lua_State* L, int idx);
LUA_API const char* lua_typename(lua_State* L, int tp);

LUA_API int lua_equal(lua_State* L, int idx1, int idx2);
LUA_API int lua_rawequal(lua_State* L, int idx1, int idx2);
LUA_API int lua_lessthan(lua_State* L, int idx1, int idx2);

LUA_API lua_Number lua_tonumber(lua_State* L, int idx);
LUA_API lua_Integer lua_tointeger(lua_State* L, int idx);
LUA_API int lua_toboolean(lua_State* L, int idx);
LUA_API const char* lua_tolstring(lua_State* L, int idx, size_t* len);
LUA_API size_t lua_objlen(lua_State* L, int idx);
LUA_API lua_CFunction lua_tocfunction(lua_State* L, int idx);
LUA_API void* lua_touserdata(lua_State* L, int idx);
/* Engine extension: the block of the full userdata at idx when its metatable is the table at
   mtidx, else NULL (for any other value, a light userdata included, a userdata without a
   metatable or with another one, and when mtidx holds no table). One call where a host checks a
   receiver or an argument of its own class: lua_touserdata, lua_getmetatable and lua_rawequal. */
LUA_API void* lua_touserdataof(lua_State* L, int idx, int mtidx);
/* Engine extension: in a C function, lua_touserdataof(L, 1, lua_upvalueindex(2)); when that
   finds the block, also stores in *data what lua_touserdata gives of upvalue 1 and removes
   argument 1 from the stack (else changes nothing). The receiver of a host's method taken in one
   call. */
LUA_API void* lua_takeself(lua_State* L, void** data);
LUA_API lua_State* lua_tothread(lua_State* L, int idx);
LUA_API const void* lua_topointer(lua_State* L, int idx);
/* Address of the two floats (x, y) of the vec at idx, or NULL. Points into the stack slot. */
LUA_API float* lua_tovec(lua_State* L, int idx);

/* Push functions (C -> stack). */
LUA_API void lua_pushnil(lua_State* L);
LUA_API void lua_pushnumber(lua_State* L, lua_Number n);
LUA_API void lua_pushinteger(lua_State* L, lua_Integer n);
LUA_API void lua_pushlstring(lua_State* L, const char* s, size_t l);
LUA_API void lua_pushstring(lua_State* L, const char* s);
LUA_API const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list argp);
LUA_API const char* lua_pushfstring(lua_State* L, const char* fmt, ...);
LUA_API void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n);
LUA_API void lua_pushboolean(lua_State* L, int b);
LUA_API void lua_pushlightuserdata(lua_State* L, void* p);
LUA_API int lua_pushthread(lua_State* L);
LUA_API void lua_pushvec(lua_State* L, float x, float y);

/* Get functions (Lua -> stack). */
LUA_API void lua_gettable(lua_State* L, int idx);
LUA_API void lua_getfield(lua_State* L, int idx, const char* k);
LUA_API void lua_rawget(lua_State* L, int idx);
LUA_API void lua_rawgeti(lua_State* L, int idx, int n);
/* Engine extension: pushes t[p] of the table t at idx, raw, with the light userdata p as the key
   (lua_pushlightuserdata and lua_rawget in one), and returns what lua_touserdata returns of the
   pushed value. */
LUA_API void* lua_rawgetp(lua_State* L, int idx, const void* p);
LUA_API void lua_createtable(lua_State* L, int narr, int nrec);
LUA_API void* lua_newuserdata(lua_State* L, size_t sz);
LUA_API int lua_getmetatable(lua_State* L, int objindex);
LUA_API void lua_getfenv(lua_State* L, int idx);

/* Set functions (stack -> Lua). */
LUA_API void lua_settable(lua_State* L, int idx);
LUA_API void lua_setfield(lua_State* L, int idx, const char* k);
LUA_API void lua_rawset(lua_State* L, int idx);
LUA_API void lua_rawseti(lua_State* L, int idx, int n);
LUA_API int lua_setmetatable(lua_State* L, int objindex);
LUA_API int lua_setfenv(lua_State* L, int idx);

/* Load and call. */
LUA_API void lua_call(lua_State* L, int nargs, int nresults);
LUA_API int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc);
LUA_API int lua_cpcall(lua_State* L, lua_CFunction func, void* ud);
LUA_API int lua_load(lua_State* L, lua_Reader reader, void* dt, const char* chunkname);
LUA_API int lua_dump(lua_State* L, lua_Writer writer, void* data);

/* Coroutines. */
LUA_API int lua_yield(lua_State* L, int nresults);
LUA_API int lua_resume(lua_State* L, int narg);
LUA_API int lua_status(lua_State* L);

/* Garbage collection. */
#define LUA_GCSTOP 0
#define LUA_GCRESTART 1
#define LUA_GCCOLLECT 2
#define LUA_GCCOUNT 3
#define LUA_GCCOUNTB 4
#define LUA_GCSTEP 5
#define LUA_GCSETPAUSE 6
#define LUA_GCSETSTEPMUL 7
/* Engine extension: once the state holds data KiB (0: no such limit), the collector finishes a
   whole cycle at its next step instead of a part of one, so that a host whose allocator refuses
   blocks past a budget sees the garbage gone first; it returns the previous setting. */
#define LUA_GCSETLIMIT 8

LUA_API int lua_gc(lua_State* L, int what, int data);

/* Miscellaneous. */
LUA_API int lua_error(lua_State* L);
LUA_API int lua_next(lua_State* L, int idx);
LUA_API void lua_concat(lua_State* L, int n);
LUA_API lua_Alloc lua_getallocf(lua_State* L, void** ud);
LUA_API void lua_setallocf(lua_State* L, lua_Alloc f, void* ud);
LUA_API void lua_setlevel(lua_State* from, lua_State* to);

/* Debug interface. */
#define LUA_HOOKCALL 0
#define LUA_HOOKRET 1
#define LUA_HOOKLINE 2
#define LUA_HOOKCOUNT 3
#define LUA_HOOKTAILRET 4

#define LUA_MASKCALL (1 << LUA_HOOKCALL)
#define LUA_MASKRET (1 << LUA_HOOKRET)
#define LUA_MASKLINE (1 << LUA_HOOKLINE)
#define LUA_MASKCOUNT (1 << LUA_HOOKCOUNT)

typedef struct lua_Debug lua_Debug;
typedef void (*lua_Hook)(lua_State* L, lua_Debug* ar);

LUA_API int lua_getstack(lua_State* L, int level, lua_Debug* ar);
LUA_API int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar);
LUA_API const char* lua_getlocal(lua_State* L, const lua_Debug* ar, int n);
LUA_API const char* lua_setlocal(lua_State* L, const lua_Debug* ar, int n);
LUA_API const char* lua_getupvalue(lua_State* L, int funcindex, int n);
LUA_API const char* lua_setupvalue(lua_State* L, int funcindex, int n);
LUA_API int lua_sethook(lua_State* L, lua_Hook func, int mask, int count);
LUA_API lua_Hook lua_gethook(lua_State* L);
LUA_API int lua_gethookmask(lua_State* L);
LUA_API int lua_gethookcount(lua_State* L);

/* Long C operations (engine extension). A library function that may work long inside one call
   (the pattern matcher of find, match, gmatch and gsub) reports its work every few thousand steps
   to the state's step hook, when one is set, with the number of steps since its last report. The
   hook may raise an error (or throw a host exception) to stop the operation, which then unwinds
   like any error. One hook serves every thread of the state; scripts cannot see or change it. */
typedef void (*lua_StepHook)(lua_State* L, int steps);
LUA_API void lua_setstephook(lua_State* L, lua_StepHook f);
LUA_API lua_StepHook lua_getstephook(lua_State* L);
/* Charges steps of work done inside one call to the step hook. The engine and its libraries charge
   where their work grows with their input: string buffers as they fill (a step per
   LUA_BYTESPERSTEP bytes), concatenation, table.concat, insert, remove and sort; a host function
   with a loop of its own may do the same. The steps add up and reach the hook every few thousand. */
LUA_API void lua_chargesteps(lua_State* L, int steps);
#define LUA_BYTESPERSTEP 64

#ifdef __cplusplus
}
#endif

struct lua_Debug {
  int event;
  const char* name;           /* (n) */
  const char* namewhat;       /* (n) "global", "local", "field", "method" */
  const char* what;           /* (S) "Lua", "C", "main", "tail" */
  const char* source;         /* (S) */
  int currentline;            /* (l) */
  int nups;                   /* (u) number of upvalues */
  int linedefined;            /* (S) */
  int lastlinedefined;        /* (S) */
  char short_src[LUA_IDSIZE]; /* (S) */
  /* private part */
  int i_ci; /* active function */
};

/* Useful macros. */
#define lua_pop(L, n) lua_settop(L, -(n)-1)
#define lua_newtable(L) lua_createtable(L, 0, 0)
#define lua_register(L, n, f) (lua_pushcfunction(L, (f)), lua_setglobal(L, (n)))
#define lua_pushcfunction(L, f) lua_pushcclosure(L, (f), 0)
#define lua_strlen(L, i) lua_objlen(L, (i))
#define lua_isfunction(L, n) (lua_type(L, (n)) == LUA_TFUNCTION)
#define lua_istable(L, n) (lua_type(L, (n)) == LUA_TTABLE)
#define lua_islightuserdata(L, n) (lua_type(L, (n)) == LUA_TLIGHTUSERDATA)
#define lua_isnil(L, n) (lua_type(L, (n)) == LUA_TNIL)
#define lua_isboolean(L, n) (lua_type(L, (n)) == LUA_TBOOLEAN)
#define lua_isthread(L, n) (lua_type(L, (n)) == LUA_TTHREAD)
#define lua_isnone(L, n) (lua_type(L, (n)) == LUA_TNONE)
#define lua_isnoneornil(L, n) (lua_type(L, (n)) <= 0)
#define lua_pushliteral(L, s) lua_pushlstring(L, "" s, (sizeof(s) / sizeof(char)) - 1)
#define lua_setglobal(L, s) lua_setfield(L, LUA_GLOBALSINDEX, (s))
#define lua_getglobal(L, s) lua_getfield(L, LUA_GLOBALSINDEX, (s))
#define lua_tostring(L, i) lua_tolstring(L, (i), NULL)

/* Compatibility. */
#define lua_open() luaL_newstate()
#define lua_getregistry(L) lua_pushvalue(L, LUA_REGISTRYINDEX)
#define lua_getgccount(L) lua_gc(L, LUA_GCCOUNT, 0)
#define lua_Chunkreader lua_Reader
#define lua_Chunkwriter lua_Writer

#endif
