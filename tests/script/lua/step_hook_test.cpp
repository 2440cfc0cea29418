// The step hook: the pattern matcher, the string buffers, concatenation and the table library
// report their work inside one library call to the state's step hook, which can stop a runaway
// call by raising an error (or by throwing, as the game's host does); the state stays usable, the
// results of the calls that end are unchanged, and a script's count hook sees nothing of that work.
#include "LuaTestSupport.h"

#include <stdexcept>

using LuaTestSupport::LuaStateTest;
using LuaTestSupport::popError;

namespace {

// Steps reported since the counter was last reset, and the budget after which the hook stops the
// match (0: never).
long gSteps = 0;
long gBudget = 0;
int gThrows = 0;  // 1: the hook throws a host exception instead of raising a Lua error

void budgetHook(lua_State* L, int steps) {
  EXPECT_GT(steps, 0);
  gSteps += steps;
  if (gBudget > 0 && gSteps > gBudget) {
    if (gThrows) throw std::runtime_error("host stop");
    luaL_error(L, "stopped after %d steps", int(gBudget));
  }
}

class StepHookTest : public LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    gSteps = 0;
    gBudget = 0;
    gThrows = 0;
  }
};

// Each of them backtracks for hours without a stop.
const char* const kRunaways[] = {
    "return ('a'):rep(3000):find('.-.-.-.-b')",
    "return ('a'):rep(3000):match('(.-)(.-)(.-)(.-)b')",
    "for m in ('a'):rep(3000):gmatch('.-.-.-.-b') do end",
    "return ('a'):rep(3000):gsub('a*a*a*a*b', '')",
    "return ('(a)'):rep(2000):gsub('.-%b().-%b().-%b()c', '')",
    "return ('a'):rep(2000):find('(a-)(a-)(a-)%1%2%3b')",
    "return coroutine.wrap(function() return ('a'):rep(3000):find('.-.-.-.-b') end)()",
    // no backtracking, but a long pattern tried at every position of a long subject
    "return ('a'):rep(400000):find(('.'):rep(390000) .. 'b')",
    "return ('a'):rep(400000):gsub(('.'):rep(390000) .. 'b', '')",
};

TEST_F(StepHookTest, AnErrorFromTheHookStopsARunawayMatchAndTheStateGoesOn) {
  lua_setstephook(L, budgetHook);
  EXPECT_EQ(lua_getstephook(L), budgetHook);
  gBudget = 2000000;
  for (const char* chunk : kRunaways) {
    SCOPED_TRACE(chunk);
    gSteps = 0;
    int top = lua_gettop(L);
    // The script's own pcall catches the error like any other.
    lua_pushstring(L, chunk);
    lua_setglobal(L, "chunk");
    EXPECT_EQ(eval("local ok, e = pcall(loadstring(chunk)) return not ok and e:match(': (stopped after %d+ steps)$')"),
              "stopped after 2000000 steps");
    EXPECT_GT(gSteps, gBudget);
    EXPECT_EQ(lua_gettop(L), top);
    // The state goes on matching, collecting and running.
    gSteps = 0;
    EXPECT_EQ(evalAll("return ('key = value'):match('^(%w+)%s*=%s*(%w+)$')"), "key value");
    EXPECT_EQ(evalAll("return ('abc'):rep(3):gsub('(b)(c)', '%2%1')"), "acbacbacb 3");
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(eval("local n = 0 for w in ('one two three'):gmatch('%a+') do n = n + #w end return n"), "11");
  }
}

// The game's host throws a C++ exception from its hook: it passes through the script's protected
// calls and leaves the state as the outer call found it.
TEST_F(StepHookTest, AHostExceptionFromTheHookUnwindsOutOfTheMatcher) {
  lua_setstephook(L, budgetHook);
  gBudget = 2000000;
  gThrows = 1;
  for (const char* chunk : kRunaways) {
    SCOPED_TRACE(chunk);
    gSteps = 0;
    int top = lua_gettop(L);
    std::string wrapped = std::string("local ok = pcall(function() ") + chunk + " end) caught = true";
    ASSERT_EQ(luaL_loadstring(L, wrapped.c_str()), 0);
    EXPECT_THROW(lua_pcall(L, 0, 0, 0), std::runtime_error);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(eval("return caught"), "nil");
    gThrows = 0;
    gSteps = 0;
    EXPECT_EQ(evalAll("return ('x=1, y=2'):gsub('(%w+)=(%w+)', '%2=%1')"), "1=x, 2=y 2");
    gThrows = 1;
  }
}

// Library calls whose work grows with their input inside one call, and the one VM instruction
// that copies a long string: each would run for seconds (or fill the memory) with the count hook
// alone.
const char* const kLongLibraryWork[] = {
    "local t = {} for i = 1, 1000 do t[i] = i end return #table.concat(t, ('x'):rep(2^20))",
    "local t = {} for i = 1, 2^20 do t[i] = 'ab' end for i = 1, 50 do local s = table.concat(t) end",
    "return #('abc'):rep(2^28)",
    "return #(('x'):rep(2^16)):gsub('x', ('y'):rep(2^14))",
    "return #(('x'):rep(2^24)):upper():lower():reverse()",
    "local a = ('x'):rep(2^20) for i = 1, 100 do local s = string.format('%s%s', a, a) end",
    "local s = ('x'):rep(2^16) for i = 1, 14 do s = s .. s end return #s",
    "return table.insert({}, -2^30, 1)",
    "local t = {} for i = 1, 2^18 do t[i] = (i * 7919) % 2^18 end table.sort(t)",
    "local t = {} for i = 1, 2^17 do t[i] = i end for i = 1, 2^17 do table.remove(t, 1) end",
};

TEST_F(StepHookTest, LongLibraryWorkIsChargedToTheHook) {
  lua_setstephook(L, budgetHook);
  gBudget = 1000000;
  for (int throws = 0; throws <= 1; throws++) {
    gThrows = throws;
    for (const char* chunk : kLongLibraryWork) {
      SCOPED_TRACE(std::string(chunk) + (throws ? " (host exception)" : ""));
      gSteps = 0;
      int top = lua_gettop(L);
      ASSERT_EQ(luaL_loadstring(L, chunk), 0);
      if (throws) {
        EXPECT_THROW(lua_pcall(L, 0, 0, 0), std::runtime_error);
      } else {
        ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
        EXPECT_NE(popError(L).find("stopped after 1000000 steps"), std::string::npos);
      }
      EXPECT_GT(gSteps, gBudget);
      EXPECT_EQ(lua_gettop(L), top);
      lua_gc(L, LUA_GCCOLLECT, 0);
    }
  }
  // Short work of the same kinds is told nothing, and the state goes on.
  gThrows = 0;
  gSteps = 0;
  EXPECT_EQ(evalAll("return table.concat({1, 2, 3}, ', '), ('ab'):rep(3), ('x'):upper() .. 'y'"), "1, 2, 3 ababab Xy");
  EXPECT_EQ(gSteps, 0);
}

// A hook that lets every match end changes no result, is told of the steps of a long match and of
// none for a short one, and serves the state's coroutines too.
TEST_F(StepHookTest, AHookThatLetsMatchesEndChangesNothing) {
  const char* const matches[] = {
      "return ('a'):rep(300):find('.-.-b')",
      "return ('a'):rep(300):find('(a-)(a*)a$')",
      "return ('[(x)(y)]'):rep(200):gsub('%b()', function(s) return #s end)",
      "return ('hello world from lua'):rep(500):gsub('(%w+) (%w+)', '%2 %1')",
      ("local t = {} for k, v in ('a=1,b=2,c=3'):rep(100):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end\n"
       "return #t, t[300]"),
      "return (('a'):rep(500) .. 'b'):match('^(a*)(a-)b$')",
      "return coroutine.wrap(function() return ('ab'):rep(400):find('(ab)%1%1b') end)()",
  };
  for (const char* chunk : matches) {
    SCOPED_TRACE(chunk);
    lua_setstephook(L, nullptr);
    std::string plain = evalAll(chunk);
    EXPECT_NE(plain.rfind("ERROR", 0), 0u) << plain;
    lua_setstephook(L, budgetHook);
    gSteps = 0;
    EXPECT_EQ(evalAll(chunk), plain);
  }
  gSteps = 0;
  EXPECT_EQ(eval("return ('a'):rep(300):find('.-.-b')"), "nil");
  EXPECT_GT(gSteps, 10000);
  gSteps = 0;
  EXPECT_EQ(eval("return ('abc'):find('b.')"), "2");
  EXPECT_EQ(gSteps, 0);
}

// A count hook of the host interface counts instructions only: a long match is no more to it than
// a short one.
int gCountEvents = 0;
void countHook(lua_State*, lua_Debug*) { gCountEvents++; }

TEST_F(StepHookTest, TheCountHookSeesNoneOfTheMatchersWork) {
  lua_setstephook(L, budgetHook);
  auto eventsOf = [&](const char* chunk) {
    EXPECT_EQ(luaL_loadstring(L, chunk), 0);
    gCountEvents = 0;
    lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0);
    lua_sethook(L, nullptr, 0, 0);
    return gCountEvents;
  };
  int shortMatch = eventsOf("local s = ('a'):rep(2) local i = s:find('.-.-b')");
  int longMatch = eventsOf("local s = ('a'):rep(300) local i = s:find('.-.-b')");
  EXPECT_GT(gSteps, 10000);
  EXPECT_EQ(longMatch, shortMatch);
}

}  // namespace
