// Every script of the corpus gives the same standard output and exit status under the stand-alone
// runner plaxor-lua as under the reference interpreter lua5.1, and again with the collector
// running all the time (plaxor-lua's PLAXOR_LUA_GC_STRESS: pause 1, step multiplier 10000).
//
// Where the engine's configuration makes a script's output differ on purpose (number-to-integer
// rounding ties to even, 32-bit integers of the host interface, 4-byte sizes in chunk headers,
// string constants numbered 5), the corpus holds NAME.expected: the output plaxor-lua must give
// instead, with exit status 0 unless NAME.status holds another. Standard error is not
// compared (the program names differ); it is shown when a case fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/ChildProcess.h"

namespace {

const char* const kLua = "/usr/bin/lua5.1";

std::string corpusDir() { return std::string(PLAXOR_SOURCE_DIR) + "/tests/script/lua/corpus"; }

std::string runnerPath() { return std::string(PLAXOR_BINARY_DIR) + "/tools/luarunner/plaxor-lua"; }

bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> corpusScripts() {
  std::vector<std::string> names;
  if (DIR* d = opendir(corpusDir().c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".lua") == 0) names.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string describe(const char* who, const TestSupport::ChildResult& r) {
  std::string s = std::string(who) + ": exit " + std::to_string(r.exitCode);
  if (r.signal) s += " (signal " + std::to_string(r.signal) + ")";
  s += "\nstderr:\n" + r.err;
  return s;
}

class Corpus : public testing::TestWithParam<std::string> {
 protected:
  // What the script must print and its exit status: NAME.expected (and NAME.status) when the
  // corpus holds them, else what lua5.1 gives. False when there is nothing to compare with.
  bool expectedResult(const std::string& name, std::string* out, int* status) {
    const std::string expectedPath = corpusDir() + "/" + name + ".expected";
    const std::string statusPath = corpusDir() + "/" + name + ".status";
    *status = 0;
    if (fileExists(expectedPath)) {
      *out = TestSupport::readFile(expectedPath);
      if (fileExists(statusPath)) *status = std::atoi(TestSupport::readFile(statusPath).c_str());
      return true;
    }
    if (access(kLua, X_OK) != 0) return false;
    TestSupport::ChildResult ref = TestSupport::runChild(kLua, {name + ".lua"}, corpusDir());
    EXPECT_EQ(0, ref.signal) << describe("lua5.1", ref);
    *out = ref.out;
    *status = fileExists(statusPath) ? std::atoi(TestSupport::readFile(statusPath).c_str()) : ref.exitCode;
    return true;
  }
};

TEST_P(Corpus, SameOutputAsReference) {
  const std::string name = GetParam();
  ASSERT_TRUE(fileExists(runnerPath())) << "plaxor-lua is missing (build the target plaxor-lua): " << runnerPath();

  TestSupport::ChildResult mine = TestSupport::runChild(runnerPath(), {name + ".lua"}, corpusDir());
  ASSERT_EQ(0, mine.signal) << describe("plaxor-lua", mine);

  std::string expectedOut;
  int expectedStatus = 0;
  if (!expectedResult(name, &expectedOut, &expectedStatus)) GTEST_SKIP() << "lua5.1 is not installed";
  EXPECT_EQ(expectedOut, mine.out) << describe("plaxor-lua", mine);
  EXPECT_EQ(expectedStatus, mine.exitCode) << describe("plaxor-lua", mine);
}

// Output lines (counted from 1) that depend on when the collector runs rather than on what it
// keeps: an explicit step that happens to end a cycle, the order of finalizers for objects that
// die in different cycles, and the call depth at "stack overflow" (collections shrink the
// call-record vector, and its doubling then meets the limit at another depth).
const std::map<std::string, std::set<size_t>> kCollectorTimingLines = {
    {"conf_gc", {2, 14}},
    {"conf_limits", {2}},
    {"core_metatables", {21}},
    {"core_stack", {4, 6}},
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) r.push_back(line);
  return r;
}

TEST_P(Corpus, SameOutputWithTheCollectorAlwaysRunning) {
  const std::string name = GetParam();
  ASSERT_TRUE(fileExists(runnerPath())) << "plaxor-lua is missing (build the target plaxor-lua): " << runnerPath();

  TestSupport::Child child(runnerPath(), {name + ".lua"}, corpusDir(), {"PLAXOR_LUA_GC_STRESS=1"});
  TestSupport::ChildResult mine = child.wait(240);
  ASSERT_EQ(0, mine.signal) << describe("plaxor-lua", mine);

  std::string expectedOut;
  int expectedStatus = 0;
  if (!expectedResult(name, &expectedOut, &expectedStatus)) GTEST_SKIP() << "lua5.1 is not installed";
  EXPECT_EQ(expectedStatus, mine.exitCode) << describe("plaxor-lua", mine);
  auto timing = kCollectorTimingLines.find(name);
  std::vector<std::string> expected = lines(expectedOut), got = lines(mine.out);
  ASSERT_EQ(expected.size(), got.size()) << mine.out << describe("plaxor-lua", mine);
  for (size_t i = 0; i < expected.size(); i++) {
    if (timing != kCollectorTimingLines.end() && timing->second.count(i + 1)) continue;
    EXPECT_EQ(expected[i], got[i]) << "line " << i + 1 << "\n" << describe("plaxor-lua", mine);
  }
}

std::string caseName(const testing::TestParamInfo<std::string>& info) {
  std::string s = info.param;
  for (char& c : s)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Scripts, Corpus, testing::ValuesIn(corpusScripts()), caseName);

// The runner itself: arguments, the arg table, -e, errors with a traceback and exit status 1.
class Runner : public testing::Test {
protected:
  void SetUp() override {
    if (!fileExists(runnerPath())) FAIL() << "plaxor-lua is missing (build the target plaxor-lua): " << runnerPath();
  }
  TestSupport::ChildResult run(const std::vector<std::string>& args) { return TestSupport::runChild(runnerPath(), args, dir.path()); }
  TestSupport::TempDir dir;
};

TEST_F(Runner, ScriptArgumentsAndArgTable) {
  TestSupport::writeFile(dir.file("args.lua"),
                         "print(select('#', ...), ...)\n"
                         "print(arg[0], arg[1], arg[2], arg[3], #arg)\n"
                         "print(arg[-1] ~= nil, arg[-2])\n");
  TestSupport::ChildResult r = run({"args.lua", "one", "two words"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("2\tone\ttwo words\nargs.lua\tone\ttwo words\tnil\t2\ntrue\tnil\n", r.out);
  r = run({"-e", "x = 5", "args.lua", "a"});
  EXPECT_EQ("1\ta\nargs.lua\ta\tnil\tnil\t1\ntrue\t-e\n", r.out);
}

TEST_F(Runner, ExecutesStatements) {
  TestSupport::ChildResult r = run({"-e", "print(1 + 1)", "-e", "print(arg)"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("2\nnil\n", r.out);
  r = run({"-eprint('joined')"});
  EXPECT_EQ("joined\n", r.out);
}

TEST_F(Runner, UncaughtErrorsGoToStandardErrorWithTraceback) {
  TestSupport::writeFile(dir.file("fail.lua"), "print('before')\nlocal function f() error('boom') end\nf()\n");
  TestSupport::ChildResult r = run({"fail.lua"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ("before\n", r.out);
  EXPECT_NE(std::string::npos, r.err.find("fail.lua:2: boom")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("stack traceback:")) << r.err;

  TestSupport::writeFile(dir.file("syntax.lua"), "x = = 1\n");
  r = run({"syntax.lua"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("syntax.lua:1: unexpected symbol near '='")) << r.err;

  r = run({"missing.lua"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("cannot open missing.lua")) << r.err;

  r = run({"-e", "error({})"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("(error object is not a string)")) << r.err;

  r = run({"-x"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("usage:")) << r.err;
}

TEST_F(Runner, ExitStatusFromOsExit) {
  TestSupport::ChildResult r = run({"-e", "io.write('out') os.exit(3)"});
  EXPECT_EQ(3, r.exitCode);
  EXPECT_EQ("out", r.out);
}

}  // namespace
