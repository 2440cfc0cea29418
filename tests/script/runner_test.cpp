// The script runner: interpreter set-up with the helper scripts, the argument table, the search
// path, the failure reports and LuaUtil, on real files.
#include "ScriptTestSupport.h"

#include "script/LuaException.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using namespace Orv::ScriptTest;

// Most tests here follow one path: write script files into a temporary folder, build a TestHost on
// it, name a script with setScript() where a file is to run, call start(), then runScriptFile()
// and callMain(), or run() for a piece of Lua text. A step that fails returns false and leaves its
// message in host.reports, which the tests count before they read it. Results inside Lua are
// stored in globals and read back as text through host.global(), so a missing value reads "nil"
// and a function "function".
TEST(ScriptRunner, MissingFirstHelperScriptFailsWithOneReport)
{
   TestSupport::TempDir empty;
   TestHost host(empty.path());
   EXPECT_FALSE(host.start());
   ASSERT_EQ(host.reports.size(), 1u);
   const std::string &report = host.reports[0];
   // rfind() with position 0 can only match at the very start, so a result of 0 means "starts
   // with".
   EXPECT_EQ(report.rfind("Script error: cannot open " + empty.file("lua_helper_functions.lua"), 0), 0u) << report;
   // The ending is 13 characters long. Whatever stands between the path and this ending is left
   // unchecked.
   EXPECT_EQ(report.substr(report.size() - 13), " -- Aborting.") << report;
}

TEST(ScriptRunner, MissingKindHelperScriptFailsAfterTheFirstRan)
{
   ScriptsFolder folder;
   // Fatal on purpose: with the file still in place, start() would meet no missing helper and the
   // checks below would mean nothing.
   ASSERT_EQ(std::remove((folder.scripts() + "/levelgen_helper_functions.lua").c_str()), 0);
   TestHost host(folder.scripts());
   EXPECT_FALSE(host.start());
   ASSERT_EQ(host.reports.size(), 1u);
   EXPECT_NE(host.reports[0].find("levelgen_helper_functions.lua"), std::string::npos);
   // The first helper ran: its functions are there.
   EXPECT_EQ(host.global("getRandomNumber"), "function");
}

TEST(ScriptRunner, ArgumentTableHoldsThePathAndTheArgumentsEachTime)
{
   ScriptsFolder folder;
   std::string path = folder.file("args.lua");
   folder.write(path, "top = arg[0] .. '|' .. arg[1] .. '|' .. arg[2] .. '|' .. #arg\n"
                      "arg = nil\n"
                      "function main() inMain = arg[1] .. arg[2] end\n");
   TestHost host(folder.scripts());
   host.setScript(path, {"a", "b"});
   ASSERT_TRUE(host.start());
   ASSERT_TRUE(host.runScriptFile());
   // arg[0] holds the script's path and does not count towards #arg, so two arguments give 2.
   EXPECT_EQ(host.global("top"), path + "|a|b|2");
   // The script threw its table away; _main finds it again.
   ASSERT_TRUE(host.callMain());
   EXPECT_EQ(host.global("inMain"), "ab");
   EXPECT_TRUE(host.reports.empty());
}

TEST(ScriptRunner, RequireFindsModulesOnlyInTheScriptsFolder)
{
   ScriptsFolder folder;
   folder.write(folder.scripts() + "/foo.lua", "return 'from scripts'\n");
   folder.write(folder.file("bar.lua"), "return 'beside the scripts folder'\n");
   folder.write(folder.file("foo2.lua"), "return 'elsewhere'\n");
   TestHost host(folder.scripts());
   ASSERT_TRUE(host.start());

   EXPECT_TRUE(host.run("found = require 'foo'"));
   EXPECT_EQ(host.global("found"), "from scripts");
   EXPECT_TRUE(host.run("path = package.path"));
   EXPECT_EQ(host.global("path"), folder.scripts() + "/?.lua");

   // Neither another folder on the search path nor a name that leaves the folder finds anything.
   EXPECT_TRUE(host.run("package.path = '" + folder.dir().path() + "/?.lua'\n"
                        "ok, message = pcall(require, 'foo2')"));
   // pcall turns the failed require into ok = false plus a message, so run() itself succeeds and
   // both can be read as globals.
   EXPECT_EQ(host.global("ok"), "false");
   // foo2.lua does exist in the folder just put into package.path, so "not found" shows that a
   // script's change to the path does not widen the search.
   EXPECT_NE(host.global("message").find("module 'foo2' not found"), std::string::npos);
   EXPECT_TRUE(host.run("ok, message = pcall(require, '../bar')"));
   EXPECT_EQ(host.global("ok"), "false");
   // Both are the package library's ways to native code. type() is taken inside Lua, so an absent
   // loadlib arrives as the string "nil".
   EXPECT_TRUE(host.run("cpath = package.cpath; loadlib = type(package.loadlib)"));
   EXPECT_EQ(host.global("cpath"), "");
   EXPECT_EQ(host.global("loadlib"), "nil");
}

// Each failure of a script is reported once, in the runner's words.
TEST(ScriptRunner, FailuresAreReportedInTheirOwnWords)
{
   // The rows cover a compile error, errors while the top level runs, and errors in main(). A
   // wrong logprint() call at the top level has a prefix of its own, unlike error() or a bad
   // getRandomNumber() argument. With main = 3 the file itself runs, and only the call fails.
   struct Case {
      const char *script;
      bool runs;          // runScriptFile succeeds
      const char *report;  // the start of the one report (of runScriptFile, else of callMain)
   } cases[] = {
      {"x = = 1\n", false, "Script error: "},
      {"error('top level')\n", false, "Error initializing script "},
      {"getRandomNumber('x', 2)\n", false, "Error initializing script "},
      {"logprint(1)\n", false, "Error running script "},
      {"function main() error('in main') end\n", true, "Error encountered while running main(): "},
      {"function main() logprint(1) end\n", true,
       "Error encountered while running main(): LuaUtil:logprint() called with 1 args, expected 2.  Aborting script."},
      {"main = 3\n", true, "Error encountered while running main(): "},
   };
   ScriptsFolder folder;
   for(const Case &c : cases) {
      SCOPED_TRACE(c.script);
      std::string path = folder.file("failing.lua");
      folder.write(path, c.script);
      // A new host for each row starts with no reports, so the count of one below belongs to this
      // row alone.
      TestHost host(folder.scripts());
      host.setScript(path);
      ASSERT_TRUE(host.start());
      bool ran = host.runScriptFile();
      EXPECT_EQ(ran, c.runs);
      // main() is called only after a successful load; otherwise a second failure could add a
      // second report.
      if(ran) {
         EXPECT_FALSE(host.callMain());
      }
      ASSERT_EQ(host.reports.size(), 1u);
      EXPECT_EQ(host.reports[0].rfind(c.report, 0), 0u) << host.reports[0];
   }
}

TEST(ScriptRunner, ACompileErrorNeverReachesMain)
{
   ScriptsFolder folder;
   std::string path = folder.file("broken.lua");
   // Lua compiles the whole chunk before it runs any of it, so the bad second line also keeps the
   // valid main() on the first from being defined.
   folder.write(path, "function main() reached = true end\nthis is not lua\n");
   TestHost host(folder.scripts());
   host.setScript(path);
   ASSERT_TRUE(host.start());
   EXPECT_FALSE(host.runScriptFile());
   ASSERT_EQ(host.reports.size(), 1u);
   // Lua puts chunk name and line before a syntax error; ":2:" is the line that does not parse.
   EXPECT_NE(host.reports[0].find(path + ":2:"), std::string::npos) << host.reports[0];
   EXPECT_EQ(host.global("main"), "nil");
}

TEST(ScriptRunner, LogprintNeedsTagAndText)
{
   TestHost host;
   ASSERT_TRUE(host.start());
   CapturedLog log;
   EXPECT_TRUE(host.run("logprint('bot', 'hello %s %n')"));
   // The percent signs must come through untouched: text from a script is data and must not be
   // used as a format string.
   EXPECT_TRUE(log.has("bot: hello %s %n"));
   EXPECT_FALSE(host.run("logprint(1)"));
   // The wrong call shows up twice, as a line in the log and as the error that ends the script.
   EXPECT_TRUE(log.has("LuaUtil:logprint() called with 1 args, expected 2"));
   EXPECT_NE(host.lastReport().find("LuaUtil:logprint() called with 1 args, expected 2"), std::string::npos);
}

TEST(ScriptRunner, RandomNumbers)
{
   TestHost host;
   ASSERT_TRUE(host.start());
   // With equal bounds there is only one possible result, so this can be checked exactly.
   EXPECT_TRUE(host.run("same = getRandomNumber(3, 3)"));
   EXPECT_EQ(host.global("same"), "3");
   // The values are random, so 200 rounds check ranges instead: no argument gives 0 to 1, one
   // argument a whole number from 1 to 6, two arguments -3 to -1. A nil first argument acts like
   // none at all, so w stays within 0 to 1 despite the 5. ok can only turn false, so one bad value
   // in any round is enough to fail.
   EXPECT_TRUE(host.run("ok = true\n"
                        "for i = 1, 200 do\n"
                        "   local f = getRandomNumber()\n"
                        "   local d = getRandomNumber(6)\n"
                        "   local r = getRandomNumber(-3, -1)\n"
                        "   local w = getRandomNumber(nil, 5)\n"
                        "   if f < 0 or f > 1 or d < 1 or d > 6 or d ~= math.floor(d) or r < -3 or r > -1\n"
                        "      or w < 0 or w > 1 then ok = false end\n"
                        "end"));
   EXPECT_EQ(host.global("ok"), "true");
   EXPECT_TRUE(host.run("t = getMachineTime()"));
   EXPECT_NE(host.global("t"), "nil");
}

TEST(ScriptRunner, PrintToConsoleGoesToTheLogWithoutAConsole)
{
   TestHost host;
   ASSERT_TRUE(host.start());
   CapturedLog log(Wexor::LuaScriptError);
   EXPECT_TRUE(host.run("printToOglConsole('to the console %d')"));
   ASSERT_EQ(log.lines.size(), 1u);
   // "%d" must survive as written, for the same reason as in logprint().
   EXPECT_EQ(log.lines[0], "to the console %d");
}

TEST(ScriptRunner, EngineErrorOutsideAProtectedCallArrivesAsAnException)
{
   TestHost host;
   ASSERT_TRUE(host.start());
   lua_State *L = host.getInterpreter();
   lua_pushstring(L, "raised outside");
   try {
      // lua_error() takes the value on top of the stack as the error and does not return. No
      // protected call is active here, so the error has to leave as a C++ exception; FAIL() is
      // reached only if it does not.
      lua_error(L);
      FAIL() << "no exception";
   } catch(const LuaException &e) {
      EXPECT_STREQ(e.what(), "raised outside");
   }
   // The interpreter goes on.
   EXPECT_TRUE(host.run("after = 1 + 1"));
   EXPECT_EQ(host.global("after"), "2");
}

TEST(ScriptRunner, ACopyStartsWithoutAnInterpreter)
{
   ScriptsFolder folder;
   TestHost host(folder.scripts());
   host.setScript(folder.file("x.lua"), {"1"});
   ASSERT_TRUE(host.start());
   // The copy is made while the original has a live interpreter. Script name, arguments and folder
   // are carried over, but the Lua state is not, so two hosts never hold the same one.
   TestHost copy(host);
   EXPECT_EQ(copy.getInterpreter(), nullptr);
   EXPECT_EQ(copy.getScriptName(), folder.file("x.lua"));
   EXPECT_EQ(copy.getScriptArgs(), std::vector<std::string>{"1"});
   EXPECT_EQ(copy.getScriptsFolder(), folder.scripts());
}
