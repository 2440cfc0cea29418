// The engine's host interface, driven from C++ as the game drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/lua/LuaTestSupport.h"

namespace {

using LuaTestSupport::LuaState;

// Ten values are pushed in the order of their type numbers, so slot i holds the type numbered i -
// 1: nil is 0 in slot 1, a thread is 9 in slot 10. Light and full userdata have different numbers,
// 2 and 8, but share one name.
TEST(CoreApi, TypeNumbersAndNames) {
  LuaState s;
  lua_State* L = s.L;
  lua_pushnil(L);
  lua_pushboolean(L, 0);
  lua_pushlightuserdata(L, &s);
  lua_pushnumber(L, 1);
  lua_pushvec(L, 1, 2);
  lua_pushstring(L, "x");
  lua_newtable(L);
  lua_pushcfunction(L, [](lua_State*) { return 0; });
  lua_newuserdata(L, 4);
  lua_newthread(L);
  const char* names[] = {"nil", "boolean", "userdata", "number", "vec", "string", "table", "function", "userdata", "thread"};
  for (int i = 1; i <= 10; i++) {
    EXPECT_EQ(lua_type(L, i), i - 1);
    EXPECT_STREQ(lua_typename(L, lua_type(L, i)), names[i - 1]);
  }
  // Slot 11 is just past the top. Reading the type there is allowed and gives a number of its own,
  // which also has a name.
  EXPECT_EQ(lua_type(L, 11), LUA_TNONE);
  EXPECT_STREQ(lua_typename(L, LUA_TNONE), "no value");
  // A vec sits between number and string, so strings and the types after them are numbered one
  // higher than in stock Lua 5.1. Host code that hard-codes the stock numbers would mistake a vec
  // for a string.
  EXPECT_EQ(LUA_TVEC, 4);
  EXPECT_EQ(LUA_TSTRING, 5);
}

TEST(CoreApi, VecThroughTheHostInterface) {
  LuaState s;
  lua_State* L = s.L;
  lua_pushvec(L, 1.5f, -2.0f);
  float* v = lua_tovec(L, -1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[0], 1.5f);
  EXPECT_EQ(v[1], -2.0f);
  // A vec takes no part in Lua's coercions: as a number it reads as 0, as a string it is null, and
  // it has no length.
  EXPECT_FALSE(lua_isnumber(L, -1));
  EXPECT_EQ(lua_tonumber(L, -1), 0);
  EXPECT_FALSE(lua_isstring(L, -1));
  EXPECT_EQ(lua_tolstring(L, -1, nullptr), nullptr);
  EXPECT_EQ(lua_objlen(L, -1), 0u);
  // Only nil and false are false in Lua, so even the zero vec is true.
  lua_pushvec(L, 0, 0);
  EXPECT_TRUE(lua_toboolean(L, -1));
  EXPECT_EQ(lua_tovec(L, 5), nullptr); // not a valid index
  lua_pushnumber(L, 3);
  // A value of another type gives null just as an invalid index does, so the caller cannot tell
  // the two apart by this call alone.
  EXPECT_EQ(lua_tovec(L, -1), nullptr);
  lua_settop(L, 0);

  // equality by bit pattern, raw and with metamethods
  lua_pushvec(L, 1, 2);
  lua_pushvec(L, 1, 2);
  // Slots 3 and 4 differ only in the sign of a zero. Compared as floats they would be equal, since
  // 0.0f == -0.0f, so the false result below shows that the bits are compared.
  lua_pushvec(L, 0, 1);
  lua_pushvec(L, -0.0f, 1);
  EXPECT_TRUE(lua_rawequal(L, 1, 2));
  EXPECT_TRUE(lua_equal(L, 1, 2));
  EXPECT_FALSE(lua_equal(L, 3, 4));
  lua_settop(L, 0);

  // a script sees what the host pushed, and the host reads the script's result
  lua_pushvec(L, 3, 4);
  lua_setglobal(L, "p");
  // Worked by component: (3, 4) * 2 is (6, 8), and adding (1, 1) gives (7, 9).
  ASSERT_EQ(s.run("q = p * 2 + vec.new(1, 1)"), "");
  lua_getglobal(L, "q");
  v = lua_tovec(L, -1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[0], 7.0f);
  EXPECT_EQ(v[1], 9.0f);
  lua_settop(L, 0);
  EXPECT_EQ(s.eval("return tostring(p)"), "vec(3, 4)");
}

// luaL_checkvec raises a Lua error when the argument is no vec and so does not come back, which is
// why v is read without a null test. The components are widened before they are added, so the sum
// is made in double precision.
int checkVecArg(lua_State* L) {
  float* v = luaL_checkvec(L, 1);
  lua_pushnumber(L, double(v[0]) + double(v[1]));
  return 1;
}

TEST(CoreApi, CheckVecRaisesTheArgumentError) {
  LuaState s;
  lua_register(s.L, "checkvec", checkVecArg);
  EXPECT_EQ(s.eval("return tostring(checkvec(vec.new(1, 2)))"), "3");
  // Here pcall calls the C function directly. No Lua code named it, so the message has '?' for its
  // name and no position in front.
  EXPECT_EQ(s.eval("local ok, e = pcall(checkvec, 5) return e"),
            "bad argument #1 to '?' (vec expected, got number)");
  // Called from a Lua function, the same error carries the chunk and line and the global's name. A
  // missing argument is reported as "no value", not as nil.
  EXPECT_EQ(s.eval("local ok, e = pcall(function() return checkvec() end) return e"),
            "test:1: bad argument #1 to 'checkvec' (vec expected, got no value)");
}

// Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4; a plain C cast would cut off the
// fraction and turn 2.6 into 2. Values outside the integer's range stop at its ends: 1e12 gives
// 2147483647.
TEST(CoreApi, IntegersRoundToNearestEven) {
  LuaState s;
  lua_State* L = s.L;
  struct Case {
    double in;
    lua_Integer out;
  };
  // The lowest integer is written as -2147483647 - 1 because 2147483648 does not fit an int, so
  // its negation would have a wider type.
  const Case cases[] = {{2.5, 2},     {3.5, 4},     {-2.5, -2},   {-3.5, -4},        {2.4, 2},
                        {2.6, 3},     {-0.5, 0},    {0.5, 0},     {1.5, 2},          {2147483647.0, 2147483647},
                        {-2147483648.0, -2147483647 - 1}, {1e12, 2147483647}, {-1e12, -2147483647 - 1}};
  for (const Case& c : cases) {
    lua_pushnumber(L, c.in);
    EXPECT_EQ(lua_tointeger(L, -1), c.out) << c.in;
    lua_pop(L, 1);
  }
  // Strings go through the same rounding after they are read as numbers, with blanks around them
  // ignored: 7.5 lies between 7 and 8 and goes to the even 8. A string that is no number gives 0,
  // the same as a real zero.
  lua_pushstring(L, " 7.5 ");
  EXPECT_EQ(lua_tointeger(L, -1), 8);
  lua_pushstring(L, "x");
  EXPECT_EQ(lua_tointeger(L, -1), 0);
  // The 4-byte size is what sets the ends of the range tested above.
  EXPECT_EQ(sizeof(lua_Integer), 4u);
}

TEST(CoreApi, NumberConversions) {
  LuaState s;
  // Numbers are written with 14 significant digits, so 2^53, which is 9007199254740992, loses its
  // last digits, and 10^15 has too many digits for the plain form.
  EXPECT_EQ(s.eval("return 10^15 .. ' ' .. 0.1 .. ' ' .. 2^53"), "1e+15 0.1 9.007199254741e+15");
  // The three conversions are joined without a separator: '0x10' is 16, ' 5 ' is 5, and '5x' is
  // nil because of what follows the digit.
  EXPECT_EQ(s.eval("return tostring(tonumber('0x10')) .. tostring(tonumber(' 5 ')) .. tostring(tonumber('5x'))"), "165nil");
  lua_State* L = s.L;
  lua_pushstring(L, "0x1A");
  EXPECT_TRUE(lua_isnumber(L, -1));
  EXPECT_EQ(lua_tonumber(L, -1), 26);
  lua_pushnumber(L, 0.1);
  // The conversion replaces the number in its stack slot by the string. Code that walks a table
  // with lua_next must not do this to a key that is a number, since the next step needs the key
  // unchanged.
  EXPECT_STREQ(lua_tostring(L, -1), "0.1");
  EXPECT_EQ(lua_type(L, -1), LUA_TSTRING); // converted in place
  EXPECT_EQ(s.eval("return _VERSION"), "Lua 5.1");
}

TEST(CoreApi, TableKeysOfNumbers) {
  LuaState s;
  // 2 and 2.0 are one key, so 'd' replaces 'a', while 2.5 is a key of its own. That leaves three
  // entries, and the text is "dbc" followed by 3.
  EXPECT_EQ(s.eval("local t = {} t[2] = 'a' t[2.5] = 'b' t[3] = 'c' t[2.0] = 'd' "
                         "local n = 0 for _ in pairs(t) do n = n + 1 end return t[2] .. t[2.5] .. t[3] .. n"),
            "dbc3");
  lua_State* L = s.L;
  lua_newtable(L);
  lua_pushnumber(L, 2.0);
  lua_pushstring(L, "two");
  lua_settable(L, -3);
  // The value was stored under a double and is fetched by an integer index, so both ways must lead
  // to the same entry.
  lua_rawgeti(L, -1, 2);
  EXPECT_STREQ(lua_tostring(L, -1), "two");
}

TEST(CoreApi, VecsAreNeverCollected) {
  LuaState s;
  lua_State* L = s.L;
  // Garbage left from opening the state is removed first. After that the collector is stopped, so
  // that a cycle in the middle of the loop cannot free something and hide an allocation.
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_gc(L, LUA_GCSTOP, 0);
  // The count comes in two parts, whole kilobytes and the bytes left over. Joined, they give an
  // exact size, so even an allocation of a few bytes would show.
  int before = lua_gc(L, LUA_GCCOUNT, 0) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
  for (int i = 0; i < 100000; i++) {
    lua_pushvec(L, float(i), float(-i));
    lua_replace(L, 1 > lua_gettop(L) ? -1 : -1);
    // Emptying the stack in each round keeps it from growing, which would allocate memory by
    // itself and spoil the comparison.
    lua_settop(L, 0);
  }
  int after = lua_gc(L, LUA_GCCOUNT, 0) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
  EXPECT_EQ(before, after); // making vecs allocates nothing
  lua_gc(L, LUA_GCRESTART, 0);
  // Vecs are now held in the two kinds of place that the collector walks through: the slots of a
  // table and the upvalue of a closure.
  ASSERT_EQ(s.run("keep = {} for i = 1, 5000 do keep[i] = vec.new(i, i * 2) end "
                  "local u = vec.new(8, 9) getu = function() return u end"),
            "");
  for (int i = 0; i < 3; i++) lua_gc(L, LUA_GCCOLLECT, 0);
  // The stored vecs are compared with newly made ones. That works because equality looks at the
  // value, not at an identity.
  EXPECT_EQ(s.eval("for i = 1, 5000 do if keep[i] ~= vec.new(i, i * 2) then return 'lost ' .. i end end "
                         "return tostring(getu())"),
            "vec(8, 9)");
}

// Any exception but std::bad_alloc would serve here; that one is turned into a Lua error, as
// throwsBadAlloc below shows.
int throwsHostException(lua_State*) { throw std::runtime_error("from the host"); }

TEST(CoreApi, HostExceptionsPassThroughProtectedCalls) {
  LuaState s;
  lua_State* L = s.L;
  lua_register(L, "hostfail", throwsHostException);
  // The 42 is a marker below the call. The top is taken before the chunk is loaded, so the check
  // afterwards also proves that the function to call was taken off the stack.
  lua_pushinteger(L, 42);
  int top = lua_gettop(L);
  // The exception starts under a metamethod, inside a function that the script itself runs with
  // pcall. It has to cross all of these and the host's lua_pcall without being caught or turned
  // into an error message.
  luaL_loadstring(L, "local t = setmetatable({}, {__index = function() return hostfail() end}) return pcall(function() return t.x end)");
  bool caught = false;
  try {
    lua_pcall(L, 0, 0, 0);
  } catch (const std::runtime_error& e) {
    caught = true;
    EXPECT_STREQ(e.what(), "from the host");
  }
  EXPECT_TRUE(caught);
  // lua_pcall did not return, yet the stack is cut back to the height below the called function,
  // just as after an ordinary error.
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(lua_tointeger(L, -1), 42);
  // the state stays usable
  EXPECT_EQ(s.eval("local co = coroutine.wrap(function() coroutine.yield('y') end) return co() .. 'ok'"), "yok");
  // through a coroutine as well
  lua_settop(L, 0);
  // For a Lua error coroutine.resume would return false and the message. A host exception goes
  // through it instead and comes out of lua_pcall.
  luaL_loadstring(L, "local co = coroutine.create(function() hostfail() end) return coroutine.resume(co)");
  EXPECT_THROW(lua_pcall(L, 0, 0, 0), std::runtime_error);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(s.eval("return 'still ' .. 'working'"), "still working");
  // from a coroutine that a coroutine resumed: both end, and the exception passes
  luaL_loadstring(L, "inner = coroutine.wrap(function() coroutine.yield(1) hostfail() end) "
                     "outer = coroutine.create(function() inner() inner() end) return coroutine.resume(outer)");
  // The first inner() stops at the yield, and the second goes on into hostfail. At the throw, two
  // coroutines are therefore active between the host function and this call.
  EXPECT_THROW(lua_pcall(L, 0, 0, 0), std::runtime_error);
  EXPECT_EQ(lua_gettop(L), 0);
  // inner and outer are globals so that they can be asked about after the exception. Both must
  // count as finished; one left as running could not be told from a live one.
  EXPECT_EQ(s.eval("return coroutine.status(outer) .. ' ' .. select(2, pcall(inner))"),
            "dead cannot resume dead coroutine");
}

// This is the one exception type that these tests expect to become a Lua error. The others are
// left to the host, as with throwsHostException.
int throwsBadAlloc(lua_State*) { throw std::bad_alloc(); }

// A host function that runs out of memory fails as an allocation of the engine does: the error is
// "not enough memory", a script's pcall sees it, and it never leaves the protected call.
TEST(CoreApi, AHostFunctionOutOfMemoryIsAMemoryError) {
  LuaState s;
  lua_State* L = s.L;
  lua_register(L, "hostalloc", throwsBadAlloc);
  // The cases reach hostalloc by different routes: pcall, a coroutine, a callback of string.gsub,
  // a wrap function after a yield, and no protection in the script. The wrap function raises the
  // error anew in its caller, which is where the position before that message comes from.
  struct Case {
    const char* chunk;
    const char* result;
  } cases[] = {
      {"return pcall(hostalloc)", "false not enough memory"},
      {"return coroutine.resume(coroutine.create(function() hostalloc() end))", "false not enough memory"},
      {"return pcall(string.gsub, 'aaa', 'a', hostalloc)", "false not enough memory"},
      {"local w = coroutine.wrap(function() coroutine.yield(1) hostalloc() end) w() return pcall(function() return w() end)",
       "false test:1: not enough memory"},
      {"hostalloc()", "ERROR: not enough memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunk);
    int top = lua_gettop(L);
    EXPECT_EQ(s.evalAll(c.chunk), c.result);
    EXPECT_EQ(lua_gettop(L), top);
  }
  // The text alone would not tell this error from an ordinary one with the same message, so the
  // status is read from lua_pcall directly: it is LUA_ERRMEM, not LUA_ERRRUN.
  ASSERT_EQ(luaL_loadstring(L, "hostalloc()"), 0);
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRMEM);
  lua_pop(L, 1);
  EXPECT_EQ(s.eval("return 'still ' .. 'working'"), "still working");
}

// Carries what the panic function saw out to the test. The message is copied, so it stays valid
// whatever happens to the Lua string.
struct PanicError {
  std::string message;
  int top;
};

// Throwing is how control leaves the panic function; in standard Lua the program exits if it
// returns. The test for null is needed because an error value may be something other than a string
// or number, and a std::string must not be made from null.
int throwingPanic(lua_State* L) { throw PanicError{lua_tostring(L, 1) ? lua_tostring(L, 1) : "", lua_gettop(L)}; }

TEST(CoreApi, UnprotectedErrorsReachThePanicFunction) {
  LuaState s;
  lua_State* L = s.L;
  lua_atpanic(L, throwingPanic);
  // This value lies on the stack before the failing call. The panic function must still find the
  // message at index 1 and a top of 1, so the old contents are gone by the time it runs.
  lua_pushstring(L, "junk");
  try {
    luaL_loadstring(L, "error('unprotected')");
    // lua_call sets up no protection and no pcall surrounds it, so the error has nowhere to go but
    // the panic function. The FAIL below is reached only if the call returns normally.
    lua_call(L, 0, 0);
    FAIL() << "no panic";
  } catch (const PanicError& e) {
    EXPECT_EQ(e.message, "[string \"error('unprotected')\"]:1: unprotected");
    EXPECT_EQ(e.top, 1);
  }
  lua_settop(L, 0);
  EXPECT_EQ(s.eval("return 'alive'"), "alive");
}

// Calls itself through the host interface with a depth one higher each time. The depth is stored
// in the global cdepth before the deeper call, so after the overflow it still holds the last level
// that ran.
int recurseInC(lua_State* L) {
  lua_Integer n = lua_tointeger(L, 1);
  lua_getglobal(L, "cdepth");
  lua_pushinteger(L, n);
  lua_setglobal(L, "cdepth");
  lua_pop(L, 1);
  lua_pushcfunction(L, recurseInC);
  lua_pushinteger(L, n + 1);
  lua_call(L, 1, 0);
  return 0;
}

TEST(CoreApi, CallDepthLimits) {
  LuaState s;
  lua_State* L = s.L;
  lua_register(L, "recurse", recurseInC);
  // Level 198 was the last to record itself; the call after it was refused with an error that
  // pcall can catch, well before the real C stack is in danger.
  EXPECT_EQ(s.eval("local ok, e = pcall(recurse, 1) return e .. ' ' .. cdepth"), "C stack overflow 198");
  // the call records double up to the first size past the limit (as lua5.1 does): the first
  // overflow comes when 16384 records are in use, later ones at the limit of 20000
  EXPECT_EQ(s.eval("local n = 0 local function f() n = n + 1 f() end pcall(f) return tostring(n)"), "16381");
  // The addition after f() matters: a plain "return f()" would be a tail call, which reuses its
  // call record and could go on without end.
  EXPECT_EQ(s.eval("local function f() return 1 + f() end local ok, e = pcall(f) return e"), "test:1: stack overflow");
  // In both counts three of the records are not f's: 16384 - 3 gives 16381 the first time, and
  // 20000 - 3 gives 19997 here. The chunk and pcall need records too.
  EXPECT_EQ(s.eval("local n = 0 local function f() n = n + 1 f() end pcall(f) return tostring(n)"), "19997");
  // an error handler that fails on every call ends in the error-in-error status
  luaL_loadstring(L, "local function h(m) error(m) end return xpcall(function() error('x') end, h)");
  // xpcall catches the failure of its own handler, so the outer call succeeds. The error shows
  // only in the two results, false and the fixed text.
  ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
  EXPECT_FALSE(lua_toboolean(L, -2));
  EXPECT_STREQ(lua_tostring(L, -1), "error in error handling");
  lua_settop(L, 0);
  // lua_error raises the value on top of the stack, here the argument, as it is. No position is
  // put in front, unlike the messages of error() in a script.
  lua_pushcfunction(L, [](lua_State* L1) { return lua_error(L1); });
  lua_pushstring(L, "plain");
  EXPECT_EQ(lua_pcall(L, 1, 0, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "plain");
  lua_settop(L, 0);
  // The stack is empty at this point, so the two requests lie on either side of the limit on one
  // function's slots. The one that is too large is answered with false rather than an error, and
  // the caller has to look at the result.
  EXPECT_TRUE(lua_checkstack(L, 7990));
  EXPECT_FALSE(lua_checkstack(L, 8001));
}

TEST(CoreApi, LoadStatuses) {
  LuaState s;
  lua_State* L = s.L;
  EXPECT_EQ(luaL_loadstring(L, "x = = 1"), LUA_ERRSYNTAX);
  EXPECT_STREQ(lua_tostring(L, -1), "[string \"x = = 1\"]:1: unexpected symbol near '='");
  lua_pop(L, 1);
  EXPECT_EQ(luaL_loadfile(L, "/nonexistent/dir/file.lua"), LUA_ERRFILE);
  EXPECT_EQ(LUA_ERRFILE, 6);
  EXPECT_STREQ(lua_tostring(L, -1), "cannot open /nonexistent/dir/file.lua: No such file or directory");
  lua_pop(L, 1);
  // A directory can be opened but not read on Linux, so this fails one step later than the missing
  // file. The status is the same but the message says "read" in place of "open".
  EXPECT_EQ(luaL_loadfile(L, "/"), LUA_ERRFILE);
  EXPECT_STREQ(lua_tostring(L, -1), "cannot read /: Is a directory");
  lua_pop(L, 1);
  std::string path = std::string(PLAXOR_BINARY_DIR) + "/core_api_test_chunk.lua";
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // A first line that starts with # is skipped when a file is loaded, which lets a script name its
  // interpreter. The second line returns the number of its arguments and then the arguments, so
  // calling it with "a" gives 1 and "a".
  fputs("#!/usr/bin/env lua\nreturn select('#', ...), ...\n", f);
  fclose(f);
  ASSERT_EQ(luaL_loadfile(L, path.c_str()), 0);
  lua_pushstring(L, "a");
  ASSERT_EQ(lua_pcall(L, 1, 2, 0), 0);
  EXPECT_EQ(lua_tointeger(L, -2), 1);
  EXPECT_STREQ(lua_tostring(L, -1), "a");
  remove(path.c_str());
}

// An allocator that refuses to grow past a budget.
struct Budget {
  // The bytes now held. It comes back to 0 only if the engine reports for each block the size it
  // was given, so the checks after lua_close test the engine's accounting as well as its freeing.
  size_t used = 0;
  // Must be set before the state is made, since 0 refuses the very first block.
  size_t limit = 0;
  // The highest value of used so far; it is not lowered when memory is freed.
  size_t peak = 0;
};

// Follows Lua's allocator contract: a new size of 0 frees and gives null, and any other size
// allocates or resizes. The old size is taken as given and is what keeps used exact.
void* budgetAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
  Budget* b = static_cast<Budget*>(ud);
  if (nsize == 0) {
    free(ptr);
    b->used -= osize;
    return nullptr;
  }
  // Only growth can be refused, because Lua relies on shrinking a block to succeed. With 390 KB
  // used of 400, growing a block from 8 to 16 KB makes 398 and passes; growing it to 20 KB would
  // make 402 and gives null, and the old block stays valid. The size test comes first because the
  // unsigned difference would wrap for a smaller block.
  if (nsize > osize && b->used + (nsize - osize) > b->limit) return nullptr;
  void* p = realloc(ptr, nsize);
  // If realloc itself fails the old block is still held, so the count must not change.
  if (p) b->used = b->used - osize + nsize;
  b->peak = std::max(b->peak, b->used);
  return p;
}

TEST(CoreApi, MemoryExhaustionIsAnError) {
  Budget b;
  // Enough to open the libraries but far too little for the ten million strings of the loop below.
  b.limit = 400 * 1024;
  lua_State* L = lua_newstate(budgetAlloc, &b);
  ASSERT_NE(L, nullptr);
  luaL_openlibs(L);
  ASSERT_EQ(luaL_loadstring(L, "local t = {} for i = 1, 1e7 do t[i] = tostring(i) end"), 0);
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRMEM);
  EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
  lua_settop(L, 0);
  // The failed call left its table behind as garbage. Collecting it makes room to compile and run
  // another chunk under the same limit, which shows that the state survives the error.
  lua_gc(L, LUA_GCCOLLECT, 0);
  ASSERT_EQ(luaL_loadstring(L, "return 1 + 1"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tointeger(L, -1), 2);
  lua_close(L);
  EXPECT_EQ(b.used, 0u);
}

// Under an allocator that refuses blocks past a budget, a state whose live data is over half the
// budget starts its next cycle only past the budget, and fails with the garbage still there; with
// the collector's limit below the budget, a whole cycle frees the garbage first and the work ends.
TEST(CoreApi, TheCollectorsLimitFreesGarbageBeforeTheBudget) {
  // The 36 kept strings of 256 KB make 9 MB of live data. With the default pause the next cycle
  // would wait for about twice that, 18 MB, which is past the 16 MB budget. The second loop then
  // makes about 50 MB of garbage. The number added to each string keeps them distinct, since equal
  // strings would be one shared object.
  const char* chunk =
      "keep = {} for i = 1, 36 do keep[i] = ('k'):rep(2^18) .. i end collectgarbage()\n"
      "for i = 1, 200 do local s = ('g'):rep(2^18) .. i end return 'done'";
  for (int limited = 0; limited <= 1; limited++) {
    SCOPED_TRACE(limited ? "with the limit" : "without");
    Budget b;
    b.limit = 16u << 20;
    lua_State* L = lua_newstate(budgetAlloc, &b);
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    // The call returns the limit that was set before, here 0 for none. The collector's limit
    // counts kilobytes while the budget counts bytes, so 12 * 1024 means 12 MB against 16 MB.
    EXPECT_EQ(lua_gc(L, LUA_GCSETLIMIT, limited ? 12 * 1024 : 0), 0);
    ASSERT_EQ(luaL_loadstring(L, chunk), 0);
    int status = lua_pcall(L, 0, 1, 0);
    if (limited) {
      EXPECT_EQ(status, 0) << lua_tostring(L, -1);
      // Setting a new limit is also how the old one is read back.
      EXPECT_EQ(lua_gc(L, LUA_GCSETLIMIT, 0), 12 * 1024);
    } else {
      EXPECT_EQ(status, LUA_ERRMEM);
    }
    EXPECT_LE(b.peak, b.limit);
    lua_close(L);
    EXPECT_EQ(b.used, 0u);
  }
}

// Yields all of its arguments. lua_yield has to be the return expression of a C function, because
// nothing after it in the function would run.
int yieldFromC(lua_State* L) { return lua_yield(L, lua_gettop(L)); }

TEST(CoreApi, CoroutinesFromTheHost) {
  LuaState s;
  lua_State* L = s.L;
  lua_register(L, "cyield", yieldFromC);
  lua_State* co = lua_newthread(L);
  // The chunk is loaded onto the coroutine's own stack, which is where lua_resume looks for the
  // function to start.
  luaL_loadstring(co, "local a = cyield(1, 2) local b = coroutine.yield(a + 1) return b * 10");
  EXPECT_EQ(lua_resume(co, 0), LUA_YIELD);
  EXPECT_EQ(lua_gettop(co), 2);
  EXPECT_EQ(lua_tointeger(co, 2), 2);
  // The yielded 1 and 2 are cleared, so the 5 is alone on the stack. It becomes the result of
  // cyield, which makes a equal to 5 and the next yield 6.
  lua_settop(co, 0);
  lua_pushinteger(co, 5);
  EXPECT_EQ(lua_resume(co, 1), LUA_YIELD);
  EXPECT_EQ(lua_tointeger(co, -1), 6);
  lua_settop(co, 0);
  // The 7 becomes b, and the chunk ends with 7 * 10. A finished coroutine gives status 0, where
  // one that merely stopped gives LUA_YIELD.
  lua_pushinteger(co, 7);
  EXPECT_EQ(lua_resume(co, 1), 0);
  EXPECT_EQ(lua_tointeger(co, -1), 70);
  EXPECT_EQ(lua_status(co), 0);
  EXPECT_EQ(s.eval("local co = coroutine.create(function() return coroutine.resume(coroutine.running()) end) "
                         "local ok, a, b = coroutine.resume(co) return tostring(a) .. ' ' .. b"),
            "false cannot resume running coroutine");
  // The yield happens in a function that the engine called for an index operation, with a C call
  // in between that cannot be suspended. It is an error inside the coroutine, so resume reports it
  // as a message.
  EXPECT_EQ(s.eval("local t = setmetatable({}, {__index = function() return coroutine.yield() end}) "
                         "local co = coroutine.create(function() return t.x end) "
                         "local ok, e = coroutine.resume(co) return e"),
            "attempt to yield across metamethod/C-call boundary");
}

// A hook may yield, but only without values; that is why the resumer gets an empty result.
void yieldingCountHook(lua_State* L, lua_Debug*) { lua_yield(L, 0); }
// Takes the coroutine and the instruction count. Hooks belong to a single thread, so the hook is
// set on the coroutine passed in and does not interrupt the script that calls this.
int setYieldingHook(lua_State* L) {
  lua_sethook(lua_tothread(L, 1), yieldingCountHook, LUA_MASKCOUNT, int(luaL_checkinteger(L, 2)));
  return 0;
}

// A count hook of the host that yields: a coroutine resumed from Lua code gives its resumer no
// values at each of the hook's yields and goes on where it was at the next resume, by
// coroutine.resume and by a wrap function alike, inside another coroutine too.
TEST(CoreApi, AHookThatYieldsInACoroutineResumedFromLua) {
  LuaState s;
  lua_register(s.L, "yieldinghook", setYieldingHook);
  // The 100 of the first resume is the start value, and those of later resumes have no yield
  // expression to go to and are dropped. The result is 100 + 55, or 155. Each stop is noted by the
  // number of results and the first of them; just one kind may occur, "1true", which is true and
  // nothing else.
  EXPECT_EQ(s.eval("local co = coroutine.create(function(a) local s = a for i = 1, 10 do s = s + i end return s end)\n"
                   "yieldinghook(co, 5)\n"
                   "local yields, shapes, last = 0, {}, nil\n"
                   "while coroutine.status(co) ~= 'dead' do\n"
                   "  local r = {coroutine.resume(co, 100)}\n"
                   "  if coroutine.status(co) ~= 'dead' then yields = yields + 1 shapes[#r .. tostring(r[1])] = true\n"
                   "  else last = r[2] end\n"
                   "end\n"
                   "local n = 0 for k in pairs(shapes) do n = n + 1 end\n"
                   "return tostring(yields > 3) .. ' ' .. n .. ' ' .. tostring(shapes['1true']) .. ' ' .. last"),
            "true 1 true 155");
  // The hook is set on the inner coroutine from inside it. Its stops show as calls of w that give
  // nil, and the loop repeats until the sum 1 + ... + 20 = 210 arrives. If a stop suspended the
  // outer coroutine as well, outer() would come back too early without its two results.
  EXPECT_EQ(s.eval("local outer = coroutine.wrap(function()\n"
                   "  local w = coroutine.wrap(function()\n"
                   "    yieldinghook(coroutine.running(), 5)\n"
                   "    local s = 0 for i = 1, 20 do s = s + i end return s\n"
                   "  end)\n"
                   "  local calls, r = 0, nil\n"
                   "  repeat calls = calls + 1 r = w() until r ~= nil\n"
                   "  return calls, r\n"
                   "end)\n"
                   "local calls, r = outer() return tostring(calls > 3) .. ' ' .. r"),
            "true 210");
}

TEST(CoreApi, StackManipulation) {
  LuaState s;
  lua_State* L = s.L;
  for (int i = 1; i <= 5; i++) lua_pushinteger(L, i);
  lua_insert(L, 1);  // 5 1 2 3 4
  lua_remove(L, 2);  // 5 2 3 4
  lua_pushinteger(L, 9);
  lua_replace(L, 3); // 5 2 9 4
  lua_pushvalue(L, -1);
  std::string got;
  for (int i = 1; i <= lua_gettop(L); i++) got += std::to_string(lua_tointeger(L, i));
  EXPECT_EQ(got, "52944");
  lua_settop(L, 2);
  EXPECT_EQ(lua_gettop(L), 2);
  // Raising the top fills the new slots with nil, so nothing left over from earlier values can be
  // seen there.
  lua_settop(L, 4);
  EXPECT_TRUE(lua_isnil(L, 4));
  // The formats are a small set of Lua's own and not those of printf: %f writes a number as
  // tostring would, so 2.5 has no trailing zeros, and the unknown %q is copied as it stands.
  lua_pushfstring(L, "%s|%d|%f|%c|%%|%q", "s", 42, 2.5, 'c');
  EXPECT_STREQ(lua_tostring(L, -1), "s|42|2.5|c|%|%q");
  lua_pushfstring(L, "%f", 0.1);
  EXPECT_STREQ(lua_tostring(L, -1), "0.1");
  lua_settop(L, 0);
  lua_pushstring(L, "a");
  lua_pushnumber(L, 1);
  lua_pushstring(L, "b");
  // The number among the operands is turned into a string, and the three values are replaced by
  // one.
  lua_concat(L, 3);
  EXPECT_STREQ(lua_tostring(L, -1), "a1b");
  lua_concat(L, 0);
  EXPECT_STREQ(lua_tostring(L, -1), "");
}

TEST(CoreApi, TablesMetatablesAndReferences) {
  LuaState s;
  lua_State* L = s.L;
  // The result tells whether the name was new: 1 the first time, 0 the second. The metatable is
  // pushed in both cases, so it has to be popped even when nothing was created.
  EXPECT_EQ(luaL_newmetatable(L, "Thing"), 1);
  lua_pushstring(L, "thing!");
  lua_setfield(L, -2, "__name_for_test");
  lua_pop(L, 1);
  EXPECT_EQ(luaL_newmetatable(L, "Thing"), 0);
  lua_pop(L, 1);
  void* u = lua_newuserdata(L, 16);
  luaL_getmetatable(L, "Thing");
  lua_setmetatable(L, -2);
  EXPECT_EQ(luaL_checkudata(L, -1, "Thing"), u);
  EXPECT_EQ(luaL_getmetafield(L, -1, "__name_for_test"), 1);
  EXPECT_STREQ(lua_tostring(L, -1), "thing!");
  lua_pop(L, 1);
  // luaL_ref takes the userdata off the stack, and from here on the registry alone keeps it alive.
  // After luaL_unref the number may be given out again, so the value is fetched first.
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  EXPECT_GT(ref, 0);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  EXPECT_EQ(lua_touserdata(L, -1), u);
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  lua_pop(L, 1);
  lua_createtable(L, 2, 2);
  lua_pushstring(L, "v");
  lua_setfield(L, -2, "k");
  lua_pushinteger(L, 10);
  lua_rawseti(L, -2, 1);
  int count = 0;
  // A nil key starts the walk. In the loop only the value is popped, since lua_next needs the key
  // to find the following entry; at the end it pops the key and pushes nothing, so the table is on
  // top again.
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    count++;
    lua_pop(L, 1);
  }
  EXPECT_EQ(count, 2);
  // The sizes given to lua_createtable only reserve room. The length counts the array element and
  // not the field "k", though the walk above found both.
  EXPECT_EQ(lua_objlen(L, -1), 1u);
}

// lua_touserdataof: a full userdata whose metatable is the given table, as lua_touserdata,
// lua_getmetatable and lua_rawequal would find it; nothing else.
TEST(CoreApi, UserdataOfAMetatable) {
  LuaState s;
  lua_State* L = s.L;
  lua_newtable(L);                 // 1: the class's metatable
  lua_newtable(L);                 // 2: another metatable
  void* box = lua_newuserdata(L, 8); // 3: a userdata of the class
  lua_pushvalue(L, 1);
  lua_setmetatable(L, -2);
  lua_newuserdata(L, 8);           // 4: a userdata of the other
  lua_pushvalue(L, 2);
  lua_setmetatable(L, -2);
  lua_newuserdata(L, 0);           // 5: a userdata without a metatable
  int light = 0;
  lua_pushlightuserdata(L, &light); // 6: a light userdata, whose type gets the class's metatable
  lua_pushvalue(L, 1);
  // Only tables and full userdata have a metatable of their own. For a light userdata this sets
  // the one shared by its whole type.
  lua_setmetatable(L, -2);
  lua_newtable(L);                 // 7: a table of the class's metatable
  lua_pushvalue(L, 1);
  lua_setmetatable(L, -2);
  lua_pushstring(L, "x");          // 8
  lua_pushnumber(L, 3);            // 9
  lua_pushnil(L);                  // 10
  lua_pushvec(L, 1, 2);            // 11
  struct Case {
    // Indices may be relative or point past the top. With 11 values on the stack, -9 is slot 3 and
    // -11 is slot 1, so that pair must match, while 12 is no value at all, neither as the userdata
    // nor as the metatable.
    int idx, mtidx;
    bool found;
  } cases[] = {
      {3, 1, true},    {3, 2, false},  {4, 2, true},   {4, 1, false}, {5, 1, false}, {5, 10, false},
      {6, 1, false},   {7, 1, false},  {8, 1, false},  {9, 1, false}, {10, 1, false}, {11, 1, false},
      {12, 1, false},  {3, 12, false}, {3, 3, false},  {3, 10, false}, {3, 8, false}, {-9, -11, true},
      {-9, 2, false},  {1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.idx) + " against " + std::to_string(c.mtidx));
    int top = lua_gettop(L);
    void* got = lua_touserdataof(L, c.idx, c.mtidx);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(got, c.found ? lua_touserdata(L, c.idx) : nullptr);
    // what the three general calls say
    bool same = false;
    // The index is made absolute because lua_getmetatable pushes a value, after which a negative
    // index would mean another slot: with a top of 11, -11 becomes 1.
    int mtidx = c.mtidx < 0 ? top + c.mtidx + 1 : c.mtidx;
    // The conditions stand in this order for a reason. lua_getmetatable pushes only when it finds
    // something, so the pop inside matches it exactly, and the type test before it keeps out light
    // userdata, which would find their type's metatable.
    if (mtidx <= top && lua_type(L, c.idx) == LUA_TUSERDATA && lua_getmetatable(L, c.idx)) {
      same = lua_rawequal(L, -1, mtidx) != 0;
      lua_pop(L, 1);
    }
    EXPECT_EQ(got != nullptr, same);
  }
  // the light userdata still has its type's metatable for lua_getmetatable
  ASSERT_TRUE(lua_getmetatable(L, 6));
  EXPECT_TRUE(lua_rawequal(L, -1, 1));
  lua_pop(L, 1);

  // the metatable as a C function's upvalue and in the registry, the userdata by a negative index
  lua_pushvalue(L, 3);
  lua_pushvalue(L, 1);
  // Making the closure pops the metatable into upvalue 1. Upvalues have index values of their own,
  // outside the stack, and asking for the second one, which this closure lacks, must count as no
  // match.
  lua_pushcclosure(L, [](lua_State* C) {
    lua_pushboolean(C, lua_touserdataof(C, 1, lua_upvalueindex(1)) == lua_touserdata(C, 1));
    // One boolean has been pushed by now, so -2 is argument 1 again.
    lua_pushboolean(C, lua_touserdataof(C, -2, lua_upvalueindex(1)) == lua_touserdata(C, 1));
    lua_pushboolean(C, lua_touserdataof(C, 1, lua_upvalueindex(2)) == nullptr);  // no such upvalue
    return 3;
  }, 1);
  // The closure was made on top of its argument. A call needs the function below its arguments, so
  // the two change places.
  lua_insert(L, -2);
  ASSERT_EQ(lua_pcall(L, 1, 3, 0), 0);
  EXPECT_TRUE(lua_toboolean(L, -3));
  EXPECT_TRUE(lua_toboolean(L, -2));
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_pop(L, 3);
  lua_pushvalue(L, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, "class");
  lua_getfield(L, LUA_REGISTRYINDEX, "class");
  EXPECT_EQ(lua_touserdataof(L, 3, -1), box);
  lua_pop(L, 1);

  // a collected userdata: during its __gc it is still of its metatable
  static void* seen;
  static void* block;
  seen = block = nullptr;
  lua_settop(L, 0);
  lua_newtable(L);
  lua_pushcfunction(L, [](lua_State* C) {
    lua_getfield(C, LUA_REGISTRYINDEX, "collected class");
    seen = lua_touserdataof(C, 1, -1);
    return 0;
  });
  lua_setfield(L, 1, "__gc");
  lua_pushvalue(L, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, "collected class");
  block = lua_newuserdata(L, 8);
  lua_pushvalue(L, 1);
  lua_setmetatable(L, -2);
  // This drops the last reference to the userdata, so the full collection has to finalize it. Its
  // address is kept only for the comparison and is not read through.
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(seen, block);
}

// lua_takeself: in a C function, argument 1 against upvalue 2 as lua_touserdataof finds it, with
// upvalue 1 as lua_touserdata gives it; a receiver found is removed, anything else left.
TEST(CoreApi, TheReceiverOfAMethod) {
  LuaState s;
  lua_State* L = s.L;
  static int row;
  // A marker that is only compared, not read through. Null would not do: with a table as upvalue 1
  // the pointer stored for a receiver found is itself null, and that could not be told from a
  // pointer left alone.
  static void* untouched = &row + 1;
  // Checks lua_takeself from within a real call and returns three booleans: whether the receiver
  // and the remaining arguments are right, whether data is right, and whether a receiver was
  // found.
  lua_CFunction method = [](lua_State* C) {
    void* data = untouched;
    int top = lua_gettop(C);
    // Must be asked before lua_takeself, which removes the receiver it finds and so changes what
    // argument 1 is.
    void* expected = lua_touserdataof(C, 1, lua_upvalueindex(2));
    void* self = lua_takeself(C, &data);
    // what is left: the arguments after the receiver, or all of them
    bool rest = lua_gettop(C) == (self ? top - 1 : top);
    // Once the receiver is gone the 7 moves from index 2 to index 1. If none was found, it stays
    // at 2.
    if (self && top >= 2) rest = rest && lua_tointeger(C, 1) == 7;
    if (!self && top >= 2) rest = rest && lua_tointeger(C, 2) == 7;
    // Clearing the arguments does not touch the upvalues, which the lines below still read.
    lua_settop(C, 0);
    lua_pushboolean(C, self == expected && rest);
    if (self == nullptr) {
      lua_pushboolean(C, data == untouched);
    } else {
      lua_pushboolean(C, data == lua_touserdata(C, lua_upvalueindex(1)));
    }
    lua_pushboolean(C, self != nullptr);
    return 3;
  };
  lua_newtable(L);  // 1: the class's metatable
  lua_newtable(L);  // 2: another
  lua_newuserdata(L, 8);  // 3: a userdata of the class
  lua_pushvalue(L, 1);
  lua_setmetatable(L, -2);
  lua_newuserdata(L, 8);  // 4: of the other
  lua_pushvalue(L, 2);
  lua_setmetatable(L, -2);
  lua_newuserdata(L, 8);  // 5: without a metatable
  lua_pushlightuserdata(L, &row);  // 6
  lua_pushvalue(L, 1);
  lua_setmetatable(L, -2);  // (the type metatable of light userdata: not a full userdata's)
  // the closures: {upvalue 1, upvalue 2 or none}
  struct Closure {
    // The choices cover an upvalue 1 that is a light userdata, a full one and a table. The last
    // closure has no upvalue 2, so even the right userdata must not be taken as a receiver.
    int first;  // 0: a light userdata, else that stack slot
    bool second;
  } closures[] = {{0, true}, {3, true}, {2, true}, {0, false}};
  struct Arg {
    int slot;  // 0: none
    bool found;
  } args[] = {{3, true}, {4, false}, {5, false}, {6, false}, {1, false}, {0, false}};
  for (const Closure& c : closures) {
    for (const Arg& a : args) {
      SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second) + " " + std::to_string(a.slot));
      if (c.first == 0) {
        lua_pushlightuserdata(L, &row);
      } else {
        lua_pushvalue(L, c.first);
      }
      if (c.second) lua_pushvalue(L, 1);
      lua_pushcclosure(L, method, c.second ? 2 : 1);
      // Without a slot the 7 is itself argument 1 and the call has one argument, so a plain number
      // is tried as the receiver too.
      if (a.slot) lua_pushvalue(L, a.slot);
      lua_pushinteger(L, 7);  // a second argument
      ASSERT_EQ(lua_pcall(L, a.slot ? 2 : 1, 3, 0), 0);
      EXPECT_TRUE(lua_toboolean(L, -3));
      EXPECT_TRUE(lua_toboolean(L, -2));
      EXPECT_EQ(lua_toboolean(L, -1) != 0, a.found && c.second);
      lua_pop(L, 3);
    }
  }
  // the same from Lua code, as a method
  lua_pushlightuserdata(L, &row);
  lua_pushvalue(L, 1);
  lua_pushcclosure(L, method, 2);
  lua_setglobal(L, "method");
  lua_pushvalue(L, 3);
  lua_setglobal(L, "box");
  lua_pushvalue(L, 4);
  lua_setglobal(L, "other");
  // Three calls with three results each: the right object, an object of another class, and no
  // argument. The third result has to be true for the first call only, hence the "not f" and "not
  // i".
  ASSERT_EQ(luaL_dostring(L, "local a, b, c = method(box, 7) local d, e, f = method(other, 7)\n"
                             "local g, h, i = method() return a and b and c and d and e and not f and g and h and not i"),
            0)
      << lua_tostring(L, -1);
  EXPECT_TRUE(lua_toboolean(L, -1));
}

// lua_rawgetp: lua_pushlightuserdata and lua_rawget in one, with what lua_touserdata says of the
// value; keys of a table with many pointer keys, colliding and not, and keys of other types.
TEST(CoreApi, RawGetOfAPointerKey) {
  LuaState s;
  lua_State* L = s.L;
  static char slots[600];
  lua_newtable(L);  // 1
  // Only multiples of 3 store a userdata, so i / 3 gives each its own place: 0 goes to 0, 3 to 1,
  // 597 to 199.
  void* boxes[200];
  for (int i = 0; i < 600; i++) {
    lua_pushlightuserdata(L, &slots[i]);
    switch (i % 6) {
      case 0: boxes[i / 3] = lua_newuserdata(L, 8); break;
      case 1: lua_pushlightuserdata(L, &slots[(i + 7) % 600]); break;
      case 2: lua_pushinteger(L, i); break;
      case 3: boxes[i / 3] = lua_newuserdata(L, 1); break;
      // A stored false is a value, so it has to come back as false, although its pointer result is
      // null as for an absent key.
      case 4: lua_pushboolean(L, 0); break;
      // The key has already been pushed, so it is popped here, and the continue skips the
      // lua_rawset that would have taken it.
      case 5: lua_pop(L, 1); continue;  // (absent)
    }
    lua_rawset(L, 1);
  }
  // The number has the same value as the address of slot 5, a pointer key that is absent. Looking
  // up that pointer must still find nothing, because the key's type counts as well.
  lua_pushnumber(L, double(reinterpret_cast<size_t>(&slots[5])));  // keys of other types
  lua_pushstring(L, "number");
  lua_rawset(L, 1);
  lua_pushstring(L, "x");
  lua_pushstring(L, "string");
  lua_rawset(L, 1);
  for (int i = 0; i < 601; i++) {
    SCOPED_TRACE(i);
    const void* key = i < 600 ? static_cast<const void*>(&slots[i]) : static_cast<const void*>(&s);
    // Two in three lookups go through a copy of the table on top of the stack, so relative and
    // absolute indices are both tried. The table must be found before the result is pushed over
    // it.
    int idx = i % 3 == 0 ? 1 : -1;
    if (i % 3 != 0) lua_pushvalue(L, 1);
    int top = lua_gettop(L);
    void* got = lua_rawgetp(L, idx, key);
    ASSERT_EQ(lua_gettop(L), top + 1);
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, 1);
    EXPECT_TRUE(lua_rawequal(L, -1, -2) || (lua_isnil(L, -1) && lua_isnil(L, -2)));
    // The pointer is that of a full or light userdata. For integers, booleans and absent keys it
    // is null, so a caller has to look at the pushed value to tell these apart.
    EXPECT_EQ(got, lua_touserdata(L, -1));
    if (i < 600 && (i % 6 == 0 || i % 6 == 3)) {
      EXPECT_EQ(got, boxes[i / 3]);
    }
    if (i % 6 == 5 || i == 600) {
      EXPECT_TRUE(lua_isnil(L, -1));
    }
    lua_settop(L, 1);
  }
}

// Scripts calling methods of the host's objects with a colon: a class metatable with other fields
// and an __index table of C functions, a light userdata answering through its type's metatable, a
// class whose __index is a C function. One chunk runs twice with the host changing the class in
// between, with the game's count hook set and with the collector running at every step.
TEST(CoreApi, MethodCallsOnHostObjects) {
  struct Change {
    const char* what;
    void (*step)(lua_State*);  // run by the host between the two runs (the class metatable on top)
    // The expected texts of the run before the step and the run after it. Both runs use one
    // compiled function, so anything remembered from the first must give way to the change.
    const char* first;
    const char* second;
  };
  // the chunk: the methods of the class's object, of a light userdata and of the other class
  const char* const chunk =
      "local out = {}\n"
      "for _, o in ipairs({obj, obj2, light, fnobj}) do\n"
      "  local ok, r = pcall(function() return o:id() .. ':' .. o:name(o:id()) end)\n"
      "  out[#out + 1] = ok and r or r:gsub('^.-: ', '')\n"
      "end\n"
      "return table.concat(out, ' ')";
  // For obj, id gives 1 and name gives "name" with that id, so the part is "1:name1". For fnobj,
  // id is called with the receiver alone and gives "id", while name has one more argument and
  // gives "name?". An error shows without its position, which the chunk's gsub removes.
  const Change changes[] = {
      {"nothing", [](lua_State*) {}, "1:name1 2:name2 light:namelight id:name?",
       "1:name1 2:name2 light:namelight id:name?"},
      {"a method replaced in the methods table",
       [](lua_State* C) {
         // The class metatable is on top, and its __index is the table of methods. The light
         // userdata has a methods table of its own, so its part of the text stays the same.
         lua_getfield(C, -1, "__index");
         lua_pushcfunction(C, [](lua_State* F) {
           lua_pushstring(F, "other");
           return 1;
         });
         lua_setfield(C, -2, "name");
         lua_pop(C, 1);
       },
       "1:name1 2:name2 light:namelight id:name?", "1:other 2:other light:namelight id:name?"},
      {"__index taken away with a raw write",
       [](lua_State* C) {
         // lua_rawset stores the nil without asking a metatable. The two objects of the class can
         // then no longer be indexed, and the script's pcall turns that into the texts below.
         lua_pushstring(C, "__index");
         lua_pushnil(C);
         lua_rawset(C, -3);
       },
       "1:name1 2:name2 light:namelight id:name?",
       "attempt to index upvalue 'o' (a userdata value) attempt to index upvalue 'o' (a userdata value) "
       "light:namelight "
       "id:name?"},
      {"the metatable grown past its size (its nodes move)",
       [](lua_State* C) {
         // The metatable starts with ten fields, so seventy more force its hash part to be
         // rebuilt, with __index in a new place. The added values are decoys that would answer
         // "wrong" if one were taken for the methods table.
         for (int i = 0; i < 70; i++) {
           lua_getglobal(C, "decoy");
           lua_setfield(C, -2, ("grown" + std::to_string(i)).c_str());
         }
       },
       "1:name1 2:name2 light:namelight id:name?", "1:name1 2:name2 light:namelight id:name?"},
      {"a method moved behind the methods table (its own __index table)",
       [](lua_State* C) {
         lua_getfield(C, -1, "__index");
         lua_newtable(C);  // the methods table's metatable
         lua_newtable(C);  // its __index: name, moved there
         // The old function is read from the methods table, now third from the top, before the nil
         // further down removes it there. The lookup of name then misses in the first table and
         // goes on through that table's own __index, with the same answer.
         lua_getfield(C, -3, "name");
         lua_setfield(C, -2, "name");
         lua_setfield(C, -2, "__index");
         lua_setmetatable(C, -2);
         lua_pushnil(C);
         lua_setfield(C, -2, "name");
         lua_pop(C, 1);
       },
       "1:name1 2:name2 light:namelight id:name?", "1:name1 2:name2 light:namelight id:name?"},
      {"__index a C function",
       [](lua_State* C) {
         lua_getglobal(C, "fnindex");
         lua_setfield(C, -2, "__index");
       },
       "1:name1 2:name2 light:namelight id:name?", "id:name? id:name? light:namelight id:name?"},
  };
  for (int mode = 0; mode < 3; mode++) {
    for (const Change& c : changes) {
      SCOPED_TRACE(std::string(c.what) + (mode == 1 ? ", count hook" : mode == 2 ? ", collector at every step" : ""));
      // A new state for each combination, since the steps change the class, and the metatable of
      // light userdata is shared by the whole state.
      LuaState s;
      lua_State* L = s.L;
      static int lightrow;
      // id: the number in the block (or "light"); name: "name" and its argument
      lua_CFunction id = [](lua_State* C) {
        if (lua_type(C, 1) == LUA_TLIGHTUSERDATA)
          lua_pushstring(C, "light");
        else
          lua_pushinteger(C, *static_cast<int*>(lua_touserdata(C, 1)));
        return 1;
      };
      lua_CFunction name = [](lua_State* C) {
        lua_pushstring(C, "name");
        lua_pushvalue(C, 2);
        lua_concat(C, 2);
        return 1;
      };
      // fields that hold tables answering the same names wrongly (only __index may answer)
      lua_newtable(L);
      lua_pushcfunction(L, [](lua_State* C) {
        lua_pushstring(C, "wrong");
        return 1;
      });
      lua_pushvalue(L, -1);
      // The function lies on the stack twice, so the table is third from the top here and second
      // for the next line, once one copy has been taken.
      lua_setfield(L, -3, "id");
      lua_setfield(L, -2, "name");
      lua_setglobal(L, "decoy");
      lua_newtable(L);  // 1: the class's metatable: other fields first, then __index
      for (int i = 0; i < 9; i++) {
        lua_getglobal(L, "decoy");
        lua_setfield(L, 1, ("field" + std::to_string(i)).c_str());
      }
      lua_newtable(L);
      lua_pushcfunction(L, id);
      lua_setfield(L, -2, "id");
      lua_pushcfunction(L, name);
      lua_setfield(L, -2, "name");
      lua_setfield(L, 1, "__index");
      for (int n = 1; n <= 2; n++) {
        *static_cast<int*>(lua_newuserdata(L, sizeof(int))) = n;
        lua_pushvalue(L, 1);
        lua_setmetatable(L, -2);
        lua_setglobal(L, n == 1 ? "obj" : "obj2");
      }
      lua_pushlightuserdata(L, &lightrow);  // the type metatable of light userdata
      lua_newtable(L);
      lua_newtable(L);
      lua_pushcfunction(L, id);
      lua_setfield(L, -2, "id");
      lua_pushcfunction(L, name);
      lua_setfield(L, -2, "name");
      lua_setfield(L, -2, "__index");
      lua_setmetatable(L, -2);
      lua_setglobal(L, "light");
      // fnindex(o, key): a method giving key's first letters and "?"
      lua_pushcfunction(L, [](lua_State* C) {
        // The key is kept as the upvalue of a new closure, which is the method handed back. Each
        // lookup therefore makes a function that knows its own name.
        lua_pushvalue(C, 2);
        lua_pushcclosure(
            C,
            [](lua_State* F) {
              // Cutting to four letters leaves both "id" and "name" whole. More than the receiver
              // as argument adds the "?".
              lua_pushstring(F, std::string(lua_tostring(F, lua_upvalueindex(1)))
                                    .substr(0, 4)
                                    .append(lua_gettop(F) > 1 ? "?" : "")
                                    .c_str());
              return 1;
            },
            1);
        return 1;
      });
      lua_setglobal(L, "fnindex");
      lua_newuserdata(L, sizeof(int));
      lua_newtable(L);
      lua_getglobal(L, "fnindex");
      lua_setfield(L, -2, "__index");
      lua_setmetatable(L, -2);
      lua_setglobal(L, "fnobj");
      // The hook does nothing, but it runs after every three instructions, so a method call is
      // interrupted at many points.
      if (mode == 1)
        lua_sethook(
            L, [](lua_State*, lua_Debug*) {}, LUA_MASKCOUNT, 3);
      if (mode == 2) {
        // A pause this small starts a new cycle as soon as the last one ends, and the large
        // multiplier makes each step do much work. Objects that are not reachable are therefore
        // freed soon after they are made.
        lua_gc(L, LUA_GCSETPAUSE, 1);
        lua_gc(L, LUA_GCSETSTEPMUL, 10000);
      }
      ASSERT_EQ(luaL_loadstring(L, chunk), 0);  // 2: the chunk, run twice
      // The chunk stays in slot 2 and a copy is called, since lua_pcall consumes the function. The
      // second run uses up the original.
      lua_pushvalue(L, 2);
      ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
      EXPECT_STREQ(lua_tostring(L, -1), c.first);
      lua_pop(L, 1);
      lua_pushvalue(L, 1);
      c.step(L);
      // Drops the metatable and whatever the step left above it, so the chunk is on top and ready
      // to be called.
      lua_settop(L, 2);
      ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
      EXPECT_STREQ(lua_tostring(L, -1), c.second);
    }
  }
}

} // namespace

namespace {

// A workload that keeps writing new objects into old ones (tables, upvalues, metatables,
// environments, coroutine stacks) while the collector runs: every setting must give the same result.
const char* const gcWorkload = R"(
  local pause, mul = ...
  if pause then collectgarbage("setpause", pause) collectgarbage("setstepmul", mul) end
  local old = {}
  for i = 1, 200 do old[i] = {id = i} end
  local cells = {}
  local function cell(v) local c = v return function(n) if n then c = n end return c end end
  for i = 1, 200 do cells[i] = cell({i}) end
  local weak = setmetatable({}, {__mode = "v"})
  local cos = {}
  for i = 1, 50 do
    cos[i] = coroutine.create(function(x)
      local keepme = {x}
      while true do x = coroutine.yield(#keepme) keepme[#keepme + 1] = {x} end
    end)
    coroutine.resume(cos[i], i)
  end
  local sum = 0
  for round = 1, 60 do
    for i = 1, 200 do
      local t = old[i]
      t.next = {round, tostring(round * i), {i}}
      t[round % 7 + 1] = "s" .. (round + i)
      cells[i]({round, i})
      if i % 10 == 0 then setmetatable(t, {__index = {extra = round}}) end
      weak[i] = t.next
    end
    for i = 1, 50 do local _, n = coroutine.resume(cos[i], {round}) sum = sum + n end
    local junk = {}
    for j = 1, 300 do junk[j] = {j, "junk" .. j} end
    local e = setmetatable({}, {__index = _G})
    local f = loadstring("return value_from_env")
    setfenv(f, e)
    e.value_from_env = {round}
    sum = sum + f()[1]
  end
  for i = 1, 200 do
    local t = old[i]
    sum = sum + t.next[1] + #t.next[2] + t.next[3][1] + cells[i]()[1] + cells[i]()[2]
    if t.extra then sum = sum + t.extra end
  end
  collectgarbage()
  local alive = 0
  for i = 1, 200 do if weak[i] then alive = alive + 1 end end
  return sum .. "/" .. alive
)";

// With a null pause the chunk gets no arguments and leaves the collector as it is; otherwise both
// strings are read. The result is copied into a std::string while the state is still open, since
// its own strings go away with it.
std::string runWorkload(const char* pause, const char* mul) {
  LuaState s;
  if (luaL_loadstring(s.L, gcWorkload) != 0) return lua_tostring(s.L, -1);
  int nargs = 0;
  if (pause) {
    lua_pushnumber(s.L, atof(pause));
    lua_pushnumber(s.L, atof(mul));
    nargs = 2;
  }
  if (lua_pcall(s.L, nargs, 1, 0) != 0) return std::string("ERROR: ") + lua_tostring(s.L, -1);
  return lua_tostring(s.L, -1);
}

TEST(CoreGc, EverySettingGivesTheSameResults) {
  // The text ends with the number of weak entries that survive the last collection. It should be
  // 200, as each is still held by the next field of its table, and an object freed too early would
  // change this number or the sum.
  std::string reference = runWorkload(nullptr, nullptr);
  EXPECT_EQ(reference.find("ERROR"), std::string::npos) << reference;
  // The pairs run from a collector that starts again at once but does little per step to one that
  // waits until memory has tripled.
  const char* settings[][2] = {{"0", "1"}, {"1", "10"}, {"10", "50"}, {"50", "1000"}, {"200", "200"}, {"300", "100"}};
  for (auto& st : settings) EXPECT_EQ(runWorkload(st[0], st[1]), reference) << st[0] << " " << st[1];
}

TEST(CoreGc, FinalizersRunOnceAndOnClose) {
  static int finalized;
  // Being static, the counter would keep its value if the test ran again in the same process.
  finalized = 0;
  {
    LuaState s;
    lua_pushcfunction(s.L, [](lua_State*) {
      finalized++;
      return 0;
    });
    lua_setglobal(s.L, "onfinalize");
    // Each proxy gets its own metatable, and the ten in the loop are unreachable once their round
    // ends. The eleventh is held by a global.
    ASSERT_EQ(s.run("for i = 1, 10 do local u = newproxy(true) getmetatable(u).__gc = onfinalize end "
                    "keep = newproxy(true) getmetatable(keep).__gc = onfinalize"),
              "");
    lua_gc(s.L, LUA_GCCOLLECT, 0);
    // The second collection would raise the count above 10 if a finalizer ran again for an object
    // already finalized.
    lua_gc(s.L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(finalized, 10);
  }
  EXPECT_EQ(finalized, 11); // the one still referenced runs when the state closes
}

// Counts the allocator function's calls and the bytes it holds.
struct CountingAllocator {
  size_t used = 0;
  size_t calls = 0;
};

void* countingAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
  CountingAllocator* c = static_cast<CountingAllocator*>(ud);
  c->calls++;
  // The old size counts only when there is an old block. When a block is freed the new size is 0,
  // so this one line covers allocating, resizing and freeing.
  c->used = c->used - (ptr ? osize : 0) + nsize;
  if (nsize == 0) {
    free(ptr);
    return nullptr;
  }
  return realloc(ptr, nsize);
}

// The sanitizer builds give every block to the allocator (g++ and clang name the sanitizer apart).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSmallBlocksPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has an #if of its own because a preprocessor that lacks __has_feature could not
// parse the call, even after a defined() && in the same line.
constexpr bool kSmallBlocksPooled = false;
#else
constexpr bool kSmallBlocksPooled = true;
#endif
#else
constexpr bool kSmallBlocksPooled = true;
#endif

// The expected sum comes from the 200 kept tables, i = 100 to 20000. Their closures add 100 * (1 +
// ... + 200) = 2010000. The lengths of the tables add 795, and their last strings 1589, made up of
// 795 letters and 794 digits. Together that is 2012384, so a block mixed up with another would be
// likely to show.
TEST(CoreMemory, SmallBlocksComeFromChunksOfTheStatesAllocator) {
  CountingAllocator c;
  lua_State* L = lua_newstate(countingAlloc, &c);
  ASSERT_NE(L, nullptr);
  luaL_openlibs(L);
  // Taken after the libraries are open, so only the script's own allocations are counted.
  size_t before = c.calls;
  // tables, strings and closures of every small size, grown and shrunk through the size classes
  EXPECT_EQ(LuaTestSupport::eval(L, "local keep = {}\n"
                                    "for i = 1, 20000 do\n"
                                    "  local t = {}\n"
                                    "  for j = 1, i % 9 do t[j] = string.rep('s', j) .. i end\n"
                                    "  t.f = function() return i end\n"
                                    "  if i % 100 == 0 then keep[#keep + 1] = t end\n"
                                    "end\n"
                                    "local sum = 0\n"
                                    "for _, t in ipairs(keep) do sum = sum + #t + t.f() + #(t[#t] or '') end\n"
                                    "collectgarbage()\n"
                                    "return sum"),
            "2012384");
  if (kSmallBlocksPooled) {
    // The bound is less than one call for each round of the script's loop, though a round makes
    // several objects.
    EXPECT_LT(c.calls - before, size_t(20000));  // about half a million small blocks, not a call each
  }
  lua_close(L);
  EXPECT_EQ(c.used, 0u);  // every chunk went back
}

// A reader that hands its text one byte per call and, before each byte, makes garbage and runs
// the collector through the host interface: a full collection or one step.
struct CollectingReader {
  std::string text;
  // The lua_gc command to run before each byte.
  int what;
  size_t pos = 0;
  // The byte lives here and not in a local of the reader, because the loader reads through the
  // returned pointer after the reader has returned.
  char byte = 0;
};

const char* readCollecting(lua_State* L, void* ud, size_t* size) {
  CollectingReader* r = static_cast<CollectingReader*>(ud);
  // Each round leaves a table and a string as garbage and the stack as it was. A reader runs in
  // the middle of the load and must not leave anything on the stack.
  for (int i = 0; i < 4; i++) {
    lua_newtable(L);
    lua_pushfstring(L, "garbage %d", int(r->pos));
    lua_rawseti(L, -2, 1);
    lua_pop(L, 1);
  }
  // This stands before the test for the end, so a collection also happens after the last byte,
  // when the loader is about to finish.
  lua_gc(L, r->what, 0);
  if (r->pos >= r->text.size()) {
    *size = 0;
    return nullptr;
  }
  r->byte = r->text[r->pos++];
  *size = 1;
  return &r->byte;
}

// Called with the dump piece by piece. The length is given to append because a binary chunk may
// contain zero bytes, and the 0 returned tells lua_dump to go on.
int appendChunk(lua_State*, const void* p, size_t sz, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), sz);
  return 0;
}

TEST(CoreGc, CollectionsWhileAChunkLoadsKeepWhatTheLoaderBuilds) {
  const char* source =
      "local prefix = 'value: '\n"
      "local function make(n)\n"
      "  local t = {n, n * 2, name = 'item' .. n, list = {'a', 'b', 'c'}}\n"
      "  return function(k) return prefix .. tostring(t[k] or t.name) .. [[ (long)]] end\n"
      "end\n"
      "counter = (counter or 0) + 1\n"
      "return make(7)(2) .. '|' .. make(3)('name') .. '|' .. make(1)(1), counter\n";
  LuaState s;
  lua_State* L = s.L;
  ASSERT_EQ(luaL_loadstring(L, "local prefix = 'x' local function f(a, b) return prefix .. a .. b end "
                               "return f('y', 'z') .. string.rep('-', 3)"),
            0);
  std::string binary;
  // lua_dump leaves the function on the stack, so it is popped afterwards. The same holds below,
  // where a chunk is dumped first and then called, because the call consumes it.
  ASSERT_EQ(lua_dump(L, appendChunk, &binary), 0);
  lua_pop(L, 1);

  for (int what : {LUA_GCCOLLECT, LUA_GCSTEP}) {
    SCOPED_TRACE(what == LUA_GCCOLLECT ? "collect" : "step");
    for (const std::string& text : {std::string(source), binary}) {
      CollectingReader r{text, what};
      ASSERT_EQ(lua_load(L, readCollecting, &r, "=chunk"), 0) << lua_tostring(L, -1);
      std::string dumped;
      ASSERT_EQ(lua_dump(L, appendChunk, &dumped), 0);
      // Only one result is asked for. The source also returns counter, which is higher at each
      // run, and that would make the two runs differ.
      ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
      std::string result = lua_tostring(L, -1);
      lua_pop(L, 1);

      // Loading the same text in one piece, without the reader's collections, gives the standard
      // to compare with. Equal dumps show that the compiled functions match byte for byte, beyond
      // the results that a run happens to reach.
      ASSERT_EQ(luaL_loadbuffer(L, text.data(), text.size(), "=chunk"), 0);
      std::string dumpedWhole;
      ASSERT_EQ(lua_dump(L, appendChunk, &dumpedWhole), 0);
      ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
      EXPECT_EQ(result, lua_tostring(L, -1));
      lua_pop(L, 1);
      EXPECT_EQ(dumped, dumpedWhole);
    }
  }
  // A syntax error has to get out of a load in which collections run as well. The '=' in front of
  // the chunk name makes the message show the name as it is.
  CollectingReader bad{"local x = \n  = 1", LUA_GCCOLLECT};
  ASSERT_EQ(lua_load(L, readCollecting, &bad, "=broken"), LUA_ERRSYNTAX);
  EXPECT_STREQ(lua_tostring(L, -1), "broken:2: unexpected symbol near '='");
}

TEST(CoreGc, GarbageMadeByAReaderIsCollectedDuringTheLoad) {
  // about 100 KB of garbage for each of 3000 reader calls: the load must not hold on to it
  Budget b;
  // One gigabyte is there so that nothing is refused; the test looks at the peak.
  b.limit = size_t(1) << 30;
  lua_State* L = lua_newstate(budgetAlloc, &b);
  ASSERT_NE(L, nullptr);
  luaL_openlibs(L);
  // The source has 12 + 300 * 10 + 8 = 3020 characters, given one per call, and one more call
  // returns the empty string that ends it: 3021. The waste strings add up to about 300 MB, each of
  // a different length so that none is shared. The peak must still stay under 8 MB.
  EXPECT_EQ(LuaTestSupport::eval(L, "local source = 'local x = 0\\n' .. ('x = x + 1\\n'):rep(300) .. 'return x'\n"
                                    "local pos, calls = 0, 0\n"
                                    "local f = assert(load(function()\n"
                                    "  calls = calls + 1\n"
                                    "  local waste = ('w'):rep(100000 + calls)\n"
                                    "  pos = pos + 1\n"
                                    "  return source:sub(pos, pos)\n"
                                    "end))\n"
                                    "return f() .. ' ' .. calls"),
            "300 3021");
  EXPECT_LT(b.peak, size_t(8) << 20);
  lua_close(L);
  EXPECT_EQ(b.used, 0u);
}

} // namespace
