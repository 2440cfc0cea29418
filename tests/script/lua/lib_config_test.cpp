// The standard libraries where this engine's configuration differs from a stock build: the library
// list, the search paths, no dynamic C modules, integer arguments rounded to nearest, the matcher's
// recursion bound.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "script/lua/LuaTestSupport.h"

namespace {

// Runs short Lua chunks inside the test process and compares their results, joined into one text,
// with exact expected strings; a Lua error comes back as text too, so failures are compared the
// same way. The search-path expectations are built from the folder of the running test executable,
// which this helper reads from Linux's /proc. The process environment is shared state: the fixture
// clears the two path variables before a state is set up, and a test that sets them must reopen
// the state for them to count.
std::string programFolder() {
  // The extra byte leaves room for the terminator even when readlink fills all PATH_MAX bytes.
  char buff[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buff, PATH_MAX);
  if (n <= 0) return "!";
  // readlink does not terminate the text it writes, so this must come before the buffer is read as
  // a C string.
  buff[n] = '\0';
  std::string path(buff);
  // Cuts at the last slash and drops it: /a/b/test gives /a/b, so callers add their own separator.
  return path.substr(0, path.rfind('/'));
}

class Libraries : public LuaTestSupport::LuaStateTest {
 protected:
  void SetUp() override {
    // The package library reads both variables when it is opened, so values inherited from the
    // shell must be gone before the base SetUp or they would replace the default paths.
    unsetenv("LUA_PATH");
    unsetenv("LUA_CPATH");
    LuaStateTest::SetUp();
  }
  // The chunk's results as text, joined with blanks ("ERROR: message" on failure).
  std::string run(const std::string& code) { return evalAll(code); }
};

TEST_F(Libraries, EveryLibraryIsOpenAndRegistered) {
  // Each library adds its type and an identity check, hence "tabletrue" ten times. The blank after
  // the tenth comes from run() joining the chunk's separate results.
  EXPECT_EQ(run("local names = {'_G', 'package', 'table', 'io', 'os', 'string', 'math', 'vec', 'gcvec', 'debug'}\n"
                "local out = {}\n"
                "for _, n in ipairs(names) do\n"
                "  out[#out + 1] = type(package.loaded[n]) .. tostring(package.loaded[n] == _G[n] or n == '_G')\n"
                "end\n"
                "return table.concat(out, ','), type(coroutine), _VERSION, type(require), type(module)"),
            "tabletrue,tabletrue,tabletrue,tabletrue,tabletrue,tabletrue,tabletrue,tabletrue,tabletrue,tabletrue "
            "table Lua 5.1 function function");
  // Evaluating a chunk must leave the Lua stack balanced.
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(run("return getmetatable('').__index == string, ('abc'):upper(), #string.gfind('a', 'a')()"),
            "true ABC 1");
  EXPECT_EQ(run("return math.mod == math.fmod, math.pi, math.huge, string.gfind == string.gmatch"),
            "true 3.1415926535898 inf true");
}

TEST_F(Libraries, NoDynamicLibraries) {
  EXPECT_EQ(run("return package.loadlib('libm.so.6', 'luaopen_m')"),
            "nil dynamic libraries not enabled; check your Lua installation absent");
  EXPECT_EQ(run("return package.loadlib('libm.so.6', '*')"),
            "nil dynamic libraries not enabled; check your Lua installation absent");
  // Relies on the loadlib calls above in the same state: even a refused load leaves its registry
  // entry, keyed by the path.
  EXPECT_EQ(run("return type(debug.getregistry()['LOADLIB: libm.so.6'])"), "userdata");

  // a file that the C searchers find still cannot be loaded
  char dir[] = "/tmp/plaxor_cmod_XXXXXX";
  // mkdtemp replaces the X characters in place, so dir has to be a writable array.
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string lib = std::string(dir) + "/cmod.dll";
  FILE* f = fopen(lib.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("not a library", f);
  fclose(f);
  std::string setPath = std::string("package.path = '' package.cpath = '") + dir + "/?.dll' ";
  EXPECT_EQ(run(setPath + "return pcall(require, 'cmod')"),
            "false error loading module 'cmod' from file '" + lib +
                "':\n\tdynamic libraries not enabled; check your Lua installation");
  // For a dotted name the last searcher looks for a library named after the root, so cmod.sub ends
  // at the same cmod.dll.
  EXPECT_EQ(run(setPath + "return pcall(require, 'cmod.sub')"),
            "false error loading module 'cmod.sub' from file '" + lib +
                "':\n\tdynamic libraries not enabled; check your Lua installation");
  // The name has no dot, so the root searcher adds nothing and just one file is listed as tried.
  EXPECT_EQ(run(setPath + "return pcall(require, 'other')"),
            "false module 'other' not found:\n\tno field package.preload['other']\n\tno file '" + std::string(dir) +
                "/other.dll'");
  // The file goes first because rmdir removes only an empty folder.
  remove(lib.c_str());
  rmdir(dir);
}

TEST_F(Libraries, DefaultSearchPaths) {
  std::string folder = programFolder();
  EXPECT_EQ(run("return package.path"),
            "./?.lua;" + folder + "/lua/?.lua;" + folder + "/lua/?/init.lua;" + folder + "/?.lua;" + folder +
                "/?/init.lua");
  EXPECT_EQ(run("return package.cpath"), "./?.dll;" + folder + "/?.dll;" + folder + "/loadall.dll");

  // The empty entry between the two semicolons stands for the whole default path, which therefore
  // appears between /x and /y. In the C path, "!" becomes the program's folder.
  setenv("LUA_PATH", "/x/?.lua;;/y/?.lua", 1);
  setenv("LUA_CPATH", "!/c/?.dll", 1);
  // The open state keeps the paths it read at its start; only a new one sees the variables.
  reopen();
  EXPECT_EQ(run("return package.path"),
            "/x/?.lua;./?.lua;" + folder + "/lua/?.lua;" + folder + "/lua/?/init.lua;" + folder + "/?.lua;" +
                folder + "/?/init.lua;/y/?.lua");
  EXPECT_EQ(run("return package.cpath"), folder + "/c/?.dll");
  // The environment belongs to the whole process, so later tests would otherwise inherit these
  // paths.
  unsetenv("LUA_PATH");
  unsetenv("LUA_CPATH");
}

// Integer arguments are taken to the nearest integer, ties to even.
TEST_F(Libraries, IntegerArgumentsRoundToNearest) {
  // Ties show the rule best: 1.5 and 2.5 both become 2, while 3.5 becomes 4, so sub('hello', 1.5,
  // 3.5) takes characters 2 to 4, "ell".
  struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"return string.sub('hello', 1.5, 3.5)", "ell"},
      {"return string.sub('hello', 2.5, 2.5)", "e"},
      {"return string.rep('ab', 2.5)", "abab"},
      {"return string.rep('ab', 2.6)", "ababab"},
      {"return string.char(65.5, 66.5, 66.4)", "BBB"},
      {"return string.byte('abc', 1.5)", "98"},
      {"return string.find('abcabc', 'a', 1.6)", "4 4"},
      {"local t = {'a', 'b', 'c'} table.insert(t, 1.5, 'x') return table.concat(t)", "axbc"},
      {"local t = {'a', 'b', 'c'} return table.remove(t, 2.5), table.concat(t)", "b ac"},
      {"return table.concat({'a', 'b', 'c', 'd'}, '', 1.5, 3.5)", "bcd"},
      {"return select('#', string.byte('abcdef', 0.5, 2.5))", "2"},
      {"return string.format('%d %d', 2.5, 3.5)", "2 3"},  // format converts like the host: truncation
      {"return math.ldexp(1, 2.5)", "4"},
      {"return gcvec.new(3, 4)[1.5]", "4"},
      {"return gcvec.new(3, 4)[2.5]", "4"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
}

TEST_F(Libraries, FormatIntegerConversionsOutOfRange) {
  // 2^63 is one more than the largest signed 64-bit integer, while -2^63 is exactly the smallest;
  // both print as the smallest.
  EXPECT_EQ(run("return string.format('%d', 2^63)"), "-9223372036854775808");
  EXPECT_EQ(run("return string.format('%d', -2^63)"), "-9223372036854775808");
  EXPECT_EQ(run("return string.format('%x', 2^63)"), "8000000000000000");
  EXPECT_EQ(run("return string.format('%x', 2^64)"), "8000000000000000");
  EXPECT_EQ(run("return string.format('%x', -1)"), "ffffffffffffffff");
  EXPECT_EQ(run("return string.format('%d', 0/0)"), "-9223372036854775808");
  EXPECT_EQ(run("return #string.format('%c', 1e300)"), "0");
}

// The matcher's recursion is bounded, so that a long pattern cannot exhaust the C stack.
TEST_F(Libraries, DeepPatternsFailCleanly) {
  // Each optional item costs a level of recursion, so 100000 of them pass the bound and give an
  // ordinary Lua error that pcall catches.
  EXPECT_EQ(run("return pcall(string.match, string.rep('a', 100000), string.rep('a?', 100000))"),
            "false pattern too complex");
  EXPECT_EQ(run("return pcall(string.find, string.rep('a', 100000), string.rep('(a)', 20) .. string.rep('a?', 100000))"),
            "false pattern too complex");
  // 500 optional items stay within the bound, and each takes one character.
  EXPECT_EQ(run("return #string.match(string.rep('a', 100000), string.rep('a?', 500))"), "500");
  // A long subject alone is no problem: a single repeated item is extended in a loop, here over 2
  // * 100000 characters.
  EXPECT_EQ(run("return #string.match(string.rep('ab', 100000), '.-$')"), "200000");
  // The first match takes the whole run and a second, empty one follows at the end, giving two
  // dashes.
  EXPECT_EQ(run("return #string.gsub(string.rep('x', 100000), 'x*', '-')"), "2");
}

TEST_F(Libraries, SeekReportsLargeOffsets) {
  // The offset is above 2147483647, so a signed 32-bit position could not hold it.
  EXPECT_EQ(run("local f = io.tmpfile() local p = f:seek('set', 3000000000) f:close() return p"), "3000000000");
}

TEST_F(Libraries, BinaryStringsThroughPatterns) {
  // Replacing each zero byte with one dash keeps the length at 5; the final true makes find search
  // for plain text.
  EXPECT_EQ(run("return #string.gsub('a\\0b\\0c', '%z', '-'), string.find('a\\0b', '\\0', 1, true)"), "5 2 2");
  EXPECT_EQ(run("return string.format('%q', '\\0\\r\\n') == '\"\\\\000\\\\r\\\\\\n\"'"), "true");
  EXPECT_EQ(run("return ('x'):rep(3) .. #('\\0'):rep(1000)"), "xxx1000");
}

}  // namespace
