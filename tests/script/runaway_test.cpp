// A game script that runs away is stopped with a report, whatever the script does to hold on,
// and its interpreter can be called again.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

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
