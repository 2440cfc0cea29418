// The engine's state: threads, the global state, call records, and the internal services
// (memory, errors and calls, strings, tables, closures, collector, tag methods, VM helpers).
#ifndef LX_STATE_H
#define LX_STATE_H

#include <cstdarg>

#include "lx_object.h"

namespace Lx {

// How a coroutine run in its resumer's loop was resumed (see lua_State::resumer).
enum class ResumeKind : lu_byte { resume, wrap, wrapiterator };

// ---- tag methods (order matters: the first five are cached in Table::flags) ----
enum TMS {
  TM_INDEX, TM_NEWINDEX, TM_GC, TM_MODE, TM_EQ,
  TM_ADD, TM_SUB, TM_MUL, TM_DIV, TM_MOD, TM_POW, TM_UNM, TM_LEN,
  TM_LT, TM_LE, TM_CONCAT, TM_CALL,
  TM_N
};

// ---- call records ----
struct CallInfo {
  StkId base;  // base for this function
  StkId func;  // function index in the stack
  StkId top;   // top for this function
  const VmInstr* savedpc;
  int nresults; // expected number of results from this function
  int tailcalls; // number of tail calls lost under this entry
  bool loopexit; // a Lua frame whose return ends the interpreter loop's run (the loop was entered for it)
};

constexpr int LX_EXTRA_STACK = 5;
constexpr int LX_BASIC_CI_SIZE = 8;
constexpr int LX_BASIC_STACK_SIZE = 2 * LUA_MINSTACK;
constexpr size_t LUA_MINBUFFER_SIZE = 32;
// Scratch space of at least n bytes in the global buffer (valid until the next call).
char* lx_openspace(lua_State* L, size_t n);

class LoadRoot;

// Free lists for small blocks (strings, tables, closures, upvalues, short arrays): blocks of up
// to kLargest bytes, in size classes of kGranule bytes, come from chunks that the state's
// allocator function gives and take none of its calls of their own; the chunks go back to it
// when the state closes. (Builds with the address sanitizer leave every block to the allocator
// function, so that the sanitizer sees each one.)
struct SmallBlockPool {
  static constexpr size_t kGranule = 16;
  static constexpr size_t kLargest = 256;
  static constexpr size_t kClasses = kLargest / kGranule;
  void* free[kClasses];  // by class: (size - 1) / kGranule
  char* next;            // the untouched rest of the newest chunk
  char* end;
  void* chunks;          // every chunk, linked through its header
  size_t chunkSize;      // the size of the next chunk to take
};

struct StringTable {
  GCObj** hash;
  lu_int32 nuse;
  int size;
};

struct global_State {
  StringTable strt;
  lua_Alloc frealloc;
  void* ud;
  SmallBlockPool pool;
  lu_byte currentwhite;
  lu_byte gcstate;
  int sweepstrgc;
  GCObj* rootgc;
  GCObj** sweepgc;
  GCObj* gray;
  GCObj* grayagain;
  GCObj* weak;
  GCObj* tmudata;       // last element of the list of userdata to be finalized
  char* buff;           // scratch buffer for concatenation and formatting
  size_t buffsize;
  lu_mem GCthreshold;
  lu_mem totalbytes;
  lu_mem estimate;
  lu_mem gcdept;
  lu_mem gclimit;       // bytes at which a step finishes the whole cycle (0: none; LUA_GCSETLIMIT)
  int gcpause;
  int gcstepmul;
  LoadRoot* loadroots;  // chunks being loaded: what they hold outside the collector's objects
  lua_CFunction panic;
  lua_StepHook stephook;  // told of the work of long C operations (lua_setstephook)
  int stepdebt;           // steps charged since the hook was last told (lua_chargesteps)
  TValue l_registry;
  lua_State* mainthread;
  UpVal uvhead;         // head of the double-linked list of all open upvalues
  Table* mt[LX_NUMTYPES];
  TString* tmname[TM_N];
  TString* costatusname[4]; // what coroutine.status answers (made by the base library)
};

}  // namespace Lx

// The thread record behind the host interface's lua_State (declared in lua.h).
struct lua_State : Lx::GCObj {
  Lx::lu_byte status;
  Lx::StkId top;                  // first free slot in the stack
  Lx::StkId base;                 // base of current function
  Lx::global_State* l_G;
  Lx::CallInfo* ci;               // call info for current function
  const Lx::VmInstr* savedpc;
  Lx::StkId stack_last;           // last free slot in the stack
  Lx::StkId stack;
  Lx::CallInfo* end_ci;
  Lx::CallInfo* base_ci;
  int stacksize;
  int size_ci;
  unsigned short nCcalls;         // nested C calls (the parser counts its syntax levels here too)
  unsigned short baseCcalls;      // nested C calls when resuming coroutine
  Lx::lu_byte hookmask;
  Lx::lu_byte allowhook;
  int basehookcount;
  int hookcount;
  lua_Hook hook;
  Lx::TValue l_gt;                // table of globals
  Lx::TValue env;                 // temporary place for environments
  Lx::GCObj* openupval;           // list of open upvalues in this stack
  Lx::GCObj* gclist;
  int nprotected;                 // protected calls active in this thread
  ptrdiff_t errfunc;              // current error handling function (stack index)
  // While the interpreter runs this coroutine in the loop of the thread that resumed it (instead of
  // a call of its own): that thread and how it resumed; and the coroutine that this thread runs so
  // in its loop.
  lua_State* resumer;
  lua_State* switchedto;
  Lx::ResumeKind resumekind;
};

namespace Lx {


inline global_State* G(lua_State* L) { return L->l_G; }
inline TValue* registry(lua_State* L) { return &L->l_G->l_registry; }
inline TValue* gt(lua_State* L) { return &L->l_gt; }
inline bool isLua(const CallInfo* ci) { return ttisfunction(ci->func) && !clvalue(ci->func)->isC; }
inline Closure* ci_func(const CallInfo* ci) { return clvalue(ci->func); }
inline ptrdiff_t savestack(lua_State* L, StkId p) { return reinterpret_cast<char*>(p) - reinterpret_cast<char*>(L->stack); }
inline StkId restorestack(lua_State* L, ptrdiff_t n) { return reinterpret_cast<StkId>(reinterpret_cast<char*>(L->stack) + n); }
inline ptrdiff_t saveci(lua_State* L, CallInfo* p) { return reinterpret_cast<char*>(p) - reinterpret_cast<char*>(L->base_ci); }
inline CallInfo* restoreci(lua_State* L, ptrdiff_t n) { return reinterpret_cast<CallInfo*>(reinterpret_cast<char*>(L->base_ci) + n); }

// ---- memory ----
// Every engine block goes through here; a failure raises "not enough memory" (status 4).
void* lx_realloc(lua_State* L, void* block, size_t oldsize, size_t size);
void lx_initpool(global_State* g);
void lx_releasepool(global_State* g);  // gives every chunk back (the state is closing)
[[noreturn]] void lx_toobig(lua_State* L);
template <class T> T* lx_newvector(lua_State* L, int n) {
  if (size_t(n) + 1 > size_t(-1) / sizeof(T)) lx_toobig(L);
  return static_cast<T*>(lx_realloc(L, nullptr, 0, size_t(n) * sizeof(T)));
}
template <class T> void lx_resizevector(lua_State* L, T*& v, int oldn, int n) {
  if (size_t(n) + 1 > size_t(-1) / sizeof(T)) lx_toobig(L);
  v = static_cast<T*>(lx_realloc(L, v, size_t(oldn) * sizeof(T), size_t(n) * sizeof(T)));
}
template <class T> void lx_freevector(lua_State* L, T* v, int n) { lx_realloc(L, v, size_t(n) * sizeof(T), 0); }
// Grows v (capacity in size) to hold nelems + 1 elements; past limit raises the runtime error msg.
void* lx_growaux(lua_State* L, void* block, int* size, size_t elemsize, int limit, const char* msg);
template <class T> void lx_growvector(lua_State* L, T*& v, int nelems, int& size, int limit, const char* msg) {
  if (nelems + 1 > size) v = static_cast<T*>(lx_growaux(L, v, &size, sizeof(T), limit, msg));
}

// ---- errors and calls ----
// Thrown to unwind to the nearest protected call.
struct LxError {
  int status;
};
[[noreturn]] void lx_throw(lua_State* L, int status);
// Raises a runtime error: the formatted message with the current script position prefixed.
[[noreturn]] void lx_runerror(lua_State* L, const char* fmt, ...);
[[noreturn]] void lx_errormsg(lua_State* L);
[[noreturn]] void lx_typeerror(lua_State* L, const TValue* o, const char* opname);
[[noreturn]] void lx_concaterror(lua_State* L, StkId p1, StkId p2);
[[noreturn]] void lx_aritherror(lua_State* L, const TValue* p1, const TValue* p2);
[[noreturn]] void lx_ordererror(lua_State* L, const TValue* p1, const TValue* p2);
int lx_currentline(lua_State* L, CallInfo* ci);

using Pfunc = void (*)(lua_State* L, void* ud);
int lx_rawrunprotected(lua_State* L, Pfunc f, void* ud);
int lx_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t oldtop, ptrdiff_t ef);
void lx_call(lua_State* L, StkId func, int nresults);
constexpr int PCRLUA = 0, PCRC = 1, PCRYIELD = 2;
int lx_precall(lua_State* L, StkId func, int nresults);
int lx_poscall(lua_State* L, StkId firstResult);
// Moves the results [first, top) of a call to res, as many as wanted (LUA_MULTRET: all), filling
// missing ones with nil; returns the new top.
inline StkId lx_moveresults(StkId res, StkId first, StkId top, int wanted) {
  int i;
  for (i = wanted; i != 0 && first < top; i--) setobj(res++, first++);
  while (i-- > 0) setnilvalue(res++);
  return res;
}
// lx_poscall without the return hooks.
inline int lx_poscallplain(lua_State* L, StkId firstResult) {
  CallInfo* ci = L->ci--;
  int wanted = ci->nresults;
  L->base = (ci - 1)->base;
  L->savedpc = (ci - 1)->savedpc;
  L->top = lx_moveresults(ci->func, firstResult, L->top, wanted);
  return wanted - LUA_MULTRET;
}
void lx_reallocstack(lua_State* L, int newsize);
void lx_growstack(lua_State* L, int n);
void lx_reallocCI(lua_State* L, int newsize);
void lx_seterrorobj(lua_State* L, int errcode, StkId oldtop);
void lx_callhook(lua_State* L, int event, int line);
inline void lx_checkstack(lua_State* L, int n) {
  if (reinterpret_cast<char*>(L->stack_last) - reinterpret_cast<char*>(L->top) <= ptrdiff_t(n) * ptrdiff_t(sizeof(TValue)))
    lx_growstack(L, n);
}
inline void incr_top(lua_State* L) { lx_checkstack(L, 1); L->top++; }
// Room for n more values on top of L, as lua_checkstack gives it (false: more than a C function may
// reserve).
inline bool lx_roomfor(lua_State* L, int n) {
  if (n > LUAI_MAXCSTACK || (L->top - L->base + n) > LUAI_MAXCSTACK) return false;
  if (n > 0) {
    lx_checkstack(L, n);
    if (L->ci->top < L->top + n) L->ci->top = L->top + n;
  }
  return true;
}
// Moves n values from the top of one thread to the top of another (lua_xmove).
inline void lx_movevalues(lua_State* from, lua_State* to, int n) {
  from->top -= n;
  for (int i = 0; i < n; i++) setobj(to->top++, from->top + i);
}

// ---- formatted text (%s %d %c %f %p %% as the host interface's lua_pushfstring) ----
const char* lx_pushvfstring(lua_State* L, const char* fmt, va_list argp);
const char* lx_pushfstring(lua_State* L, const char* fmt, ...);

// ---- strings ----
TString* lx_newlstr(lua_State* L, const char* str, size_t l);
inline TString* lx_newstr(lua_State* L, const char* s) { return lx_newlstr(L, s, strlen(s)); }
// A string made in place: lx_newstrblock gives a record for l bytes (getstrw), which nothing else
// may allocate between, and lx_internblock makes it the string (or gives it back for the equal
// string there is already).
TString* lx_newstrblock(lua_State* L, size_t l);
TString* lx_internblock(lua_State* L, TString* ts);
void lx_fixstring(TString* s);  // never collected (keywords, tag-method names)
void lx_resizestrtab(lua_State* L, int newsize);
Udata* lx_newudata(lua_State* L, size_t s, Table* e);
inline void setsvalue2s(lua_State*, TValue* o, TString* s) { setsvalue(o, s); }

// ---- tables (raw access; see the barrier rules in lx_gc.h for writes) ----
Table* lx_newtable(lua_State* L, int narray, int nhash);
void lx_freetable(lua_State* L, Table* t);
const TValue* lx_getinthash(Table* t, int key);  // a key outside the array part
inline const TValue* lx_getint(Table* t, int key) {
  if (unsigned(key) - 1u < unsigned(t->sizearray)) return &t->array[key - 1];
  // the key 0 (of arrays counted from 0) has the first node as its main position
  if (key == 0 && t->node->key.tt == LUA_TNUMBER && t->node->key.value.n == 0) return &t->node->val;
  return lx_getinthash(t, key);
}
inline const TValue* lx_getstr(Table* t, TString* key) {
  Node* n = &t->node[key->hash & t->hmask];
  do {
    if (n->key.tt == LUA_TSTRING && n->key.value.gc == key) return &n->val;
    n = n->key.nextkey;
  } while (n);
  return &lx_nilobject;
}
const TValue* lx_get(Table* t, const TValue* key);  // &lx_nilobject when absent
const TValue* lx_getpointer(Table* t, const void* p); // the light userdata key p (as lx_get)
TValue* lx_setinthash(lua_State* L, Table* t, int key);  // a key outside the array part
inline TValue* lx_setint(lua_State* L, Table* t, int key) { // the slot for key (created when absent)
  return unsigned(key) - 1u < unsigned(t->sizearray) ? &t->array[key - 1] : lx_setinthash(L, t, key);
}
TValue* lx_setstr(lua_State* L, Table* t, TString* key);
TValue* lx_set(lua_State* L, Table* t, const TValue* key); // raises "table index is nil" / "is NaN"
int lx_next(lua_State* L, Table* t, StkId key);
void lx_resizetable(lua_State* L, Table* t, int nasize, int nhsize);
int lx_getn(Table* t);
bool lx_isdummy(const Table* t); // hash part is the shared empty node
inline int sizenode(const Table* t) { return 1 << t->lsizenode; }

// ---- closures and prototypes ----
Proto* lx_newproto(lua_State* L);   // every array empty, every size 0
void lx_freeproto(lua_State* L, Proto* f);
Closure* lx_newCclosure(lua_State* L, int nelems, Table* e);
Closure* lx_newLclosure(lua_State* L, int nelems, Table* e);
void lx_freeclosure(lua_State* L, Closure* c);
UpVal* lx_newupval(lua_State* L);
UpVal* lx_findupval(lua_State* L, StkId level);
void lx_close(lua_State* L, StkId level);
void lx_freeupval(lua_State* L, UpVal* uv);
const char* lx_getlocalname(const Proto* func, int local_number, int pc);

// ---- threads ----
lua_State* lx_newthread(lua_State* L);
void lx_freethread(lua_State* L, lua_State* L1);
// What coroutine.status says of co, seen from the running thread L (what lua_status,
// lua_getstack and lua_gettop tell): its index in global_State::costatusname.
constexpr int LX_CO_RUNNING = 0, LX_CO_SUSPENDED = 1, LX_CO_NORMAL = 2, LX_CO_DEAD = 3;
inline int lx_costatus(lua_State* L, lua_State* co) {
  if (L == co) return LX_CO_RUNNING;
  switch (co->status) {
    case LUA_YIELD: return LX_CO_SUSPENDED;
    case 0:
      if (co->ci > co->base_ci) return LX_CO_NORMAL; // it has frames: it is running
      if (co->top == co->base) return LX_CO_DEAD;
      return LX_CO_SUSPENDED; // initial state
    default: return LX_CO_DEAD; // an error ended it
  }
}

// ---- tag methods ----
extern const char* const lx_typenames[];  // by type number 0..11
void lx_inittm(lua_State* L);
const TValue* lx_gettm(Table* events, TMS event, TString* ename);
const TValue* lx_gettmbyobj(lua_State* L, const TValue* o, TMS event);
inline const TValue* fasttm(lua_State* L, Table* et, TMS e) {
  if (et == nullptr || (et->flags & (1u << e))) return nullptr;
  TString* name = G(L)->tmname[e];
  // most often the name is in its main position
  const Node* n = &et->node[name->hash & et->hmask];
  if (n->key.tt == LUA_TSTRING && n->key.value.gc == name && !ttisnil(&n->val)) return &n->val;
  return lx_gettm(et, e, name);
}
inline const char* lx_typename(int t) { return t < 0 ? "no value" : lx_typenames[t]; }

// ---- VM helpers ----
const TValue* lx_tonumber(const TValue* obj, TValue* n);
int lx_tostring(lua_State* L, StkId obj);   // converts a number in place; 0 when not convertible
int lx_lessthan(lua_State* L, const TValue* l, const TValue* r);
int lx_equalval(lua_State* L, const TValue* t1, const TValue* t2); // same type, not raw-equal fast path
inline int lx_equalobj(lua_State* L, const TValue* o1, const TValue* o2) {
  return o1->tt == o2->tt && lx_equalval(L, o1, o2);
}
void lx_gettable(lua_State* L, const TValue* t, TValue* key, StkId val);
void lx_settable(lua_State* L, const TValue* t, TValue* key, StkId val);
void lx_getmethod(lua_State* L, const TValue* t, TValue* key, StkId val);   // (SELF_S: key a string)
void lx_setglobal(lua_State* L, const TValue* env, TValue* key, StkId val); // (SETGLOBAL: key a string)
// Runs the Lua frames of L from the nexeccalls-th below the top (1: the top one) up to that frame's
// return.
void lx_execute(lua_State* L, int nexeccalls);
// What lua_resume does to its coroutine when a host exception passes: it is left dead.
void lx_endbyhost(lua_State* L);
// What the function made by coroutine.wrap does with its coroutine's error, which is on top of L
// (L's running function is that one): raises it again in L, with the position added to a text.
[[noreturn]] void lx_wraperror(lua_State* L);
// Decodes the code of f and of every function nested in it for the interpreter (once, at load).
void lx_prepareproto(lua_State* L, Proto* f);
void lx_concat(lua_State* L, int total, int last);
void lx_arith(lua_State* L, StkId ra, const TValue* rb, const TValue* rc, TMS op);
void lx_objlen(lua_State* L, StkId ra, const TValue* rb);

}  // namespace Lx

#endif
