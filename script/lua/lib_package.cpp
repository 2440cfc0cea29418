// The package library: require, module, the searchers over package.path and the preload table.
// This engine loads no dynamic C modules: loadlib and the C searchers answer as a build without
// dynamic libraries. Written against the public host interface only.

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace {

constexpr const char* kLibPrefix = "LOADLIB: ";
constexpr const char* kFunctionPrefix = "luaopen_";
constexpr const char* kNoDynamicLibraries = "dynamic libraries not enabled; check your Lua installation";
constexpr int kErrLib = 1;   // the library could not be opened
constexpr int kErrFunc = 2;  // the library has no such function

// The unique value that marks a module while it loads.
char sentinelMark;
void* sentinel() { return &sentinelMark; }

// Upvalue 1 of the searchers and of require: the package table.
constexpr int kPackage = lua_upvalueindex(1);

// The registry entry "LOADLIB: path" that would hold the library handle, created when absent.
void** libraryEntry(lua_State* L, const char* path) {
  void** plib;
  lua_pushfstring(L, "%s%s", kLibPrefix, path);
  lua_gettable(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) {
    plib = static_cast<void**>(lua_touserdata(L, -1));
  } else {
    lua_pop(L, 1);
    plib = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
    *plib = nullptr;
    luaL_getmetatable(L, "_LOADLIB");
    lua_setmetatable(L, -2);
    lua_pushfstring(L, "%s%s", kLibPrefix, path);
    lua_pushvalue(L, -2);
    lua_settable(L, LUA_REGISTRYINDEX);
  }
  return plib;
}

// Would open the library and find the function; without dynamic libraries it always fails with
// the message on the stack.
int loadFunction(lua_State* L, const char* path, const char* sym) {
  (void)sym;
  void** reg = libraryEntry(L, path);
  if (*reg == nullptr) {
    lua_pushstring(L, kNoDynamicLibraries);
    return kErrLib;
  }
  return kErrFunc;  // not reached: no library is ever opened
}

int libraryGc(lua_State* L) {
  void** lib = static_cast<void**>(luaL_checkudata(L, 1, "_LOADLIB"));
  *lib = nullptr;  // nothing was opened, nothing to unload
  return 0;
}

int pkgLoadlib(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  const char* init = luaL_checkstring(L, 2);
  int stat = loadFunction(L, path, init);
  if (stat == 0) return 1;  // the function is on the stack
  lua_pushnil(L);
  lua_insert(L, -2);
  lua_pushstring(L, (stat == kErrLib) ? "absent" : "init");  // "absent": no dynamic libraries
  return 3;  // nil, message, where it failed
}

bool readable(const char* filename) {
  FILE* f = fopen(filename, "r");
  if (f == nullptr) return false;
  fclose(f);
  return true;
}

const char* pushNextTemplate(lua_State* L, const char* path) {
  while (*path == *LUA_PATHSEP) path++;  // skip separators
  if (*path == '\0') return nullptr;
  const char* l = strchr(path, *LUA_PATHSEP);
  if (l == nullptr) l = path + strlen(path);
  lua_pushlstring(L, path, static_cast<size_t>(l - path));
  return l;
}

// Looks for name along package[pname]; returns the file name (on the stack), or null with the
// list of tried files on the stack.
const char* findFile(lua_State* L, const char* name, const char* pname) {
  name = luaL_gsub(L, name, ".", LUA_DIRSEP);
  lua_getfield(L, kPackage, pname);
  const char* path = lua_tostring(L, -1);
  if (path == nullptr) luaL_error(L, "'package.%s' must be a string", pname);
  lua_pushliteral(L, "");  // the error accumulator
  while ((path = pushNextTemplate(L, path)) != nullptr) {
    const char* filename = luaL_gsub(L, lua_tostring(L, -1), LUA_PATH_MARK, name);
    lua_remove(L, -2);  // the template
    if (readable(filename)) return filename;
    lua_pushfstring(L, "\n\tno file '%s'", filename);
    lua_remove(L, -2);  // the file name
    lua_concat(L, 2);
  }
  return nullptr;
}

[[noreturn]] void loadError(lua_State* L, const char* filename) {
  luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(L, 1), filename,
             lua_tostring(L, -1));
  abort();  // not reached
}

int searchLua(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* filename = findFile(L, name, "path");
  if (filename == nullptr) return 1;  // the list of tried files
  if (luaL_loadfile(L, filename) != 0) loadError(L, filename);
  return 1;
}

const char* makeFunctionName(lua_State* L, const char* modname) {
  const char* mark = strchr(modname, *LUA_IGMARK);
  if (mark) modname = mark + 1;
  const char* funcname = luaL_gsub(L, modname, ".", "_");
  funcname = lua_pushfstring(L, "%s%s", kFunctionPrefix, funcname);
  lua_remove(L, -2);
  return funcname;
}

int searchC(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* filename = findFile(L, name, "cpath");
  if (filename == nullptr) return 1;
  const char* funcname = makeFunctionName(L, name);
  if (loadFunction(L, filename, funcname) != 0) loadError(L, filename);
  return 1;
}

int searchCRoot(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* p = strchr(name, '.');
  if (p == nullptr) return 0;  // a root name: nothing to look for
  lua_pushlstring(L, name, static_cast<size_t>(p - name));
  const char* filename = findFile(L, lua_tostring(L, -1), "cpath");
  if (filename == nullptr) return 1;
  const char* funcname = makeFunctionName(L, name);
  int stat = loadFunction(L, filename, funcname);
  if (stat != 0) {
    if (stat != kErrFunc) loadError(L, filename);
    lua_pushfstring(L, "\n\tno module '%s' in file '%s'", name, filename);
    return 1;
  }
  return 1;
}

int searchPreload(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_getfield(L, kPackage, "preload");
  if (!lua_istable(L, -1)) luaL_error(L, "'package.preload' must be a table");
  lua_getfield(L, -1, name);
  if (lua_isnil(L, -1)) lua_pushfstring(L, "\n\tno field package.preload['%s']", name);
  return 1;
}

int pkgRequire(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");  // index 2
  lua_getfield(L, 2, name);
  if (lua_toboolean(L, -1)) {
    if (lua_touserdata(L, -1) == sentinel()) luaL_error(L, "loop or previous error loading module '%s'", name);
    return 1;  // already loaded
  }
  lua_getfield(L, kPackage, "loaders");
  if (!lua_istable(L, -1)) luaL_error(L, "'package.loaders' must be a table");
  lua_pushliteral(L, "");  // the error accumulator
  for (int i = 1;; i++) {
    lua_rawgeti(L, -2, i);
    if (lua_isnil(L, -1)) luaL_error(L, "module '%s' not found:%s", name, lua_tostring(L, -2));
    lua_pushstring(L, name);
    lua_call(L, 1, 1);
    if (lua_isfunction(L, -1)) break;  // found a loader
    if (lua_isstring(L, -1))
      lua_concat(L, 2);  // add the searcher's message
    else
      lua_pop(L, 1);
  }
  lua_pushlightuserdata(L, sentinel());
  lua_setfield(L, 2, name);  // _LOADED[name] = sentinel
  lua_pushstring(L, name);
  lua_call(L, 1, 1);
  if (!lua_isnil(L, -1)) lua_setfield(L, 2, name);
  lua_getfield(L, 2, name);
  if (lua_touserdata(L, -1) == sentinel()) {  // the module set no value
    lua_pushboolean(L, 1);
    lua_pushvalue(L, -1);
    lua_setfield(L, 2, name);
  }
  return 1;
}

// module(): makes the table on the top the environment of the calling function.
void setCallerEnvironment(lua_State* L) {
  lua_Debug ar;
  if (lua_getstack(L, 1, &ar) == 0 || lua_getinfo(L, "f", &ar) == 0 || lua_iscfunction(L, -1))
    luaL_error(L, "'module' not called from a Lua function");
  lua_pushvalue(L, -2);
  lua_setfenv(L, -2);
  lua_pop(L, 1);
}

void applyOptions(lua_State* L, int n) {
  for (int i = 2; i <= n; i++) {
    lua_pushvalue(L, i);   // the option (a function)
    lua_pushvalue(L, -2);  // the module
    lua_call(L, 1, 0);
  }
}

void initModule(lua_State* L, const char* modname) {
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "_M");
  lua_pushstring(L, modname);
  lua_setfield(L, -2, "_NAME");
  const char* dot = strrchr(modname, '.');
  if (dot == nullptr)
    dot = modname;
  else
    dot++;
  lua_pushlstring(L, modname, static_cast<size_t>(dot - modname));
  lua_setfield(L, -2, "_PACKAGE");
}

int pkgModule(lua_State* L) {
  const char* modname = luaL_checkstring(L, 1);
  int loaded = lua_gettop(L) + 1;  // index of _LOADED
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, loaded, modname);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    if (luaL_findtable(L, LUA_GLOBALSINDEX, modname, 1) != nullptr)
      return luaL_error(L, "name conflict for module '%s'", modname);
    lua_pushvalue(L, -1);
    lua_setfield(L, loaded, modname);
  }
  lua_getfield(L, -1, "_NAME");
  if (!lua_isnil(L, -1)) {
    lua_pop(L, 1);  // the table is a module already
  } else {
    lua_pop(L, 1);
    initModule(L, modname);
  }
  lua_pushvalue(L, -1);
  setCallerEnvironment(L);
  applyOptions(L, loaded - 1);
  return 0;
}

int pkgSeeall(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!lua_getmetatable(L, 1)) {
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, 1);
  }
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_setfield(L, -2, "__index");
  return 0;
}

// Replaces "!" in the string on the top with the folder of the running program.
void resolveProgramFolder(lua_State* L) {
  char buff[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buff, PATH_MAX);
  if (n <= 0) return;  // unknown: the path keeps its mark
  buff[n] = '\0';
  char* lb = strrchr(buff, '/');
  if (lb == nullptr) return;
  *lb = '\0';
  luaL_gsub(L, lua_tostring(L, -1), LUA_EXECDIR, buff);
  lua_remove(L, -2);
}

void setPath(lua_State* L, const char* fieldname, const char* envname, const char* def) {
  const char* path = getenv(envname);
  if (path == nullptr) {
    lua_pushstring(L, def);
  } else {
    // ";;" in the variable stands for the default path
    path = luaL_gsub(L, path, ";;", ";\1;");
    luaL_gsub(L, path, "\1", def);
    lua_remove(L, -2);
  }
  resolveProgramFolder(L);
  lua_setfield(L, -2, fieldname);
}

const luaL_Reg kPackageFunctions[] = {{"loadlib", pkgLoadlib}, {"seeall", pkgSeeall}, {nullptr, nullptr}};

const lua_CFunction kSearchers[] = {searchPreload, searchLua, searchC, searchCRoot, nullptr};

}  // namespace

LUALIB_API int luaopen_package(lua_State* L) {
  luaL_newmetatable(L, "_LOADLIB");
  lua_pushcfunction(L, libraryGc);
  lua_setfield(L, -2, "__gc");
  lua_pop(L, 1);
  luaL_register(L, LUA_LOADLIBNAME, kPackageFunctions);
  int package = lua_gettop(L);
  lua_createtable(L, 4, 0);
  for (int i = 0; kSearchers[i] != nullptr; i++) {
    lua_pushvalue(L, package);
    lua_pushcclosure(L, kSearchers[i], 1);
    lua_rawseti(L, -2, i + 1);
  }
  lua_setfield(L, package, "loaders");
  setPath(L, "path", LUA_PATH, LUA_PATH_DEFAULT);
  setPath(L, "cpath", LUA_CPATH, LUA_CPATH_DEFAULT);
  lua_pushliteral(L, LUA_DIRSEP "\n" LUA_PATHSEP "\n" LUA_PATH_MARK "\n" LUA_EXECDIR "\n" LUA_IGMARK);
  lua_setfield(L, package, "config");
  luaL_findtable(L, LUA_REGISTRYINDEX, "_LOADED", 2);
  lua_setfield(L, package, "loaded");
  lua_newtable(L);
  lua_setfield(L, package, "preload");
  lua_pushcfunction(L, pkgModule);
  lua_setfield(L, LUA_GLOBALSINDEX, "module");
  lua_pushvalue(L, package);
  lua_pushcclosure(L, pkgRequire, 1);
  lua_setfield(L, LUA_GLOBALSINDEX, "require");
  lua_settop(L, package);
  return 1;
}
