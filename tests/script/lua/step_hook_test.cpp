// The step hook: the pattern matcher reports its work inside one library call to the state's step
// hook, which can stop a runaway match by raising an error (or by throwing, as the game's host
// does); the state stays usable, the results of the matches that end are unchanged, and a
// script's count hook sees nothing of the matcher's work.
#include "LuaTestSupport.h"

#include <stdexcept>

using LuaTestSupport::LuaStateTest;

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
