// Precompiled chunks: the header and constant numbering that lua_dump writes, loading them back,
// and the errors for chunks the engine cannot load.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/lua/LuaTestSupport.h"

namespace {

int appendWriter(lua_State*, const void* p, size_t sz, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), sz);
  return 0;
}

// Reads a dumped function (the format this engine writes) and collects the constant type bytes.
struct ChunkReader {
  const std::string& s;
  size_t pos = 12;
  std::vector<int> constantTypes;
  bool ok = true;

  explicit ChunkReader(const std::string& chunk) : s(chunk) {}

  uint32_t u32() {
    if (pos + 4 > s.size()) { ok = false; return 0; }
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = (v << 8) | static_cast<unsigned char>(s[pos + i]);
    pos += 4;
    return v;
  }
  int byte() {
    if (pos >= s.size()) { ok = false; return 0; }
    return static_cast<unsigned char>(s[pos++]);
  }
  void str() { pos += u32(); }
  void function() {
    str();       // source
    u32(); u32();  // line defined, last line defined
    pos += 4;    // nups, numparams, is_vararg, maxstacksize
    uint32_t n = u32();
    pos += 4 * n;  // code
    n = u32();
    for (uint32_t i = 0; i < n && ok; i++) {
      int t = byte();
      constantTypes.push_back(t);
      if (t == 1) pos += 1;
      else if (t == 3) pos += 8;
      else if (t == 5) str();
      else if (t != 0) ok = false;
    }
    n = u32();
    for (uint32_t i = 0; i < n && ok; i++) function();
    n = u32();
    pos += 4 * n;  // line info
    n = u32();
    for (uint32_t i = 0; i < n && ok; i++) { str(); u32(); u32(); }
    n = u32();
    for (uint32_t i = 0; i < n && ok; i++) str();
  }
};

class Dump : public LuaTestSupport::LuaStateTest {
 protected:
  std::string dumpSource(const char* code) {
    EXPECT_EQ(luaL_loadstring(L, code), 0) << lua_tostring(L, -1);
    std::string out;
    EXPECT_EQ(lua_dump(L, appendWriter, &out), 0);
    lua_pop(L, 1);
    return out;
  }

  // Loads a chunk and runs it; returns its first result as text, or the error message.
  std::string loadAndRun(const std::string& chunk, const char* name = "=chunk") {
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), name) != 0) {
      std::string msg = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "LOAD: " + msg;
    }
    if (lua_pcall(L, 0, 1, 0) != 0) {
      std::string msg = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "RUN: " + msg;
    }
    const char* s = lua_tostring(L, -1);
    std::string out = s ? s : "(not a string)";
    lua_pop(L, 1);
    return out;
  }
};

TEST_F(Dump, HeaderBytes) {
  std::string chunk = dumpSource("return 1");
  ASSERT_GE(chunk.size(), 12u);
  const unsigned char expected[12] = {27, 'L', 'u', 'a', 0x51, 0, 1, 4, 4, 4, 8, 0};
  EXPECT_EQ(std::memcmp(chunk.data(), expected, 12), 0);
}

TEST_F(Dump, ConstantTypeNumbers) {
  std::string chunk = dumpSource("local t = {} t.s = 'text' t[1.5] = true t.n = nil return t");
  ChunkReader r(chunk);
  r.function();
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.pos, chunk.size());
  std::vector<int> types = r.constantTypes;
  auto has = [&](int t) { return std::find(types.begin(), types.end(), t) != types.end(); };
  EXPECT_TRUE(has(0));  // nil
  EXPECT_TRUE(has(1));  // boolean
  EXPECT_TRUE(has(3));  // number
  EXPECT_TRUE(has(5));  // string
  EXPECT_FALSE(has(4));
}

TEST_F(Dump, StringDumpRunsUnchanged) {
  const char* code =
      "local function f(a)\n"
      "  local greet = 'hello ' .. a\n"
      "  local t = {x = 'field', [2] = 2.5}\n"
      "  local function inner() return '!' end\n"
      "  return greet .. ' ' .. t.x .. ' ' .. t[2] .. inner()\n"
      "end\n"
      "local g = loadstring(string.dump(f))\n"
      "return f('world') .. '|' .. g('world') .. '|' .. tostring(string.dump(f) == string.dump(g))";
  EXPECT_EQ(loadAndRun(code), "hello world field 2.5!|hello world field 2.5!|true");
}

TEST_F(Dump, DumpedMainChunkKeepsSourceName) {
  ASSERT_EQ(luaL_loadbuffer(L, "local x = nil return x.y", 24, "@origin.lua"), 0);
  std::string chunk;
  ASSERT_EQ(lua_dump(L, appendWriter, &chunk), 0);
  lua_pop(L, 1);
  EXPECT_EQ(loadAndRun(chunk), "RUN: origin.lua:1: attempt to index local 'x' (a nil value)");
}

TEST_F(Dump, CFunctionCannotBeDumped) {
  lua_pushcfunction(L, luaopen_vec);
  std::string out;
  EXPECT_NE(lua_dump(L, appendWriter, &out), 0);
  lua_pop(L, 1);
  EXPECT_EQ(loadAndRun("return select(2, pcall(string.dump, print))"), "unable to dump given function");
}

TEST_F(Dump, WriterErrorStopsDump) {
  ASSERT_EQ(luaL_loadstring(L, "return 'a', 'b', 'c'"), 0);
  int calls = 0;
  auto failing = [](lua_State*, const void*, size_t, void* ud) -> int {
    ++*static_cast<int*>(ud);
    return 7;
  };
  EXPECT_EQ(lua_dump(L, failing, &calls), 7);
  EXPECT_EQ(calls, 1);
  lua_pop(L, 1);
}

TEST_F(Dump, BadChunks) {
  std::string good = dumpSource("return 'constant'");
  ASSERT_EQ(loadAndRun(good), "constant");

  // a string constant with the stock compiler's type number (4) is refused
  ChunkReader r(good);
  r.function();
  ASSERT_TRUE(r.ok);
  std::string stock = good;
  size_t typePos = stock.find(std::string("\x05\x09\x00\x00\x00", 5));
  ASSERT_NE(typePos, std::string::npos);
  stock[typePos] = 4;
  EXPECT_EQ(loadAndRun(stock, "=stock"), "LOAD: stock: bad constant in precompiled chunk");
  EXPECT_EQ(loadAndRun(stock, "@file.luac"), "LOAD: file.luac: bad constant in precompiled chunk");

  std::string badHeader = good;
  badHeader[8] = 8;  // a stock 64-bit compiler's size_t
  EXPECT_EQ(loadAndRun(badHeader, "=h"), "LOAD: h: bad header in precompiled chunk");

  EXPECT_EQ(loadAndRun(good.substr(0, good.size() - 3), "=t"), "LOAD: t: unexpected end in precompiled chunk");
  EXPECT_EQ(loadAndRun(good.substr(0, 6), "=t"), "LOAD: t: unexpected end in precompiled chunk");

  // a forged length does not make the loader reserve memory
  std::string forged = good.substr(0, 12) + std::string("\xff\xff\xff\x7f", 4);
  EXPECT_EQ(loadAndRun(forged, "=f"), "LOAD: f: unexpected end in precompiled chunk");
}

TEST_F(Dump, ChunkWithoutStringsFromPlainFormatLoads) {
  // numbers, booleans and nil have the same type numbers as the stock format
  std::string chunk = dumpSource("local t = {} t[1] = 2.5 t[2] = true return t[1] + 1");
  ChunkReader r(chunk);
  r.function();
  ASSERT_TRUE(r.ok);
  for (int t : r.constantTypes) EXPECT_NE(t, 5);
  ASSERT_EQ(luaL_loadbuffer(L, chunk.data(), chunk.size(), "=n"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 3.5);
  lua_pop(L, 1);
}

// The table constructor's store must find the table that NEWTABLE made in its register.
TEST_F(Dump, ListStoreWithoutItsTableIsRefused) {
  std::string chunk = dumpSource("local a, b = 1, 2 local t = {a, b} return #t");
  ASSERT_EQ(loadAndRun(chunk, "=c"), "2");
  ChunkReader r(chunk);
  r.str();
  r.u32();
  r.u32();
  r.pos += 4;
  uint32_t n = r.u32();
  size_t codePos = r.pos;
  bool patched = false;
  for (uint32_t k = 0; k < n; k++) {
    size_t p = codePos + 4 * k;
    uint32_t ins = 0;
    for (int i = 3; i >= 0; i--) ins = (ins << 8) | static_cast<unsigned char>(chunk[p + i]);
    if ((ins & 0x3F) == 10) {  // NEWTABLE A B C -> LOADNIL A A
      uint32_t a = (ins >> 6) & 0xFF;
      uint32_t loadnil = 3u | (a << 6) | (a << 23);
      for (int i = 0; i < 4; i++) chunk[p + i] = static_cast<char>(loadnil >> (8 * i));
      patched = true;
    }
  }
  ASSERT_TRUE(patched);
  EXPECT_EQ(loadAndRun(chunk, "=c"), "LOAD: c: bad code in precompiled chunk");
}

TEST_F(Dump, ForgedInstructionsAreRefused) {
  std::string chunk = dumpSource("local a = 1 return a");
  // the first instruction (LOADK 0 0) follows the header and the function's fixed fields
  ChunkReader r(chunk);
  r.pos = 12;
  r.str();
  r.u32();
  r.u32();
  r.pos += 4;
  uint32_t n = r.u32();
  ASSERT_GE(n, 2u);
  size_t codePos = r.pos;
  auto patch = [&](uint32_t ins) {
    std::string c = chunk;
    for (int i = 0; i < 4; i++) c[codePos + i] = static_cast<char>(ins >> (8 * i));
    return c;
  };
  // LOADK into register 200 (beyond the frame)
  EXPECT_EQ(loadAndRun(patch(1u | (200u << 6)), "=c"), "LOAD: c: bad code in precompiled chunk");
  // LOADK of constant 1000
  EXPECT_EQ(loadAndRun(patch(1u | (1000u << 14)), "=c"), "LOAD: c: bad code in precompiled chunk");
  // JMP far outside the code
  EXPECT_EQ(loadAndRun(patch(22u | (static_cast<uint32_t>(131071 + 5000) << 14)), "=c"),
            "LOAD: c: bad code in precompiled chunk");
  // opcode 60 does not exist
  EXPECT_EQ(loadAndRun(patch(60u), "=c"), "LOAD: c: bad code in precompiled chunk");
  EXPECT_EQ(loadAndRun(chunk, "=c"), "1");
}

}  // namespace
