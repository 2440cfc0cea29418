// The base library and the "coroutine" table.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "lx_state.h"

// Gives scripts their global functions and the coroutine functions, written as C functions that
// read arguments from the Lua stack and return how many results they left on top. luaopen_base
// does the setup: base_open fills the globals table, then the coroutine table is registered and a
// few closures are marked so that the interpreter can handle them itself. Shared helpers carry the
// common parts: getfunc finds the function whose environment is read or set, load_aux shapes the
// results of the loaders, and auxresume makes the switch for both resume and wrap. Errors leave
// through luaL_error or lua_error, which do not return.
static int luaB_print(lua_State* L) {
  int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= n; i++) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    const char* s = lua_tostring(L, -1);
    if (s == nullptr) return luaL_error(L, "'tostring' must return a string to 'print'");
    if (i > 1) fputs("\t", stdout);
    fputs(s, stdout);
    lua_pop(L, 1);
  }
  fputs("\n", stdout);
  return 0;
}

static int luaB_tonumber(lua_State* L) {
  int base = luaL_optint(L, 2, 10);
  if (base == 10) {
    luaL_checkany(L, 1);
    // In base 10 a number or a numeral string will do, so no string is demanded; other bases go
    // through strtoul and need one.
    if (lua_isnumber(L, 1)) {
      lua_pushnumber(L, lua_tonumber(L, 1));
      return 1;
    }
  } else {
    const char* s1 = luaL_checkstring(L, 1);
    char* s2;
    luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
    unsigned long n = strtoul(s1, &s2, base);
    // strtoul leaves s2 at s1 when it could read nothing. After the digits just whitespace may
    // follow: in base 16 "ff " gives 255, while "fg" stops at the g and ends in nil.
    if (s1 != s2) {
      while (isspace(static_cast<unsigned char>(*s2))) s2++;
      if (*s2 == '\0') {
        lua_pushnumber(L, lua_Number(n));
        return 1;
      }
    }
  }
  lua_pushnil(L);
  return 1;
}

static int luaB_error(lua_State* L) {
  int level = luaL_optint(L, 2, 1);
  lua_settop(L, 1);
  // The position goes in front of strings, and of numbers, which lua_isstring accepts too. An
  // error value such as a table is raised unchanged, and level 0 leaves the message bare.
  if (lua_isstring(L, 1) && level > 0) {
    luaL_where(L, level);
    lua_pushvalue(L, 1);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

static int luaB_getmetatable(lua_State* L) {
  luaL_checkany(L, 1);
  if (!lua_getmetatable(L, 1)) {
    lua_pushnil(L);
    return 1;
  }
  // If the field exists it is pushed above the metatable and becomes the result; if not, nothing
  // is pushed and the metatable itself is returned.
  luaL_getmetafield(L, 1, "__metatable");
  return 1;
}

static int luaB_setmetatable(lua_State* L) {
  // An absent second argument has type LUA_TNONE and fails the check below, so removing a
  // metatable takes an explicit nil.
  int t = lua_type(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
  if (luaL_getmetafield(L, 1, "__metatable")) luaL_error(L, "cannot change a protected metatable");
  // Puts the new metatable or nil on top, where lua_setmetatable pops it; the table is left as the
  // result.
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

// Pushes the function chosen by argument 1: that function itself, or the one running at a stack
// level, where 0 is the C function being called and 1 its caller. With opt set, a missing level
// counts as 1.
static void getfunc(lua_State* L, int opt) {
  if (lua_isfunction(L, 1)) {
    lua_pushvalue(L, 1);
  } else {
    lua_Debug ar;
    int level = opt ? luaL_optint(L, 1, 1) : luaL_checkint(L, 1);
    luaL_argcheck(L, level >= 0, 1, "level must be non-negative");
    if (lua_getstack(L, level, &ar) == 0) luaL_argerror(L, 1, "invalid level");
    lua_getinfo(L, "f", &ar);
    // A tail call leaves a level without a function to report, and lua_getinfo then pushes nil.
    if (lua_isnil(L, -1)) luaL_error(L, "no function environment for tail call at level %d", level);
  }
}

static int luaB_getfenv(lua_State* L) {
  getfunc(L, 1);
  if (lua_iscfunction(L, -1)) lua_pushvalue(L, LUA_GLOBALSINDEX); // the thread's global environment
  else lua_getfenv(L, -1);
  return 1;
}

static int luaB_setfenv(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  getfunc(L, 0);
  lua_pushvalue(L, 2);
  if (lua_isnumber(L, 1) && lua_tonumber(L, 1) == 0) {
    // change the environment of the current thread
    lua_pushthread(L);
    // The thread goes below the table, because lua_setfenv takes the table from the top and its
    // target from -2. The function that getfunc pushed for level 0 is not used.
    lua_insert(L, -2);
    lua_setfenv(L, -2);
    return 0;
  }
  // Here the table is on top and the function at -2. Success pops the table, which leaves the
  // function as the result.
  if (lua_iscfunction(L, -2) || lua_setfenv(L, -2) == 0)
    luaL_error(L, "'setfenv' cannot change environment of given object");
  return 1;
}

static int luaB_rawequal(lua_State* L) {
  luaL_checkany(L, 1);
  luaL_checkany(L, 2);
  lua_pushboolean(L, lua_rawequal(L, 1, 2));
  return 1;
}

static int luaB_rawget(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  // Cuts extra arguments so that the key is on top, where lua_rawget replaces it with the value.
  lua_settop(L, 2);
  lua_rawget(L, 1);
  return 1;
}

static int luaB_rawset(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  luaL_checkany(L, 3);
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 1;
}

static int luaB_gcinfo(lua_State* L) {
  lua_pushinteger(L, lua_getgccount(L));
  return 1;
}

static int luaB_collectgarbage(lua_State* L) {
  static const char* const opts[] = {"stop", "restart", "collect", "count", "step", "setpause", "setstepmul", nullptr};
  // Parallel to opts: the index that luaL_checkoption finds there is used here, so both lists must
  // keep the same order.
  static const int optsnum[] = {LUA_GCSTOP,  LUA_GCRESTART,   LUA_GCCOLLECT,   LUA_GCCOUNT,
                                LUA_GCSTEP,  LUA_GCSETPAUSE,  LUA_GCSETSTEPMUL};
  int o = luaL_checkoption(L, 1, "collect", opts);
  int ex = luaL_optint(L, 2, 0);
  int res = lua_gc(L, optsnum[o], ex);
  switch (optsnum[o]) {
    case LUA_GCCOUNT: {
      // LUA_GCCOUNT gives whole kilobytes and LUA_GCCOUNTB the bytes left over: 100 and 512 become
      // 100.5.
      int b = lua_gc(L, LUA_GCCOUNTB, 0);
      lua_pushnumber(L, res + (lua_Number(b) / 1024));
      return 1;
    }
    case LUA_GCSTEP: lua_pushboolean(L, res); return 1;
    default: lua_pushnumber(L, res); return 1;
  }
}

static int luaB_type(lua_State* L) {
  luaL_checkany(L, 1);
  lua_pushstring(L, luaL_typename(L, 1));
  return 1;
}

static int luaB_next(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // A missing key becomes nil, which starts the traversal at the first entry.
  lua_settop(L, 2);
  if (lua_next(L, 1)) return 2;
  lua_pushnil(L);
  return 1;
}

// Returns the three values of a generic for. The generator comes from upvalue 1, set by auxopen,
// so a script that replaces the global 'next' does not change pairs.
static int luaB_pairs(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushvalue(L, lua_upvalueindex(1)); // generator
  lua_pushvalue(L, 1);                   // state
  lua_pushnil(L);                        // initial value
  return 3;
}

// One step of the loop: control value 0 yields 1 and t[1]. The first nil element returns nothing
// and so ends the loop; the raw read ignores __index.
static int ipairsaux(lua_State* L) {
  int i = luaL_checkint(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  i++;
  lua_pushinteger(L, i);
  lua_rawgeti(L, 1, i);
  return lua_isnil(L, -1) ? 0 : 2;
}

static int luaB_ipairs(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushinteger(L, 0);
  return 3;
}

// On status 0 the compiled function is on top and is returned alone. Otherwise the caller gets nil
// and the message, so a syntax error is a result and not a raised error.
static int load_aux(lua_State* L, int status) {
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2); // nil before the error message
  return 2;
}

static int luaB_loadstring(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  const char* chunkname = luaL_optstring(L, 2, s);
  return load_aux(L, luaL_loadbuffer(L, s, l, chunkname));
}

static int luaB_loadfile(lua_State* L) {
  const char* fname = luaL_optstring(L, 1, nullptr);
  return load_aux(L, luaL_loadfile(L, fname));
}

// Reader for 'load': calls the function at index 1; the pieces are kept in slot 3.
static const char* generic_reader(lua_State* L, void*, size_t* size) {
  luaL_checkstack(L, 2, "too many nested functions");
  lua_pushvalue(L, 1);
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    *size = 0;
    return nullptr;
  }
  if (lua_isstring(L, -1)) {
    // Slot 3 keeps the piece reachable while the parser still reads its characters; once popped
    // from the top, nothing else on this stack would hold it.
    lua_replace(L, 3);
    return lua_tolstring(L, 3, size);
  }
  luaL_error(L, "reader function must return a string");
  return nullptr;
}

static int luaB_load(lua_State* L) {
  const char* cname = luaL_optstring(L, 2, "=(load)");
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 3); // function, name, and a reserved slot
  int status = lua_load(L, generic_reader, nullptr, cname);
  return load_aux(L, status);
}

static int luaB_dofile(lua_State* L) {
  const char* fname = luaL_optstring(L, 1, nullptr);
  // Taken before loading, so that the difference at the end counts just the chunk's own results,
  // not the arguments below them.
  int n = lua_gettop(L);
  if (luaL_loadfile(L, fname) != 0) lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - n;
}

static int luaB_assert(lua_State* L) {
  luaL_checkany(L, 1);
  if (!lua_toboolean(L, 1)) return luaL_error(L, "%s", luaL_optstring(L, 2, "assertion failed!"));
  // Returns the arguments as they came, so assert(f()) passes the results of f through.
  return lua_gettop(L);
}

static int luaB_unpack(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  int i = luaL_optint(L, 2, 1);
  int e = luaL_opt(L, luaL_checkint, 3, luaL_getn(L, 1));
  if (i > e) return 0;
  // Unsigned arithmetic avoids signed overflow: 1 to 3 gives 3, while 0 to INT_MAX gives a count
  // that turns negative as an int and is refused below.
  int n = int(unsigned(e) - unsigned(i) + 1u);
  if (n <= 0 || !lua_checkstack(L, n)) return luaL_error(L, "too many results to unpack");
  lua_rawgeti(L, 1, i);
  while (i < e) lua_rawgeti(L, 1, ++i);  // never steps past e (which may be INT_MAX)
  return n;
}

static int luaB_select(lua_State* L) {
  int n = lua_gettop(L);
  if (lua_type(L, 1) == LUA_TSTRING && *lua_tostring(L, 1) == '#') {
    lua_pushinteger(L, n - 1);
    return 1;
  }
  int i = luaL_checkint(L, 1);
  // n counts the selector as well. For select(-1, a, b, c), n is 4 and i becomes 3, so the top 4 -
  // 3 = 1 value, c, is returned; select(2, a, b, c) returns b and c. An index past the end returns
  // nothing.
  if (i < 0) i = n + i;
  else if (i > n) i = n;
  luaL_argcheck(L, 1 <= i, 1, "index out of range");
  return n - i;
}

static int luaB_pcall(lua_State* L) {
  luaL_checkany(L, 1);
  // The function sits at index 1 with its arguments above. The call replaces them with the results
  // or one error value, and the flag is then inserted below.
  int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  lua_pushboolean(L, status == 0);
  lua_insert(L, 1);
  return lua_gettop(L);
}

static int luaB_xpcall(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_insert(L, 1); // error function below the function to call
  // The handler stays at index 1 during the call; afterwards the status flag takes over its slot,
  // so the flag and the results fill the whole stack.
  int status = lua_pcall(L, 0, LUA_MULTRET, 1);
  lua_pushboolean(L, status == 0);
  lua_replace(L, 1);
  return lua_gettop(L);
}

static int luaB_tostring(lua_State* L) {
  luaL_checkany(L, 1);
  // The metamethod's result is returned unchecked, which is why luaB_print tests for a string
  // itself.
  if (luaL_callmeta(L, 1, "__tostring")) return 1;
  switch (lua_type(L, 1)) {
    case LUA_TNUMBER: lua_pushstring(L, lua_tostring(L, 1)); break;
    case LUA_TSTRING: lua_pushvalue(L, 1); break;
    case LUA_TBOOLEAN: lua_pushstring(L, lua_toboolean(L, 1) ? "true" : "false"); break;
    case LUA_TNIL: lua_pushliteral(L, "nil"); break;
    case LUA_TVEC: {
      const float* v = lua_tovec(L, 1);
      lua_pushfstring(L, "vec(%f, %f)", double(v[0]), double(v[1]));
      break;
    }
    default: lua_pushfstring(L, "%s: %p", luaL_typename(L, 1), lua_topointer(L, 1)); break;
  }
  return 1;
}

// Makes an empty userdata at index 2. A false or nil argument gives it no metatable, true gives it
// a new one recorded in the weak table at upvalue 1, and an existing proxy shares its own.
static int luaB_newproxy(lua_State* L) {
  lua_settop(L, 1);
  lua_newuserdata(L, 0);
  if (lua_toboolean(L, 1) == 0) return 1; // no metatable
  if (lua_isboolean(L, 1)) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_pushboolean(L, 1);
    lua_rawset(L, lua_upvalueindex(1)); // weaktable[m] = true
  } else {
    int validproxy = 0;
    if (lua_getmetatable(L, 1)) {
      lua_rawget(L, lua_upvalueindex(1));
      validproxy = lua_toboolean(L, -1);
      lua_pop(L, 1);
    }
    // Just metatables recorded by this function pass, so a userdata from elsewhere cannot lend its
    // metatable to a proxy.
    luaL_argcheck(L, validproxy, 1, "boolean or proxy expected");
    lua_getmetatable(L, 1);
  }
  lua_setmetatable(L, 2);
  return 1;
}

static const luaL_Reg base_funcs[] = {{"assert", luaB_assert},
                                      {"collectgarbage", luaB_collectgarbage},
                                      {"dofile", luaB_dofile},
                                      {"error", luaB_error},
                                      {"gcinfo", luaB_gcinfo},
                                      {"getfenv", luaB_getfenv},
                                      {"getmetatable", luaB_getmetatable},
                                      {"loadfile", luaB_loadfile},
                                      {"load", luaB_load},
                                      {"loadstring", luaB_loadstring},
                                      {"next", luaB_next},
                                      {"pcall", luaB_pcall},
                                      {"print", luaB_print},
                                      {"rawequal", luaB_rawequal},
                                      {"rawget", luaB_rawget},
                                      {"rawset", luaB_rawset},
                                      {"select", luaB_select},
                                      {"setfenv", luaB_setfenv},
                                      {"setmetatable", luaB_setmetatable},
                                      {"tonumber", luaB_tonumber},
                                      {"tostring", luaB_tostring},
                                      {"type", luaB_type},
                                      {"unpack", luaB_unpack},
                                      {"xpcall", luaB_xpcall},
                                      {nullptr, nullptr}};

// ---- coroutines ----
enum { CO_RUN = Lx::LX_CO_RUNNING, CO_SUS = Lx::LX_CO_SUSPENDED, CO_NOR = Lx::LX_CO_NORMAL, CO_DEAD = Lx::LX_CO_DEAD };
// Indexed by the CO_ values, so the order must follow them.
static const char* const statnames[] = {"running", "suspended", "normal", "dead"};

static int luaB_costatus(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  // Pushes the string prepared in luaopen_base directly, so no string is created here.
  Lx::setsvalue(L->top, G(L)->costatusname[Lx::lx_costatus(L, co)]);
  Lx::incr_top(L);
  return 1;
}

// Resumes co with the narg values on top of L; leaves its results (after a true when withflag)
// or its error message on top of L; returns the number of results, or -1 after an error.
static int auxresume(lua_State* L, lua_State* co, int narg, bool withflag) {
  int status = Lx::lx_costatus(L, co);
  if (!Lx::lx_roomfor(co, narg)) luaL_error(L, "too many arguments to resume");
  if (status != CO_SUS) {
    lua_pushfstring(L, "cannot resume %s coroutine", statnames[status]);
    return -1;
  }
  Lx::lx_movevalues(L, co, narg);
  // The coroutine takes over the C call depth reached so far, so nested resumes count toward one
  // limit instead of starting afresh.
  co->nCcalls = L->nCcalls; // lua_setlevel
  status = lua_resume(co, narg);
  if (status == 0 || status == LUA_YIELD) {
    // Between base and top of co lie the values it returned or yielded. L needs one slot more, for
    // the flag, which is pushed first so that it ends up below them.
    int nres = int(co->top - co->base);
    if (!Lx::lx_roomfor(L, nres + 1)) luaL_error(L, "too many results to resume");
    if (withflag) lua_pushboolean(L, 1);
    Lx::lx_movevalues(co, L, nres);
    return nres;
  }
  Lx::lx_movevalues(co, L, 1); // the error message
  return -1;
}

static int luaB_coresume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  int r = auxresume(L, co, lua_gettop(L) - 1, true);
  if (r < 0) {
    lua_pushboolean(L, 0);
    // Moves false below the message, giving the order false, message.
    lua_insert(L, -2);
    return 2;
  }
  // The count from auxresume leaves out the true it pushed.
  return r + 1;
}

// Raises the error of a wrapped coroutine in its caller. Values that are not text pass through
// unchanged, so an error table keeps its identity.
void Lx::lx_wraperror(lua_State* L) {
  if (lua_isstring(L, -1)) { // add position information to a text error
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  Lx::lx_errormsg(L); // lua_error
}

static int luaB_auxwrap(lua_State* L) {
  lua_State* co = Lx::thvalue(&Lx::cupvals(Lx::clvalue(L->ci->func))[0]); // the wrapped coroutine
  int r = auxresume(L, co, int(L->top - L->base), false);
  if (r < 0) Lx::lx_wraperror(L);
  return r;
}

// The new thread is pushed first and is on top again once the function has moved to NL's stack,
// where the first resume finds it. C functions are refused.
static int luaB_cocreate(lua_State* L) {
  lua_State* NL = lua_newthread(L);
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_pushvalue(L, 1);
  lua_xmove(L, NL, 1);
  return 1;
}

static int luaB_cowrap(lua_State* L) {
  // Called for its stack effect: the thread it leaves on top becomes the upvalue that luaB_auxwrap
  // reads.
  luaB_cocreate(L);
  lua_pushcclosure(L, luaB_auxwrap, 1);
  Lx::clvalue(L->top - 1)->fastfn = Lx::FastFn::wrap; // the interpreter may switch to it itself
  return 1;
}

static int luaB_yield(lua_State* L) { return lua_yield(L, lua_gettop(L)); }

static int luaB_corunning(lua_State* L) {
  if (lua_pushthread(L)) lua_pushnil(L); // the main thread is not a coroutine
  return 1;
}

static const luaL_Reg co_funcs[] = {{"create", luaB_cocreate},   {"resume", luaB_coresume},
                                    {"running", luaB_corunning}, {"status", luaB_costatus},
                                    {"wrap", luaB_cowrap},       {"yield", luaB_yield},
                                    {nullptr, nullptr}};

// Stores f under name in the table on top of the stack, with u as its upvalue 1, where luaB_pairs
// and luaB_ipairs look for their generator.
static void auxopen(lua_State* L, const char* name, lua_CFunction f, lua_CFunction u) {
  lua_pushcfunction(L, u);
  lua_pushcclosure(L, f, 1);
  lua_setfield(L, -2, name);
}

static void base_open(lua_State* L) {
  // _G has to name the globals table before luaL_register looks that name up; the functions then
  // land among the globals, and the table stays on the stack for the steps below.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_setglobal(L, "_G");
  luaL_register(L, "_G", base_funcs);
  lua_pushliteral(L, LUA_VERSION);
  lua_setglobal(L, "_VERSION");
  auxopen(L, "ipairs", luaB_ipairs, ipairsaux);
  // a generic for steps through ipairsaux itself where it can (what it returns, without the call)
  lua_getfield(L, -1, "ipairs");
  lua_getupvalue(L, -1, 1);
  Lx::clvalue(L->top - 1)->fastfn = Lx::FastFn::ipairs;
  lua_pop(L, 2);
  auxopen(L, "pairs", luaB_pairs, luaB_next);
  // 'newproxy' keeps its valid metatables in a weak table
  lua_createtable(L, 0, 1);
  // The table serves as its own metatable. With mode "kv" an entry does not keep a proxy's
  // metatable alive.
  lua_pushvalue(L, -1);
  lua_setmetatable(L, -2);
  lua_pushliteral(L, "kv");
  lua_setfield(L, -2, "__mode");
  lua_pushcclosure(L, luaB_newproxy, 1);
  lua_setglobal(L, "newproxy");
}

extern "C" int luaopen_base(lua_State* L) {
  base_open(L);
  luaL_register(L, LUA_COLIBNAME, co_funcs);
  // Relies on the CO_ values being consecutive, from running to dead.
  for (int s = CO_RUN; s <= CO_DEAD; s++) {
    G(L)->costatusname[s] = Lx::lx_newstr(L, statnames[s]);
    Lx::lx_fixstring(G(L)->costatusname[s]);
  }
  // resume and yield do what luaB_coresume and luaB_yield do, but the interpreter may switch
  // between the coroutines itself
  lua_getfield(L, -1, "resume");
  Lx::clvalue(L->top - 1)->fastfn = Lx::FastFn::resume;
  // The index drops by one per lookup, because the functions fetched before stay on the stack
  // until the final pop.
  lua_getfield(L, -2, "yield");
  Lx::clvalue(L->top - 1)->fastfn = Lx::FastFn::yield;
  lua_getfield(L, -3, "status"); // (the interpreter answers a status of a thread in place)
  Lx::clvalue(L->top - 1)->fastfn = Lx::FastFn::status;
  lua_pop(L, 3);
  return 2;
}
