// The debug library: introspection of stacks, functions, locals and upvalues, hooks, tracebacks.
// Written against the public host interface only.

#include <stdio.h>
#include <string.h>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace {

int dbGetregistry(lua_State* L) {
  lua_pushvalue(L, LUA_REGISTRYINDEX);
  return 1;
}

// Reads the real metatable, without regard to a __metatable field, which the base library's
// getmetatable would return instead.
int dbGetmetatable(lua_State* L) {
  luaL_checkany(L, 1);
  if (!lua_getmetatable(L, 1)) lua_pushnil(L);
  return 1;
}

int dbSetmetatable(lua_State* L) {
  int t = lua_type(L, 2);
  luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
  // Cuts or pads to two values so the metatable is on top, where lua_setmetatable takes it from.
  lua_settop(L, 2);
  lua_pushboolean(L, lua_setmetatable(L, 1));
  return 1;
}

int dbGetfenv(lua_State* L) {
  luaL_checkany(L, 1);
  lua_getfenv(L, 1);
  return 1;
}

int dbSetfenv(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  // With the table on top, lua_setfenv pops it and leaves the object as the result. It returns 0
  // for values that have no environment.
  lua_settop(L, 2);
  if (lua_setfenv(L, 1) == 0) luaL_error(L, "'setfenv' cannot change environment of given object");
  return 1;
}

void setStringField(lua_State* L, const char* key, const char* value) {
  // A null value is pushed as nil, so a function without a known name simply gets no "name" field.
  lua_pushstring(L, value);
  lua_setfield(L, -2, key);
}

void setIntField(lua_State* L, const char* key, int value) {
  lua_pushinteger(L, value);
  lua_setfield(L, -2, key);
}

// The thread the function works on: an optional first argument.
lua_State* threadArgument(lua_State* L, int* arg) {
  // arg is an offset: the caller's real arguments start at arg + 1 whether or not a thread came
  // first.
  if (lua_isthread(L, 1)) {
    *arg = 1;
    return lua_tothread(L, 1);
  }
  *arg = 0;
  return L;
}

// Moves the value that lua_getinfo pushed on L1 into the result table as field fname.
void moveStackResult(lua_State* L, lua_State* L1, const char* fname) {
  // On a shared stack the result lies just under the table, so it is copied to the top and the
  // original removed; otherwise it is moved across from L1.
  if (L == L1) {
    lua_pushvalue(L, -2);
    lua_remove(L, -3);
  } else {
    lua_xmove(L1, L, 1);
  }
  lua_setfield(L, -2, fname);
}

int dbGetinfo(lua_State* L) {
  lua_Debug ar;
  int arg;
  lua_State* L1 = threadArgument(L, &arg);
  const char* options = luaL_optstring(L, arg + 2, "flnSu");
  if (lua_isnumber(L, arg + 1)) {
    // A level past the end of the stack gives nil, not an error, so scripts can loop over levels
    // until nil.
    if (!lua_getstack(L1, static_cast<int>(lua_tointeger(L, arg + 1)), &ar)) {
      lua_pushnil(L);  // level out of range
      return 1;
    }
    // '>' means "the function is on the stack top", which only the function form provides
    if (*options == '>') return luaL_argerror(L, arg + 2, "invalid option");
  } else if (lua_isfunction(L, arg + 1)) {
    // The '>' form tells lua_getinfo to pop the function from the top of L1. The built string
    // stays on L's stack, which keeps the options pointer valid.
    lua_pushfstring(L, ">%s", options);
    options = lua_tostring(L, -1);
    lua_pushvalue(L, arg + 1);
    lua_xmove(L, L1, 1);
  } else {
    return luaL_argerror(L, arg + 1, "function or level expected");
  }
  if (!lua_getinfo(L1, options, &ar)) return luaL_argerror(L, arg + 2, "invalid option");
  lua_createtable(L, 0, 2);
  if (strchr(options, 'S')) {
    setStringField(L, "source", ar.source);
    setStringField(L, "short_src", ar.short_src);
    setIntField(L, "linedefined", ar.linedefined);
    setIntField(L, "lastlinedefined", ar.lastlinedefined);
    setStringField(L, "what", ar.what);
  }
  if (strchr(options, 'l')) setIntField(L, "currentline", ar.currentline);
  if (strchr(options, 'u')) setIntField(L, "nups", ar.nups);
  if (strchr(options, 'n')) {
    setStringField(L, "name", ar.name);
    setStringField(L, "namewhat", ar.namewhat);
  }
  // lua_getinfo pushes the function first and the line table above it, so the lines must be taken
  // off before the function.
  if (strchr(options, 'L')) moveStackResult(L, L1, "activelines");
  if (strchr(options, 'f')) moveStackResult(L, L1, "func");
  return 1;
}

int dbGetlocal(lua_State* L) {
  int arg;
  lua_State* L1 = threadArgument(L, &arg);
  lua_Debug ar;
  if (!lua_getstack(L1, luaL_checkint(L, arg + 1), &ar)) return luaL_argerror(L, arg + 1, "level out of range");
  const char* name = lua_getlocal(L1, &ar, luaL_checkint(L, arg + 2));
  if (name) {
    // The value arrives on L1's stack. Once moved, the name is pushed and the value copied above
    // it, giving name, value in that order.
    lua_xmove(L1, L, 1);
    lua_pushstring(L, name);
    lua_pushvalue(L, -2);
    return 2;
  }
  lua_pushnil(L);
  return 1;
}

int dbSetlocal(lua_State* L) {
  int arg;
  lua_State* L1 = threadArgument(L, &arg);
  lua_Debug ar;
  if (!lua_getstack(L1, luaL_checkint(L, arg + 1), &ar)) return luaL_argerror(L, arg + 1, "level out of range");
  luaL_checkany(L, arg + 3);
  // Drops extra arguments so that the new value is the one on top to be moved to L1.
  lua_settop(L, arg + 3);
  lua_xmove(L, L1, 1);
  // lua_setlocal returns null for an index with no local, and the script then gets nil instead of
  // a name.
  lua_pushstring(L, lua_setlocal(L1, &ar, luaL_checkint(L, arg + 2)));
  return 1;
}

int upvalueAccess(lua_State* L, bool get) {
  int n = luaL_checkint(L, 2);
  luaL_checktype(L, 1, LUA_TFUNCTION);
  if (lua_iscfunction(L, 1)) return 0;  // C functions have no upvalue names to show
  const char* name = get ? lua_getupvalue(L, 1, n) : lua_setupvalue(L, 1, n);
  if (name == nullptr) return 0;
  lua_pushstring(L, name);
  // For a get, the name is slipped under the value to return name, value. For a set, the value is
  // already popped and inserting at -1 changes nothing.
  lua_insert(L, -(get ? 2 : 1));
  return get ? 2 : 1;
}

int dbGetupvalue(lua_State* L) { return upvalueAccess(L, true); }

int dbSetupvalue(lua_State* L) {
  // An explicit nil passes, but a missing value does not, since lua_setupvalue takes its value
  // from the stack.
  luaL_checkany(L, 3);
  return upvalueAccess(L, false);
}

// ---------------------------------------------------------------------------------------------
// hooks: the registry maps each thread to its hook function

char hookKeyMark;

// Leaves the hook table on top of the stack, creating it on first use. The address of hookKeyMark
// serves as the registry key, so it cannot clash with a string key.
void pushHookTable(lua_State* L) {
  lua_pushlightuserdata(L, &hookKeyMark);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushlightuserdata(L, &hookKeyMark);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
}

void hookDispatch(lua_State* L, lua_Debug* ar) {
  // Indexed by ar->event, so the order must match the LUA_HOOK event numbers.
  static const char* const hooknames[] = {"call", "return", "line", "count", "tail return"};
  lua_pushlightuserdata(L, &hookKeyMark);
  lua_rawget(L, LUA_REGISTRYINDEX);
  // The running thread's own address is the key, matching what dbSethook stores; a thread without
  // an entry is passed over.
  lua_pushlightuserdata(L, L);
  lua_rawget(L, -2);
  if (lua_isfunction(L, -1)) {
    lua_pushstring(L, hooknames[ar->event]);
    if (ar->currentline >= 0)
      lua_pushinteger(L, ar->currentline);
    else
      lua_pushnil(L);
    lua_call(L, 2, 0);
  }
}

int makeMask(const char* smask, int count) {
  int mask = 0;
  if (strchr(smask, 'c')) mask |= LUA_MASKCALL;
  if (strchr(smask, 'r')) mask |= LUA_MASKRET;
  if (strchr(smask, 'l')) mask |= LUA_MASKLINE;
  // Counting is switched on by a positive count, not by a letter: an empty mask with count 100
  // gives count events alone.
  if (count > 0) mask |= LUA_MASKCOUNT;
  return mask;
}

// Writes at most three letters and the terminator, so smask needs room for four characters. A
// count hook has no letter; dbGethook returns the count separately.
char* unmakeMask(int mask, char* smask) {
  int i = 0;
  if (mask & LUA_MASKCALL) smask[i++] = 'c';
  if (mask & LUA_MASKRET) smask[i++] = 'r';
  if (mask & LUA_MASKLINE) smask[i++] = 'l';
  smask[i] = '\0';
  return smask;
}

int dbSethook(lua_State* L) {
  int arg, mask, count;
  lua_Hook func;
  lua_State* L1 = threadArgument(L, &arg);
  if (lua_isnoneornil(L, arg + 1)) {
    // Makes slot arg + 1 exist even when no hook was passed; the nil stored from it below removes
    // the thread's entry.
    lua_settop(L, arg + 1);
    func = nullptr;
    mask = 0;
    count = 0;  // turn the hook off
  } else {
    const char* smask = luaL_checkstring(L, arg + 2);
    luaL_checktype(L, arg + 1, LUA_TFUNCTION);
    count = luaL_optint(L, arg + 3, 0);
    func = hookDispatch;
    mask = makeMask(smask, count);
  }
  // The function is stored before lua_sethook switches the hook on, so the first event already
  // finds it.
  pushHookTable(L);
  lua_pushlightuserdata(L, L1);
  lua_pushvalue(L, arg + 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  lua_sethook(L1, func, mask, count);
  return 0;
}

int dbGethook(lua_State* L) {
  int arg;
  lua_State* L1 = threadArgument(L, &arg);
  char buff[5];
  int mask = lua_gethookmask(L1);
  lua_Hook hook = lua_gethook(L1);
  if (hook == nullptr) {
    lua_pushnil(L);
  } else if (hook != hookDispatch) {
    // A hook set by C code has no script function to return, so a fixed text stands in for it.
    lua_pushliteral(L, "external hook");
  } else {
    pushHookTable(L);
    lua_pushlightuserdata(L, L1);
    lua_rawget(L, -2);
    lua_remove(L, -2);
  }
  lua_pushstring(L, unmakeMask(mask, buff));
  lua_pushinteger(L, lua_gethookcount(L1));
  return 3;
}

int dbDebug(lua_State* L) {
  for (;;) {
    char buffer[250];
    fputs("lua_debug> ", stderr);
    if (fgets(buffer, sizeof buffer, stdin) == nullptr || strcmp(buffer, "cont\n") == 0) return 0;
    // lua_pcall runs only if loading succeeded; a failure of either leaves its message on top for
    // printing.
    if (luaL_loadbuffer(L, buffer, strlen(buffer), "=(debug command)") || lua_pcall(L, 0, 0, 0)) {
      fputs(lua_tostring(L, -1), stderr);
      fputs("\n", stderr);
    }
    // Clears messages and leftovers so each command starts on an empty stack.
    lua_settop(L, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// traceback

constexpr int kLevelsFirst = 12;  // levels shown before the gap
constexpr int kLevelsLast = 10;   // levels shown after the gap

// Builds the traceback as strings on L's stack above the arguments, joining them as it goes. A
// long stack is cut in the middle: starting at level 1 with 30 as the last, levels 1 to 11 are
// shown, 12 to 20 become "...", and 21 to 30 are shown.
int dbTraceback(lua_State* L) {
  int arg;
  lua_State* L1 = threadArgument(L, &arg);
  lua_Debug ar;
  int level;
  bool firstPart = true;
  if (lua_isnumber(L, arg + 2)) {
    level = static_cast<int>(lua_tointeger(L, arg + 2));
    lua_pop(L, 1);
  } else {
    // Another thread starts at 0, as its level 0 is its own function and not this one.
    level = (L == L1) ? 1 : 0;  // level 0 is the traceback function itself
  }
  if (lua_gettop(L) == arg)
    lua_pushliteral(L, "");
  else if (!lua_isstring(L, arg + 1))
    return 1;  // a message that is not a string is returned untouched
  else
    lua_pushliteral(L, "\n");
  lua_pushliteral(L, "stack traceback:");
  while (lua_getstack(L1, level, &ar)) {
    level++;  // counted only after a level exists, so INT_MAX as first level cannot overflow
    if (level > kLevelsFirst && firstPart) {
      // no more than kLevelsLast levels after the gap
      if (!lua_getstack(L1, level + kLevelsLast, &ar)) {
        // Undoes the increment above, so the level just found is visited again and printed.
        level--;  // few enough levels: show them all
      } else {
        lua_pushliteral(L, "\n\t...");
        while (lua_getstack(L1, level + kLevelsLast, &ar)) level++;
      }
      firstPart = false;
      continue;
    }
    lua_pushliteral(L, "\n\t");
    lua_getinfo(L1, "Snl", &ar);
    lua_pushfstring(L, "%s:", ar.short_src);
    // C functions report -1 as current line, so no line number is printed for them.
    if (ar.currentline > 0) lua_pushfstring(L, "%d:", ar.currentline);
    if (*ar.namewhat != '\0') {
      lua_pushfstring(L, " in function '%s'", ar.name);
    } else if (*ar.what == 'm') {
      lua_pushliteral(L, " in main chunk");
    } else if (*ar.what == 'C' || *ar.what == 't') {
      lua_pushliteral(L, " ?");
    } else {
      lua_pushfstring(L, " in function <%s:%d>", ar.short_src, ar.linedefined);
    }
    // Joins everything above the arguments into one string per level, so the stack does not grow
    // with the depth.
    lua_concat(L, lua_gettop(L) - arg);
  }
  // Still needed when the loop printed no level: the message and heading are then separate
  // strings.
  lua_concat(L, lua_gettop(L) - arg);
  return 1;
}

const luaL_Reg kDebugFunctions[] = {{"debug", dbDebug},
                                    {"getfenv", dbGetfenv},
                                    {"gethook", dbGethook},
                                    {"getinfo", dbGetinfo},
                                    {"getlocal", dbGetlocal},
                                    {"getregistry", dbGetregistry},
                                    {"getmetatable", dbGetmetatable},
                                    {"getupvalue", dbGetupvalue},
                                    {"setfenv", dbSetfenv},
                                    {"sethook", dbSethook},
                                    {"setlocal", dbSetlocal},
                                    {"setmetatable", dbSetmetatable},
                                    {"setupvalue", dbSetupvalue},
                                    {"traceback", dbTraceback},
                                    {nullptr, nullptr}};

}  // namespace

LUALIB_API int luaopen_debug(lua_State* L) {
  // Leaves the library table on the stack, which becomes the single result.
  luaL_register(L, LUA_DBLIBNAME, kDebugFunctions);
  return 1;
}
