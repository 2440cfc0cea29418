// The compiler emits the same function prototypes as the reference compiler (luac5.1): the same
// instruction words, constants in the same order, nested functions, line information, local
// variable ranges and upvalue names. The reference's precompiled chunk is read back (its own
// header sizes, strings tagged 4) and compared, function by function, with the prototypes this
// engine builds in memory, and with what the engine's chunk writer makes of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "script/lua/LuaTestSupport.h"

#include "lx_load.h"
#include "lx_opcodes.h"
#include "lx_state.h"

namespace {

// The compiler's prototypes are compared field by field with the reference's.
using namespace Lx;

// Serves three purposes: haveReference() probes it, referenceCompile() runs it, and compareFile()
// strips it from the front of error messages. The last works because luac begins its messages with
// the name it was started under, so all three must keep using the same string.
const char* const kLuac = "/usr/bin/luac5.1";

// Holds a constant by value, so it stays valid after the state that made it is gone. Only the
// member that matches 'type' is filled; the others keep their defaults, and list() prints just the
// one that counts.
struct ConstImage {
  int type = 0;  // 0 nil, 1 boolean, 3 number, 5 string
  double n = 0;
  bool b = false;
  std::string s;
};

// The range is counted in instructions, in the form both compilers store it.
struct LocalImage {
  std::string name;
  int startpc = 0, endpc = 0;
};

// One function with its nested functions held by value in 'p', so an image is a complete tree that
// owns all its data. Both sides of a comparison are brought into this form first: ChunkReader
// fills it from bytes, imageOf() from a prototype in memory.
struct FunctionImage {
  std::string source;
  int linedefined = 0, lastlinedefined = 0;
  int nups = 0, numparams = 0, isVararg = 0, maxstack = 0;
  std::vector<uint32_t> code;
  std::vector<ConstImage> k;
  std::vector<FunctionImage> p;
  std::vector<int> lineinfo;
  std::vector<LocalImage> locals;
  std::vector<std::string> upvalues;
};

// Reads a 5.1 precompiled chunk whose sizes come from its header; 'stringTag' is the type byte
// of string constants (4 for the reference, 5 for this engine).
class ChunkReader {
public:
  // Keeps a reference to 'data', not a copy: the string must outlive the reader.
  ChunkReader(const std::string& data, int stringTag) : d(data), strTag(stringTag) {}

  // The header is 12 bytes. The int and size_t widths are taken from it because the two writers
  // may differ there, while instructions must be 4 bytes and numbers 8, since function() reads
  // them with these widths fixed.
  bool read(FunctionImage& out) {
    if (d.size() < 12 || d.compare(0, 4, "\033Lua") != 0 || d[4] != 0x51) return fail("bad header");
    sizeInt = d[7];
    sizeSize = d[8];
    if (d[9] != 4 || d[10] != 8) return fail("unexpected instruction or number size");
    pos = 12;
    function(out, "");
    // A count or width that was misread usually leaves the position somewhere other than the end.
    // If an earlier read has already failed, this call changes nothing, because fail() keeps the
    // first message.
    if (pos != d.size()) fail("trailing bytes");
    return ok;
  }
  std::string error;

private:
  // Only the first failure is recorded, as later ones tend to be its consequences. It returns
  // false so that read() can report and leave in one statement.
  bool fail(const char* msg) {
    if (ok) error = msg;
    ok = false;
    return false;
  }
  // Reads n bytes, least significant first: 2C 01 00 00 gives 0x12C, that is 300. When too few
  // bytes are left it returns 0 and does not move, so callers can go on to their next check of
  // 'ok' without reading outside the data.
  uint64_t unsignedOf(int n) {
    if (pos + size_t(n) > d.size()) {
      fail("truncated");
      return 0;
    }
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; i--) v = (v << 8) | static_cast<unsigned char>(d[pos + size_t(i)]);
    pos += size_t(n);
    return v;
  }
  // The step through int32_t restores the sign of a 4-byte value: FF FF FF FF becomes -1.
  int integer() { return static_cast<int>(static_cast<int32_t>(unsignedOf(sizeInt))); }
  int byte() { return static_cast<int>(unsignedOf(1)); }
  // The stored length counts the trailing zero, so an empty string has length 1 and length 0 means
  // that no string is there. In that case 's' is left alone and the result is false, which
  // function() uses to tell an absent source from an empty one.
  bool string(std::string& s) {
    uint64_t n = unsignedOf(sizeSize);
    if (n == 0) return false;
    if (pos + n > d.size()) {
      fail("truncated string");
      return false;
    }
    s.assign(d, pos, size_t(n - 1));  // without the trailing zero
    pos += size_t(n);
    return true;
  }
  // Reads one function and, through recursion, those nested in it. The fields have no markers, so
  // the order of the reads is the format itself; moving or skipping one would shift everything
  // after it.
  void function(FunctionImage& f, const std::string& parentSource) {
    // A chunk leaves out the source of a nested function when it equals its parent's, whereas a
    // prototype in memory carries its own. Filling it in here lets the two listings agree.
    if (!string(f.source)) f.source = parentSource;
    f.linedefined = integer();
    f.lastlinedefined = integer();
    f.nups = byte();
    f.numparams = byte();
    f.isVararg = byte();
    f.maxstack = byte();
    int n = integer();
    // Testing 'ok' in this loop and the ones below bounds a nonsensical count: the first read past
    // the end clears 'ok' and the loop stops, however large n is. A negative n gives no rounds.
    for (int i = 0; i < n && ok; i++) f.code.push_back(static_cast<uint32_t>(unsignedOf(4)));
    n = integer();
    for (int i = 0; i < n && ok; i++) {
      ConstImage c;
      int t = byte();
      if (t == 0) {
        c.type = 0;
      } else if (t == 1) {
        c.type = 1;
        c.b = byte() != 0;
      } else if (t == 3) {
        c.type = 3;
        uint64_t bits = unsignedOf(8);
        // Copying the bits keeps the number exact, including the sign of a zero and the bits of a
        // NaN, which list() prints in hexadecimal.
        memcpy(&c.n, &bits, 8);
      } else if (t == strTag) {
        // Both string tags end up as type 5, the number a string has in the engine's own values,
        // so the difference between the two formats does not reach the listings.
        c.type = 5;
        string(c.s);
      } else {
        fail("unknown constant tag");
      }
      f.k.push_back(c);
    }
    n = integer();
    for (int i = 0; i < n && ok; i++) {
      // The element is added first and filled in place. The recursion only grows the vectors
      // inside that new element, so the reference from back() stays valid until the next round.
      f.p.emplace_back();
      function(f.p.back(), f.source);
    }
    n = integer();
    for (int i = 0; i < n && ok; i++) f.lineinfo.push_back(integer());
    n = integer();
    for (int i = 0; i < n && ok; i++) {
      LocalImage l;
      string(l.name);
      l.startpc = integer();
      l.endpc = integer();
      f.locals.push_back(l);
    }
    n = integer();
    for (int i = 0; i < n && ok; i++) {
      std::string s;
      string(s);
      f.upvalues.push_back(s);
    }
  }

  const std::string& d;
  int strTag;
  // Placeholders until read() replaces them with the widths from the header.
  int sizeInt = 4, sizeSize = 8;
  size_t pos = 0;
  // Once false it stays false, so a reader serves for a single read().
  bool ok = true;
};

// Takes the length from the string record, so zero bytes inside a Lua string survive. A null
// pointer becomes visible text and shows up as a difference in the listing.
std::string tsText(const TString* ts) { return ts ? std::string(getstr(ts), ts->len) : std::string("(null)"); }

// Deep copy of a prototype into the common form. The state must still hold the function while this
// runs; afterwards the image no longer depends on it.
FunctionImage imageOf(const Proto* f) {
  FunctionImage img;
  img.source = tsText(f->source);
  img.linedefined = f->linedefined;
  img.lastlinedefined = f->lastlinedefined;
  img.nups = f->nups;
  img.numparams = f->numparams;
  img.isVararg = f->is_vararg;
  img.maxstack = f->maxstacksize;
  // The size fields cover the whole array, so slots allocated but not used at its end would appear
  // as extra entries and fail the comparison. The same goes for the constants and the debug arrays
  // below.
  img.code.assign(f->code, f->code + f->sizecode);
  for (int i = 0; i < f->sizek; i++) {
    ConstImage c;
    const TValue* o = &f->k[i];
    // The type number is copied as it is; list() prints one that it does not know as "type N"
    // instead of dropping it.
    c.type = o->tt;
    if (ttisboolean(o)) c.b = bvalue(o) != 0;
    if (ttisnumber(o)) c.n = nvalue(o);
    if (ttisstring(o)) c.s = tsText(rawtsvalue(o));
    img.k.push_back(c);
  }
  for (int i = 0; i < f->sizep; i++) img.p.push_back(imageOf(f->p[i]));
  img.lineinfo.assign(f->lineinfo, f->lineinfo + f->sizelineinfo);
  for (int i = 0; i < f->sizelocvars; i++)
    img.locals.push_back({tsText(f->locvars[i].varname), f->locvars[i].startpc, f->locvars[i].endpc});
  for (int i = 0; i < f->sizeupvalues; i++) img.upvalues.push_back(tsText(f->upvalues[i]));
  return img;
}

// Keeps each string on one line of the listing, which linesOf() and firstDifference() depend on: a
// newline becomes \010. The backslash is escaped too, as \092, so that it cannot be confused with
// an escape. Going through unsigned char keeps bytes above 127 positive, so they take three
// digits.
std::string escaped(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += char(c);
    } else {
      char b[8];
      snprintf(b, sizeof b, "\\%03d", c);
      out += b;
    }
  }
  return out;
}

// A readable listing, so that a difference shows where the two compilers part.
void list(const FunctionImage& f, const std::string& path, std::ostringstream& o) {
  o << "function " << path << " <" << escaped(f.source) << ":" << f.linedefined << "," << f.lastlinedefined
    << "> nups=" << f.nups << " params=" << f.numparams << " vararg=" << f.isVararg << " stack=" << f.maxstack
    << "\n";
  // The raw word is printed beside the decoded fields, and it alone decides equality. B and C
  // share their bits with Bx and sBx, so for a given instruction only some of the decoded fields
  // mean anything.
  for (size_t i = 0; i < f.code.size(); i++) {
    Instruction ins = f.code[i];
    OpCode op = ins_op(ins);
    char b[160];
    // A missing line entry shows as -1 and is never read; the size check after the loop then
    // reports the mismatch.
    int line = i < f.lineinfo.size() ? f.lineinfo[i] : -1;
    // Not every word is an instruction: the extra word after a SETLIST, as bigList() provokes, is
    // decoded here as if it were one. The bound keeps such a value from indexing outside the name
    // table.
    const char* name = int(op) < LX_NUM_OPCODES ? lx_opnames[op] : "?";
    snprintf(b, sizeof b, "  %4zu [%d] %08" PRIx32 " %-9s A=%d B=%d C=%d Bx=%d sBx=%d\n", i + 1, line, ins, name,
             ins_a(ins), ins_b(ins), ins_c(ins), ins_bx(ins), ins_sbx(ins));
    o << b;
  }
  if (f.lineinfo.size() != f.code.size()) o << "  lineinfo size " << f.lineinfo.size() << "\n";
  for (size_t i = 0; i < f.k.size(); i++) {
    const ConstImage& c = f.k[i];
    o << "  k" << i << " ";
    if (c.type == 0) o << "nil";
    if (c.type == 1) o << (c.b ? "true" : "false");
    if (c.type == 3) {
      uint64_t bits;
      // Decimal text alone would not separate every pair of values, so the bits are printed as
      // well: 1.5 gives "1.5 (3ff8000000000000)".
      memcpy(&bits, &c.n, 8);
      char b[64];
      snprintf(b, sizeof b, "%.17g (%016" PRIx64 ")", c.n, bits);
      o << b;
    }
    if (c.type == 5) o << "\"" << escaped(c.s) << "\"";
    if (c.type != 0 && c.type != 1 && c.type != 3 && c.type != 5) o << "type " << c.type;
    o << "\n";
  }
  for (const LocalImage& l : f.locals) o << "  local " << l.name << " " << l.startpc << " " << l.endpc << "\n";
  for (const std::string& u : f.upvalues) o << "  upvalue " << u << "\n";
  // The path tells nested functions apart: main.0.2 is the third function inside the first
  // function of the main chunk.
  for (size_t i = 0; i < f.p.size(); i++) list(f.p[i], path + "." + std::to_string(i), o);
}

std::string listing(const FunctionImage& f) {
  std::ostringstream o;
  list(f, "main", o);
  return o.str();
}

using LuaTestSupport::allocate;
using LuaTestSupport::readString;
using LuaTestSupport::StringReader;

// The chunk writer delivers its output in pieces, which are joined here. Returning 0 tells it to
// go on.
int appendWriter(lua_State*, const void* p, size_t sz, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), sz);
  return 0;
}

// Owns one Lua state that is reused for many files, so compile() must leave the stack as it found
// it. It is passed by reference because a copy would close the same state twice.
class Engine {
public:
  Engine() : L(lua_newstate(allocate, nullptr)) {}
  ~Engine() { lua_close(L); }
  // Compiles; on success fills 'image' (and 'dumped' with the chunk writer's output).
  int compile(const std::string& text, const std::string& chunkname, FunctionImage& image, std::string& message,
              std::string* dumped) {
    // The reader only points at 'text', which has to stay alive until lua_load returns.
    StringReader r{&text};
    int status = lua_load(L, readString, &r, chunkname.c_str());
    if (status != 0) {
      message = ttisstring(L->top - 1) ? svalue(L->top - 1) : "(no message)";
    } else {
      // On success the loaded function is on top of the stack, and being there is what keeps its
      // prototype from being collected. The copy and the dump therefore both come before the pop.
      const Proto* p = clvalue(L->top - 1)->p;
      image = imageOf(p);
      if (dumped) lx_dump(L, p, appendWriter, dumped, 0);
    }
    // lua_load leaves exactly one value in either case, the function or the message, so a single
    // pop restores the stack for the next file.
    L->top--;
    return status;
  }
  lua_State* L;
};

// Compiles the file with the reference compiler; false (with its message) when it refuses it.
bool referenceCompile(const std::string& path, const TestSupport::TempDir& dir, FunctionImage& image,
                      std::string& message) {
  std::string out = dir.file("luac.out");
  // Every file is compiled to the same output name. Removing the old one ensures that a chunk from
  // the previous file is not read as the result for this one.
  unlink(out.c_str());
  // Debug information is kept because the option that strips it is not given; without it the
  // lines, locals and upvalue names could not be compared.
  TestSupport::ChildResult r = TestSupport::runChild(kLuac, {"-o", out, path}, dir.path());
  if (r.exitCode != 0) {
    message = r.err;
    return false;
  }
  std::string bytes = TestSupport::readFile(out);
  ChunkReader reader(bytes, 4);
  // A chunk that cannot be read counts as a refusal. If the engine accepts the file, the verdicts
  // in compareFile() differ and this message is printed with the failure.
  if (!reader.read(image)) {
    message = "cannot read the reference chunk: " + reader.error;
    return false;
  }
  return true;
}

std::vector<std::string> linesOf(const std::string& s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Empty when equal; else the first differing line of the two listings with some context.
std::string firstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  std::vector<std::string> a = linesOf(expected), b = linesOf(actual);
  // Index of the first differing line. When one listing is the beginning of the other, it stops at
  // the length of the shorter one.
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  std::ostringstream o;
  size_t from = i >= 6 ? i - 6 : 0;
  o << "listings differ at line " << i + 1 << "\n--- expected\n";
  for (size_t j = from; j < std::min(a.size(), i + 4); j++) o << (j == i ? "> " : "  ") << a[j] << "\n";
  o << "--- actual\n";
  for (size_t j = from; j < std::min(b.size(), i + 4); j++) o << (j == i ? "> " : "  ") << b[j] << "\n";
  return o.str();
}

// Compares both compilers on one source file; true when the reference accepted it.
bool compareFile(Engine& engine, const std::string& path, const TestSupport::TempDir& dir) {
  SCOPED_TRACE(path);
  FunctionImage ref, mine;
  std::string refMessage, myMessage, dumped;
  bool refOk = referenceCompile(path, dir, ref, refMessage);
  std::string text = TestSupport::readFile(path);
  // The newline itself stays, so the remaining lines keep their numbers. A file with nothing but a
  // '#' line has no newline to find; the minimum then erases it whole.
  if (!text.empty() && text[0] == '#') text.erase(0, std::min(text.find('\n'), text.size()));  // as the file loader does
  // luac names its chunk "@" plus the path it was given. The engine must get the same name, since
  // it appears in every source field and in the messages.
  int status = engine.compile(text, "@" + path, mine, myMessage, &dumped);
  EXPECT_EQ(refOk, status == 0) << "reference: " << refMessage << "\nengine: " << myMessage;
  // With different verdicts one of the images is empty, and comparing them would only bury the
  // real failure under a long listing.
  if (refOk != (status == 0)) return refOk;
  if (!refOk) {
    // both refuse it: with the same message ("luac5.1: " before it, a newline after it)
    std::string expected = refMessage;
    const std::string prefix = std::string(kLuac) + ": ";
    if (expected.rfind(prefix, 0) == 0) expected.erase(0, prefix.size());
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(expected, myMessage);
    return false;
  }
  // Comparing with an empty string makes a failure print the excerpt of the difference in place of
  // two whole listings.
  EXPECT_EQ("", firstDifference(listing(ref), listing(mine)));
  // The chunk writer's output holds the same function.
  FunctionImage reread;
  ChunkReader reader(dumped, 5);
  EXPECT_TRUE(reader.read(reread)) << reader.error;
  // The reread chunk is held against the engine's own prototypes, not the reference's, so a
  // failure here points at the chunk writer and not at the compiler.
  EXPECT_EQ("", firstDifference(listing(mine), listing(reread))) << "after the chunk writer";
  // The result speaks only of acceptance. Differences have been reported by the expectations above
  // and do not change it.
  return true;
}

bool haveReference() { return access(kLuac, X_OK) == 0; }

// Looks at one folder without descending into it, and gives an empty list if it cannot be opened.
// The names are sorted because readdir promises no order.
std::vector<std::string> luaFilesIn(const std::string& dirPath) {
  std::vector<std::string> files;
  if (DIR* d = opendir(dirPath.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".lua") == 0) files.push_back(dirPath + "/" + n);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Snippets that exercise the code generator's corners.
const char* const kSnippets[] = {
  // locals, nil runs, multiple assignment
  "local a, b, c\nlocal d = nil\nlocal e, f = 1\nlocal g, h = f(), 2, 3\n",
  "local a, b = ...\nlocal t = {...}\nprint(...)\nreturn ...\n",
  "a, b, c = 1\nx, y = y, x\nlocal t = {}\nlocal i = 1\ni, t[i] = i + 1, 20\nt[i], i = 1, 2\n",
  "local a; a, a.x = 1, 2\nlocal b, c = {}, 1; b[c], c = c, b\n",
  // constant folding and its limits
  "local x = 1 + 2 * 3 - 4 / 2\nlocal y = 2 ^ 10 % 7\nlocal z = -(-3)\nlocal w = 1 / 0\nlocal v = 0 / 0\n"
  "local u = 5 % 0\nlocal s = -0\nlocal r = 0\nlocal q = - - 2\nlocal m = #\"abc\"\n",
  "local a = -nil\n", "local a = -true\n", "local a = -false\n", "local a = -'2'\n", "local a = -{}\n",
  "local a = not nil\nlocal b = not 1\nlocal c = not not x\nlocal d = not (x == y)\n",
  // logical expressions and the values they carry
  "local a = x and y\nlocal b = x or y\nlocal c = x and y or z\nlocal d = (x or y) and z\n",
  "local a = x and true\nlocal b = x or false\nlocal c = nil and x\nlocal d = false or x\nlocal e = 1 and x\n",
  "print(((1 or false) and true) or false)\nprint(((nil and true) or false) and true)\n",
  "local a = x == y\nlocal b = x ~= 1\nlocal c = 1 < x\nlocal d = x >= 2\nlocal e = x > y and y <= z\n",
  "if x then a() elseif y then b() else c() end\nif not x then end\nif x and y or z then d() end\n",
  "if x == nil then a() end\nif nil then b() end\nif true then c() end\nif 1 then d() end\n",
  "while x do x = x.next end\nwhile true do if y then break end end\nrepeat x = x + 1 until x > 10\n",
  "repeat local a = 1; f(function() return a end) until a\n",
  "repeat local a = 1; if a then break end until false\n",
  "while x do local a; f(function() return a end); if a then break end end\n",
  // loops
  "for i = 1, 10 do print(i) end\nfor i = 10, 1, -1 do end\nfor i = x, y, z do local j = i end\n",
  "for k, v in pairs(t) do print(k, v) end\nfor a, b, c, d in f() do end\nfor x in a, b, c, d do end\n",
  "for i = 1, 3 do local x = i; f(function() return x + i end) end\n",
  // calls, methods, tail calls, varargs in the middle
  "f()\nf(1, 2, 3)\nf(g())\nf(g(), 1)\nf(...)\no:m(1)\no.a.b:c 'x'\nf{1, 2}\nf 's'\n",
  "return f(x)\n", "return o:m()\n", "return (f(x))\n", "return 1, f()\n", "return\n", "return;\n",
  "local function f(...) local a, b = ... return select('#', ...) end\n",
  "function g(a, b, ...) return arg end\nfunction h(...) return ... end\n",
  // tables
  "local t = {1, 2, 3, x = 1, [y] = 2, 'a'; f()}\nlocal u = {f(), g()}\nlocal v = {...}\nlocal w = {}\n",
  "local t = {[1] = 1, [2] = 2, n = 2}\nlocal u = {{}, {{}}, x = {y = {}}}\n",
  // concatenation chains
  "local s = a .. b .. c .. d\nlocal t = (a .. b) .. c\nlocal u = a .. (b .. c) .. 'x' .. 1\n",
  // functions, upvalues, closing
  "local a = 1\nlocal function f() a = a + 1 return a end\nfunction t.x.y:z(p) return self, p, a end\n",
  "local a, b\ndo local c = 1; g = function() return a, b, c end end\n",
  "local x\nfunction f() local y\n return function() return x, y end end\n",
  "do local a; local function g() return a end end\ndo local b end\n",
  // scanning: numbers, strings, long brackets, comments, line ends
  "local a = 0x10 + 0XfF + 1e3 + 1.5e-2 + .5 + 3. + 2E+2\nlocal b = 'a\\tb\\0c\\065\\1234\\\\\\'\\\"'\n"
  "local c = [[\nfirst\nsecond]] .. [==[ ]] ]=] ]==]\n--[[ long\ncomment ]] local d = 1 --[=[ x ]=] + 2\n"
  "-- short comment\nlocal e = \"a\\\nb\"\n",
  "local a = 1\r\nlocal b = 2\n\rlocal c = 3\r\rlocal d = 4\n",
  "#!/bin/false is not skipped by the compiler itself\n",
  // line information of expressions spread over lines
  "local t = f(\n1,\n2\n)\nlocal u = a\n.b\n.c(\n)\nlocal v = x\n+\ny\n*\nz\n",
  "function f(\na,\nb\n)\nreturn\na\nend\nlocal x = {\n1,\n2,\nk =\n3\n}\n",
  // assignments of every target kind, upvalues two levels out
  "local a\nlocal function f()\n local function g() a = 1; b = 2; a.x, a[1], a[a] = 1, 2, 3 end\n return g\nend\n",
  "local a = a\nlocal b, c = c, b\nx.y.z = x.y\nx[1][2] = x[2][1]\n",
  "local t = {f(), nil}\nlocal u = {[1] = 1, 2, nil, [3] = 3}\nlocal v = {f(), g(), h()}\n",
  "local a = 1 < 2\nlocal b = not 1 == 2\nlocal c = 'a' .. 1 .. 2\nlocal d = 2 ^ -1\nlocal e = -x ^ 2\n",
  "while a and b or c do a = a - 1 end\nrepeat until not (a or b) and c\n",
  "if a then return end\ndo return end\n",
  "do local a, b = 1, 2; if a then return a, b end end\nlocal function f() return f() end\n",
  "for i = 1.5, 10.25, 0.5 do end\nfor i = -1, -10, -2 do local a, b, c end\n",
  "local s = 'x' local n = 1 local t = {s = s, [s] = n, n, s}\n",
  "local a = {}; a.f = function(self, ...) return ... end; a:f(1, 2)\nreturn a:f(...)\n",
  "local f = function() end\nlocal g = function(a) end\nlocal h = function(a, b, ...) end\n",
  "print((...))\nprint(select(2, ...))\nlocal a, b = (f())\n",
  "return function(...) local arg = 1 return arg end\n",
  "local x = #t + #'s'\nlocal y = -#t\nlocal z = not #t\n",
  "local a, b, c, d = 1, 2\nlocal e, f = g(), h()\na, b, c = d()\na, b = 1, 2, 3, 4\n",
  "a.b.c.d.e = 1\na['b']['c'] = 2\na[1 + 2] = a[3 - 1]\n",
  // globals and fields with many constants (RK overflow past 255 constants)
  nullptr,  // generated below
};

// Each of the 300 lines adds two constants, a name and a number, at indices 2i and 2i + 1. So i =
// 127 takes 254 and 255, and from i = 128 on the operands no longer fit in an instruction and must
// be loaded into registers. The statements after the loop reuse constants from both sides of that
// border: 1.5 sits at index 3, 299.5 at 599.
std::string manyConstants() {
  std::string s = "local t = {}\n";
  for (int i = 0; i < 300; i++) s += "t.k" + std::to_string(i) + " = " + std::to_string(i) + ".5\n";
  s += "local x = t.k1 + 1.5\nt[t] = 'k299'\nlocal y = x == 299.5\nt.z = nil; t.w = true\n"
       "t:newmethod(1.25, 'arg')\nlocal z = {newkey = 7.75, [8.5] = 'v'}\nif x < 9.5 and g then print(-x, 'q' .. x) end\n"
       "for i = 10.5, 20.5, 0.25 do end\nreturn t.k0, 1e300\n";
  return s;
}

// List items are stored in batches of 50. The first table has 120 and then an open call, so the
// last batch has a length known only at run time. The second mixes in named fields, which do not
// count towards a batch: its 60 items make one full batch and ten left over.
std::string manyItems() {
  std::string s = "local t = {";
  for (int i = 0; i < 120; i++) s += std::to_string(i) + ", ";
  s += "f()}\nlocal u = {";
  for (int i = 0; i < 60; i++) s += "x" + std::to_string(i) + " = 1, " + std::to_string(i) + ", ";
  return s + "}\n";
}

// Sits exactly on both limits, as the function itself is the 200th local. One more of either would
// be refused by the engine.
std::string limits() {
  // 199 locals and a local function, 60 upvalues
  std::string s = "local a0";
  for (int i = 1; i < 199; i++) s += ", a" + std::to_string(i);
  s += "\nlocal function f()\n  return a0";
  for (int i = 1; i < 60; i++) s += " + a" + std::to_string(i);
  return s + "\nend\n";
}

std::string bigList() {
  // more than 511 flushes of 50 items: SETLIST takes an extra word
  std::string s = "local t = {";
  // 26000 items make 520 batches; up to 25550 items the batch number would still fit in the
  // instruction.
  for (int i = 0; i < 26000; i++) s += "1,";
  return s + "}\n";
}

// Each round nests twice, once for the parenthesis and once for the right operand of '+', so 90
// rounds stay just below the limit of 200 syntax levels. Each pending 'a' also holds a register
// until the innermost sum is done.
std::string deepExpression() {
  std::string s = "local x = ";
  for (int i = 0; i < 90; i++) s += "(a + ";
  s += "1";
  for (int i = 0; i < 90; i++) s += ")";
  return s + "\n";
}

// Random programs (fixed seed) that mix the expression and statement forms, for corners the
// hand-written snippets miss.
class ProgramGenerator {
public:
  // The seed fixes the sequence of the engine, but the standard leaves the distributions to the
  // library, so another standard library may produce other programs.
  explicit ProgramGenerator(unsigned seed) : rng(seed) {}

  // The programs are only compiled, never run, so endless loops and operations on wrong types do
  // no harm. They do have to be valid syntax, and the final return stands last because Lua allows
  // nothing after it.
  std::string program() {
    std::string s = "local a, b, c, x, y = ...\nlocal t, o = {}, {}\n";
    int n = pick(5, 15);
    for (int i = 0; i < n; i++) s += statement(0) + "\n";
    return s + "return " + expr(0) + ", " + expr(0) + "\n";
  }

private:
  std::mt19937 rng;
  // Both ends are included, which is why oneOf() passes N - 1.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  double chance() { return std::uniform_real_distribution<double>(0, 1)(rng); }
  template <size_t N> const char* oneOf(const char* const (&v)[N]) { return v[size_t(pick(0, int(N) - 1))]; }

  // Every entry must be valid wherever an expression may stand. That holds for "..." because
  // generated expressions are placed only in the main chunk and in q, which both take variable
  // arguments.
  std::string atom() {
    static const char* const atoms[] = {"nil", "true", "false", "1", "0", "2.5", "\"s\"", "a", "b", "c", "g",
                                        "h.f", "t[1]", "t[a]", "f()", "f(a)", "(f())", "...", "#t", "-a", "-2",
                                        "not a", "{}", "{1, a}", "o:m(1)"};
    return oneOf(atoms);
  }
  std::string expr(int d) {
    // From depth 4 on only atoms are produced, which bounds the recursion.
    if (d > 3 || chance() < 0.3) return atom();
    double r = chance();
    if (r < 0.15) return "not " + expr(d + 1);
    // The space is needed: a minus directly before "-a" would give "--a" and turn the rest of the
    // line into a comment.
    if (r < 0.2) return "- " + expr(d + 1);
    if (r < 0.3) return "(" + expr(d + 1) + ")";
    static const char* const ops[] = {"and", "or", "and", "or", "==", "~=", "<", "<=", ">", ">=", "+", "-",
                                      "*", "/", "%", "^", ".."};
    // Operands are joined without parentheses, so the compilers group them by precedence, which is
    // part of what is compared. Left side and operator are drawn in statements of their own to fix
    // the order of the random draws, since the order of evaluation inside a concatenation is
    // unspecified.
    std::string left = expr(d + 1);
    std::string op = oneOf(ops);
    return left + " " + op + " " + expr(d + 1);
  }
  std::string name() {
    static const char* const names[] = {"a", "b", "c", "x", "y"};
    return oneOf(names);
  }
  std::string block(int d, bool loop) {
    std::string s;
    int n = pick(0, 3);
    for (int i = 0; i < n; i++) s += statement(d) + "\n";
    // Lua 5.1 accepts break and return only as the last statement of a block, so each gets a small
    // block of its own. For return this matters in q, where more code follows. Callers pass loop =
    // true only for the direct body of a loop, so no break lands inside a function without one.
    if (loop && chance() < 0.3) s += "if " + expr(0) + " then break end\n";
    if (chance() < 0.2) s += "do return " + expr(0) + " end\n";
    return s;
  }
  std::string statement(int d) {
    double r = chance();
    // Deeper than two blocks, r stays below 0.5, which rules out loops and functions. An if
    // remains possible with a chance of one in ten; its three blocks hold 4.5 statements on
    // average, so each leads to about 0.45 further ones and the nesting dies out.
    if (d > 2) r *= 0.5;
    if (r < 0.15) return "local " + name() + " = " + expr(0);
    if (r < 0.25) {
      static const char* const targets[] = {"t[a]", "g", "b", "h.f"};
      std::string first = name(), second = oneOf(targets), e1 = expr(0);
      return first + ", " + second + " = " + e1 + ", " + expr(0);
    }
    if (r < 0.35) {
      static const char* const targets[] = {"a", "b", "c", "x", "y", "g", "t[b]", "t.x"};
      std::string target = oneOf(targets);
      return target + " = " + expr(0);
    }
    if (r < 0.45) {
      std::string e1 = expr(0);
      return "f(" + e1 + ", " + expr(0) + ")";
    }
    if (r < 0.55) {
      std::string c1 = expr(0), b1 = block(d + 1, false), c2 = expr(0), b2 = block(d + 1, false);
      return "if " + c1 + " then\n" + b1 + "elseif " + c2 + " then\n" + b2 + "else\n" + block(d + 1, false) + "end";
    }
    if (r < 0.62) {
      std::string c = expr(0);
      return "while " + c + " do\n" + block(d + 1, true) + "end";
    }
    if (r < 0.68) {
      std::string e = expr(0), b = block(d + 1, true);
      // The condition uses z, a local of the loop body, because in Lua the scope of the body
      // extends through the until expression.
      return "repeat local z = " + e + "\n" + b + "until " + expr(0) + " or z";
    }
    if (r < 0.74) {
      std::string e1 = expr(0), e2 = expr(0);
      return "for i = " + e1 + ", " + e2 + " do\n" + block(d + 1, true) + "end";
    }
    if (r < 0.8) {
      std::string e = expr(0);
      return "for k, v in " + e + " do\n" + block(d + 1, true) + "end";
    }
    // The inner function reaches r and p in q directly, but 'a' normally lies outside q and has to
    // be passed through it as an upvalue.
    if (r < 0.86) return "local function q(p, ...) local r = p\n" + block(d + 1, false) + "return function() return r, p, a end end";
    if (r < 0.92) {
      std::string n1 = name(), n2 = name(), e = expr(0);
      return "do local " + n1 + ", " + n2 + " = " + e + "\n" + block(d + 1, false) + "end";
    }
    std::string s = "t = {";
    // The third item is a named field, the fourth a computed key and the other four are
    // positional. The trailing comma is legal and does not stop a call in the last place from
    // delivering all its results.
    for (int i = 0; i < 6; i++) s += (i == 2 ? "k = " : i == 3 ? "[" + expr(0) + "] = " : "") + expr(0) + ", ";
    return s + "}";
  }
};

}  // namespace

TEST(ParseBytecode, CorpusMatchesReferenceCompiler) {
  if (!haveReference()) GTEST_SKIP() << "luac5.1 is not installed";
  TestSupport::TempDir dir;
  Engine engine;
  std::vector<std::string> files = luaFilesIn(std::string(PLAXOR_SOURCE_DIR) + "/tests/script/lua/corpus");
  // Without this an empty or misplaced corpus folder would pass with nothing compared.
  ASSERT_FALSE(files.empty());
  // The result is ignored on purpose: a file that both compilers refuse with the same message is a
  // match as well.
  for (const std::string& f : files) compareFile(engine, f, dir);
}

TEST(ParseBytecode, SnippetsMatchReferenceCompiler) {
  if (!haveReference()) GTEST_SKIP() << "luac5.1 is not installed";
  TestSupport::TempDir dir;
  Engine engine;
  std::vector<std::string> sources;
  for (const char* s : kSnippets)
    if (s) sources.push_back(s);
  sources.push_back(manyConstants());
  sources.push_back(manyItems());
  sources.push_back(deepExpression());
  sources.push_back(limits());
  sources.push_back(bigList());
  for (size_t i = 0; i < sources.size(); i++) {
    std::string path = dir.file("snippet" + std::to_string(i) + ".lua");
    TestSupport::writeFile(path, sources[i]);
    // Two matching refusals would satisfy compareFile(), so acceptance is demanded separately;
    // otherwise a typing error in a snippet would go unnoticed.
    EXPECT_TRUE(compareFile(engine, path, dir)) << "the snippet should compile";
  }
}

TEST(ParseBytecode, GameScriptsMatchReferenceCompiler) {
  if (!haveReference()) GTEST_SKIP() << "luac5.1 is not installed";
  TestSupport::TempDir dir;
  Engine engine;
  // Unlike luaFilesIn(), this searches all subfolders. Errors from find are discarded, so a
  // missing data folder yields an empty list and the test is skipped.
  std::string cmd = "find '" + std::string(PLAXOR_SOURCE_DIR) + "/data' -name '*.lua' 2>/dev/null | sort";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[4096];
  std::vector<std::string> files;
  while (fgets(line, sizeof line, p)) {
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (!s.empty()) files.push_back(s);
  }
  pclose(p);
  if (files.empty()) GTEST_SKIP() << "no game scripts yet";
  for (const std::string& f : files) compareFile(engine, f, dir);
}

// Any folder of scripts can be compared on demand: PLAXOR_LUA_COMPARE_DIR=/path test_... .
TEST(ParseBytecode, ExtraFolderMatchesReferenceCompiler) {
  const char* extra = std::getenv("PLAXOR_LUA_COMPARE_DIR");
  if (!extra || !haveReference()) GTEST_SKIP() << "set PLAXOR_LUA_COMPARE_DIR to compare a folder of scripts";
  TestSupport::TempDir dir;
  Engine engine;
  for (const std::string& f : luaFilesIn(extra)) compareFile(engine, f, dir);
}

TEST(ParseBytecode, RandomProgramsMatchReferenceCompiler) {
  if (!haveReference()) GTEST_SKIP() << "luac5.1 is not installed";
  TestSupport::TempDir dir;
  Engine engine;
  // One generator supplies all 300 programs, so each depends on the draws made before it. Any
  // change to the generator alters the programs that follow.
  ProgramGenerator gen(20261221);
  for (int i = 0; i < 300; i++) {
    std::string path = dir.file("random" + std::to_string(i) + ".lua");
    TestSupport::writeFile(path, gen.program());
    EXPECT_TRUE(compareFile(engine, path, dir)) << "the generated program should compile";
  }
}
