// The host interface and auxiliary library as the 5.1 reference manual describes them: in-place
// conversions, pseudo-indices, references, argument errors, buffers, stack limits, threads and
// yields from C, protected calls with handlers, hooks, loading and dumping through readers and
// writers. Each case states the manual's behaviour; the engine must give exactly that.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "script/lua/LuaTestSupport.h"

namespace {

// Each case drives its own new interpreter through the host calls and checks return values, stack
// slots and error texts. Sections mostly end with lua_settop(L, 0), because later ones address
// values by absolute index, such as 1 for the first push. Calls expected to raise run inside a C
// function under lua_pcall, or in a chunk run by the fixture; an error raised outside a protected
// call would reach the panic function and end the process. Globals set by a section stay visible
// to the rest of that case.
class Api : public LuaTestSupport::LuaStateTest {};

TEST_F(Api, ConversionsChangeTheValueInPlace) {
  lua_pushnumber(L, 12.5);
  EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER);
  EXPECT_STREQ(lua_tostring(L, -1), "12.5");
  EXPECT_EQ(lua_type(L, -1), LUA_TSTRING);  // lua_tolstring converts the stack slot
  lua_pushinteger(L, 12345);
  EXPECT_EQ(lua_objlen(L, -1), 5u);  // objlen of a number converts it too
  EXPECT_EQ(lua_type(L, -1), LUA_TSTRING);
  lua_pushboolean(L, 1);
  EXPECT_EQ(lua_objlen(L, -1), 0u);
  EXPECT_EQ(lua_tostring(L, -1), nullptr);
  lua_newuserdata(L, 24);
  EXPECT_EQ(lua_objlen(L, -1), 24u);
  EXPECT_NE(lua_newuserdata(L, 0), nullptr);
  EXPECT_EQ(lua_objlen(L, -1), 0u);
  // Presetting the length to 99 shows that the call writes it, even to 0 when the value is nil and
  // the result is a null pointer.
  size_t len = 99;
  lua_pushlstring(L, "a\0b", 3);
  // Four bytes are compared for a string of three: the embedded zero must survive, and the fourth
  // byte is the terminator that Lua keeps after each string.
  EXPECT_EQ(memcmp(lua_tolstring(L, -1, &len), "a\0b", 4), 0);
  EXPECT_EQ(len, 3u);
  lua_pushnil(L);
  len = 99;
  EXPECT_EQ(lua_tolstring(L, -1, &len), nullptr);
  EXPECT_EQ(len, 0u);
  lua_settop(L, 0);

  struct NumCase {
    const char* text;
    int isNumber;
    double value;
  };
  // Blanks around a numeral are accepted, but not one between the sign and the digits. A text that
  // is no number converts to 0, so the isNumber column is what tells a failed conversion from a
  // real zero.
  const NumCase nums[] = {{"  10  ", 1, 10}, {"10x", 0, 0}, {"0x10", 1, 16}, {"1e2", 1, 100}, {"", 0, 0},
                          {" ", 0, 0},       {".5", 1, 0.5}, {"5.", 1, 5},   {"- 1", 0, 0}, {"-1", 1, -1}};
  for (const NumCase& c : nums) {
    lua_pushstring(L, c.text);
    EXPECT_EQ(lua_isnumber(L, -1), c.isNumber) << c.text;
    EXPECT_EQ(lua_tonumber(L, -1), c.value) << c.text;
    EXPECT_EQ(lua_type(L, -1), LUA_TSTRING) << c.text;  // tonumber never converts the slot
    lua_pop(L, 1);
  }
  lua_pushnumber(L, 3);
  // A number counts as a string here because it is convertible. Unlike lua_tostring, the question
  // leaves the slot a number, as the next check shows.
  EXPECT_EQ(lua_isstring(L, -1), 1);
  EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER);
  lua_pushnumber(L, 0);
  EXPECT_EQ(lua_toboolean(L, -1), 1);  // zero is a true value
  EXPECT_EQ(lua_toboolean(L, lua_gettop(L) + 1), 0);  // an acceptable index without a value
  lua_pushstring(L, "3.5");
  // The string is first read as 3.5, which lies midway between 3 and 4; the even neighbour is 4.
  // Truncation would give 3.
  EXPECT_EQ(lua_tointeger(L, -1), 4);  // nearest, ties to even
  lua_pushstring(L, "x");
  EXPECT_EQ(lua_tointeger(L, -1), 0);
  lua_settop(L, 0);
}

TEST_F(Api, NextStopsWhenAKeyWasConvertedToAString) {
  ASSERT_EQ(run("return {10, 20, 30}"), "");
  // converting the key 1 to the string "1" during a traversal makes it no key of the table
  lua_pushcfunction(L, [](lua_State* L) {
    lua_pushnil(L);
    lua_next(L, 1);
    // Dropping the value leaves the key 1 on top, which is where lua_next expects the key to
    // continue from.
    lua_pop(L, 1);
    lua_tostring(L, -1);
    lua_next(L, 1);
    return 0;
  });
  // The table returned by the chunk lies below the function just pushed. Moving the function to
  // slot 1 puts the table above it, as the one argument of the protected call.
  lua_insert(L, 1);
  ASSERT_NE(lua_pcall(L, 1, 0, 0), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "invalid key to 'next'");
  lua_settop(L, 0);
}

TEST_F(Api, PseudoIndicesAndUpvalues) {
  lua_pushinteger(L, 7);
  lua_pushstring(L, "up2");
  lua_pushcclosure(L,
                   [](lua_State* L) {
                     lua_pushinteger(L, lua_type(L, lua_upvalueindex(1)));
                     lua_pushinteger(L, lua_type(L, lua_upvalueindex(2)));
                     lua_pushinteger(L, lua_type(L, lua_upvalueindex(3)));  // beyond the upvalues: no value
                     // The first call turns the upvalue 7 into 8. lua_replace pops the new number,
                     // so it is not among the results.
                     lua_pushinteger(L, lua_tointeger(L, lua_upvalueindex(1)) + 1);
                     lua_replace(L, lua_upvalueindex(1));                   // upvalues are writable
                     lua_pushvalue(L, LUA_ENVIRONINDEX);
                     lua_pushboolean(L, lua_rawequal(L, -1, LUA_GLOBALSINDEX));
                     // Removes the environment table from under the boolean, so that the top four
                     // values are the three type codes and the comparison.
                     lua_remove(L, -2);
                     return 4;
                   },
                   2);
  lua_setglobal(L, "probe");
  EXPECT_EQ(eval("local a, b, c, d = probe() return a .. b .. c .. tostring(d)"),
            std::to_string(LUA_TNUMBER) + std::to_string(LUA_TSTRING) + std::to_string(LUA_TNONE) + "true");
  EXPECT_EQ(eval("return debug.getupvalue(probe, 1)"), "nil");  // the debug library leaves C upvalues alone
  lua_getglobal(L, "probe");
  const char* name = lua_getupvalue(L, -1, 1);  // the host interface reaches them, with empty names
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "");
  // The one call of probe made so far raised the upvalue from 7 to 8. Reading it pushed a copy,
  // which the next line pops.
  EXPECT_EQ(lua_tointeger(L, -1), 8);
  lua_pop(L, 1);
  lua_pushstring(L, "new");
  EXPECT_STREQ(lua_setupvalue(L, -2, 2), "");
  EXPECT_EQ(lua_getupvalue(L, -1, 3), nullptr);
  EXPECT_EQ(lua_getupvalue(L, -1, 0), nullptr);
  // The two lookups that returned null pushed nothing, and lua_setupvalue popped its value, so
  // only the function is left to remove.
  lua_pop(L, 1);
  // The second upvalue now holds another string, so the type codes read the same as before the
  // change.
  EXPECT_EQ(eval("local a, b = probe() return a .. b"), std::to_string(LUA_TNUMBER) + std::to_string(LUA_TSTRING));

  lua_pushstring(L, "in registry");
  lua_setfield(L, LUA_REGISTRYINDEX, "conf_api_key");
  lua_getfield(L, LUA_REGISTRYINDEX, "conf_api_key");
  EXPECT_STREQ(lua_tostring(L, -1), "in registry");
  lua_pushinteger(L, 5);
  lua_setfield(L, LUA_GLOBALSINDEX, "fromhost");
  EXPECT_EQ(eval("return fromhost"), "5");
  lua_settop(L, 0);
}

TEST_F(Api, EnvironmentsOfCFunctionsAndUserdata) {
  lua_pushcfunction(L, [](lua_State* L) {
    lua_getfield(L, LUA_ENVIRONINDEX, "marker");
    return 1;
  });
  lua_newtable(L);
  lua_pushstring(L, "own env");
  lua_setfield(L, -2, "marker");
  // Index -2 is the function under the new table. The call pops the table and returns 1 because a
  // function can carry an environment.
  EXPECT_EQ(lua_setfenv(L, -2), 1);
  lua_call(L, 0, 1);
  EXPECT_STREQ(lua_tostring(L, -1), "own env");
  lua_pop(L, 1);
  lua_pushnumber(L, 1);
  lua_newtable(L);
  EXPECT_EQ(lua_setfenv(L, -2), 0);  // numbers have no environment; the table is popped
  EXPECT_EQ(lua_gettop(L), 1);
  lua_getfenv(L, -1);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_settop(L, 0);
  lua_newuserdata(L, 4);
  lua_getfenv(L, -1);  // a new userdata gets the running function's environment
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  // No function is running at this point, so the environment given to the userdata is the table of
  // globals.
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_settop(L, 0);
}

TEST_F(Api, ReferencesReuseFreedSlots) {
  lua_newtable(L);
  lua_pushnil(L);
  // A nil takes no slot in the table and yields a fixed reference, which is why the next value
  // stored still gets 1.
  EXPECT_EQ(luaL_ref(L, 1), LUA_REFNIL);
  lua_pushstring(L, "a");
  int r1 = luaL_ref(L, 1);
  lua_pushstring(L, "b");
  int r2 = luaL_ref(L, 1);
  EXPECT_EQ(r1, 1);
  EXPECT_EQ(r2, 2);
  luaL_unref(L, 1, r1);
  luaL_unref(L, 1, LUA_NOREF);  // ignored
  luaL_unref(L, 1, LUA_REFNIL);
  lua_pushstring(L, "c");
  // Releasing the two special references must leave the list of free slots alone; otherwise this
  // call could return something other than 1.
  EXPECT_EQ(luaL_ref(L, 1), r1);  // the freed reference comes back first
  lua_rawgeti(L, 1, r1);
  EXPECT_STREQ(lua_tostring(L, -1), "c");
  lua_rawgeti(L, 1, r2);
  EXPECT_STREQ(lua_tostring(L, -1), "b");
  // The table and the two values read back make three: each luaL_ref popped the value it stored.
  EXPECT_EQ(lua_gettop(L), 3);
  lua_settop(L, 0);
}

// Argument 2 selects the behaviour, leaving argument 1 free to be a self or a plain nil. The
// selector is read with luaL_checkinteger, so a call with a wrong or absent selector is itself a
// case of the number error. The error helpers do not return; the return in front of them only ends
// the branch for the compiler.
int methodChecker(lua_State* L) {
  int which = static_cast<int>(luaL_checkinteger(L, 2));
  if (which == 1) return luaL_argerror(L, 1, "not a thing");
  if (which == 2) return luaL_argerror(L, 2, "second");
  if (which == 3) return luaL_typerror(L, 3, "widget");
  if (which == 4) return luaL_error(L, "plain %s %d", "error", 4);
  static const char* const opts[] = {"alpha", "beta", nullptr};
  if (which == 5) {
    // The result is the position in the list, counted from 0: "alpha" gives 0 and "beta" 1. An
    // absent argument takes the default "beta" and so also gives 1.
    lua_pushinteger(L, luaL_checkoption(L, 3, "beta", opts));
    return 1;
  }
  if (which == 6) {
    // The optional readers treat an explicit nil like an absent argument, so both forms of the
    // call give 42, 1.5 and "def". Numeric strings are converted: '7' arrives as 7.
    lua_pushinteger(L, luaL_optinteger(L, 3, 42));
    lua_pushnumber(L, luaL_optnumber(L, 4, 1.5));
    lua_pushstring(L, luaL_optstring(L, 5, "def"));
    return 3;
  }
  if (which == 7) {
    luaL_checktype(L, 3, LUA_TTABLE);
    return 0;
  }
  if (which == 8) {
    luaL_checkany(L, 3);
    return 0;
  }
  return 0;
}

TEST_F(Api, ArgumentErrorsNameTheFunctionAndTheArgument) {
  setGlobalFunction("check", methodChecker);
  ASSERT_EQ(run("obj = {m = check}"), "");
  struct Case {
    const char* code;
    const char* expected;
  };
  // In a method call self is not counted, so an error on argument 2 is reported as #1, and one on
  // argument 1 as a bad self. The name comes from the calling code, hence 'f' for a local and '?'
  // for an indexed call. The prefix "test:1:" is the position of the Lua caller; when pcall calls
  // the function directly, the caller is a C function without a line and the prefix is absent.
  const Case cases[] = {
      {"check(nil, 1)", "test:1: bad argument #1 to 'check' (not a thing)"},
      {"obj:m(1)", "test:1: calling 'm' on bad self (not a thing)"},
      {"obj:m(2)", "test:1: bad argument #1 to 'm' (second)"},
      {"obj.m(obj, 2)", "test:1: bad argument #2 to 'm' (second)"},
      {"check(nil, 3, 5)", "test:1: bad argument #3 to 'check' (widget expected, got number)"},
      {"check(nil, 3)", "test:1: bad argument #3 to 'check' (widget expected, got no value)"},
      {"local f = check f(nil, 3, {})", "test:1: bad argument #3 to 'f' (widget expected, got table)"},
      {"return (check)(nil, 3, 'x')", "test:1: bad argument #3 to 'check' (widget expected, got string)"},
      {"local t = {check} t[1](nil, 3, 'x')", "test:1: bad argument #3 to '?' (widget expected, got string)"},
      {"check(nil, 4)", "test:1: plain error 4"},
      {"pcall(check, nil, 4) error(select(2, pcall(check, nil, 4)), 0)", "plain error 4"},
      {"check(nil, 5, 'gamma')", "test:1: bad argument #3 to 'check' (invalid option 'gamma')"},
      {"check(nil, 7, 1)", "test:1: bad argument #3 to 'check' (table expected, got number)"},
      {"check(nil, 8)", "test:1: bad argument #3 to 'check' (value expected)"},
      {"check(nil, 'x')", "test:1: bad argument #2 to 'check' (number expected, got string)"},
      {"check()", "test:1: bad argument #2 to 'check' (number expected, got no value)"},
      {"check(nil, 6, 'x')", "test:1: bad argument #3 to 'check' (number expected, got string)"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
  EXPECT_EQ(eval("return check(nil, 5)"), "1");
  EXPECT_EQ(eval("return check(nil, 5, 'alpha')"), "0");
  EXPECT_EQ(eval("return table.concat({check(nil, 6)}, ' ')"), "42 1.5 def");
  EXPECT_EQ(eval("return table.concat({check(nil, 6, nil, nil, nil)}, ' ')"), "42 1.5 def");
  EXPECT_EQ(eval("return table.concat({check(nil, 6, '7', '2.5', 8)}, ' ')"), "7 2.5 8");
}

TEST_F(Api, BuffersCrossTheirBlockSize) {
  luaL_Buffer b;
  // While the buffer is in use it may keep finished parts on the Lua stack. Other pushes must
  // therefore be balanced before the next buffer call; luaL_addvalue is the exception, taking its
  // value from the top.
  luaL_buffinit(L, &b);
  std::string expected;
  for (int i = 0; i < 300; i++) {
    luaL_addchar(&b, static_cast<char>('a' + i % 26));
    expected += static_cast<char>('a' + i % 26);
    luaL_addstring(&b, "-");
    expected += "-";
  }
  std::string big(2000, 'z');
  luaL_addlstring(&b, big.data(), big.size());
  expected += big;
  char* p = luaL_prepbuffer(&b);
  memcpy(p, "xyz", 3);
  // Bytes written into the prepared area do not belong to the buffer until their count is added
  // here.
  luaL_addsize(&b, 3);
  expected += "xyz";
  lua_pushinteger(L, 12345);
  luaL_addvalue(&b);  // the number on top is converted and appended
  expected += "12345";
  luaL_pushresult(&b);
  size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  EXPECT_EQ(std::string(s, len), expected);
  EXPECT_EQ(lua_gettop(L), 1);
  // The searched text is taken literally, so the dot matches only a dot, not any character as it
  // would in a Lua pattern.
  EXPECT_STREQ(luaL_gsub(L, "a.b.c", ".", "::"), "a::b::c");
  // The scan goes left to right without overlap: the first two letters become "b" and the single
  // "a" left over is copied, giving "ba".
  EXPECT_STREQ(luaL_gsub(L, "aaa", "aa", "b"), "ba");
  EXPECT_EQ(lua_gettop(L), 3);
  lua_settop(L, 0);
}

TEST_F(Api, StackLimits) {
  EXPECT_EQ(lua_checkstack(L, 100), 1);
  // This request also reserves the room for the 7000 pushes below; a host that pushes beyond its
  // reserved slots writes outside the stack.
  EXPECT_EQ(lua_checkstack(L, 7990), 1);
  EXPECT_EQ(lua_checkstack(L, 8001), 0);
  for (int i = 0; i < 7000; i++) lua_pushinteger(L, i);
  // With 7000 values in the frame, 1001 more would make 8001, the total refused above, while 900
  // more make 7900 and fit.
  EXPECT_EQ(lua_checkstack(L, 1001), 0);  // the whole C frame counts
  EXPECT_EQ(lua_checkstack(L, 900), 1);
  lua_settop(L, 0);
  lua_pushcfunction(L, [](lua_State* L) {
    // Unlike lua_checkstack, this form raises an error instead of returning 0, so it has to run
    // inside the protected call.
    luaL_checkstack(L, 9000, "too many things");
    return 0;
  });
  ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "stack overflow (too many things)");
  lua_settop(L, 0);
}

TEST_F(Api, ThreadsAndYieldsFromC) {
  EXPECT_EQ(lua_pushthread(L), 1);  // the main thread
  EXPECT_EQ(lua_type(L, -1), LUA_TTHREAD);
  EXPECT_EQ(lua_tothread(L, -1), L);
  lua_pop(L, 1);

  // The new thread stays on the stack of L, which keeps it from being collected while the test
  // uses it.
  lua_State* co = lua_newthread(L);
  EXPECT_EQ(lua_status(co), 0);
  EXPECT_EQ(lua_pushthread(co), 0);
  lua_pop(co, 1);
  lua_pushinteger(L, 1);
  lua_pushinteger(L, 2);
  // The values leave L and arrive in the same order, so 2 is the upper one on the other stack.
  lua_xmove(L, co, 2);
  EXPECT_EQ(lua_gettop(co), 2);
  EXPECT_EQ(lua_tointeger(co, 2), 2);
  lua_settop(co, 0);

  // a C function that yields two values; the Lua caller gets the next resume's arguments
  setGlobalFunction("cyield", [](lua_State* L) {
    lua_pushstring(L, "y1");
    lua_pushstring(L, "y2");
    return lua_yield(L, 2);
  });
  // The chunk calls cyield twice, the second time inside the return expression, so it takes three
  // resumes to finish: one to start it and one after each yield.
  ASSERT_EQ(luaL_loadstring(co, "local a, b = cyield() return 'got ' .. a .. b, select('#', cyield())"), 0);
  ASSERT_EQ(lua_resume(co, 0), LUA_YIELD);
  EXPECT_EQ(lua_status(co), LUA_YIELD);
  ASSERT_EQ(lua_gettop(co), 2);
  EXPECT_STREQ(lua_tostring(co, 1), "y1");
  EXPECT_STREQ(lua_tostring(co, 2), "y2");
  lua_settop(co, 0);
  lua_pushstring(co, "A");
  lua_pushstring(co, "B");
  // "A" and "B" become the results of the first cyield, that is a and b. The chunk then runs on to
  // the second yield.
  ASSERT_EQ(lua_resume(co, 2), LUA_YIELD);
  lua_settop(co, 0);
  lua_pushnil(co);
  lua_pushnil(co);
  lua_pushnil(co);
  ASSERT_EQ(lua_resume(co, 3), 0);
  ASSERT_EQ(lua_gettop(co), 2);
  EXPECT_STREQ(lua_tostring(co, 1), "got AB");
  // Trailing nils passed to a resume are real results: select counts all three.
  EXPECT_EQ(lua_tointeger(co, 2), 3);
  // A finished coroutine reports the same status 0 as one that has not started, so the status
  // alone does not tell them apart.
  EXPECT_EQ(lua_status(co), 0);

  // an error in a coroutine: status 2, message on its stack, coroutine dead
  lua_State* bad = lua_newthread(L);
  ASSERT_EQ(luaL_loadstring(bad, "error('co failed')"), 0);
  EXPECT_EQ(lua_resume(bad, 0), LUA_ERRRUN);
  // luaL_loadstring uses the source text itself as the chunk name, which is why the position shows
  // the code in quotes.
  EXPECT_STREQ(lua_tostring(bad, -1), "[string \"error('co failed')\"]:1: co failed");
  EXPECT_EQ(lua_status(bad), LUA_ERRRUN);
  lua_settop(L, 0);

  // the same C yield seen through coroutine.wrap
  EXPECT_EQ(eval("local f = coroutine.wrap(function() local x = cyield() return x end) "
                 "local a, b = f() return a .. b .. f('back')"),
            "y1y2back");
}

TEST_F(Api, ProtectedCallsAndHandlers) {
  // handler at an absolute index gets the message and its result replaces it
  lua_pushcfunction(L, [](lua_State* L) {
    lua_pushfstring(L, "handled<%s>", lua_tostring(L, 1));
    return 1;
  });
  ASSERT_EQ(luaL_loadstring(L, "error('oops')"), 0);
  EXPECT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "handled<[string \"error('oops')\"]:1: oops>");
  lua_settop(L, 0);
  // an error inside the handler
  lua_pushcfunction(L, [](lua_State* L) { return luaL_error(L, "handler fails"); });
  ASSERT_EQ(luaL_loadstring(L, "error('x')"), 0);
  // The failing handler changes the status from a runtime error to a handler error, and a fixed
  // message replaces both the original text and the handler's own.
  EXPECT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRERR);
  EXPECT_STREQ(lua_tostring(L, -1), "error in error handling");
  lua_settop(L, 0);
  // a table error value passes through untouched
  ASSERT_EQ(luaL_loadstring(L, "error({code = 7})"), 0);
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
  // Position information is added only to string messages, so a table arrives as the same kind of
  // value that was raised.
  ASSERT_TRUE(lua_istable(L, -1));
  lua_getfield(L, -1, "code");
  EXPECT_EQ(lua_tointeger(L, -1), 7);
  lua_settop(L, 0);
  // lua_error with a table from C
  lua_pushcfunction(L, [](lua_State* L) {
    lua_newtable(L);
    lua_pushstring(L, "from C");
    lua_setfield(L, -2, "msg");
    return lua_error(L);
  });
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
  lua_getfield(L, -1, "msg");
  EXPECT_STREQ(lua_tostring(L, -1), "from C");
  lua_settop(L, 0);
  // results are adjusted to nresults; the stack keeps what was below the function
  lua_pushstring(L, "below");
  ASSERT_EQ(luaL_loadstring(L, "return 1, 2, 3"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 5, 0), 0);
  // Three results are filled up with two nils to the five requested; with "below" under them the
  // stack holds six values, and slot 6 is one of the nils.
  EXPECT_EQ(lua_gettop(L), 6);
  EXPECT_STREQ(lua_tostring(L, 1), "below");
  EXPECT_TRUE(lua_isnil(L, 6));
  lua_settop(L, 0);
  // lua_cpcall passes the light userdata and reports errors
  static int seen;
  // The C functions here are lambdas without captures, the only kind that converts to a plain
  // function pointer, so they report through a static variable. It outlives a run of the test and
  // is therefore reset.
  seen = 0;
  EXPECT_EQ(lua_cpcall(
                L,
                [](lua_State* L) {
                  seen = *static_cast<int*>(lua_touserdata(L, 1));
                  return 0;
                },
                &seen + 0),
            0);
  // The callback stores 41 + 1 before it raises its error, so the 42 checked below shows that it
  // received the pointer and ran up to the error.
  int value = 41;
  EXPECT_EQ(lua_cpcall(
                L,
                [](lua_State* L) {
                  seen = *static_cast<int*>(lua_touserdata(L, 1)) + 1;
                  return luaL_error(L, "cpcall error");
                },
                &value),
            LUA_ERRRUN);
  EXPECT_EQ(seen, 42);
  EXPECT_STREQ(lua_tostring(L, -1), "cpcall error");
  lua_settop(L, 0);
  // luaL_error from C reports the position of the Lua caller
  setGlobalFunction("cerr", [](lua_State* L) { return luaL_error(L, "from cerr"); });
  EXPECT_EQ(run("\n\ncerr()", "=chunk"), "chunk:3: from cerr");
  EXPECT_EQ(run("pcall(cerr) error(select(2, pcall(cerr)), 0)"), "from cerr");
}

TEST_F(Api, ComparisonsAndRawAccess) {
  ASSERT_EQ(run("local mt = {__eq = function() return true end, __lt = function() return true end, "
                "__le = function() return false end, __index = function(t, k) return 'idx ' .. k end, "
                "__newindex = function(t, k, v) rawset(t, k, v .. '!') end} "
                "return setmetatable({}, mt), setmetatable({}, mt)"),
            "");
  // The handlers return answers that a plain comparison would not: two distinct tables are equal
  // through __eq, while lua_rawequal sees two objects. Both tables share one metatable, as __eq is
  // consulted only when the operands have the same handler.
  EXPECT_EQ(lua_equal(L, 1, 2), 1);
  EXPECT_EQ(lua_rawequal(L, 1, 2), 0);
  EXPECT_EQ(lua_lessthan(L, 1, 2), 1);
  EXPECT_EQ(lua_equal(L, 1, lua_gettop(L) + 1), 0);  // an index without a value compares false
  EXPECT_EQ(lua_lessthan(L, lua_gettop(L) + 1, 1), 0);
  lua_getfield(L, 1, "key");
  EXPECT_STREQ(lua_tostring(L, -1), "idx key");
  lua_pop(L, 1);
  lua_pushstring(L, "key");
  // The raw read skips __index and finds nil, although the ordinary read just before gave "idx
  // key" for the same key.
  lua_rawget(L, 1);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  lua_pushstring(L, "v");
  // The key is absent, so __newindex runs and stores "v!" with rawset; an ordinary assignment
  // inside the handler would call it again. The read below then finds the stored value directly.
  lua_setfield(L, 1, "k");
  lua_getfield(L, 1, "k");
  EXPECT_STREQ(lua_tostring(L, -1), "v!");
  lua_pop(L, 1);
  lua_pushinteger(L, 5);
  // The raw write skips __newindex; through the handler the value would have become the string
  // "5!".
  lua_rawseti(L, 1, 3);
  lua_rawgeti(L, 1, 3);
  EXPECT_EQ(lua_tointeger(L, -1), 5);
  lua_pop(L, 1);
  // nil and NaN keys
  lua_pushcfunction(L, [](lua_State* L) {
    lua_newtable(L);
    lua_pushnil(L);
    lua_pushinteger(L, 1);
    lua_settable(L, -3);
    return 0;
  });
  EXPECT_NE(lua_pcall(L, 0, 0, 0), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "table index is nil");
  lua_pop(L, 1);
  lua_pushcfunction(L, [](lua_State* L) {
    lua_newtable(L);
    lua_pushnumber(L, 0.0 / 0.0);
    lua_pushinteger(L, 1);
    // Even the raw write refuses a NaN key: NaN is not equal to itself, so an entry stored under
    // it could not be found again.
    lua_rawset(L, -3);
    return 0;
  });
  EXPECT_NE(lua_pcall(L, 0, 0, 0), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "table index is NaN");
  lua_pop(L, 1);
  // metatables
  lua_pushinteger(L, 1);
  EXPECT_EQ(lua_getmetatable(L, -1), 0);  // nothing pushed
  // The two tables and the number make three; a value without a metatable leaves the stack as it
  // was.
  EXPECT_EQ(lua_gettop(L), 3);
  EXPECT_EQ(lua_getmetatable(L, 1), 1);
  lua_pop(L, 1);
  lua_pushnil(L);
  // Setting nil takes the metatable away and pops the nil.
  lua_setmetatable(L, 1);
  EXPECT_EQ(lua_getmetatable(L, 1), 0);
  lua_settop(L, 0);
}

TEST_F(Api, FunctionsAndPointers) {
  lua_CFunction f = [](lua_State*) { return 0; };
  lua_pushcfunction(L, f);
  EXPECT_EQ(lua_tocfunction(L, -1), f);
  EXPECT_EQ(lua_iscfunction(L, -1), 1);
  ASSERT_EQ(luaL_loadstring(L, "return 1"), 0);
  EXPECT_EQ(lua_iscfunction(L, -1), 0);
  EXPECT_EQ(lua_tocfunction(L, -1), nullptr);
  int x = 0;
  lua_pushlightuserdata(L, &x);
  EXPECT_EQ(lua_touserdata(L, -1), &x);
  EXPECT_EQ(lua_islightuserdata(L, -1), 1);
  EXPECT_EQ(lua_topointer(L, -1), &x);
  lua_pushnumber(L, 1);
  EXPECT_EQ(lua_topointer(L, -1), nullptr);
  lua_newtable(L);
  EXPECT_NE(lua_topointer(L, -1), nullptr);
  EXPECT_STREQ(lua_typename(L, LUA_TNONE), "no value");
  EXPECT_STREQ(luaL_typename(L, -1), "table");
  lua_settop(L, 0);
}

// Registers an empty list under a global name that holds a number. luaL_register raises its
// conflict error from within, so the call is wrapped in a C function that lua_pcall can run.
int registerConflicting(lua_State* L) {
  static const luaL_Reg none[] = {{nullptr, nullptr}};
  luaL_register(L, "notatable", none);
  return 0;
}

TEST_F(Api, FindTableAndRegister) {
  // A null result means success: the missing tables conf, api and deep were created and the
  // innermost one is on top of the stack.
  EXPECT_EQ(luaL_findtable(L, LUA_GLOBALSINDEX, "conf.api.deep", 0), nullptr);
  lua_pushinteger(L, 3);
  lua_setfield(L, -2, "leaf");
  lua_pop(L, 1);
  EXPECT_EQ(eval("return conf.api.deep.leaf"), "3");
  ASSERT_EQ(run("conf.blocked = 5"), "");
  const char* bad = luaL_findtable(L, LUA_GLOBALSINDEX, "conf.blocked.more", 0);
  ASSERT_NE(bad, nullptr);
  // On failure the result is the rest of the path from the first part that is not a table: conf is
  // one, conf.blocked is the number 5, so "blocked.more" remains.
  EXPECT_STREQ(bad, "blocked.more");
  lua_settop(L, 0);

  static const luaL_Reg funcs[] = {{"one", [](lua_State* L) {
                                      lua_pushinteger(L, 1);
                                      return 1;
                                    }},
                                   {nullptr, nullptr}};
  luaL_register(L, "conflib", funcs);
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_TRUE(lua_istable(L, -1));
  lua_settop(L, 0);
  // The function gives 1 and the text "true" has four characters, so 5 means that the global and
  // the loaded module are the same table; "false" would give 6.
  EXPECT_EQ(eval("return conflib.one() + #tostring(package.loaded.conflib == conflib)"), "5");
  luaL_register(L, "conflib", funcs);  // a second registration reuses the table
  lua_settop(L, 0);
  EXPECT_EQ(eval("return package.loaded.conflib == conflib"), "true");
  // luaL_register looks in package.loaded first. With no entry there it turns to the global of
  // that name and meets the number.
  ASSERT_EQ(run("notatable = 1 package.loaded.notatable = nil"), "");
  lua_pushcfunction(L, registerConflicting);
  ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "name conflict for module 'notatable'");
  lua_settop(L, 0);
}

TEST_F(Api, CollectorControl) {
  // Setting a parameter returns its previous value, so the pairs of calls check the defaults of
  // 200 and then restore them.
  EXPECT_EQ(lua_gc(L, LUA_GCSETPAUSE, 150), 200);
  EXPECT_EQ(lua_gc(L, LUA_GCSETPAUSE, 200), 150);
  EXPECT_EQ(lua_gc(L, LUA_GCSETSTEPMUL, 300), 200);
  EXPECT_EQ(lua_gc(L, LUA_GCSETSTEPMUL, 200), 300);
  lua_gc(L, LUA_GCCOLLECT, 0);
  int kb = lua_gc(L, LUA_GCCOUNT, 0);
  // The count comes in two parts: whole kilobytes and the remaining bytes, which are below 1024.
  // Their sum is compared with the Lua function's answer below.
  int rest = lua_gc(L, LUA_GCCOUNTB, 0);
  EXPECT_GT(kb, 0);
  EXPECT_GE(rest, 0);
  EXPECT_LT(rest, 1024);
  lua_getglobal(L, "collectgarbage");
  lua_pushstring(L, "count");
  lua_call(L, 1, 1);
  EXPECT_NEAR(lua_tonumber(L, -1), kb + rest / 1024.0, 1.0);  // pushing the call allocated a little
  lua_pop(L, 1);
  int finished = 0;
  // A step returns 1 when it completes a collection cycle. The limit of 1000 steps keeps a
  // collector that does not finish from hanging the test.
  for (int i = 0; i < 1000 && !finished; i++) finished = lua_gc(L, LUA_GCSTEP, 0);
  EXPECT_EQ(finished, 1);
  // With the collector stopped, the tables stay allocated even after the chunk has ended and its
  // local t is gone. Growth of 500 KB over 20000 tables needs only about 26 bytes each.
  lua_gc(L, LUA_GCSTOP, 0);
  ASSERT_EQ(run("local t = {} for i = 1, 20000 do t[i] = {} end"), "");
  int grown = lua_gc(L, LUA_GCCOUNT, 0);
  EXPECT_GT(grown, kb + 500);
  lua_gc(L, LUA_GCRESTART, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0), grown);
}

TEST_F(Api, DebugInterface) {
  lua_Debug ar;
  EXPECT_EQ(lua_getstack(L, 0, &ar), 0);  // nothing running
  const std::string code = "local function f(a, b)\n  local c = a\n  return c\nend\nreturn f";
  ASSERT_EQ(luaL_loadbuffer(L, code.data(), code.size(), "@file.lua"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  // The '>' query consumes the function it describes, so a copy is pushed to keep the original on
  // the stack.
  lua_pushvalue(L, -1);
  ASSERT_NE(lua_getinfo(L, ">Snu", &ar), 0);
  EXPECT_STREQ(ar.what, "Lua");
  EXPECT_STREQ(ar.source, "@file.lua");
  EXPECT_STREQ(ar.short_src, "file.lua");
  EXPECT_EQ(ar.linedefined, 1);
  EXPECT_EQ(ar.lastlinedefined, 4);
  EXPECT_EQ(ar.nups, 0);
  EXPECT_EQ(lua_gettop(L), 1);  // '>' pops the function
  lua_pushcfunction(L, [](lua_State*) { return 0; });
  ASSERT_NE(lua_getinfo(L, ">S", &ar), 0);
  EXPECT_STREQ(ar.what, "C");
  EXPECT_STREQ(ar.short_src, "[C]");
  EXPECT_EQ(ar.linedefined, -1);
  lua_settop(L, 0);

  // a C function inspecting its Lua caller's locals
  setGlobalFunction("inspect", [](lua_State* L) {
    lua_Debug d;
    // Level 0 is this C function itself; level 1 is the Lua function that called it.
    if (!lua_getstack(L, 1, &d)) return 0;
    lua_getinfo(L, "nSl", &d);
    std::string out = std::to_string(d.currentline) + ":";
    // lua_getlocal pushes a value along with each name and pushes nothing when it returns null, so
    // the pop belongs after the break. The local r is not listed, since it becomes active only
    // after its initial value has been computed. Converting to text changes the pushed copy, not
    // the caller's variable.
    for (int i = 1;; i++) {
      const char* name = lua_getlocal(L, &d, i);
      if (!name) break;
      out += std::string(name) + "=" + (lua_tostring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1)) + ",";
      lua_pop(L, 1);
    }
    lua_pushinteger(L, 99);
    // Stores 99 in the caller's first local, pops it and returns the variable's name. That
    // explains both the "first" at the end of the text and the 99 that the Lua code then reads.
    const char* set = lua_setlocal(L, &d, 1);
    out += set ? set : "(none)";
    lua_pushstring(L, out.c_str());
    return 1;
  });
  EXPECT_EQ(eval("local first, second = 'one', 2\nlocal r = inspect()\nreturn r .. ' ' .. first"),
            "2:first=one,second=2,first 99");
  EXPECT_EQ(lua_getstack(L, 0, &ar), 0);

  // a count hook fires while Lua code runs and stops when removed
  static int counted;
  // The counter is static because a hook must be a plain function without captures. The loop body
  // executes at least an addition and a loop instruction per pass, about 2000 in all, so a hook
  // every 10 instructions fires well over 100 times.
  counted = 0;
  lua_sethook(L, [](lua_State*, lua_Debug*) { counted++; }, LUA_MASKCOUNT, 10);
  EXPECT_EQ(lua_gethookmask(L), LUA_MASKCOUNT);
  EXPECT_EQ(lua_gethookcount(L), 10);
  ASSERT_EQ(run("local x = 0 for i = 1, 1000 do x = x + i end"), "");
  lua_sethook(L, nullptr, 0, 0);
  EXPECT_GT(counted, 100);
  int before = counted;
  ASSERT_EQ(run("local x = 0 for i = 1, 1000 do x = x + i end"), "");
  EXPECT_EQ(counted, before);
  EXPECT_EQ(lua_gethook(L), nullptr);
}

// Holds the text handed out by pieceReader and the position of the next piece. Once a load has
// used it up, the object gives only the end signal.
struct Chunks {
  std::vector<std::string> pieces;
  size_t next = 0;
};

// Hands out one piece per call and then null with size 0. The returned pointer refers into the
// vector, so the pieces must not change while lua_load runs. An empty piece also has size 0 and
// thus ends the chunk early.
const char* pieceReader(lua_State*, void* data, size_t* size) {
  Chunks* c = static_cast<Chunks*>(data);
  if (c->next >= c->pieces.size()) {
    *size = 0;
    return nullptr;
  }
  const std::string& p = c->pieces[c->next++];
  *size = p.size();
  return p.data();
}

// Appends each block of the dump to the string behind ud. Returning 0 lets the dump go on; any
// other value stops it.
int byteWriter(lua_State*, const void* p, size_t sz, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), sz);
  return 0;
}

TEST_F(Api, LoadingThroughReadersAndDumping) {
  // a chunk cut into one-byte pieces, including an empty piece (which ends the chunk)
  std::string src = "local a = 'abc' return a .. #a";
  Chunks c;
  // Single-byte pieces make every longer token, such as "local", span several reader calls.
  for (char ch : src) c.pieces.push_back(std::string(1, ch));
  ASSERT_EQ(lua_load(L, pieceReader, &c, "=pieces"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "abc3");
  lua_settop(L, 0);
  Chunks cut;
  cut.pieces = {"return 1 +", "", " 2"};
  // The empty piece ends the input before " 2" is read, so the parser is left with "return 1 +"
  // and meets the end where an operand is needed.
  EXPECT_EQ(lua_load(L, pieceReader, &cut, "=cut"), LUA_ERRSYNTAX);
  EXPECT_STREQ(lua_tostring(L, -1), "cut:1: unexpected symbol near '<eof>'");
  lua_settop(L, 0);
  Chunks empty;
  EXPECT_EQ(lua_load(L, pieceReader, &empty, "=empty"), 0);  // an empty chunk is a valid function
  EXPECT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
  EXPECT_EQ(lua_gettop(L), 0);

  // dump through a writer and load the bytes back under another name
  ASSERT_EQ(luaL_loadstring(L, "local t = {...} return #t, 'str', 1.5, t[1]"), 0);
  std::string bytes;
  // Dumping leaves the function on the stack, so it is cleared separately below.
  EXPECT_EQ(lua_dump(L, byteWriter, &bytes), 0);
  EXPECT_EQ(bytes.substr(0, 4), "\x1bLua");
  lua_settop(L, 0);
  Chunks bin;
  // The cut after 7 bytes falls inside the header of the binary chunk, so the loader must join the
  // header from two pieces.
  bin.pieces = {bytes.substr(0, 7), bytes.substr(7)};
  ASSERT_EQ(lua_load(L, pieceReader, &bin, "=bin"), 0);
  lua_pushstring(L, "first");
  ASSERT_EQ(lua_pcall(L, 1, 4, 0), 0);
  // The vararg table holds the single argument "first", so its length is 1 and its first element
  // returns as the fourth result.
  EXPECT_EQ(lua_tointeger(L, 1), 1);
  EXPECT_STREQ(lua_tostring(L, 2), "str");
  EXPECT_EQ(lua_tonumber(L, 3), 1.5);
  EXPECT_STREQ(lua_tostring(L, 4), "first");
  lua_settop(L, 0);
  // a writer that fails stops the dump with its status
  ASSERT_EQ(luaL_loadstring(L, "return 1"), 0);
  EXPECT_EQ(lua_dump(L, [](lua_State*, const void*, size_t, void*) { return 7; }, nullptr), 7);
  lua_settop(L, 0);
  // truncated binary chunks
  Chunks truncated;
  truncated.pieces = {bytes.substr(0, bytes.size() / 2)};
  EXPECT_EQ(lua_load(L, pieceReader, &truncated, "=trunc"), LUA_ERRSYNTAX);
  EXPECT_STREQ(lua_tostring(L, -1), "trunc: unexpected end in precompiled chunk");
  lua_settop(L, 0);
  // file loading statuses
  EXPECT_EQ(luaL_loadfile(L, "/nonexistent/plaxor/none.lua"), LUA_ERRFILE);
  EXPECT_STREQ(lua_tostring(L, -1), "cannot open /nonexistent/plaxor/none.lua: No such file or directory");
  lua_settop(L, 0);
  EXPECT_EQ(luaL_dostring(L, "return 6 * 7"), 0);
  EXPECT_EQ(lua_tointeger(L, -1), 42);
  // The macro joins loading and running with a logical or, so a failure is reported as 1, not as
  // the specific status code.
  EXPECT_EQ(luaL_dostring(L, "syntax error here"), 1);
  lua_settop(L, 0);
}

TEST_F(Api, PanicFunctionIsReplaceable) {
  lua_CFunction mine = [](lua_State*) { return 0; };
  lua_CFunction old = lua_atpanic(L, mine);
  // luaL_newstate installs a panic function of its own, so the previous one is not null. The
  // second exchange puts it back and returns the replacement.
  EXPECT_NE(old, nullptr);
  EXPECT_EQ(lua_atpanic(L, old), mine);
}

TEST_F(Api, FormattedPushes) {
  lua_pushfstring(L, "%d|%s|%f|%c|%%|%z", -7, "str", 1e15, 'x');
  // Numbers use Lua's usual number format, so 1e15 appears with an exponent and, below, -2.0
  // without a fraction. The unknown directive %z is copied unchanged.
  EXPECT_STREQ(lua_tostring(L, -1), "-7|str|1e+15|x|%|%z");
  lua_pushfstring(L, "%s", "");
  EXPECT_STREQ(lua_tostring(L, -1), "");
  lua_pushfstring(L, "no directives");
  EXPECT_STREQ(lua_tostring(L, -1), "no directives");
  lua_pushfstring(L, "%f %f", 0.1, -2.0);
  EXPECT_STREQ(lua_tostring(L, -1), "0.1 -2");
  // The smallest int has no positive counterpart, so a conversion that simply negated it would
  // overflow.
  lua_pushfstring(L, "%d", INT_MIN);
  EXPECT_STREQ(lua_tostring(L, -1), "-2147483648");
  EXPECT_EQ(lua_gettop(L), 5);
  lua_settop(L, 0);
}

}  // namespace
