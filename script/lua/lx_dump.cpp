// Precompiled chunks: writing a prototype tree (lua_dump, string.dump) and reading it back
// (lua_load of a chunk that starts with the signature byte).
//
// Layout: a 12-byte header (signature "\033Lua", version 0x51, format 0, little-endian, sizes
// of int, size_t, Instruction and number: 4, 4, 4, 8, numbers not integral), then the main function:
//   source (string), linedefined, lastlinedefined (int), nups, numparams, is_vararg, maxstacksize
//   (byte), code (int count + instructions), constants (int count + type byte + payload each),
//   nested functions (int count + functions), line info (int count + ints), locals (int count +
//   name, startpc, endpc each), upvalue names (int count + strings).
// Strings are a 4-byte length that counts the terminating '\0' (0 for no string), then the bytes.
// Constant type bytes: nil 0, boolean 1, number 3, string 5.

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "lx_gc.h"
#include "lx_load.h"
#include "lx_opcodes.h"

namespace Lx {

namespace {

constexpr unsigned char kVersion = 0x51;
constexpr unsigned char kFormat = 0;
constexpr int kHeaderSize = 12;
constexpr int kConstNil = 0;
constexpr int kConstBoolean = 1;
constexpr int kConstNumber = 3;
constexpr int kConstString = 5;

void makeHeader(unsigned char* h) {
  memcpy(h, LUA_SIGNATURE, 4);
  h[4] = kVersion;
  h[5] = kFormat;
  h[6] = 1;  // little-endian
  h[7] = 4;  // int
  h[8] = 4;  // size_t
  h[9] = 4;  // Instruction
  h[10] = 8; // lua_Number
  h[11] = 0; // numbers are not integral
}

// ---------------------------------------------------------------------------------------------
// Writing

struct DumpState {
  lua_State* L;
  lua_Writer writer;
  void* data;
  int strip;
  int status;
};

void dumpBlock(DumpState* D, const void* p, size_t n) {
  if (D->status == 0 && n > 0) D->status = D->writer(D->L, p, n, D->data);
}

void dumpByte(DumpState* D, int b) {
  unsigned char c = static_cast<unsigned char>(b);
  dumpBlock(D, &c, 1);
}

void dumpInt(DumpState* D, int x) {
  unsigned char b[4];
  uint32_t u = static_cast<uint32_t>(x);
  for (int i = 0; i < 4; i++) b[i] = static_cast<unsigned char>(u >> (8 * i));
  dumpBlock(D, b, 4);
}

void dumpSize(DumpState* D, size_t n) {
  // sizes are written in 4 bytes; longer strings cannot be represented
  dumpInt(D, static_cast<int>(static_cast<uint32_t>(n)));
}

void dumpNumber(DumpState* D, double d) {
  uint64_t u;
  memcpy(&u, &d, sizeof u);
  unsigned char b[8];
  for (int i = 0; i < 8; i++) b[i] = static_cast<unsigned char>(u >> (8 * i));
  dumpBlock(D, b, 8);
}

void dumpString(DumpState* D, const TString* s) {
  if (s == nullptr) {
    dumpSize(D, 0);
    return;
  }
  dumpSize(D, s->len + 1);
  dumpBlock(D, getstr(s), s->len + 1);
}

void dumpFunction(DumpState* D, const Proto* f, const TString* parentSource);

void dumpConstants(DumpState* D, const Proto* f) {
  dumpInt(D, f->sizek);
  for (int i = 0; i < f->sizek; i++) {
    const TValue* o = &f->k[i];
    switch (o->tt) {
      case LUA_TNIL:
        dumpByte(D, kConstNil);
        break;
      case LUA_TBOOLEAN:
        dumpByte(D, kConstBoolean);
        dumpByte(D, o->value.b);
        break;
      case LUA_TNUMBER:
        dumpByte(D, kConstNumber);
        dumpNumber(D, o->value.n);
        break;
      case LUA_TSTRING:
        dumpByte(D, kConstString);
        dumpString(D, rawtsvalue(o));
        break;
      default:  // the compiler makes no other constants
        dumpByte(D, kConstNil);
        break;
    }
  }
  dumpInt(D, f->sizep);
  for (int i = 0; i < f->sizep; i++) dumpFunction(D, f->p[i], f->source);
}

void dumpDebug(DumpState* D, const Proto* f) {
  int n = D->strip ? 0 : f->sizelineinfo;
  dumpInt(D, n);
  for (int i = 0; i < n; i++) dumpInt(D, f->lineinfo[i]);
  n = D->strip ? 0 : f->sizelocvars;
  dumpInt(D, n);
  for (int i = 0; i < n; i++) {
    dumpString(D, f->locvars[i].varname);
    dumpInt(D, f->locvars[i].startpc);
    dumpInt(D, f->locvars[i].endpc);
  }
  n = D->strip ? 0 : f->sizeupvalues;
  dumpInt(D, n);
  for (int i = 0; i < n; i++) dumpString(D, f->upvalues[i]);
}

void dumpFunction(DumpState* D, const Proto* f, const TString* parentSource) {
  dumpString(D, (f->source == parentSource || D->strip) ? nullptr : f->source);
  dumpInt(D, f->linedefined);
  dumpInt(D, f->lastlinedefined);
  dumpByte(D, f->nups);
  dumpByte(D, f->numparams);
  dumpByte(D, f->is_vararg);
  dumpByte(D, f->maxstacksize);
  dumpInt(D, f->sizecode);
  for (int i = 0; i < f->sizecode; i++) dumpInt(D, static_cast<int>(f->code[i]));
  dumpConstants(D, f);
  dumpDebug(D, f);
}

// ---------------------------------------------------------------------------------------------
// Reading

struct LoadState {
  lua_State* L;
  LxStream* z;
  const char* name;
};

[[noreturn]] void loadError(LoadState* S, const char* why) {
  lx_pushfstring(S->L, "%s: %s in precompiled chunk", S->name, why);
  lx_throw(S->L, LUA_ERRSYNTAX);
}

void loadBlock(LoadState* S, void* b, size_t n) {
  if (n > 0 && lx_zread(S->z, b, n) != 0) loadError(S, "unexpected end");
}

int loadByte(LoadState* S) {
  int c = lx_zgetc(S->z);
  if (c == LX_EOZ) loadError(S, "unexpected end");
  return c;
}

int loadInt(LoadState* S) {
  unsigned char b[4];
  loadBlock(S, b, 4);
  uint32_t u = 0;
  for (int i = 3; i >= 0; i--) u = (u << 8) | b[i];
  return static_cast<int>(u);
}

int loadCount(LoadState* S) {
  int n = loadInt(S);
  if (n < 0) loadError(S, "bad integer");
  return n;
}

double loadNumber(LoadState* S) {
  unsigned char b[8];
  loadBlock(S, b, 8);
  uint64_t u = 0;
  for (int i = 7; i >= 0; i--) u = (u << 8) | b[i];
  double d;
  memcpy(&d, &u, sizeof d);
  return d;
}

TString* loadString(LoadState* S) {
  uint32_t size = static_cast<uint32_t>(loadInt(S));
  if (size == 0) return nullptr;
  // read in pieces so that a forged length cannot make us reserve memory the chunk does not hold
  std::string text;
  size_t left = size;
  char piece[LUAL_BUFFERSIZE];
  while (left > 0) {
    size_t n = left < sizeof piece ? left : sizeof piece;
    loadBlock(S, piece, n);
    text.append(piece, n);
    left -= n;
  }
  return lx_newlstr(S->L, text.data(), text.size() - 1);  // the stored length counts the final '\0'
}

// Grows an array one element at a time (by doubling), so its size follows the data actually read.
template <class T>
void pushElement(lua_State* L, T*& v, int& capacity, int count, const T& value) {
  if (count >= capacity) {
    int newCapacity = capacity < 4 ? 4 : capacity * 2;
    lx_resizevector(L, v, capacity, newCapacity);
    capacity = newCapacity;
  }
  v[count] = value;
}

template <class T>
void fitArray(lua_State* L, T*& v, int capacity, int count) {
  if (capacity != count) lx_resizevector(L, v, capacity, count);
}

Proto* loadFunction(LoadState* S, TString* parentSource);

void loadCode(LoadState* S, Proto* f) {
  int n = loadCount(S);
  int capacity = 0;
  for (int i = 0; i < n; i++) {
    Instruction ins = static_cast<Instruction>(loadInt(S));
    pushElement(S->L, f->code, capacity, i, ins);
    f->sizecode = capacity;
  }
  fitArray(S->L, f->code, capacity, n);
  f->sizecode = n;
}

void loadConstants(LoadState* S, Proto* f) {
  lua_State* L = S->L;
  int n = loadCount(S);
  int capacity = 0;
  for (int i = 0; i < n; i++) {
    TValue v;
    int t = loadByte(S);
    switch (t) {
      case kConstNil:
        setnilvalue(&v);
        break;
      case kConstBoolean:
        setbvalue(&v, loadByte(S) != 0);
        break;
      case kConstNumber:
        setnvalue(&v, loadNumber(S));
        break;
      case kConstString: {
        TString* s = loadString(S);
        if (s == nullptr) loadError(S, "bad constant");
        setsvalue(&v, s);
        break;
      }
      default:
        loadError(S, "bad constant");
    }
    pushElement(L, f->k, capacity, i, v);
    f->sizek = capacity;
    for (int j = i + 1; j < capacity; j++) setnilvalue(&f->k[j]);
    lx_barrier(L, f, &v);
  }
  fitArray(L, f->k, capacity, n);
  f->sizek = n;
  n = loadCount(S);
  capacity = 0;
  for (int i = 0; i < n; i++) {
    Proto* p = loadFunction(S, f->source);
    pushElement(L, f->p, capacity, i, p);
    for (int j = i + 1; j < capacity; j++) f->p[j] = nullptr;
    f->sizep = capacity;
    lx_objbarrier(L, f, p);
  }
  fitArray(L, f->p, capacity, n);
  f->sizep = n;
}

void loadDebug(LoadState* S, Proto* f) {
  lua_State* L = S->L;
  int n = loadCount(S);
  int capacity = 0;
  for (int i = 0; i < n; i++) {
    int line = loadInt(S);
    pushElement(L, f->lineinfo, capacity, i, line);
    f->sizelineinfo = capacity;
  }
  fitArray(L, f->lineinfo, capacity, n);
  f->sizelineinfo = n;
  n = loadCount(S);
  capacity = 0;
  for (int i = 0; i < n; i++) {
    LocVar lv;
    lv.varname = nullptr;
    lv.startpc = 0;
    lv.endpc = 0;
    pushElement(L, f->locvars, capacity, i, lv);
    for (int j = i + 1; j < capacity; j++) f->locvars[j] = lv;
    f->sizelocvars = capacity;
    f->locvars[i].varname = loadString(S);
    if (f->locvars[i].varname == nullptr) loadError(S, "bad code");
    lx_objbarrier(L, f, f->locvars[i].varname);
    f->locvars[i].startpc = loadCount(S);
    f->locvars[i].endpc = loadCount(S);
  }
  fitArray(L, f->locvars, capacity, n);
  f->sizelocvars = n;
  n = loadCount(S);
  capacity = 0;
  for (int i = 0; i < n; i++) {
    TString* none = nullptr;
    pushElement(L, f->upvalues, capacity, i, none);
    for (int j = i + 1; j < capacity; j++) f->upvalues[j] = nullptr;
    f->sizeupvalues = capacity;
    f->upvalues[i] = loadString(S);
    if (f->upvalues[i] == nullptr) loadError(S, "bad code");
    lx_objbarrier(L, f, f->upvalues[i]);
  }
  fitArray(L, f->upvalues, capacity, n);
  f->sizeupvalues = n;
}

// Whether running the instruction may change register r (calls clobber every register above the
// function they call).
bool writesRegister(Instruction i, int r) {
  OpCode op = ins_op(i);
  int a = ins_a(i);
  switch (op) {
    case OP_LOADNIL:
      return r >= a && r <= ins_b(i);
    case OP_CALL:
    case OP_TAILCALL:
    case OP_VARARG:
      return r >= a;
    case OP_TFORLOOP:
      return r >= a + 2;
    case OP_SELF:
      return r == a || r == a + 1;
    case OP_FORLOOP:
    case OP_FORPREP:
      return r >= a && r <= a + 3;
    default:
      return ins_testamode(op) && r == a;
  }
}

// Structural check of a loaded function, so that the virtual machine never reads outside the
// function's registers, constants, upvalues, nested functions or code.
bool checkCode(const Proto* f) {
  const int maxStack = f->maxstacksize;
  auto reg = [&](int r) { return r >= 0 && r < maxStack; };
  auto rk = [&](int x) { return lx_isk(x) ? lx_indexk(x) < f->sizek : reg(x); };
  auto isJumpTo = [&](int pc) { return pc >= 0 && pc < f->sizecode && ins_op(f->code[pc]) == OP_JMP; };
  // An instruction that leaves a variable number of values on the stack (up to its top) ...
  auto opensTop = [&](int pc) {
    if (pc < 0 || pc >= f->sizecode) return false;
    Instruction i = f->code[pc];
    OpCode o = ins_op(i);
    return ((o == OP_CALL || o == OP_TAILCALL) && ins_c(i) == 0) || (o == OP_VARARG && ins_b(i) == 0);
  };
  // ... and one that takes them.
  auto usesTop = [&](int pc) {
    if (pc < 0 || pc >= f->sizecode) return false;
    Instruction i = f->code[pc];
    OpCode o = ins_op(i);
    return (o == OP_CALL || o == OP_TAILCALL || o == OP_RETURN || o == OP_SETLIST) && ins_b(i) == 0;
  };

  if (maxStack > LX_MAXSTACK) return false;
  const int argFlags = VARARG_HASARG | VARARG_NEEDSARG;
  if (f->is_vararg & ~(argFlags | VARARG_ISVARARG)) return false;
  if ((f->is_vararg & argFlags) && !(f->is_vararg & VARARG_ISVARARG)) return false;
  if (f->numparams + ((f->is_vararg & argFlags) ? 1 : 0) > maxStack) return false;
  if (f->sizeupvalues != 0 && f->sizeupvalues != f->nups) return false;
  if (f->sizelineinfo != 0 && f->sizelineinfo != f->sizecode) return false;
  if (f->sizecode <= 0 || ins_op(f->code[f->sizecode - 1]) != OP_RETURN) return false;
  for (int i = 0; i < f->sizep; i++)
    if (f->p[i] == nullptr) return false;

  // words that are operands of the previous instruction (SETLIST's block number), never run
  std::vector<bool> dataWord(static_cast<size_t>(f->sizecode), false);
  std::vector<int> targets;
  std::vector<std::pair<int, int>> jumps;  // (from, to)
  for (int pc = 0; pc < f->sizecode; pc++) {
    Instruction i = f->code[pc];
    if (static_cast<int>(ins_op(i)) >= LX_NUM_OPCODES) return false;
    OpCode op = ins_op(i);
    int a = ins_a(i);
    if (ins_testamode(op) && !reg(a)) return false;
    switch (ins_opmode(op)) {
      case iABC: {
        int b = ins_b(i), c = ins_c(i);
        if (ins_bmode(op) == OpArgK && !rk(b)) return false;
        if (ins_bmode(op) == OpArgR && op != OP_JMP && !reg(b)) return false;
        if (ins_cmode(op) == OpArgK && !rk(c)) return false;
        if (ins_cmode(op) == OpArgR && !reg(c)) return false;
        break;
      }
      case iABx:
        if (ins_bmode(op) == OpArgK && ins_bx(i) >= f->sizek) return false;
        break;
      case iAsBx: {
        int target = pc + 1 + ins_sbx(i);
        if (target < 0 || target >= f->sizecode) return false;
        targets.push_back(target);
        jumps.emplace_back(pc, target);
        break;
      }
    }
    if (ins_testtmode(op)) {
      if (!isJumpTo(pc + 1)) return false;
      targets.push_back(pc + 2);  // where the skip lands
    }
    // values up to the top come only from the instruction just before, and go only to the next one
    if (opensTop(pc) && !usesTop(pc + 1)) return false;
    if (usesTop(pc) && !opensTop(pc - 1)) return false;
    int b = ins_b(i), c = ins_c(i);
    switch (op) {
      case OP_LOADBOOL:
        if (c != 0) {
          if (pc + 2 >= f->sizecode) return false;
          targets.push_back(pc + 2);
        }
        break;
      case OP_LOADNIL:
        if (!reg(a) || !reg(b) || b < a) return false;
        break;
      case OP_GETUPVAL:
      case OP_SETUPVAL:
        if (b >= f->nups || !reg(a)) return false;
        break;
      case OP_GETGLOBAL:
      case OP_SETGLOBAL:
        if (!reg(a) || !ttisstring(&f->k[ins_bx(i)])) return false;
        break;
      case OP_SETTABLE:
      case OP_TEST:
        if (!reg(a)) return false;
        break;
      case OP_SELF:
        if (!reg(a + 1)) return false;
        break;
      case OP_CONCAT:
        if (b >= c) return false;
        break;
      case OP_CALL:
      case OP_TAILCALL:
        if (!reg(a)) return false;
        if (b != 0 && !reg(a + b - 1)) return false;
        if (op == OP_CALL && c > 1 && !reg(a + c - 2)) return false;
        break;
      case OP_RETURN:
        if (b > 1 && !reg(a + b - 2)) return false;
        if (b == 0 && !reg(a)) return false;
        break;
      case OP_FORLOOP:
      case OP_FORPREP:
        if (!reg(a + 3)) return false;
        break;
      case OP_TFORLOOP:
        if (c < 1 || !reg(a + 2 + c)) return false;
        if (!isJumpTo(pc + 1)) return false;
        targets.push_back(pc + 2);
        break;
      case OP_SETLIST:
        if (!reg(a)) return false;
        if (b > 0 && !reg(a + b)) return false;
        if (c == 0) {
          if (pc + 1 >= f->sizecode) return false;
          pc++;  // the next word is the block number
          dataWord[static_cast<size_t>(pc)] = true;
        }
        break;
      case OP_CLOSE:
        if (!reg(a) && a != maxStack) return false;
        break;
      case OP_CLOSURE: {
        int bx = ins_bx(i);
        if (bx >= f->sizep || !reg(a)) return false;
        int nup = f->p[bx]->nups;
        if (pc + nup >= f->sizecode) return false;
        for (int j = 1; j <= nup; j++) {
          Instruction u = f->code[pc + j];
          OpCode uop = ins_op(u);
          if (uop == OP_MOVE) {
            if (!reg(ins_b(u))) return false;
          } else if (uop == OP_GETUPVAL) {
            if (ins_b(u) >= f->nups) return false;
          } else {
            return false;
          }
          dataWord[static_cast<size_t>(pc + j)] = true;  // operands of CLOSURE, never run
        }
        pc += nup;
        break;
      }
      case OP_VARARG:
        if (!(f->is_vararg & VARARG_ISVARARG) || !reg(a)) return false;
        if (b > 1 && !reg(a + b - 2)) return false;
        break;
      default:
        break;
    }
  }
  for (int t : targets) {
    if (t < 0 || t >= f->sizecode) return false;
    if (dataWord[static_cast<size_t>(t)] || usesTop(t)) return false;
  }
  // SETLIST stores into the table that NEWTABLE made in the same register: on every path to it
  // the register holds that table.
  for (int pc = 0; pc < f->sizecode; pc++) {
    if (dataWord[static_cast<size_t>(pc)] || ins_op(f->code[pc]) != OP_SETLIST) continue;
    int a = ins_a(f->code[pc]);
    int start = pc - 1;
    for (; start >= 0; start--) {
      if (dataWord[static_cast<size_t>(start)]) continue;
      if (writesRegister(f->code[start], a)) break;
    }
    if (start < 0) return false;
    Instruction made = f->code[start];
    if (ins_op(made) != OP_NEWTABLE || ins_a(made) != a) return false;
    for (const auto& j : jumps)
      if (j.second > start && j.second <= pc && (j.first < start || j.first > pc)) return false;
  }
  return true;
}

Proto* loadFunction(LoadState* S, TString* parentSource) {
  lua_State* L = S->L;
  if (++L->nCcalls > LUAI_MAXCCALLS) loadError(S, "code too deep");
  // The reader may run collections: the prototype stays on the stack until it is complete, and
  // every object stored into it passes the barrier.
  Proto* f = lx_newproto(L);
  setptvalue(L->top, f);
  incr_top(L);
  f->source = parentSource;
  if (TString* source = loadString(S)) {
    f->source = source;
    lx_objbarrier(L, f, source);
  }
  f->linedefined = loadCount(S);
  f->lastlinedefined = loadCount(S);
  f->nups = static_cast<lu_byte>(loadByte(S));
  f->numparams = static_cast<lu_byte>(loadByte(S));
  f->is_vararg = static_cast<lu_byte>(loadByte(S));
  f->maxstacksize = static_cast<lu_byte>(loadByte(S));
  loadCode(S, f);
  loadConstants(S, f);
  loadDebug(S, f);
  if (!checkCode(f)) loadError(S, "bad code");
  L->nCcalls--;
  L->top--;
  return f;
}

void loadHeader(LoadState* S) {
  unsigned char expected[kHeaderSize];
  unsigned char got[kHeaderSize];
  makeHeader(expected);
  loadBlock(S, got, kHeaderSize);
  if (memcmp(expected, got, kHeaderSize) != 0) loadError(S, "bad header");
}

}  // namespace

Proto* lx_undump(lua_State* L, LxStream* z, const char* chunkname) {
  LoadState S;
  if (*chunkname == '@' || *chunkname == '=')
    S.name = chunkname + 1;
  else if (*chunkname == LUA_SIGNATURE[0])
    S.name = "binary string";
  else
    S.name = chunkname;
  S.L = L;
  S.z = z;
  unsigned short savedCcalls = L->nCcalls;
  loadHeader(&S);
  Proto* f = loadFunction(&S, lx_newstr(L, "=?"));
  L->nCcalls = savedCcalls;
  return f;
}

int lx_dump(lua_State* L, const Proto* f, lua_Writer w, void* data, int strip) {
  DumpState D;
  D.L = L;
  D.writer = w;
  D.data = data;
  D.strip = strip;
  D.status = 0;
  unsigned char header[kHeaderSize];
  makeHeader(header);
  dumpBlock(&D, header, kHeaderSize);
  dumpFunction(&D, f, nullptr);
  return D.status;
}

}  // namespace Lx
