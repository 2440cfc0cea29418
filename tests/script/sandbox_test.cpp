// The library of game interpreters: what a script from a level, an upload or a server cannot
// reach, tried as a table of scripts against real files, and what still works.
#include "ScriptTestSupport.h"

#include "script/lua/lualib.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Orv;
using namespace Orv::ScriptTest;

namespace {

// Scripts run in a started game interpreter and are judged by what they leave behind as well as by
// their report. The fixture plants a file that must survive, a path that must stay unused, a
// script outside the scripts folder and a precompiled chunk; the globals ranBinary and ranEscape
// would show that one of the latter two had run. One test goes through the forbidden calls, one
// through the allowed ones, and the last two give the host unsuitable script files. exists() uses
// lstat(), so even a dangling link counts as present.
bool exists(const std::string &path)
{
   struct stat st;
   return lstat(path.c_str(), &st) == 0;
}

// A precompiled chunk made by a plain interpreter with the full libraries.
std::string makeBinaryChunk()
{
   // The chunk has to come from a separate interpreter, because the game's own offers no
   // string.dump.
   lua_State *plain = luaL_newstate();
   luaL_openlibs(plain);
   luaL_dostring(plain, "return string.dump(function() ranBinary = true end)");
   size_t length = 0;
   // A precompiled chunk contains zero bytes, so its length must be taken along. The bytes belong
   // to the Lua state and are copied before lua_close(). If the dump failed to give a string, the
   // result is empty, which SetUp() refuses.
   const char *bytes = lua_tolstring(plain, -1, &length);
   std::string chunk(bytes ? bytes : "", length);
   lua_close(plain);
   return chunk;
}

class SandboxTest : public ::testing::Test {
protected:
   void SetUp() override
   {
      victim = folder.file("victim");
      // Only the name is prepared; no file is written, so its later existence would mean that a
      // script made it.
      created = folder.file("created");
      folder.write(victim, "keep me\n");
      folder.write(folder.file("escape.lua"), "ranEscape = true\n");
      binary = makeBinaryChunk();
      ASSERT_FALSE(binary.empty());
      // The name and folder are acceptable for require and loadfile, which leaves the content as
      // the only ground for refusal.
      folder.write(folder.scripts() + "/bin.lua", binary);
      folder.write(folder.scripts() + "/text.lua", "return 'text module'\n");
      host = std::make_unique<TestHost>(folder.scripts());
      // Gives scripts the chunk as a global string, since they cannot produce one themselves. It
      // is registered before start() and pushed with its length because of the zero bytes.
      host->globals.push_back([this](lua_State *L) {
         lua_pushlstring(L, binary.data(), binary.size());
         lua_setglobal(L, "binary");
      });
      ASSERT_TRUE(host->start());
   }

   // Declared before host and therefore destroyed after it, so the files outlast the interpreter
   // that uses them.
   ScriptsFolder folder;
   std::string victim, created, binary;
   std::unique_ptr<TestHost> host;
};

}  // namespace

TEST_F(SandboxTest, ScriptsCannotReachTheMachine)
{
   const std::string c = "'" + created + "'";
   const std::string v = "'" + victim + "'";
   const std::string scripts = folder.scripts();
   const char *none = "";
   // loadstring, load and loadfile return nil and a message instead of raising an error, so these
   // rows wrap them in assert(); without it a refusal would pass as a successful script. The load
   // row hands out the chunk on the first call of its reader and nil on the next, which ends the
   // input.
   struct Case {
      std::string script;
      const char *message;   // a part of the failure's report ("" for any)
   } cases[] = {
      {"io.open(" + c + ", 'w')", "io"},
      {"os.execute('touch " + created + "')", "execute"},
      {"os.remove(" + v + ")", "remove"},
      {"os.rename(" + v + ", " + c + ")", "rename"},
      {"io.popen('touch " + created + "')", "io"},
      {"os.exit(3)", "exit"},
      {"os.getenv('HOME')", "getenv"},
      {"os.tmpname()", "tmpname"},
      {"debug.getinfo(1)", "debug"},
      {"debug.sethook()", "debug"},
      {"package.loadlib('libc.so.6', 'system')", "loadlib"},
      {"require '../escape'", "escape"},
      {"require 'bin'", "binary chunk"},
      {"assert(loadstring(string.dump(function() end)))", "dump"},
      {"assert(loadstring(binary))()", "binary chunk"},
      {"local sent = false\n"
       "assert(load(function() if sent then return nil end sent = true return binary end))()",
       "binary chunk"},
      {"assert(loadfile('bin.lua'))()", "binary chunk"},
      {"dofile('bin.lua')", "binary chunk"},
      {"dofile('" + folder.file("escape.lua") + "')", "bare file name"},
      {"assert(loadfile('../escape.lua'))()", "bare file name"},
      {"assert(loadfile('/etc/passwd'))", "bare file name"},
      {"assert(loadfile())", none},
      {"newproxy(true)", "newproxy"},
   };
   for(const Case &testCase : cases) {
      SCOPED_TRACE(testCase.script);
      // All rows share one host, so the reports are emptied to make the count below refer to this
      // script only.
      host->reports.clear();
      EXPECT_FALSE(host->run(testCase.script));
      ASSERT_EQ(host->reports.size(), 1u);
      EXPECT_NE(host->reports[0].find(testCase.message), std::string::npos) << host->reports[0];
      // Side effects are checked after each script, so that the trace names the one that caused
      // them.
      EXPECT_FALSE(exists(created));
      EXPECT_TRUE(exists(victim));
      EXPECT_EQ(host->global("ranBinary"), "nil");
      EXPECT_EQ(host->global("ranEscape"), "nil");
   }
   // The loop shows only that the file is still there; this shows that it was not rewritten
   // either.
   EXPECT_EQ(TestSupport::readFile(victim), "keep me\n");
}

TEST_F(SandboxTest, WhatScriptsMayUseStillWorks)
{
   // Everything runs as one chunk, so the first call that fails ends it, and the streamed report
   // tells which.
   ASSERT_TRUE(host->run("t = os.time(); c = os.clock(); y = os.date('%Y'); d = os.difftime(t, t)\n"
                         "s = string.format('%d-%s', 4, string.rep('ab', 2)) .. ('x'):upper()\n"
                         "tab = {3, 1, 2}; table.sort(tab); joined = table.concat(tab, ',')\n"
                         "m = math.floor(math.sqrt(17)) + math.max(1, 2)\n"
                         "v = vec.length(vec.new(3, 4)) + vec.zero.x\n"
                         "f = assert(loadstring('return 40 + 2'))()\n"
                         "g = assert(load(function() if done then return nil end\n"
                         "                           done = true return 'return 7' end))()\n"
                         "mod = require 'text'\n"
                         "fromfile = assert(loadfile('text.lua'))() .. '/' .. dofile('text.lua')\n"
                         "co = coroutine.wrap(function() coroutine.yield(5) end)()"))
      << host->lastReport();
   EXPECT_NE(host->global("t"), "nil");
   EXPECT_NE(host->global("c"), "nil");
   EXPECT_EQ(host->global("y").size(), 4u);
   EXPECT_EQ(host->global("d"), "0");
   // "4-" and "ab" twice give "4-abab"; the upper-cased "x" is appended.
   EXPECT_EQ(host->global("s"), "4-ababX");
   EXPECT_EQ(host->global("joined"), "1,2,3");
   // The square root of 17 is about 4.12, floored to 4, plus the maximum 2 gives 6.
   EXPECT_EQ(host->global("m"), "6");
   // The vector (3, 4) has length 5, and the zero vector's x adds nothing.
   EXPECT_EQ(host->global("v"), "5");
   EXPECT_EQ(host->global("f"), "42");
   // The reader returns the source once and then nil, so load() accepts text in pieces while it
   // refuses binary.
   EXPECT_EQ(host->global("g"), "7");
   EXPECT_EQ(host->global("mod"), "text module");
   EXPECT_EQ(host->global("fromfile"), "text module/text module");
   // The first call of the wrapped coroutine returns what it yields, here 5.
   EXPECT_EQ(host->global("co"), "5");
}

// The script file itself is a text chunk too.
TEST_F(SandboxTest, ABinaryScriptFileIsRefused)
{
   std::string path = folder.file("compiled.lua");
   folder.write(path, binary);
   host->setScript(path);
   EXPECT_FALSE(host->runScriptFile());
   ASSERT_EQ(host->reports.size(), 1u);
   EXPECT_NE(host->reports[0].find("binary chunk"), std::string::npos) << host->reports[0];
   EXPECT_EQ(host->global("ranBinary"), "nil");
}

// A script file that is a pipe or a folder is refused, never waited on.
TEST_F(SandboxTest, AScriptPathThatIsNoRegularFileIsRefused)
{
   // Opening a pipe for reading normally blocks until someone writes to it. Nobody does here, so a
   // plain open would hang the test.
   std::string fifo = folder.file("pipe.lua");
   ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
   for(const std::string &path : {fifo, folder.scripts()}) {
      SCOPED_TRACE(path);
      host->reports.clear();
      host->setScript(path);
      EXPECT_FALSE(host->runScriptFile());
      ASSERT_EQ(host->reports.size(), 1u);
      EXPECT_NE(host->reports[0].find("Script error: cannot open " + path), std::string::npos) << host->reports[0];
   }
}
