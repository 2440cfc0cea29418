// The host interface (lua_*).
#include <climits>
#include <cmath>

#include "lx_gc.h"
#include "lx_load.h"

using namespace Lx;

// Lets host code work on a script state through its value stack: index2adr turns an index into an
// address, and the functions read, push, store or call through it. Positive indices count from
// L->base, negative ones back from L->top, and the lowest reach the registry, the environment, the
// globals and the running C function's upvalues. Values to be stored are taken from the top and
// popped. Stores into heap objects are paired with a barrier so that an incremental collection
// does not miss the new reference. Protected calls wrap the same call path in lx_pcall.
#define api_incr_top(L) (L->top++)

// A function's environment is a bare Table pointer, so it is wrapped in the scratch value L->env
// to have an address to return. Writing there would not change the function, which is why
// lua_replace handles LUA_ENVIRONINDEX itself.
static TValue* pseudo2adr(lua_State* L, int idx) {
  switch (idx) {
    case LUA_REGISTRYINDEX: return registry(L);
    case LUA_ENVIRONINDEX: {
      Closure* func = ci_func(L->ci);
      sethvalue(&L->env, func->env);
      return &L->env;
    }
    case LUA_GLOBALSINDEX: return gt(L);
    default: return const_cast<TValue*>(&lx_nilobject); // (never: index2adr takes the upvalues)
  }
}

// A positive index at or past L->top gives the shared lx_nilobject, which callers recognise by its
// address and must not write to. Upvalue indices are mirrored around LUA_GLOBALSINDEX:
// LUA_GLOBALSINDEX - 2 becomes 2, hence cupvals(func)[1]. A stack address goes stale when the
// stack is reallocated.
static inline TValue* index2adr(lua_State* L, int idx) {
  if (idx > 0) {
    TValue* o = L->base + (idx - 1);
    if (o >= L->top) return const_cast<TValue*>(&lx_nilobject);
    return o;
  }
  if (idx > LUA_REGISTRYINDEX) return L->top + idx;
  if (idx < LUA_GLOBALSINDEX) { // a C function's upvalue (the host's methods read theirs on every call)
    Closure* func = ci_func(L->ci);
    idx = LUA_GLOBALSINDEX - idx;
    return (idx <= func->nupvalues) ? &cupvals(func)[idx - 1] : const_cast<TValue*>(&lx_nilobject);
  }
  return pseudo2adr(L, idx);
}


static Table* getcurrenv(lua_State* L) {
  if (L->ci == L->base_ci) return hvalue(gt(L)); // no enclosing function
  return ci_func(L->ci)->env;
}

// With LUA_MULTRET the results may reach past the frame's limit, so ci->top is raised to take them
// in.
static inline void adjustresults(lua_State* L, int nres) {
  if (nres == LUA_MULTRET && L->top >= L->ci->top) L->ci->top = L->top;
}

extern "C" {

// Returns 0 and changes nothing when the frame would pass LUAI_MAXCSTACK: with 7990 slots in use,
// 10 more are granted and 11 are refused.
int lua_checkstack(lua_State* L, int size) {
  int res = 1;
  if (size > LUAI_MAXCSTACK || (L->top - L->base + size) > LUAI_MAXCSTACK) {
    res = 0;
  } else if (size > 0) {
    lx_checkstack(L, size);
    if (L->ci->top < L->top + size) L->ci->top = L->top + size;
  }
  return res;
}

// Lowering from->top first makes it the start of the moved run, so the values keep their order.
// Both threads must share one global state, and the receiver needs n free slots beforehand.
void lua_xmove(lua_State* from, lua_State* to, int n) {
  if (from == to) return;
  from->top -= n;
  for (int i = 0; i < n; i++) setobj(to->top++, from->top + i);
}

void lua_setlevel(lua_State* from, lua_State* to) { to->nCcalls = from->nCcalls; }

lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf) {
  lua_CFunction old = G(L)->panic;
  G(L)->panic = panicf;
  return old;
}

void lua_setstephook(lua_State* L, lua_StepHook f) { G(L)->stephook = f; }

lua_StepHook lua_getstephook(lua_State* L) { return G(L)->stephook; }

// Gathers work in a debt shared by the whole state and reports it in batches. With 4000 pending, a
// charge of 200 makes 4200, which passes 4096, so the hook receives 4200 and the debt restarts at
// 0.
void lua_chargesteps(lua_State* L, int steps) {
  global_State* g = G(L);
  if (g->stephook == nullptr || steps <= 0) return;
  constexpr int kStepsPerReport = 4096;
  // Comparing with the headroom left avoids int overflow; the debt saturates at INT_MAX.
  g->stepdebt = steps < INT_MAX - g->stepdebt ? g->stepdebt + steps : INT_MAX;
  if (g->stepdebt < kStepsPerReport) return;
  int done = g->stepdebt;
  // Cleared before the call, so a hook that raises an error or charges steps itself does not
  // report the same work twice.
  g->stepdebt = 0;
  g->stephook(L, done);
}

lua_State* lua_newthread(lua_State* L) {
  // The collection step comes before the allocation: a new object is not on the stack yet, so a
  // step after it could free it.
  lx_checkgc(L);
  lua_State* L1 = lx_newthread(L);
  setthvalue(L->top, L1);
  api_incr_top(L);
  return L1;
}

// ---- basic stack manipulation ----
int lua_gettop(lua_State* L) { return int(L->top - L->base); }

// A non-negative idx is the new value count, and added slots are set to nil. A negative one names
// the value that becomes the top: -1 changes nothing, -3 drops two.
void lua_settop(lua_State* L, int idx) {
  if (idx >= 0) {
    while (L->top < L->base + idx) setnilvalue(L->top++);
    L->top = L->base + idx;
  } else {
    L->top += idx + 1;
  }
}

void lua_remove(lua_State* L, int idx) {
  StkId p = index2adr(L, idx);
  while (++p < L->top) setobj(p - 1, p);
  L->top--;
}

// The free slot at L->top is a temporary. For a b c and idx 1, c is copied there, b and a move up,
// and c lands in the gap: c a b. Copying from the top down keeps values from being overwritten too
// early.
void lua_insert(lua_State* L, int idx) {
  StkId p = index2adr(L, idx);
  for (StkId q = L->top; q > p; q--) setobj(q, q - 1);
  setobj(p, L->top);
}

// Environments and upvalues belong to a closure the collector may already have marked, so those
// two writes need a barrier; plain stack slots do not.
void lua_replace(lua_State* L, int idx) {
  if (idx == LUA_ENVIRONINDEX) {
    Closure* func = ci_func(L->ci);
    func->env = hvalue(L->top - 1);
    lx_barrier(L, func, L->top - 1);
  } else {
    StkId o = index2adr(L, idx);
    setobj(o, L->top - 1);
    if (idx < LUA_GLOBALSINDEX) lx_barrier(L, ci_func(L->ci), L->top - 1); // function upvalue
  }
  L->top--;
}

void lua_pushvalue(lua_State* L, int idx) {
  setobj(L->top, index2adr(L, idx));
  api_incr_top(L);
}

// ---- access functions ----
int lua_type(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  // Absent and nil values carry the same tag, so the address tells them apart.
  return (o == &lx_nilobject) ? LUA_TNONE : o->tt;
}

const char* lua_typename(lua_State*, int t) { return lx_typename(t); }

int lua_iscfunction(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  return ttisfunction(o) && clvalue(o)->isC;
}

// Strings that convert to a number count too; the converted value goes to the local n and the
// stack stays unchanged.
int lua_isnumber(lua_State* L, int idx) {
  TValue n;
  const TValue* o = index2adr(L, idx);
  return lx_tonumber(o, &n) != nullptr;
}

int lua_isstring(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  return t == LUA_TSTRING || t == LUA_TNUMBER;
}

int lua_isuserdata(lua_State* L, int idx) {
  const TValue* o = index2adr(L, idx);
  return ttisuserdata(o) || ttislightuserdata(o);
}

// An absent value equals nothing, not even another absent one.
int lua_rawequal(lua_State* L, int index1, int index2) {
  StkId o1 = index2adr(L, index1);
  StkId o2 = index2adr(L, index2);
  if (o1 == &lx_nilobject || o2 == &lx_nilobject || o1->tt != o2->tt) return 0;
  // objects and light userdata (a receiver's metatable against its class's, most often) are the
  // same when they are the same address
  if (iscollectable(o1)) return gcvalue(o1) == gcvalue(o2);
  if (ttislightuserdata(o1)) return pvalue(o1) == pvalue(o2);
  return lx_rawequalobj(o1, o2);
}

int lua_equal(lua_State* L, int index1, int index2) {
  StkId o1 = index2adr(L, index1);
  StkId o2 = index2adr(L, index2);
  return (o1 == &lx_nilobject || o2 == &lx_nilobject) ? 0 : lx_equalobj(L, o1, o2);
}

int lua_lessthan(lua_State* L, int index1, int index2) {
  StkId o1 = index2adr(L, index1);
  StkId o2 = index2adr(L, index2);
  return (o1 == &lx_nilobject || o2 == &lx_nilobject) ? 0 : lx_lessthan(L, o1, o2);
}

// 0 means failure as well as a real zero; luaL_checknumber calls lua_isnumber to tell them apart.
lua_Number lua_tonumber(lua_State* L, int idx) {
  TValue n;
  const TValue* o = index2adr(L, idx);
  if ((o = lx_tonumber(o, &n)) != nullptr) return nvalue(o);
  return 0;
}

lua_Integer lua_tointeger(lua_State* L, int idx) {
  TValue n;
  const TValue* o = index2adr(L, idx);
  if ((o = lx_tonumber(o, &n)) != nullptr) return lx_num2int(nvalue(o));
  return 0;
}

int lua_toboolean(lua_State* L, int idx) {
  const TValue* o = index2adr(L, idx);
  return !l_isfalse(o);
}

// A number is converted in place, so the slot itself becomes a string; doing that to a key in the
// middle of a lua_next traversal confuses the next step. The returned pointer belongs to the
// string object and lasts only while that object is reachable.
const char* lua_tolstring(lua_State* L, int idx, size_t* len) {
  StkId o = index2adr(L, idx);
  if (!ttisstring(o)) {
    if (!lx_tostring(L, o)) {
      if (len != nullptr) *len = 0;
      return nullptr;
    }
    lx_checkgc(L);
    o = index2adr(L, idx); // the collector may have moved the stack
  }
  if (len != nullptr) *len = rawtsvalue(o)->len;
  return svalue(o);
}

// A number is measured by its text, and asking turns the slot into a string: 12.5 gives 4. For a
// table with holes the result of lx_getn need not be the number of elements.
size_t lua_objlen(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  switch (o->tt) {
    case LUA_TSTRING: return rawtsvalue(o)->len;
    case LUA_TUSERDATA: return uvalue(o)->len;
    case LUA_TTABLE: return size_t(lx_getn(hvalue(o)));
    case LUA_TNUMBER: return lx_tostring(L, o) ? rawtsvalue(o)->len : 0;
    default: return 0;
  }
}

lua_CFunction lua_tocfunction(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  return (!ttisfunction(o) || !clvalue(o)->isC) ? nullptr : clvalue(o)->f;
}

void* lua_touserdata(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  switch (o->tt) {
    case LUA_TUSERDATA: return udata_block(uvalue(o));
    case LUA_TLIGHTUSERDATA: return pvalue(o);
    default: return nullptr;
  }
}

// Matches by identity: the userdata's metatable must be the very table at mtidx. Nothing is
// pushed, unlike in luaL_checkudata.
void* lua_touserdataof(lua_State* L, int idx, int mtidx) {
  const TValue* o = index2adr(L, idx);
  if (!ttisuserdata(o)) return nullptr;
  Udata* u = uvalue(o);
  const TValue* mt = index2adr(L, mtidx);
  return (u->metatable != nullptr && ttistable(mt) && u->metatable == hvalue(mt)) ? udata_block(u) : nullptr;
}

// For C closures whose upvalue 1 is data for the method and upvalue 2 the expected metatable. All
// checks come before any change, so on null the arguments are intact and *data is unset. On
// success self is removed and argument 2 becomes argument 1.
void* lua_takeself(lua_State* L, void** data) {
  StkId self = L->base;
  if (self >= L->top || !ttisuserdata(self)) return nullptr;
  const TValue* fn = L->ci->func;
  if (!ttisfunction(fn) || !clvalue(fn)->isC || clvalue(fn)->nupvalues < 2) return nullptr;
  const TValue* up = cupvals(clvalue(fn));
  Udata* u = uvalue(self);
  if (u->metatable == nullptr || !ttistable(&up[1]) || hvalue(&up[1]) != u->metatable) return nullptr;
  switch (up[0].tt) {
    case LUA_TUSERDATA: *data = udata_block(uvalue(&up[0])); break;
    case LUA_TLIGHTUSERDATA: *data = pvalue(&up[0]); break;
    // Success can leave *data null, so callers must test the return value instead.
    default: *data = nullptr; break;
  }
  while (++self < L->top) setobj(self - 1, self);
  L->top--;
  return udata_block(u);
}

lua_State* lua_tothread(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  return !ttisthread(o) ? nullptr : thvalue(o);
}

const void* lua_topointer(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  switch (o->tt) {
    case LUA_TTABLE:
    case LUA_TFUNCTION:
    case LUA_TTHREAD: return gcvalue(o);
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA: return lua_touserdata(L, idx);
    default: return nullptr;
  }
}

// The components live in the value itself, so the pointer leads into its slot and goes stale when
// that slot is reused or the stack moves.
float* lua_tovec(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  return ttisvec(o) ? o->value.v : nullptr;
}

// ---- push functions ----
void lua_pushnil(lua_State* L) {
  setnilvalue(L->top);
  api_incr_top(L);
}

void lua_pushnumber(lua_State* L, lua_Number n) {
  setnvalue(L->top, n);
  api_incr_top(L);
}

void lua_pushinteger(lua_State* L, lua_Integer n) {
  setnvalue(L->top, double(n));
  api_incr_top(L);
}

void lua_pushlstring(lua_State* L, const char* s, size_t len) {
  lx_checkgc(L);
  setsvalue(L->top, lx_newlstr(L, s, len));
  api_incr_top(L);
}

void lua_pushstring(lua_State* L, const char* s) {
  if (s == nullptr) lua_pushnil(L);
  else lua_pushlstring(L, s, strlen(s));
}

const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list argp) {
  lx_checkgc(L);
  return lx_pushvfstring(L, fmt, argp);
}

const char* lua_pushfstring(lua_State* L, const char* fmt, ...) {
  lx_checkgc(L);
  va_list argp;
  va_start(argp, fmt);
  const char* ret = lx_pushvfstring(L, fmt, argp);
  va_end(argp);
  return ret;
}

// The first value pushed becomes upvalue 1. The upvalues stay on the stack until the closure
// exists, so the collector still finds them during the allocation.
void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n) {
  lx_checkgc(L);
  Closure* cl = lx_newCclosure(L, n, getcurrenv(L));
  cl->f = fn;
  L->top -= n;
  while (n--) setobj(&cupvals(cl)[n], L->top + n);
  setclvalue(L->top, cl);
  api_incr_top(L);
}

void lua_pushboolean(lua_State* L, int b) {
  setbvalue(L->top, b != 0);
  api_incr_top(L);
}

void lua_pushlightuserdata(lua_State* L, void* p) {
  setpvalue(L->top, p);
  api_incr_top(L);
}

int lua_pushthread(lua_State* L) {
  setthvalue(L->top, L);
  api_incr_top(L);
  return G(L)->mainthread == L;
}

void lua_pushvec(lua_State* L, float x, float y) {
  setvecvalue(L->top, x, y);
  api_incr_top(L);
}

// ---- get functions ----
void lua_gettable(lua_State* L, int idx) {
  StkId t = index2adr(L, idx);
  lx_gettable(L, t, L->top - 1, L->top - 1);
}

void lua_getfield(lua_State* L, int idx, const char* k) {
  StkId t = index2adr(L, idx);
  TValue key;
  setsvalue(&key, lx_newstr(L, k));
  lx_gettable(L, t, &key, L->top);
  api_incr_top(L);
}

void lua_rawget(lua_State* L, int idx) {
  StkId t = index2adr(L, idx);
  setobj(L->top - 1, lx_get(hvalue(t), L->top - 1));
}

// The value is pushed even when null is returned, so the caller has one slot to pop in either
// case.
void* lua_rawgetp(lua_State* L, int idx, const void* p) {
  StkId t = index2adr(L, idx);
  const TValue* v = lx_getpointer(hvalue(t), p);
  setobj(L->top, v);
  api_incr_top(L);
  switch (v->tt) {
    case LUA_TUSERDATA: return udata_block(uvalue(v));
    case LUA_TLIGHTUSERDATA: return pvalue(v);
    default: return nullptr;
  }
}

void lua_rawgeti(lua_State* L, int idx, int n) {
  StkId o = index2adr(L, idx);
  setobj(L->top, lx_getint(hvalue(o), n));
  api_incr_top(L);
}

void lua_createtable(lua_State* L, int narray, int nrec) {
  lx_checkgc(L);
  sethvalue(L->top, lx_newtable(L, narray, nrec));
  api_incr_top(L);
}

// Types other than table and userdata share one metatable per type tag. Without a metatable
// nothing is pushed, so pop only after a result of 1.
int lua_getmetatable(lua_State* L, int objindex) {
  const TValue* obj = index2adr(L, objindex);
  Table* mt;
  switch (obj->tt) {
    case LUA_TTABLE: mt = hvalue(obj)->metatable; break;
    case LUA_TUSERDATA: mt = uvalue(obj)->metatable; break;
    default: mt = G(L)->mt[obj->tt]; break;
  }
  if (mt == nullptr) return 0;
  sethvalue(L->top, mt);
  api_incr_top(L);
  return 1;
}

void lua_getfenv(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  switch (o->tt) {
    case LUA_TFUNCTION: sethvalue(L->top, clvalue(o)->env); break;
    case LUA_TUSERDATA: sethvalue(L->top, uvalue(o)->env); break;
    case LUA_TTHREAD: setobj(L->top, gt(thvalue(o))); break;
    default: setnilvalue(L->top); break;
  }
  api_incr_top(L);
}

// ---- set functions ----
void lua_settable(lua_State* L, int idx) {
  StkId t = index2adr(L, idx);
  // Key and value stay on the stack during the store, which can run a metamethod, and are popped
  // afterwards.
  lx_settable(L, t, L->top - 2, L->top - 1);
  L->top -= 2;
}

void lua_setfield(lua_State* L, int idx, const char* k) {
  StkId t = index2adr(L, idx);
  TValue key;
  setsvalue(&key, lx_newstr(L, k));
  lx_settable(L, t, &key, L->top - 1);
  L->top--;
}

// lx_set yields the key's slot and the value is written straight into it, so no metamethod runs.
// The top drops last because the barrier still reads the value from there.
void lua_rawset(lua_State* L, int idx) {
  StkId t = index2adr(L, idx);
  setobj(lx_set(L, hvalue(t), L->top - 2), L->top - 1);
  lx_barriert(L, hvalue(t), L->top - 1);
  L->top -= 2;
}

void lua_rawseti(lua_State* L, int idx, int n) {
  StkId o = index2adr(L, idx);
  setobj(lx_setint(L, hvalue(o), n), L->top - 1);
  lx_barriert(L, hvalue(o), L->top - 1);
  L->top--;
}

// The top must hold nil, which clears the metatable, or a table. For types other than table and
// userdata the change reaches all values of that type.
int lua_setmetatable(lua_State* L, int objindex) {
  TValue* obj = index2adr(L, objindex);
  Table* mt = ttisnil(L->top - 1) ? nullptr : hvalue(L->top - 1);
  switch (obj->tt) {
    case LUA_TTABLE:
      hvalue(obj)->metatable = mt;
      if (mt) lx_objbarriert(L, hvalue(obj), mt);
      break;
    case LUA_TUSERDATA:
      uvalue(obj)->metatable = mt;
      if (mt) lx_objbarrier(L, uvalue(obj), mt);
      break;
    default: G(L)->mt[obj->tt] = mt; break;
  }
  L->top--;
  return 1;
}

int lua_setfenv(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  int res = 1;
  switch (o->tt) {
    case LUA_TFUNCTION: clvalue(o)->env = hvalue(L->top - 1); break;
    case LUA_TUSERDATA: uvalue(o)->env = hvalue(L->top - 1); break;
    case LUA_TTHREAD: sethvalue(gt(thvalue(o)), hvalue(L->top - 1)); break;
    default: res = 0; break;
  }
  if (res) lx_objbarrier(L, gcvalue(o), hvalue(L->top - 1));
  L->top--;
  return res;
}

// ---- load and call ----
void lua_call(lua_State* L, int nargs, int nresults) {
  StkId func = L->top - (nargs + 1);
  lx_call(L, func, nresults);
  adjustresults(L, nresults);
}

// Packs the call's arguments, since lx_pcall hands its callback a single pointer.
struct CallS {
  StkId func;
  int nresults;
};

static void f_call(lua_State* L, void* ud) {
  CallS* c = static_cast<CallS*>(ud);
  lx_call(L, c->func, c->nresults);
}

// Positions are passed as offsets from savestack because the stack can be reallocated during the
// call, which would leave raw pointers stale. A handler offset of 0 means none.
int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc) {
  ptrdiff_t func = 0;
  if (errfunc != 0) func = savestack(L, index2adr(L, errfunc));
  CallS c;
  c.func = L->top - (nargs + 1);
  c.nresults = nresults;
  int status = lx_pcall(L, f_call, &c, savestack(L, c.func), func);
  adjustresults(L, nresults);
  return status;
}

struct CCallS {
  lua_CFunction func;
  void* ud;
};

// The closure is created inside the protected call, so running out of memory here is caught as
// well. ud arrives as argument 1, a light userdata, and results are discarded.
static void f_Ccall(lua_State* L, void* ud) {
  CCallS* c = static_cast<CCallS*>(ud);
  Closure* cl = lx_newCclosure(L, 0, getcurrenv(L));
  cl->f = c->func;
  setclvalue(L->top, cl);
  api_incr_top(L);
  setpvalue(L->top, c->ud);
  api_incr_top(L);
  lx_call(L, L->top - 2, 0);
}

int lua_cpcall(lua_State* L, lua_CFunction func, void* ud) {
  CCallS c{func, ud};
  return lx_pcall(L, f_Ccall, &c, savestack(L, L->top), 0);
}

int lua_dump(lua_State* L, lua_Writer writer, void* data) {
  TValue* o = L->top - 1;
  if (ttisfunction(o) && !clvalue(o)->isC) return lx_dump(L, clvalue(o)->p, writer, data, 0);
  return 1;
}

int lua_status(lua_State* L) { return L->status; }

// ---- garbage collection ----
int lua_gc(lua_State* L, int what, int data) {
  int res = 0;
  global_State* g = G(L);
  switch (what) {
    // Stopping puts the threshold close to the largest lu_mem, out of reach of real use;
    // restarting puts it at present use, so collection is due again.
    case LUA_GCSTOP: g->GCthreshold = ~lu_mem(0) - 2; break;
    case LUA_GCRESTART: g->GCthreshold = g->totalbytes; break;
    case LUA_GCCOLLECT: lx_fullgc(L); break;
    // The size is split in two: 5000 bytes give 4 here and 904 from LUA_GCCOUNTB.
    case LUA_GCCOUNT: res = int(g->totalbytes >> 10); break;
    case LUA_GCCOUNTB: res = int(g->totalbytes & 0x3ff); break;
    case LUA_GCSTEP: {
      // data counts KB: a step of 2 with 10000 bytes in use sets the threshold to 7952. Steps then
      // run until the threshold is above use or a cycle ends, which gives 1. lu_mem is unsigned,
      // so a larger request is clamped to 0.
      lu_mem a = lu_mem(data) << 10;
      if (a <= g->totalbytes) g->GCthreshold = g->totalbytes - a;
      else g->GCthreshold = 0;
      while (g->GCthreshold <= g->totalbytes) {
        lx_step(L);
        if (g->gcstate == 0) { // end of cycle
          res = 1;
          break;
        }
      }
      break;
    }
    case LUA_GCSETPAUSE:
      res = g->gcpause;
      g->gcpause = data;
      break;
    case LUA_GCSETSTEPMUL:
      res = g->gcstepmul;
      g->gcstepmul = data;
      break;
    case LUA_GCSETLIMIT:
      res = int(g->gclimit >> 10);
      g->gclimit = data > 0 ? lu_mem(data) << 10 : 0;
      // A threshold chosen earlier may lie beyond the new limit; pulling it down makes collection
      // due when use reaches the limit.
      if (g->gclimit && g->GCthreshold > g->gclimit && g->totalbytes < g->gclimit) g->GCthreshold = g->gclimit;
      break;
    default: res = -1;
  }
  return res;
}

// ---- miscellaneous ----
int lua_error(lua_State* L) { lx_errormsg(L); }

// The key on top is replaced by the next key with its value above it; at the end the key is
// popped. Start with nil as the key.
int lua_next(lua_State* L, int idx) {
  StkId t = index2adr(L, idx);
  int more = lx_next(L, hvalue(t), L->top - 1);
  if (more) api_incr_top(L);
  else L->top -= 1;
  return more;
}

void lua_concat(lua_State* L, int n) {
  if (n >= 2) {
    lx_checkgc(L);
    // The last operand is given as an offset from base: with 5 values and n of 3 it is 4. The
    // result takes the lowest operand's slot, so the top drops by 2.
    lx_concat(L, n, int(L->top - L->base) - 1);
    L->top -= (n - 1);
  } else if (n == 0) {
    setsvalue(L->top, lx_newlstr(L, "", 0));
    api_incr_top(L);
  }
}

lua_Alloc lua_getallocf(lua_State* L, void** ud) {
  if (ud) *ud = G(L)->ud;
  return G(L)->frealloc;
}

// Existing blocks stay in use, so f must be able to resize and free what the previous allocator
// returned.
void lua_setallocf(lua_State* L, lua_Alloc f, void* ud) {
  G(L)->ud = ud;
  G(L)->frealloc = f;
}

void* lua_newuserdata(lua_State* L, size_t size) {
  lx_checkgc(L);
  Udata* u = lx_newudata(L, size, getcurrenv(L));
  setuvalue(L->top, u);
  api_incr_top(L);
  return udata_block(u);
}

// n counts from 1. C upvalues sit in the closure, while Lua ones are reached through v, since the
// variable may still live on an active function's stack. Null means no such upvalue, and *val is
// then left alone.
static const char* aux_upvalue(StkId fi, int n, TValue** val) {
  if (!ttisfunction(fi)) return nullptr;
  Closure* f = clvalue(fi);
  if (f->isC) {
    if (!(1 <= n && n <= f->nupvalues)) return nullptr;
    *val = &cupvals(f)[n - 1];
    return "";
  }
  Proto* p = f->p;
  if (!(1 <= n && n <= p->sizeupvalues)) return nullptr;
  *val = lupvals(f)[n - 1]->v;
  return getstr(p->upvalues[n - 1]);
}

const char* lua_getupvalue(lua_State* L, int funcindex, int n) {
  TValue* val = nullptr;
  const char* name = aux_upvalue(index2adr(L, funcindex), n, &val);
  if (name) {
    setobj(L->top, val);
    api_incr_top(L);
  }
  return name;
}

// The new value is popped only on success; after a null result it is still on the stack.
const char* lua_setupvalue(lua_State* L, int funcindex, int n) {
  TValue* val = nullptr;
  StkId fi = index2adr(L, funcindex);
  const char* name = aux_upvalue(fi, n, &val);
  if (name) {
    L->top--;
    setobj(val, L->top);
    lx_barrier(L, clvalue(fi), L->top);
  }
  return name;
}

} // extern "C"
