// Value cells and the records of the engine's objects.
//
// Every internal of the engine lives in namespace Lx; only the host interface of lua.h, lauxlib.h
// and lualib.h (C linkage) and the thread record lua_State stand outside it.
#ifndef LX_OBJECT_H
#define LX_OBJECT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lua.h"

namespace Lx {

using lu_byte = unsigned char;
using lu_int32 = uint32_t;
using lu_mem = size_t;
using l_mem = ptrdiff_t;
using Instruction = uint32_t;

// Internal type numbers beyond the public ones.
constexpr int LX_TPROTO = LUA_TTHREAD + 1;   // 10
constexpr int LX_TUPVAL = LUA_TTHREAD + 2;   // 11
constexpr int LX_TDEADKEY = LUA_TTHREAD + 3; // 12
constexpr int LX_NUMTYPES = LUA_TTHREAD + 1; // type metatables: 0..9

struct Table;
struct TString;
struct Udata;
struct Proto;
struct UpVal;
struct Closure;

// Header shared by every collectable object.
struct GCObj {
  GCObj* next;
  lu_byte tt;
  lu_byte marked;

 protected:
  // A protected member keeps the header from being "plain old data", so that the records below
  // place their first small fields in the header's tail padding (smaller objects).
  lu_byte hdrspare_;
};

union Payload {
  GCObj* gc;
  void* p;
  double n;
  int b;
  float v[2];
};

// A value cell: payload and type number.
struct TValue {
  Payload value;
  int tt;
};

using StkId = TValue*;

// ---- tests ----
inline bool ttisnil(const TValue* o) { return o->tt == LUA_TNIL; }
inline bool ttisnumber(const TValue* o) { return o->tt == LUA_TNUMBER; }
inline bool ttisstring(const TValue* o) { return o->tt == LUA_TSTRING; }
inline bool ttistable(const TValue* o) { return o->tt == LUA_TTABLE; }
inline bool ttisfunction(const TValue* o) { return o->tt == LUA_TFUNCTION; }
inline bool ttisboolean(const TValue* o) { return o->tt == LUA_TBOOLEAN; }
inline bool ttisuserdata(const TValue* o) { return o->tt == LUA_TUSERDATA; }
inline bool ttisthread(const TValue* o) { return o->tt == LUA_TTHREAD; }
inline bool ttislightuserdata(const TValue* o) { return o->tt == LUA_TLIGHTUSERDATA; }
inline bool ttisvec(const TValue* o) { return o->tt == LUA_TVEC; }
inline bool iscollectable(const TValue* o) { return o->tt >= LUA_TSTRING; }
inline bool l_isfalse(const TValue* o) { return o->tt == LUA_TNIL || (o->tt == LUA_TBOOLEAN && o->value.b == 0); }

// ---- accessors ----
inline double nvalue(const TValue* o) { return o->value.n; }
inline int bvalue(const TValue* o) { return o->value.b; }
inline void* pvalue(const TValue* o) { return o->value.p; }
inline GCObj* gcvalue(const TValue* o) { return o->value.gc; }
inline TString* rawtsvalue(const TValue* o) { return reinterpret_cast<TString*>(o->value.gc); }
inline Table* hvalue(const TValue* o) { return reinterpret_cast<Table*>(o->value.gc); }
inline Closure* clvalue(const TValue* o) { return reinterpret_cast<Closure*>(o->value.gc); }
inline Udata* uvalue(const TValue* o) { return reinterpret_cast<Udata*>(o->value.gc); }
inline lua_State* thvalue(const TValue* o) { return reinterpret_cast<lua_State*>(o->value.gc); }
inline Proto* ptvalue(const TValue* o) { return reinterpret_cast<Proto*>(o->value.gc); }

// ---- setters (no write barrier: see lx_gc.h) ----
inline void setnilvalue(TValue* o) { o->tt = LUA_TNIL; }
inline void setnvalue(TValue* o, double n) { o->value.n = n; o->tt = LUA_TNUMBER; }
inline void setbvalue(TValue* o, int b) { o->value.b = b; o->tt = LUA_TBOOLEAN; }
inline void setpvalue(TValue* o, void* p) { o->value.p = p; o->tt = LUA_TLIGHTUSERDATA; }
inline void setvecvalue(TValue* o, float x, float y) { o->value.v[0] = x; o->value.v[1] = y; o->tt = LUA_TVEC; }
inline void setgcvalue(TValue* o, GCObj* g, int tt) { o->value.gc = g; o->tt = tt; }
inline void setsvalue(TValue* o, TString* s) { o->value.gc = reinterpret_cast<GCObj*>(s); o->tt = LUA_TSTRING; }
inline void sethvalue(TValue* o, Table* t) { o->value.gc = reinterpret_cast<GCObj*>(t); o->tt = LUA_TTABLE; }
inline void setclvalue(TValue* o, Closure* c) { o->value.gc = reinterpret_cast<GCObj*>(c); o->tt = LUA_TFUNCTION; }
inline void setuvalue(TValue* o, Udata* u) { o->value.gc = reinterpret_cast<GCObj*>(u); o->tt = LUA_TUSERDATA; }
inline void setthvalue(TValue* o, lua_State* th) { o->value.gc = reinterpret_cast<GCObj*>(th); o->tt = LUA_TTHREAD; }
inline void setptvalue(TValue* o, Proto* p) { o->value.gc = reinterpret_cast<GCObj*>(p); o->tt = LX_TPROTO; }
// Field by field: a value just written by the setters above (payload and type stored apart) is read
// back through the processor's store forwarding, which a single 16-byte copy would defeat.
inline void setobj(TValue* dst, const TValue* src) {
  dst->value = src->value;
  dst->tt = src->tt;
}

// ---- strings ----
// Every string is interned; its bytes (and a terminating '\0') follow the record.
struct TString : GCObj {
  lu_byte reserved;  // non-zero: never collected (the lexer stores its keyword index + 1 here)
  unsigned int hash;
  size_t len;
};
inline const char* getstr(const TString* ts) { return reinterpret_cast<const char*>(ts + 1); }
inline char* getstrw(TString* ts) { return reinterpret_cast<char*>(ts + 1); }
inline const char* svalue(const TValue* o) { return getstr(rawtsvalue(o)); }

// ---- full userdata: the block follows the record (16-byte aligned) ----
struct alignas(16) Udata : GCObj {
  Table* metatable;
  Table* env;
  size_t len;
};
inline void* udata_block(Udata* u) { return reinterpret_cast<char*>(u) + sizeof(Udata); }

// ---- function prototypes (written by the compiler and the chunk loader) ----
struct LocVar {
  TString* varname;
  int startpc; // first point where variable is active
  int endpc;   // first point where variable is dead
};

// is_vararg bits
constexpr int VARARG_HASARG = 1;
constexpr int VARARG_ISVARARG = 2;
constexpr int VARARG_NEEDSARG = 4;

// An instruction as the interpreter runs it: the function's code decoded once when it is loaded,
// one for one (the same positions, so that program counters, jumps and line numbers agree), with
// the operation chosen for its operands (see lx_opcodes.h).
// Registers and constants are given by their byte offsets from the base and from the constants, and
// jumps in bytes, wherever the form says so (lx_opcodes.h).
struct VmInstr {
  lu_byte op;           // the interpreter's operation (VmOp)
  lu_byte x;            // A as written (the result a comparison jumps on)
  uint16_t a;           // A: the register's byte offset
  uint32_t b;           // B
  uint32_t c;           // C, Bx or sBx
  uint32_t d;           // a string key's hash, or a whole-number key
};

struct Proto : GCObj {
  TValue* k;            // constants
  Instruction* code;
  VmInstr* exec;        // the code as the interpreter runs it (sizecode entries; null until loaded)
  Proto** p;            // nested prototypes
  int* lineinfo;        // line of each instruction
  LocVar* locvars;
  TString** upvalues;   // upvalue names
  TString* source;
  int sizeupvalues;
  int sizek;
  int sizecode;
  int sizelineinfo;
  int sizep;
  int sizelocvars;
  int linedefined;
  int lastlinedefined;
  GCObj* gclist;
  lu_byte nups;         // number of upvalues
  lu_byte numparams;
  lu_byte is_vararg;
  lu_byte maxstacksize;
  // for the interpreter's calls (set with exec): the frame's and the parameters' sizes in bytes, and
  // the room a call needs above its arguments (beyond any stack for a vararg function)
  uint16_t framebytes;
  uint16_t parambytes;
  int32_t callroom;
};

// ---- upvalues ----
struct UpVal : GCObj {
  TValue* v;            // points to the stack slot while open, to 'value' when closed
  union {
    TValue value;       // the value once closed
    struct {            // while open: list of open upvalues of all threads (for the collector)
      UpVal* prev;
      UpVal* next;
    } open;
  };
};

// ---- closures: the upvalues follow the record ----
// C functions that the interpreter runs in a way of its own (the coroutine switches; the status of
// a thread, the step of ipairs in a generic for, and sqrt, floor and abs of a number, answered in
// place).
enum class FastFn : lu_byte { none, resume, wrap, yield, status, ipairs, sqrt, floor, abs };
struct Closure : GCObj {
  lu_byte isC;
  lu_byte nupvalues;
  FastFn fastfn;        // none for every Lua function and for most C functions
  GCObj* gclist;
  Table* env;
  union {
    lua_CFunction f;    // C closure
    Proto* p;           // Lua closure
  };
  const VmInstr* exec;  // a Lua closure's p->exec (a call reaches its code one load sooner); null for C
};
inline TValue* cupvals(Closure* c) { return reinterpret_cast<TValue*>(reinterpret_cast<char*>(c) + sizeof(Closure)); }
inline UpVal** lupvals(Closure* c) { return reinterpret_cast<UpVal**>(reinterpret_cast<char*>(c) + sizeof(Closure)); }
inline size_t sizeCclosure(int n) { return sizeof(Closure) + sizeof(TValue) * size_t(n); }
inline size_t sizeLclosure(int n) { return sizeof(Closure) + sizeof(UpVal*) * size_t(n); }

// ---- tables ----
struct TKey {
  Payload value;
  int tt;
  struct Node* nextkey; // chain of colliding nodes
};
struct Node {
  TValue val;
  TKey key;
};
inline TValue* key2tval(Node* n) { return reinterpret_cast<TValue*>(&n->key); }

struct Table : GCObj {
  lu_byte flags;        // 1<<p means tag method p is absent (cache)
  lu_byte lsizenode;    // log2 of size of 'node'
  uint16_t indexnode;   // 1 + the node that last held the key "__index", or 0 (a hint: checked on use)
  Table* metatable;
  TValue* array;
  Node* node;
  Node* lastfree;       // every free position is before this
  GCObj* gclist;
  int sizearray;
  unsigned hmask;       // size of 'node' - 1
};

// ---- helpers shared by compiler, loader and core ----
extern const TValue lx_nilobject;

// Floating-point-byte encoding used by NEWTABLE sizes.
int lx_int2fb(unsigned int x);
inline int lx_fb2int(int x) {
  int e = (x >> 3) & 31;
  if (e == 0) return x;
  long long v = static_cast<long long>((x & 7) + 8) << (e - 1);
  return v > INT32_MAX ? INT32_MAX : int(v); // only a damaged chunk gets here
}
int lx_log2(unsigned int x);       // floor(log2(x)), x > 0

// Number <-> text in the engine's configuration.
// Returns 1 and stores the number when the whole text (blanks allowed around it) is a number.
int lx_str2d(const char* s, double* result);
// Writes "%.14g" into buf (at least LUAI_MAXNUMBER2STR bytes), returns its length.
int lx_num2str(char* buf, double n);
// Nearest integer, ties to even; out of range saturates to INT_MIN / INT_MAX (NaN: INT_MIN).
int lx_num2int(double n);

// Chunk name as shown in messages ("[string \"...\"]", file name, or "=" name), into out[bufflen].
void lx_chunkid(char* out, const char* source, size_t bufflen);

// Raw equality of two values (vecs by bit pattern).
int lx_rawequalobj(const TValue* t1, const TValue* t2);

}  // namespace Lx

#endif
