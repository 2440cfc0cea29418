// Syntax errors: the compiler refuses the same chunks as the reference interpreter (lua5.1) with
// the same messages ("%s:%d: %s", "%s near '%s'", the shortened chunk name), and enforces the
// configured limits (200 locals, 60 upvalues, 250 registers, 200 syntax levels).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "script/lua/LuaTestSupport.h"

#include "lx_state.h"  // the syntax-level count of the thread record

namespace {

const char* const kLua = "/usr/bin/lua5.1";

using LuaTestSupport::allocate;
using LuaTestSupport::readString;
using LuaTestSupport::StringReader;

// Loads the text; returns "OK" or the error message, with the status.
std::string engineLoad(const std::string& text, const std::string& chunkname, int* status = nullptr) {
  // Every load gets a new state, so no result can depend on an earlier chunk.
  lua_State* L = lua_newstate(allocate, nullptr);
  StringReader r{&text};
  int st = lua_load(L, readString, &r, chunkname.c_str());
  std::string result = "OK";
  // The message is copied into 'result' here because closing the state frees the Lua string.
  if (st != 0) result = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(no message)";
  if (status) *status = st;
  lua_close(L);
  return result;
}

// What the reference interpreter's loadstring says of the text.
std::string referenceLoad(const TestSupport::TempDir& dir, const std::string& text, const std::string& chunkname) {
  // Text and name travel through files, not the command line, and are read in binary mode, so line
  // ends such as \r reach loadstring unchanged. loadstring compiles without running, and the
  // driver writes either the message or "OK" with no newline, which is the form engineLoad()
  // returns.
  std::string driver = dir.file("driver.lua");
  TestSupport::writeFile(driver,
                         "local f = assert(io.open(arg[1], 'rb')) local s = f:read('*a') f:close()\n"
                         "local name = assert(io.open(arg[2], 'rb')):read('*a')\n"
                         "local fn, err = loadstring(s, name)\n"
                         "io.write(err or 'OK')\n");
  TestSupport::writeFile(dir.file("chunk.txt"), text);
  TestSupport::writeFile(dir.file("name.txt"), chunkname);
  TestSupport::ChildResult r =
      TestSupport::runChild(kLua, {driver, dir.file("chunk.txt"), dir.file("name.txt")}, dir.path());
  // A refused chunk still ends with exit code 0; anything else means that the driver itself
  // failed.
  EXPECT_EQ(0, r.exitCode) << r.err;
  return r.out;
}

bool haveReference() { return access(kLua, X_OK) == 0; }

// A few entries are valid, such as "x = 1 .. 2", and both sides must then answer "OK". They mark
// where the border lies: '\255' is accepted while '\256' is refused.
const char* const kBadChunks[] = {
  "x = ", "x = 1 +", "local 1", "local function 1() end", "x = 1 1", "f(", "f(1,", "f(1 2)", "x = }",
  "x = {a = }", "x = {[1] 2}", "x = {1, 2", "x = {\n1,\n2\n", "for i do end", "for i = 1 do end",
  "for a, b = 1, 2 do end", "for a.b = 1, 2 do end", "if x then", "if x then else", "if x then\n\n\nelseif y",
  "while true do", "while true x = 1 end", "repeat x = 1", "do", "do\n  local a = 1\n", "function f( a, 1) end",
  "function f(a,) end", "function a.b:c.d() end", "function () end", "function f() return ... end",
  "local function f() local t = {...} end", "break", "do break end", "if x then break end",
  "return 1 x = 2", "return return", "x, y() = 1", "(x) = 1", "x() = 1", "a.b:c = 1", "1 = x", "x = ~ y",
  "x = @", "x = \1", "x = $", "f\n(g)", "local a = f\n(g)", "goto done", "x = 'abc", "x = 'abc\ndef'",
  "x = \"abc\\", "x = [[abc", "--[[ abc", "x = [==[ a ]=]", "x = [=x", "x = [=", "x = [[ [[ ]]",
  "x = '\\300'", "x = '\\256'", "x = '\\255\\0\\009'", "x = 3..4", "x = 1e", "x = 1.2.3", "x = 1x",
  "x = 0x", "x = 0xg", "x = 1e+", "x = .5.", "x = 1 .. 2", "x = 1..2", "x = 'a' 'b'", "x = \"a\\0b\" c",
  "local t = {} t:m", "t:m.x()", "a.1 = 2", "a[1 = 2", "x = function", "x = function(", "local a <close> = 1",
  "x = not", "x = #", "x = -", "x = a and", "x = (1", "x = (1))", "print('a' .. )", "local a, = 1",
  "local a =", "a, b, = 1", "a = 1,", ";", "x = 1;;", "::label::", "x = 1 // 2", "x = a ~= ", "x = 5 ==",
  "x = 'unfinished\\\nline", "\n\n\nx = = 1", "x = y\r\n\r\nz = = 1", "x\r\r= = 1", "f() = 1",
  "for i = 1, 2, 3, 4 do end", "for k, v in pairs(t) end", "if x end", "elseif", "end", "until x",
  "local function f() end end", "return\nx = 1", "local x = [[\n\n\n", "x = '\\1\\2\\3",
};

}  // namespace

TEST(ParseErrors, MessagesMatchReference) {
  if (!haveReference()) GTEST_SKIP() << "lua5.1 is not installed";
  TestSupport::TempDir dir;
  for (const char* chunk : kBadChunks) {
    // The three names take the three forms a message can show: a name used as it stands, a file
    // name, and the source text itself, quoted as [string "..."].
    for (const std::string& name : {std::string("=chunk"), std::string("@script.lua"), std::string(chunk)}) {
      SCOPED_TRACE(std::string("chunk: ") + chunk + "  name: " + name);
      EXPECT_EQ(referenceLoad(dir, chunk, name), engineLoad(chunk, name));
    }
  }
}

TEST(ParseErrors, ChunkNamesAreShortenedAsReference) {
  if (!haveReference()) GTEST_SKIP() << "lua5.1 is not installed";
  TestSupport::TempDir dir;
  const std::string longName(120, 'n');
  const std::vector<std::string> names = {
    "@" + longName + ".lua", "=" + longName, longName, "first line\nsecond line", "x = \n", "@", "=", "",
    "@" + std::string(75, 'a'), "@" + std::string(72, 'a'), std::string(52, 's'), std::string(53, 's'),
  };
  // The chunk is the same each time and fails on its first line, so only the shortened name varies
  // between the messages.
  for (const std::string& name : names) {
    SCOPED_TRACE("name: " + name);
    EXPECT_EQ(referenceLoad(dir, "x = = 1", name), engineLoad("x = = 1", name));
  }
}

TEST(ParseErrors, LocalVariableLimit) {
  auto locals = [](int n) {
    std::string s = "local a1";
    for (int i = 2; i <= n; i++) s += ", a" + std::to_string(i);
    return s + "\n";
  };
  // (the line is the scanner's: it has already read past the end of the statement)
  EXPECT_EQ("OK", engineLoad(locals(200), "=t"));
  int status = 0;
  EXPECT_EQ("t:2: main function has more than 200 local variables", engineLoad(locals(201), "=t", &status));
  EXPECT_EQ(LUA_ERRSYNTAX, status);
  // one at a time, inside a function defined on line 2
  std::string body = "x = 1\nfunction f()\n";
  for (int i = 1; i <= 201; i++) body += "  local v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  body += "end\n";
  EXPECT_EQ("t:203: function at line 2 has more than 200 local variables", engineLoad(body, "=t"));
  // locals of ended blocks do not count
  std::string blocks;
  // 450 locals are declared in all, but no more than 150 are active at once.
  for (int i = 0; i < 3; i++) blocks += "do " + locals(150) + " end\n";
  EXPECT_EQ("OK", engineLoad(blocks, "=t"));
}

TEST(ParseErrors, UpvalueLimit) {
  auto upvalues = [](int n) {
    std::string s = "local a1";
    for (int i = 2; i <= n; i++) s += ", a" + std::to_string(i);
    s += "\nlocal function f()\n  return a1";
    for (int i = 2; i <= n; i++) s += " + a" + std::to_string(i);
    return s + "\nend\n";
  };
  EXPECT_EQ("OK", engineLoad(upvalues(60), "=t"));
  EXPECT_EQ("t:4: function at line 2 has more than 60 upvalues", engineLoad(upvalues(61), "=t"));
}

TEST(ParseErrors, RegisterLimit) {
  // The function takes one register and each argument another, so 248 arguments need 249. An
  // argument is put into its register only after the comma behind it has been read and the next
  // token fetched: number 249 would bring the total to 250, and by then the current token is
  // '250', which the message names.
  auto call = [](int n) {
    std::string s = "f(1";
    for (int i = 2; i <= n; i++) s += ", " + std::to_string(i);
    return s + ")\n";
  };
  EXPECT_EQ("OK", engineLoad(call(248), "=t"));
  EXPECT_EQ("t:1: function or expression too complex near '250'", engineLoad(call(250), "=t"));
}

TEST(ParseErrors, SyntaxLevelLimit) {
  // Each parenthesis costs one level, so 150 stay under the limit and 300 exceed it. The nested
  // blocks below reach the same limit through statements instead of expressions.
  auto nested = [](int n) { return "x = " + std::string(size_t(n), '(') + "1" + std::string(size_t(n), ')') + "\n"; };
  EXPECT_EQ("OK", engineLoad(nested(150), "=t"));
  EXPECT_EQ("t:1: chunk has too many syntax levels", engineLoad(nested(300), "=t"));
  std::string blocks;
  for (int i = 0; i < 250; i++) blocks += "do ";
  for (int i = 0; i < 250; i++) blocks += "end ";
  EXPECT_EQ("t:1: chunk has too many syntax levels", engineLoad(blocks, "=t"));
  // the count is given back: a state keeps compiling after the error
  lua_State* L = lua_newstate(allocate, nullptr);
  // The error leaves the parser from deep inside its recursion, past the places where each level
  // would be given back one by one. The count must still return to its old value, or later chunks
  // in this state would start with fewer levels.
  unsigned short before = L->nCcalls;
  std::string deep = nested(300);
  StringReader r{&deep};
  EXPECT_EQ(LUA_ERRSYNTAX, lua_load(L, readString, &r, "=t"));
  EXPECT_EQ(before, L->nCcalls);
  lua_close(L);
}

TEST(ParseErrors, AssignmentTargetsLimit) {
  std::string s = "a1";
  for (int i = 2; i <= 250; i++) s += ", a" + std::to_string(i);
  // Only the beginning and the end of the message are checked, which leaves the number between
  // them open.
  std::string msg = engineLoad(s + " = 1\n", "=t");
  EXPECT_EQ(0u, msg.find("t:1: main function has more than ")) << msg;
  EXPECT_NE(std::string::npos, msg.find(" variables in assignment")) << msg;
}
