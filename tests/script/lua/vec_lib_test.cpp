// The vec and gcvec script libraries: results, shared fields, registration and error texts.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "script/lua/LuaTestSupport.h"

namespace {

// A chunk that fails comes back from run() as text rather than failing the test by itself, so the
// error tests can compare messages with the same equality check as results.
class VecLibrary : public LuaTestSupport::LuaStateTest {
 protected:
  // The chunk's first result as text ("ERROR: message" on failure).
  std::string run(const std::string& code) { return eval(code); }
};

// The expected text must match the whole output. For a chunk meant to fail it therefore holds the
// "ERROR: " prefix and the position "test:1:" as well.
struct Case {
  const char* code;
  const char* expected;
};

// Non-numeric arguments to vec.new count as 0, while numeric strings are converted. A cross
// product is a vec with the scalar in x: for (2, 3) and (4, 5) that is 2*5 - 3*4 = -2, with y at
// 0.
TEST_F(VecLibrary, NativeVecFunctions) {
  // The digits pin the precision. Components are single floats, so 0.1 reads back as
  // 0.10000000149012. The length of (1, 1) is rounded to a float too (1.4142135381699), but
  // distanceTo keeps the double (1.4142135623731). Normalizing the zero vec yields NaN in both
  // components, which is why that case tests n.x ~= n.x.
  const Case cases[] = {
      {"return vec.new()", "vec(0, 0)"},
      {"return vec.new('abc', {})", "vec(0, 0)"},
      {"return vec.new('3', 4)", "vec(3, 4)"},
      {"return vec.new(1, 2.5)", "vec(1, 2.5)"},
      {"return vec.new(0.1, 0).x", "0.10000000149012"},
      {"return vec.cross(vec.new(1, 0), vec.new(0, 1))", "vec(1, 0)"},
      {"return vec.cross(vec.new(2, 3), vec.new(4, 5))", "vec(-2, 0)"},
      {"return vec.dot(vec.new(1, 2), vec.new(3, 4))", "11"},
      {"return vec.length(vec.new(3, 4))", "5"},
      {"return vec.length(vec.new(1, 1))", "1.4142135381699"},
      {"return vec.lengthSquared(vec.new(3, 4))", "25"},
      {"return vec.angleTo(vec.new(0, 0), vec.new(0, 1)) == math.pi / 2", "true"},
      {"return vec.distSquared(vec.new(1, 1), vec.new(4, 5))", "25"},
      {"return vec.distanceTo(vec.new(1, 1), vec.new(4, 5))", "5"},
      {"return vec.distanceTo(vec.new(0, 0), vec.new(1, 1))", "1.4142135623731"},
      {"local n = vec.normalize(vec.new(0, 0)) return n.x ~= n.x and n.y ~= n.y", "true"},
      {"local n = vec.normalize(vec.new(3, 4)) return n == vec.new(0.6, 0.8)", "true"},
      {"return vec.zero", "vec(0, 0)"},
      {"return vec.one", "vec(1, 1)"},
      {"return package.loaded.vec == vec", "true"},
      {"return type(vec.zero)", "vec"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
}

// The native functions take only the vec type. A gcvec prints the same way but is a userdata, so
// it is refused, and a missing argument is reported as "no value" rather than as nil.
TEST_F(VecLibrary, NativeVecArgumentErrors) {
  EXPECT_EQ(run("return vec.dot(vec.new(1, 2), 5)"),
            "ERROR: test:1: bad argument #2 to 'dot' (vec expected, got number)");
  EXPECT_EQ(run("return vec.length()"), "ERROR: test:1: bad argument #1 to 'length' (vec expected, got no value)");
  EXPECT_EQ(run("return vec.normalize(gcvec.new(1, 2))"),
            "ERROR: test:1: bad argument #1 to 'normalize' (vec expected, got userdata)");
}

TEST_F(VecLibrary, OpenVecFromHostKeepsStackAndRewritesTable) {
  int top = lua_gettop(L);
  lua_getglobal(L, "vec");
  // The address identifies the table, so the check after reopening can tell a refilled table from
  // a new one. Scripts that hold a reference to the library depend on it staying the same.
  const void* before = lua_topointer(L, -1);
  lua_pop(L, 1);
  // One library field is spoiled and one foreign field is added: opening the library again must
  // restore the first and leave the second alone.
  ASSERT_EQ(run("vec.zero = 5 vec.extra = 1 return 1"), "1");
  lua_pushcfunction(L, luaopen_vec);
  // One result is requested, so exactly one value is on the stack after success, whatever the
  // function returns, and the single pop below balances it.
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  lua_pop(L, 1);
  EXPECT_EQ(lua_gettop(L), top);
  luaopen_vec(L);  // called directly: pops its table again
  EXPECT_EQ(lua_gettop(L), top);
  lua_getglobal(L, "vec");
  EXPECT_EQ(lua_topointer(L, -1), before);
  lua_pop(L, 1);
  EXPECT_EQ(run("return vec.zero"), "vec(0, 0)");
  EXPECT_EQ(run("return vec.extra"), "1");
}

TEST_F(VecLibrary, OpenVecWithConflictingGlobal) {
  // Both places have to change. The registration looks in package.loaded first and would reuse the
  // table found there without looking at the global; only when that entry is gone does it meet the
  // number 5 and report the conflict.
  ASSERT_EQ(run("vec = 5 package.loaded.vec = nil return 1"), "1");
  lua_pushcfunction(L, luaopen_vec);
  EXPECT_NE(lua_pcall(L, 0, 0, 0), 0);
  // The message has no "test:1:" prefix because the error is raised in a C function called
  // straight from the host, where there is no script line to name.
  EXPECT_STREQ(lua_tostring(L, -1), "name conflict for module 'vec'");
  lua_pop(L, 1);
}

// Unlike vec, a gcvec is a mutable object compared by identity: two with equal components differ,
// and a write through one reference shows through the other. A fractional index is rounded, so
// [1.6] reads component 2.
TEST_F(VecLibrary, GcvecFunctionsAndMetamethods) {
  // The cases share one state and run in order. The write to gcvec.zero changes the shared object
  // for good, so a case that expects it to be (0, 0) must come before that one.
  const Case cases[] = {
      {"return gcvec.new(1, 2.5)", "vec(1, 2.5)"},
      {"return tostring(gcvec.new(1, 2.5)) == tostring(vec.new(1, 2.5))", "true"},
      {"return gcvec.new()", "vec(0, 0)"},
      {"return gcvec.new('3', 4)", "vec(3, 4)"},
      {"return gcvec.new(3, 4)[1]", "3"},
      {"return gcvec.new(3, 4)[2]", "4"},
      {"return gcvec.new(3, 4)[1.6]", "4"},
      {"local g = gcvec.new(3, 4) g[1] = 7 g[2] = 0.5 return g", "vec(7, 0.5)"},
      {"return gcvec.new(1, 2) + gcvec.new(3, 4)", "vec(4, 6)"},
      {"return gcvec.new(1, 2) - gcvec.new(3, 5)", "vec(-2, -3)"},
      {"return gcvec.new(1, 2) * gcvec.new(3, 4)", "vec(3, 8)"},
      {"return gcvec.new(1, 2) * 2", "vec(2, 4)"},
      {"return gcvec.new(1, 2) / 2", "vec(0.5, 1)"},
      {"return -gcvec.new(1, -2)", "vec(-1, 2)"},
      {"return gcvec.dot(gcvec.new(1, 2), gcvec.new(3, 4))", "11"},
      {"return gcvec.cross(gcvec.new(1, 0), gcvec.new(0, 1))", "vec(1, 0)"},
      {"return gcvec.length(gcvec.new(3, 4))", "5"},
      {"return gcvec.lengthSquared(gcvec.new(3, 4))", "25"},
      {"return gcvec.normalize(gcvec.new(3, 4))[1] == vec.new(0.6, 0).x", "true"},
      {"return gcvec.angleTo(gcvec.new(0, 0), gcvec.new(0, 1)) == math.pi / 2", "true"},
      {"return gcvec.distanceTo(gcvec.new(1, 1), gcvec.new(4, 5))", "5"},
      {"return gcvec.distSquared(gcvec.new(1, 1), gcvec.new(4, 5))", "25"},
      {"return gcvec.new(1, 2) == gcvec.new(1, 2)", "false"},
      {"local g = gcvec.new(1, 2) local h = g h[1] = 9 return g[1]", "9"},
      {"return type(gcvec.zero)", "userdata"},
      {"return gcvec.zero == gcvec.zero", "true"},
      {"gcvec.zero[1] = 5 return gcvec.zero", "vec(5, 0)"},
      {"return gcvec.one", "vec(1, 1)"},
      {"return package.loaded.gcvec == gcvec", "true"},
      {"return getmetatable(gcvec.new(1, 2)) == debug.getregistry()['gcvec.vec']", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
}

// Metamethods run by an operator have no name, hence '?', while gcvec.dot is named in its message.
// Operands arrive in written order, so in 2 * g the number is argument #1 and is refused, although
// g * 2 works. Length, less-than and concatenation have no metamethod here and give the
// interpreter's own messages.
TEST_F(VecLibrary, GcvecErrors) {
  const Case cases[] = {
      {"return gcvec.new(1, 2)[3]", "ERROR: test:1: bad argument #2 to '?' (index out of range)"},
      {"return gcvec.new(1, 2)[0]", "ERROR: test:1: bad argument #2 to '?' (index out of range)"},
      {"local g = gcvec.new(1, 2) g[3] = 1", "ERROR: test:1: bad argument #2 to '?' (index out of range)"},
      {"return gcvec.new(1, 2).x", "ERROR: test:1: bad argument #2 to '?' (number expected, got string)"},
      {"local g = gcvec.new(1, 2) g[1] = 'a'", "ERROR: test:1: bad argument #3 to '?' (number expected, got string)"},
      {"return gcvec.new(1, 2) / 0", "ERROR: test:1: bad argument #2 to '?' (division by zero)"},
      {"return 2 * gcvec.new(1, 2)", "ERROR: test:1: bad argument #1 to '?' (gcvec.vec expected, got number)"},
      {"return gcvec.new(1, 2) + 1", "ERROR: test:1: bad argument #2 to '?' (gcvec.vec expected, got number)"},
      {"return gcvec.dot(gcvec.new(1, 2), vec.new(1, 2))",
       "ERROR: test:1: bad argument #2 to 'dot' (gcvec.vec expected, got vec)"},
      {"return #gcvec.new(1, 2)", "ERROR: test:1: attempt to get length of a userdata value"},
      {"return gcvec.new(1, 2) < gcvec.new(1, 2)", "ERROR: test:1: attempt to compare two userdata values"},
      {"return gcvec.new(1, 2) .. 'x'", "ERROR: test:1: attempt to concatenate a userdata value"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
}

// Vec arithmetic never allocates: a million additions leave the collector's count unchanged.
TEST_F(VecLibrary, MillionAdditionsDoNotAllocate) {
  // Both counts are read inside the chunk, so compiling it is not measured, and the result strings
  // are built only after the second reading. The full collections beforehand settle the heap; the
  // second one can free what finalizers kept alive through the first. The sum is exact in single
  // floats, as each step is a multiple of 0.5 and the totals stay far below 2^23.
  EXPECT_EQ(run("collectgarbage() collectgarbage()\n"
                "local before = collectgarbage('count')\n"
                "local v, d = vec.new(0, 0), vec.new(1, 0.5)\n"
                "for i = 1, 1000000 do v = v + d end\n"
                "local after = collectgarbage('count')\n"
                "return tostring(before == after) .. ' ' .. tostring(v)"),
            "true vec(1000000, 500000)");
}

}  // namespace
