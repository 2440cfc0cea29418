// plaxor-lua: runs scripts on the game's script engine, the way the stand-alone interpreter does.
//
//   plaxor-lua [options] [script [args]]
//     -e stat   run the statement
//     -l name   require the library
//     -v        print the version
//     --        stop handling options
//     -         run standard input
//
// The script sees its arguments as '...' and in the global table 'arg' (arg[0] is the script,
// negative indices the interpreter and its options). Uncaught errors go to standard error with a
// traceback, and the exit status is then 1.
//
// With PLAXOR_LUA_GC_STRESS set in the environment (a testing aid) the collector runs all the
// time: pause 1 and step multiplier 10000, whatever the script sets; collectgarbage("setpause")
// and ("setstepmul") then change nothing and answer with the values the script last gave.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/lua/lauxlib.h"
#include "script/lua/lua.h"
#include "script/lua/lualib.h"

namespace {

const char* progname = "plaxor-lua";

void printUsage() {
  fprintf(stderr,
          "usage: %s [options] [script [args]].\n"
          "Available options are:\n"
          "  -e stat  execute string 'stat'\n"
          "  -l name  require library 'name'\n"
          "  -v       show version information\n"
          "  --       stop handling options\n"
          "  -        execute stdin and stop handling options\n",
          progname);
  fflush(stderr);
}

void message(const char* pname, const char* msg) {
  if (pname) fprintf(stderr, "%s: ", pname);
  fprintf(stderr, "%s\n", msg);
  fflush(stderr);
}

int report(lua_State* L, int status) {
  if (status && !lua_isnil(L, -1)) {
    const char* msg = lua_tostring(L, -1);
    if (msg == nullptr) msg = "(error object is not a string)";
    message(progname, msg);
    lua_pop(L, 1);
  }
  return status;
}

// Error handler: adds the traceback to string messages.
int traceback(lua_State* L) {
  if (!lua_isstring(L, 1)) return 1;
  lua_getfield(L, LUA_GLOBALSINDEX, "debug");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return 1;
  }
  lua_getfield(L, -1, "traceback");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 2);
    return 1;
  }
  lua_pushvalue(L, 1);
  lua_pushinteger(L, 2);
  lua_call(L, 2, 1);
  return 1;
}

int docall(lua_State* L, int narg, int clear) {
  int base = lua_gettop(L) - narg;
  lua_pushcfunction(L, traceback);
  lua_insert(L, base);
  int status = lua_pcall(L, narg, clear ? 0 : LUA_MULTRET, base);
  lua_remove(L, base);
  if (status != 0) lua_gc(L, LUA_GCCOLLECT, 0);
  return status;
}

int dostring(lua_State* L, const char* s, const char* name) {
  int status = luaL_loadbuffer(L, s, strlen(s), name);
  if (status == 0) status = docall(L, 0, 1);
  return report(L, status);
}

int dolibrary(lua_State* L, const char* name) {
  lua_getglobal(L, "require");
  lua_pushstring(L, name);
  return report(L, docall(L, 1, 1));
}

// Pushes the script's arguments and sets up the global 'arg'; returns the number pushed.
int pushArguments(lua_State* L, char** argv, int n) {
  int argc = 0;
  while (argv[argc]) argc++;
  int narg = argc - (n + 1);
  luaL_checkstack(L, narg + 3, "too many arguments to script");
  for (int i = n + 1; i < argc; i++) lua_pushstring(L, argv[i]);
  lua_createtable(L, narg, n + 1);
  for (int i = 0; i < argc; i++) {
    lua_pushstring(L, argv[i]);
    lua_rawseti(L, -2, i - n);
  }
  return narg;
}

int runScript(lua_State* L, char** argv, int n) {
  int narg = pushArguments(L, argv, n);
  lua_setglobal(L, "arg");
  const char* fname = argv[n];
  if (strcmp(fname, "-") == 0 && strcmp(argv[n - 1], "--") != 0) fname = nullptr;  // standard input
  int status = luaL_loadfile(L, fname);
  lua_insert(L, -(narg + 1));
  if (status == 0)
    status = docall(L, narg, 0);
  else
    lua_pop(L, narg);
  return report(L, status);
}

// Scans the options; returns the index of the script (0: none, -1: bad option).
int collectArguments(char** argv, bool* hasV, bool* hasE) {
  for (int i = 1; argv[i] != nullptr; i++) {
    if (argv[i][0] != '-') return i;
    switch (argv[i][1]) {
      case '-':
        if (argv[i][2] != '\0') return -1;
        return argv[i + 1] != nullptr ? i + 1 : 0;
      case '\0':
        return i;
      case 'v':
        if (argv[i][2] != '\0') return -1;
        *hasV = true;
        break;
      case 'e':
        *hasE = true;
        [[fallthrough]];
      case 'l':
        if (argv[i][2] == '\0') {
          i++;
          if (argv[i] == nullptr) return -1;
        }
        break;
      default:
        return -1;
    }
  }
  return 0;
}

int runOptions(lua_State* L, char** argv, int n) {
  for (int i = 1; i < n; i++) {
    if (argv[i] == nullptr) continue;
    switch (argv[i][1]) {
      case 'e': {
        const char* chunk = argv[i] + 2;
        if (*chunk == '\0') chunk = argv[++i];
        if (dostring(L, chunk, "=(command line)") != 0) return 1;
        break;
      }
      case 'l': {
        const char* name = argv[i] + 2;
        if (*name == '\0') name = argv[++i];
        if (dolibrary(L, name)) return 1;
        break;
      }
      default:
        break;
    }
  }
  return 0;
}

// collectgarbage under PLAXOR_LUA_GC_STRESS; upvalues: the library's collectgarbage, then the pause
// and the step multiplier the script believes in.
int stressedCollectGarbage(lua_State* L) {
  const char* option = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "";
  int slot = strcmp(option, "setpause") == 0 ? 2 : strcmp(option, "setstepmul") == 0 ? 3 : 0;
  if (slot != 0) {
    int value = luaL_optint(L, 2, 0);
    lua_pushvalue(L, lua_upvalueindex(slot));  // the previous value, as the call would answer
    lua_pushinteger(L, value);
    lua_replace(L, lua_upvalueindex(slot));
    return 1;
  }
  int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

void stressCollector(lua_State* L) {
  lua_gc(L, LUA_GCSETPAUSE, 1);
  lua_gc(L, LUA_GCSETSTEPMUL, 10000);
  lua_getglobal(L, "collectgarbage");
  lua_pushinteger(L, 200);
  lua_pushinteger(L, 200);
  lua_pushcclosure(L, stressedCollectGarbage, 3);
  lua_setglobal(L, "collectgarbage");
}

struct Startup {
  int argc;
  char** argv;
  int status;
  bool started;
};

Startup* startRecord = nullptr;  // the one record main() hands to protectedMain

int protectedMain(lua_State* L) {
  // Scripts can reach this function (debug.getinfo(2, "f").func): it runs only once, and only
  // with main()'s record.
  Startup* s = static_cast<Startup*>(lua_touserdata(L, 1));
  if (s == nullptr || s != startRecord || s->started)
    return luaL_error(L, "the runner's entry function is not callable from scripts");
  s->started = true;
  char** argv = s->argv;
  if (argv[0] && argv[0][0]) progname = argv[0];
  lua_gc(L, LUA_GCSTOP, 0);
  luaL_openlibs(L);
  if (getenv("PLAXOR_LUA_GC_STRESS") != nullptr) stressCollector(L);
  lua_gc(L, LUA_GCRESTART, 0);
  bool hasV = false, hasE = false;
  int script = collectArguments(argv, &hasV, &hasE);
  if (script < 0) {
    printUsage();
    s->status = 1;
    return 0;
  }
  if (hasV) {
    message(nullptr, LUA_RELEASE);
  }
  s->status = runOptions(L, argv, script > 0 ? script : s->argc);
  if (s->status != 0) return 0;
  if (script) {
    s->status = runScript(L, argv, script);
  } else if (!hasE && !hasV) {
    s->status = report(L, luaL_loadfile(L, nullptr) || docall(L, 0, 1));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  lua_State* L = luaL_newstate();
  if (L == nullptr) {
    message(argv[0], "cannot create state: not enough memory");
    return EXIT_FAILURE;
  }
  Startup s{argc, argv, 0, false};
  startRecord = &s;
  int status = lua_cpcall(L, &protectedMain, &s);
  report(L, status);
  lua_close(L);
  return (status || s.status) ? EXIT_FAILURE : EXIT_SUCCESS;
}
