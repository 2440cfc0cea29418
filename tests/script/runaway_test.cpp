// A game script that runs away is stopped with a report, whatever the script does to hold on,
// and its interpreter can be called again; one that keeps memory past its budget is stopped for
// good; an exception of a game function becomes the script's error.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace Orv;
using namespace Orv::ScriptTest;

TEST(RunawayScripts, EveryWayOfLoopingForeverIsStopped)
{
   ShortBound bound(200000);
   const char *loops[] = {
      "while true do end",
      "local function f() return f() end f()",
      "while true do pcall(function() while true do end end) end",
      "while true do xpcall(function() while true do end end, function() return 'caught' end) end",
      "coroutine.wrap(function() while true do end end)()",
      "while true do pcall(coroutine.wrap(function() while true do end end)) end",
      "local t = setmetatable({}, {__index = function(t, k) while true do end end}) local x = t.y",
      "for i = 1, 1e12 do local s = tostring(i) end",
      "while true do local ok = pcall(error, 'x') end",
      // The pattern matcher backtracks inside one library call, where the count hook never runs:
      // its steps count against the same bound, whichever function drives it.
      "local i = ('a'):rep(3000):find('.-.-.-.-b')",
      "local m = ('a'):rep(3000):match('(.-)(.-)(.-)(.-)b')",
      "for m in (('a'):rep(3000) .. ' x'):gmatch('.-.-.-.-b') do end",
      "local r = (('a'):rep(3000)):gsub('a*a*a*a*b', '')",
      "local r = (('(a)'):rep(2000)):gsub('.-%b().-%b().-%b()c', '')",
      "local r = (('a'):rep(2000)):find('(a-)(a-)(a-)%1%2%3b')",
      "while true do pcall(string.find, ('a'):rep(3000), '.-.-.-.-b') end",
      "coroutine.wrap(function() string.find(('a'):rep(3000), '.-.-.-.-b') end)()",
      // coroutines switched to and from in the loop that resumes them, and C iterators called in
      // it, still meet the count hook
      "local g = coroutine.wrap(function() while true do coroutine.yield() end end) while true do g() end",
      "local co = coroutine.create(function() while true do coroutine.yield() end end)\n"
      "while true do coroutine.resume(co) end",
      "for x in coroutine.wrap(function() while true do coroutine.yield(1) end end) do end",
      "local g = coroutine.wrap(function() coroutine.yield() while true do end end) g() g()",
      "local g = coroutine.wrap(function() local h = coroutine.wrap(function() while true do end end) h() end) g()",
      "local t = {1, 2, x = 3} while true do for k, v in pairs(t) do end end",
   };
   for(const char *loop : loops) {
      SCOPED_TRACE(loop);
      TestHost host;
      ASSERT_TRUE(host.start());
      EXPECT_FALSE(host.run(loop));
      ASSERT_EQ(host.reports.size(), 1u);
      EXPECT_NE(host.lastReport().find("script stopped: it ran past"), std::string::npos) << host.lastReport();
      // A new call has a budget of its own.
      EXPECT_TRUE(host.run("after = 0 for i = 1, 1000 do after = after + 1 end"));
      EXPECT_EQ(host.global("after"), "1000");
   }
}

// A metatable the script puts on its globals cannot make the game's own steps run away.
TEST(RunawayScripts, GlobalsMetatableRunsUnderTheBound)
{
   ShortBound bound(2000000);
   TestHost host;
   ASSERT_TRUE(host.start());
   ASSERT_TRUE(host.run("setmetatable(_G, {__newindex = function() while true do end end,\n"
                        "                   __index = function() while true do end end})"));
   // _main looks up main, which is missing: the lookup loops, under the bound.
   EXPECT_FALSE(host.callMain());
   EXPECT_NE(host.lastReport().find("script stopped"), std::string::npos) << host.lastReport();
}

// The real bound: 10^8 instructions or 2 seconds.
TEST(RunawayScripts, TheDefaultBoundStopsALoop)
{
   TestHost host;
   ASSERT_TRUE(host.start());
   EXPECT_FALSE(host.run("while true do end"));
   EXPECT_NE(host.lastReport().find("script stopped: it ran past"), std::string::npos) << host.lastReport();
}

// The bound is per call: a script that works a little on every call is never stopped.
TEST(RunawayScripts, TheBoundIsPerCall)
{
   ShortBound bound(100000);
   TestHost host;
   ASSERT_TRUE(host.start());
   for(int i = 0; i < 50; i++)
      ASSERT_TRUE(host.run("n = (n or 0) for i = 1, 5000 do n = n + 1 end")) << host.lastReport();
   EXPECT_EQ(host.global("n"), "250000");
}

// A coroutine kept from one call to the next is charged to the call that runs it; one stopped for
// running away stays dead, and the script's other coroutines go on.
TEST(RunawayScripts, ACoroutineKeptBetweenCallsIsBoundedPerCall)
{
   ShortBound bound(100000);
   TestHost host;
   ASSERT_TRUE(host.start());
   ASSERT_TRUE(host.run("gen = coroutine.wrap(function() local i = 0 while true do i = i + 1 coroutine.yield(i) end end)\n"
                        "spin = coroutine.wrap(function() coroutine.yield() while true do end end) spin()"));
   for(int i = 0; i < 40; i++)
      ASSERT_TRUE(host.run("for i = 1, 2000 do last = gen() end")) << host.lastReport();
   EXPECT_EQ(host.global("last"), "80000");
   EXPECT_FALSE(host.run("last = gen() spin()"));
   EXPECT_NE(host.lastReport().find("script stopped: it ran past"), std::string::npos) << host.lastReport();
   ASSERT_TRUE(host.run("ok, err = pcall(spin) last = gen()")) << host.lastReport();
   EXPECT_EQ(host.global("ok"), "false");
   EXPECT_EQ(host.global("err"), "cannot resume dead coroutine");
   EXPECT_EQ(host.global("last"), "80002");
}

// string.rep does its whole work inside one call, out of the count hook's reach: its result is
// bounded, and a repeat of nothing ends at once however large the count.
TEST(RunawayScripts, RepeatedStringsAreBounded)
{
   TestHost host;
   ASSERT_TRUE(host.start());
   struct Case {
      const char *expression;
      const char *value;  ///< null: an error
   } cases[] = {
      {"string.rep('ab', 3)", "ababab"},
      {"('x'):rep(0)", ""},
      {"('x'):rep(-5)", ""},
      {"('x'):rep(1)", "x"},
      {"#string.rep('', 2^50)", "0"},
      {"#string.rep('abc', 5000001)", "15000003"},
      {"string.rep('abc', 5000001):sub(-4)", "cabc"},
      {"#string.rep('x', 2^24)", "16777216"},
      {"string.rep('x', 2^24 + 1)", nullptr},
      {"string.rep('xy', 2^40)", nullptr},
      {"string.rep('x')", nullptr},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.expression);
      host.reports.clear();
      bool ran = host.run(std::string("result = ") + c.expression);
      if(c.value) {
         ASSERT_TRUE(ran) << host.lastReport();
         EXPECT_EQ(host.global("result"), c.value);
      }
      else {
         EXPECT_FALSE(ran);
         ASSERT_EQ(host.reports.size(), 1u);
      }
   }
   EXPECT_FALSE(host.run("string.rep('x', 2^30)"));
   EXPECT_NE(host.lastReport().find("resulting string too large (string.rep makes at most 16777216 bytes)"),
             std::string::npos)
      << host.lastReport();
}

// The real bound stops the matcher as it stops a loop.
TEST(RunawayScripts, TheDefaultBoundStopsAPattern)
{
   TestHost host;
   ASSERT_TRUE(host.start());
   EXPECT_FALSE(host.run("local i = ('a'):rep(3000):find('.-.-.-.-b')"));
   EXPECT_NE(host.lastReport().find("script stopped: it ran past"), std::string::npos) << host.lastReport();
}

// Library calls whose work grows with their input count against the same bound, inside the call:
// each of these would hold the server for seconds or minutes in one call.
TEST(RunawayScripts, LongLibraryCallsAreStoppedInsideTheCall)
{
   ShortBound bound(2000000);
   const char *calls[] = {
      "local t = {} for i = 1, 4000 do t[i] = i end local s = table.concat(t, ('x'):rep(2^24))",
      "local t = {} for i = 1, 2^20 do t[i] = 'ab' end while true do local s = table.concat(t) end",
      "local r = (('x'):rep(2^16)):gsub('x', ('y'):rep(2^14))",
      "local s = ('x'):rep(2^16) for i = 1, 14 do s = s .. s end",
      "table.insert({}, -2^30, 1)",
      "local t = {} for i = 1, 2^17 do t[i] = i end for i = 1, 2^17 do table.remove(t, 1) end",
   };
   for(const char *call : calls) {
      SCOPED_TRACE(call);
      TestHost host;
      ASSERT_TRUE(host.start());
      EXPECT_FALSE(host.run(call));
      ASSERT_EQ(host.reports.size(), 1u);
      EXPECT_NE(host.lastReport().find("script stopped: it ran past"), std::string::npos) << host.lastReport();
   }
}

// With the real bound: joins of a long separator between 100 elements, a few VM instructions
// each, and their garbage collected as they go.
TEST(RunawayScripts, TheDefaultBoundStopsJoinsOfALongSeparator)
{
   TestHost host;
   ASSERT_TRUE(host.start());
   EXPECT_FALSE(host.run("local t = {} for i = 1, 100 do t[i] = i end local sep = ('x'):rep(2^16)\n"
                         "while true do local s = table.concat(t, sep) end"));
   EXPECT_NE(host.lastReport().find("script stopped: it ran past"), std::string::npos) << host.lastReport();
}

// A script that keeps memory is refused past its interpreter's budget: the call fails as the
// engine's memory error, even where the script catches it, and every later call fails at once.
TEST(ScriptMemory, AScriptPastItsBudgetIsStoppedForGood)
{
   const size_t budget = size_t(8) << 20;
   ShortMemoryBudget shortBudget(budget);
   const char *hoarders[] = {
      "t = {} while true do t[#t + 1] = ('x'):rep(2^20) .. #t end",
      "t = {} while true do pcall(function() t[#t + 1] = ('x'):rep(2^20) .. #t end) end",
      "t = {} while true do t[#t + 1] = {} end",
      "t = {} for i = 1, 1e9 do t[i] = i end",
      "local s = ('x'):rep(2^16) while true do s = s .. s end",
      "local s = ('x'):rep(2^24)",
      "local t = {} for i = 1, 4000 do t[i] = i end local s = table.concat(t, ('x'):rep(2^20))",
      "t = {} coroutine.wrap(function() while true do t[#t + 1] = ('y'):rep(2^16) .. #t end end)()",
      "t = {} while true do local ok = pcall(coroutine.wrap(function() t[#t + 1] = ('z'):rep(2^16) .. #t end)) end",
   };
   for(const char *hoarder : hoarders) {
      SCOPED_TRACE(hoarder);
      TestHost host;
      ASSERT_TRUE(host.start());
      ASSERT_EQ(host.getInterpreterState()->getMemoryBudget(), budget);
      EXPECT_FALSE(host.run(hoarder));
      ASSERT_EQ(host.reports.size(), 1u);
      EXPECT_NE(host.lastReport().find("not enough memory"), std::string::npos) << host.lastReport();
      EXPECT_TRUE(host.getInterpreterState()->isOutOfMemory());
      EXPECT_LE(host.getInterpreterState()->getMemoryInUse(), budget + LuaInterpreterState::FailureReserve);
      EXPECT_FALSE(host.run("x = 1"));
      EXPECT_NE(host.lastReport().find("not enough memory"), std::string::npos) << host.lastReport();
      EXPECT_EQ(host.global("x"), "nil");
   }
}

// The budgets of the kinds, and what an interpreter holds once made (far below either).
TEST(ScriptMemory, EachKindHasItsBudget)
{
   EXPECT_EQ(LuaInterpreterState::RobotMemoryBudget, size_t(64) << 20);
   EXPECT_EQ(LuaInterpreterState::LevelGeneratorMemoryBudget, size_t(256) << 20);
   TestHost host;
   ASSERT_TRUE(host.start());
   EXPECT_EQ(host.getInterpreterState()->getMemoryBudget(), LuaInterpreterState::LevelGeneratorMemoryBudget);
   EXPECT_GT(host.getInterpreterState()->getMemoryInUse(), 0u);
   EXPECT_LT(host.getInterpreterState()->getMemoryInUse(), size_t(4) << 20);
   EXPECT_TRUE(host.run("t = {} for i = 1, 1000 do t[i] = ('x'):rep(1000) .. i end"));
   EXPECT_FALSE(host.getInterpreterState()->isOutOfMemory());
}

namespace {

int throwsRuntimeError(lua_State *)
{
   throw std::runtime_error("from the game");
}
int throwsBadAlloc(lua_State *)
{
   throw std::bad_alloc();
}
int throwsSomething(lua_State *)
{
   throw 42;
}

}  // namespace

// A game function that throws anything but the game's own script exception fails the script's
// call with its message; nothing leaves the protected call, and the interpreter goes on.
TEST(ScriptHostExceptions, BecomeTheScriptsError)
{
   struct Case {
      const char *call;
      const char *report;
   } cases[] = {
      {"failRuntime()", "from the game"},
      {"failMemory()", "not enough memory"},
      {"failOther()", "unknown error of the game"},
      {"local ok, e = pcall(failMemory) caught = e", nullptr},
      {"coroutine.wrap(function() failRuntime() end)()", "from the game"},
   };
   TestHost host;
   host.registrations.push_back([](lua_State *L) {
      lua_register(L, "failRuntime", throwsRuntimeError);
      lua_register(L, "failMemory", throwsBadAlloc);
      lua_register(L, "failOther", throwsSomething);
   });
   ASSERT_TRUE(host.start());
   for(const Case &c : cases) {
      SCOPED_TRACE(c.call);
      host.reports.clear();
      bool ran = false;
      EXPECT_NO_THROW(ran = host.run(c.call));
      if(c.report) {
         EXPECT_FALSE(ran);
         EXPECT_NE(host.lastReport().find(c.report), std::string::npos) << host.lastReport();
      }
      else
         EXPECT_TRUE(ran) << host.lastReport();
      EXPECT_TRUE(host.run("after = 'fine'"));
      EXPECT_EQ(host.global("after"), "fine");
   }
   EXPECT_EQ(host.global("caught"), "not enough memory");
}
