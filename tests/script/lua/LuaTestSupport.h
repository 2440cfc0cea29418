// What the engine tests share: a state with the standard libraries and the ways the tests run
// chunks in it (as a plain object and as a GoogleTest fixture), a state allocator, and a reader
// that hands one string to lua_load.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

extern "C" {
#include "script/lua/lauxlib.h"
#include "script/lua/lua.h"
#include "script/lua/lualib.h"
}

namespace LuaTestSupport {

struct StringReader {
  const std::string* s;
  bool done = false;
};

inline const char* readString(lua_State*, void* ud, size_t* size) {
  StringReader* r = static_cast<StringReader*>(ud);
  if (r->done) {
    *size = 0;
    return nullptr;
  }
  r->done = true;
  *size = r->s->size();
  return r->s->data();
}

inline void* allocate(void*, void* ptr, size_t, size_t nsize) {
  if (nsize == 0) {
    free(ptr);
    return nullptr;
  }
  return realloc(ptr, nsize);
}

// The text of the error value on the top of the stack, which it pops.
inline std::string popError(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  std::string r = msg ? msg : "(error object is not a string)";
  lua_pop(L, 1);
  return r;
}

// Runs a chunk under the given name: "" on success, its results left on the stack; else the error
// text, the stack as it was.
inline std::string run(lua_State* L, const std::string& code, const char* name = "=test") {
  int status = luaL_loadbuffer(L, code.data(), code.size(), name);
  if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
  return status == 0 ? "" : popError(L);
}

// Runs a chunk and gives tostring of each result, joined by blanks (of nil when it returns none),
// or "ERROR: " and the message. The stack is left as it was.
inline std::string evalAll(lua_State* L, const std::string& code, const char* name = "=test") {
  int top = lua_gettop(L);
  std::string err = run(L, code, name);
  if (!err.empty()) return "ERROR: " + err;
  if (lua_gettop(L) == top) lua_pushnil(L);
  std::string out;
  for (int i = top + 1; i <= lua_gettop(L); i++) {
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (i > top + 1) out += " ";
    out += lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  return out;
}

// As evalAll, for the first result only.
inline std::string eval(lua_State* L, const std::string& code, const char* name = "=test") {
  int top = lua_gettop(L);
  std::string err = run(L, code, name);
  if (!err.empty()) return "ERROR: " + err;
  lua_settop(L, top + 1);  // the first result, nil when there is none
  lua_getglobal(L, "tostring");
  lua_insert(L, -2);
  lua_call(L, 1, 1);
  std::string out = lua_tostring(L, -1);
  lua_settop(L, top);
  return out;
}

// A state with the standard libraries open, closed with the object.
class LuaState {
 public:
  LuaState() : L(luaL_newstate()) { luaL_openlibs(L); }
  ~LuaState() { lua_close(L); }
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  std::string run(const std::string& code, const char* name = "=test") { return LuaTestSupport::run(L, code, name); }
  std::string eval(const std::string& code, const char* name = "=test") { return LuaTestSupport::eval(L, code, name); }
  std::string evalAll(const std::string& code, const char* name = "=test") {
    return LuaTestSupport::evalAll(L, code, name);
  }

  lua_State* const L;
};

// The fixture form: every test gets a fresh state with the standard libraries in L.
class LuaStateTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }
  void TearDown() override { lua_close(L); }
  void open() {
    L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
  }
  void reopen() {
    lua_close(L);
    open();
  }

  std::string run(const std::string& code, const char* name = "=test") { return LuaTestSupport::run(L, code, name); }
  std::string eval(const std::string& code, const char* name = "=test") { return LuaTestSupport::eval(L, code, name); }
  std::string evalAll(const std::string& code, const char* name = "=test") {
    return LuaTestSupport::evalAll(L, code, name);
  }
  void setGlobalFunction(const char* name, lua_CFunction f) {
    lua_pushcfunction(L, f);
    lua_setglobal(L, name);
  }

  lua_State* L = nullptr;
};

}  // namespace LuaTestSupport
