// Calls, returns, errors, protected calls, coroutines and chunk loading.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "lx_gc.h"
#include "lx_load.h"
#include "lx_opcodes.h"

namespace Lx {

// ---- errors ----
void lx_seterrorobj(lua_State* L, int errcode, StkId oldtop) {
  switch (errcode) {
    case LUA_ERRMEM: setsvalue(oldtop, lx_newstr(L, "not enough memory")); break;
    case LUA_ERRERR: setsvalue(oldtop, lx_newstr(L, "error in error handling")); break;
    case LUA_ERRSYNTAX:
    // The message is read from the top of the failed code's stack, so L->top must not be lowered
    // before this.
    case LUA_ERRRUN: setobj(oldtop, L->top - 1); break;
    default: break;
  }
  L->top = oldtop + 1;
}

static void restore_stack_limit(lua_State* L) {
  if (L->size_ci > LUAI_MAXCALLS) { // there was an overflow?
    int inuse = int(L->ci - L->base_ci);
    // The array shrinks back only once the live calls fit in the normal limit; otherwise it stays
    // oversized and the next growth ends in LUA_ERRERR.
    if (inuse + 1 < LUAI_MAXCALLS) lx_reallocCI(L, LUAI_MAXCALLS);
  }
}

static void resetstack(lua_State* L, int status) {
  L->ci = L->base_ci;
  L->base = L->ci->base;
  // Upvalues still pointing into the stack are closed before the error value overwrites the base
  // slot.
  lx_close(L, L->base);
  lx_seterrorobj(L, status, L->base);
  L->nCcalls = L->baseCcalls;
  L->allowhook = 1;
  restore_stack_limit(L);
  L->errfunc = 0;
}

void lx_throw(lua_State* L, int status) {
  // nprotected counts the lx_rawrunprotected calls active on this thread; only then is there a
  // catch block here for the exception.
  if (L->nprotected > 0) throw LxError{status};
  L->status = lu_byte(status);
  if (G(L)->panic) {
    resetstack(L, status);
    // The panic function sees a reset stack with just the error value. If it returns, the process
    // exits.
    G(L)->panic(L);
  }
  exit(EXIT_FAILURE);
}

int lx_rawrunprotected(lua_State* L, Pfunc f, void* ud) {
  L->nprotected++;
  try {
    f(L, ud);
  } catch (const LxError& e) {
    // Each way out undoes the increment; a count left too high would make lx_throw throw with
    // nobody to catch it.
    L->nprotected--;
    return e.status;
  } catch (const std::bad_alloc&) {
    // a host function that ran out of memory fails as the engine's own allocations do
    L->nprotected--;
    return LUA_ERRMEM;
  } catch (...) {
    L->nprotected--;
    throw;
  }
  L->nprotected--;
  return 0;
}

// ---- stack and call records ----
static void correctstack(lua_State* L, TValue* oldstack) {
  // Every pointer into the old block is turned into an offset and applied to the new one: a top 7
  // slots above oldstack ends 7 slots above L->stack. The old address is used only for arithmetic,
  // never read through.
  L->top = (L->top - oldstack) + L->stack;
  // Open upvalues point straight at stack slots, so they must move with the stack.
  for (GCObj* up = L->openupval; up != nullptr; up = up->next) {
    UpVal* uv = static_cast<UpVal*>(up);
    uv->v = (uv->v - oldstack) + L->stack;
  }
  for (CallInfo* ci = L->base_ci; ci <= L->ci; ci++) {
    ci->top = (ci->top - oldstack) + L->stack;
    ci->base = (ci->base - oldstack) + L->stack;
    ci->func = (ci->func - oldstack) + L->stack;
  }
  L->base = (L->base - oldstack) + L->stack;
}

void lx_reallocstack(lua_State* L, int newsize) {
  TValue* oldstack = L->stack;
  int realsize = newsize + 1 + LX_EXTRA_STACK;
  lx_resizevector(L, L->stack, L->stacksize, realsize);
  for (int i = L->stacksize; i < realsize; i++) setnilvalue(L->stack + i);
  L->stacksize = realsize;
  // The limit is set below the real end, so LX_EXTRA_STACK slots remain as a reserve past it.
  L->stack_last = L->stack + newsize;
  correctstack(L, oldstack);
}

void lx_reallocCI(lua_State* L, int newsize) {
  CallInfo* oldci = L->base_ci;
  lx_resizevector(L, L->base_ci, L->size_ci, newsize);
  L->size_ci = newsize;
  // The array may have moved, so a CallInfo pointer held across this call is stale.
  L->ci = (L->ci - oldci) + L->base_ci;
  L->end_ci = L->base_ci + L->size_ci - 1;
}

// Doubles the stack unless n is larger than the current size. With stacksize 45, n = 20 asks for
// 90 and n = 100 for 145.
void lx_growstack(lua_State* L, int n) {
  if (n <= L->stacksize) lx_reallocstack(L, 2 * L->stacksize);
  else lx_reallocstack(L, L->stacksize + n);
}

static CallInfo* growCI(lua_State* L) {
  if (L->size_ci > LUAI_MAXCALLS) lx_throw(L, LUA_ERRERR); // overflow while handling overflow
  lx_reallocCI(L, 2 * L->size_ci);
  // The array has already grown when this error is raised, which leaves an error handler records
  // to run in. restore_stack_limit shrinks it once the error has been caught.
  if (L->size_ci > LUAI_MAXCALLS) lx_runerror(L, "stack overflow");
  return ++L->ci;
}

static inline CallInfo* inc_ci(lua_State* L) { return (L->ci == L->end_ci) ? growCI(L) : ++L->ci; }

void lx_callhook(lua_State* L, int event, int line) {
  lua_Hook hook = L->hook;
  if (hook && L->allowhook) {
    // Both tops are kept as offsets because the stack check or the hook itself may move the stack.
    ptrdiff_t top = savestack(L, L->top);
    ptrdiff_t ci_top = savestack(L, L->ci->top);
    lua_Debug ar;
    ar.event = event;
    ar.currentline = line;
    if (event == LUA_HOOKTAILRET) ar.i_ci = 0; // tail call: no debug information about it
    else ar.i_ci = int(L->ci - L->base_ci);
    lx_checkstack(L, LUA_MINSTACK);
    L->ci->top = L->top + LUA_MINSTACK;
    // Keeps the hook from triggering itself. If it throws, the line that turns hooks on again is
    // skipped and lx_pcall restores the old value.
    L->allowhook = 0;
    hook(L, &ar);
    L->allowhook = 1;
    L->ci->top = restorestack(L, ci_top);
    L->top = restorestack(L, top);
  }
}

static StkId adjust_varargs(lua_State* L, Proto* p, int actual) {
  int nfixargs = p->numparams;
  Table* htab = nullptr;
  // Missing fixed parameters become nil and count as passed, so actual is at least nfixargs from
  // here on.
  for (; actual < nfixargs; ++actual) setnilvalue(L->top++);
  if (p->is_vararg & VARARG_NEEDSARG) { // compatibility: the 'arg' table
    int nvar = actual - nfixargs;
    lx_checkgc(L);
    lx_checkstack(L, p->maxstacksize);
    htab = lx_newtable(L, nvar, 1);
    for (int i = 0; i < nvar; i++) setobj(lx_setint(L, htab, i + 1), L->top - nvar + i);
    setnvalue(lx_setstr(L, htab, lx_newstr(L, "n")), double(nvar));
  }
  // The fixed parameters are copied above all the arguments, and the extra ones stay just below
  // the new base. With 2 fixed and 5 passed, base is the old top, slots base and base + 1 get the
  // copies, and the 3 extras lie at base - 3 to base - 1.
  StkId fixed = L->top - actual;
  StkId base = L->top;
  for (int i = 0; i < nfixargs; i++) {
    setobj(L->top++, fixed + i);
    // The old copy is cleared so that it does not keep the value alive.
    setnilvalue(fixed + i);
  }
  if (htab) sethvalue(L->top++, htab);
  return base;
}

static StkId tryfuncTM(lua_State* L, StkId func) {
  const TValue* tm = lx_gettmbyobj(L, func, TM_CALL);
  ptrdiff_t funcr = savestack(L, func);
  if (!ttisfunction(tm)) lx_typeerror(L, func, "call");
  TValue f = *tm;
  // The called object becomes the first argument of its handler: [obj, a, b] turns into [handler,
  // obj, a, b].
  for (StkId p = L->top; p > func; p--) setobj(p, p - 1); // open a hole below the arguments
  incr_top(L);
  func = restorestack(L, funcr);
  setobj(func, &f);
  return func;
}

// Sets up a call. PCRLUA means the frame is ready but the caller must still run lx_execute; PCRC
// means a C function has run and its results are in place; PCRYIELD means it yielded and its frame
// stays.
int lx_precall(lua_State* L, StkId func, int nresults) {
  if (!ttisfunction(func)) func = tryfuncTM(L, func);
  ptrdiff_t funcr = savestack(L, func);
  Closure* cl = clvalue(func);
  // L->savedpc is about to belong to the callee, so the caller's position goes into its own
  // record, from where lx_pcall reads it back after an error.
  L->ci->savedpc = L->savedpc;
  if (!cl->isC) {
    Proto* p = cl->p;
    lx_checkstack(L, p->maxstacksize);
    // The stack check may have moved the stack, so func is rebuilt from its offset.
    func = restorestack(L, funcr);
    StkId base;
    if (!p->is_vararg) {
      base = func + 1;
      // Surplus arguments are cut off here, while missing ones are filled with nil by the loop
      // below. With numparams 2, four arguments leave top at base + 2.
      if (L->top > base + p->numparams) L->top = base + p->numparams;
    } else {
      int nargs = int(L->top - func) - 1;
      base = adjust_varargs(L, p, nargs);
      func = restorestack(L, funcr);
    }
    CallInfo* ci = inc_ci(L);
    ci->func = func;
    L->base = ci->base = base;
    ci->top = L->base + p->maxstacksize;
    L->savedpc = p->exec;
    ci->tailcalls = 0;
    ci->nresults = nresults;
    ci->loopexit = false;
    for (StkId st = L->top; st < ci->top; st++) setnilvalue(st);
    L->top = ci->top;
    if (L->hookmask & LUA_MASKCALL) {
      L->savedpc++; // hooks assume 'pc' is already incremented
      lx_callhook(L, LUA_HOOKCALL, -1);
      L->savedpc--;
    }
    return PCRLUA;
  }
  lx_checkstack(L, LUA_MINSTACK);
  CallInfo* ci = inc_ci(L);
  ci->func = restorestack(L, funcr);
  L->base = ci->base = ci->func + 1;
  ci->top = L->top + LUA_MINSTACK;
  ci->nresults = nresults;
  ci->tailcalls = 0;
  if (L->hookmask & LUA_MASKCALL) lx_callhook(L, LUA_HOOKCALL, -1);
  int n = clvalue(ci->func)->f(L);
  // A negative count comes from lua_yield. The frame is left in place so that resume can finish
  // the call.
  if (n < 0) return PCRYIELD;
  lx_poscall(L, L->top - n);
  return PCRC;
}

static StkId callrethooks(lua_State* L, StkId firstResult) {
  ptrdiff_t fr = savestack(L, firstResult);
  lx_callhook(L, LUA_HOOKRET, -1);
  // Frames replaced by tail calls get their own return event here, one for each count in
  // tailcalls.
  if (isLua(L->ci)) {
    while ((L->hookmask & LUA_MASKRET) && L->ci->tailcalls--) lx_callhook(L, LUA_HOOKTAILRET, -1);
  }
  return restorestack(L, fr);
}

int lx_poscall(lua_State* L, StkId firstResult) {
  if (L->hookmask & LUA_MASKRET) firstResult = callrethooks(L, firstResult);
  return lx_poscallplain(L, firstResult);
}

void lx_call(lua_State* L, StkId func, int nresults) {
  // The first call to reach the limit raises an ordinary error, and the margin above it lets an
  // error handler run. With a limit of 200, depth 200 raises the error and depth 225 throws
  // LUA_ERRERR.
  if (++L->nCcalls >= LUAI_MAXCCALLS) {
    if (L->nCcalls == LUAI_MAXCCALLS) lx_runerror(L, "C stack overflow");
    else if (L->nCcalls >= (LUAI_MAXCCALLS + (LUAI_MAXCCALLS >> 3))) lx_throw(L, LUA_ERRERR);
  }
  if (lx_precall(L, func, nresults) == PCRLUA) lx_execute(L, 1);
  // An error skips this line, so lx_pcall puts back the count it saved.
  L->nCcalls--;
  lx_checkgc(L);
}

int lx_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t old_top, ptrdiff_t ef) {
  // All of this is saved by value or as offsets, since the stack and the call records may be
  // reallocated while func runs.
  unsigned short oldnCcalls = L->nCcalls;
  ptrdiff_t old_ci = saveci(L, L->ci);
  lu_byte old_allowhooks = L->allowhook;
  ptrdiff_t old_errfunc = L->errfunc;
  L->errfunc = ef;
  int status;
  try {
    status = lx_rawrunprotected(L, func, u);
  } catch (...) {
    // an exception of the host passes through: leave the state as the call found it
    StkId oldtop = restorestack(L, old_top);
    lx_close(L, oldtop);
    L->top = oldtop;
    L->nCcalls = oldnCcalls;
    L->ci = restoreci(L, old_ci);
    L->base = L->ci->base;
    L->savedpc = L->ci->savedpc;
    L->allowhook = old_allowhooks;
    restore_stack_limit(L);
    L->errfunc = old_errfunc;
    throw;
  }
  if (status != 0) {
    StkId oldtop = restorestack(L, old_top);
    // Closing comes first, as the error value is about to be written to oldtop, a slot an open
    // upvalue may still refer to.
    lx_close(L, oldtop);
    lx_seterrorobj(L, status, oldtop);
    L->nCcalls = oldnCcalls;
    L->ci = restoreci(L, old_ci);
    L->base = L->ci->base;
    L->savedpc = L->ci->savedpc;
    L->allowhook = old_allowhooks;
    // The limit check counts calls up to L->ci, so ci must be restored before it.
    restore_stack_limit(L);
  }
  L->errfunc = old_errfunc;
  return status;
}

// ---- coroutines ----
static void resume(lua_State* L, void* ud) {
  StkId firstArg = static_cast<StkId>(ud);
  CallInfo* ci = L->ci;
  if (L->status == 0) { // start the coroutine
    // The function lies just below its arguments. A C function has already finished or yielded by
    // now, so there is nothing to execute.
    if (lx_precall(L, firstArg - 1, LUA_MULTRET) != PCRLUA) return;
  } else { // resume from a yield
    L->status = 0;
    if (!isLua(ci)) { // yielded from a C function: finish the interrupted OP_CALL
      // The arguments of the resume become the results of the C call that yielded.
      if (lx_poscall(L, firstArg)) L->top = L->ci->top;
    } else { // yielded inside a hook: just go on
      L->base = L->ci->base;
    }
  }
  // The frame count tells lx_execute how many nested calls to run before it returns, so it goes
  // through all of them.
  lx_execute(L, int(L->ci - L->base_ci));
}

static int resume_error(lua_State* L, const char* msg) {
  // The arguments are dropped in favour of the message. L->status stays unchanged, so a refused
  // resume does not kill the coroutine.
  L->top = L->ci->base;
  setsvalue(L->top, lx_newstr(L, msg));
  incr_top(L);
  return LUA_ERRRUN;
}

// ---- input streams ----
void lx_initstream(lua_State* L, LxStream* z, lua_Reader reader, void* data) {
  z->L = L;
  z->reader = reader;
  z->data = data;
  // An empty buffer makes the first read ask the reader for a block.
  z->n = 0;
  z->p = nullptr;
}

int lx_fillstream(LxStream* z) {
  size_t size;
  const char* buff = z->reader(z->L, z->data, &size);
  if (buff == nullptr || size == 0) return LX_EOZ;
  // The first byte is handed out at once, so a block of 5 leaves n at 4.
  z->n = size - 1;
  z->p = buff;
  return static_cast<unsigned char>(*(z->p++));
}

int lx_zpeek(LxStream* z) {
  if (z->n == 0) {
    if (lx_fillstream(z) == LX_EOZ) return LX_EOZ;
    z->n++; // put the byte back
    z->p--;
  }
  return static_cast<unsigned char>(*z->p);
}

// Returns the number of bytes that could not be read, so 0 is success. A request may span blocks:
// with 4 bytes left and n = 10, it copies 4, refills and goes on with 6.
size_t lx_zread(LxStream* z, void* b, size_t n) {
  while (n) {
    if (lx_zpeek(z) == LX_EOZ) return n;
    size_t m = (n <= z->n) ? n : z->n;
    memcpy(b, z->p, m);
    z->n -= m;
    z->p += m;
    b = static_cast<char*>(b) + m;
    n -= m;
  }
  return 0;
}

// ---- loading ----
struct ParserArgs {
  LxStream* z;
  const char* name;
};

static void f_parser(lua_State* L, void* ud) {
  ParserArgs* p = static_cast<ParserArgs*>(ud);
  // Peeking leaves the byte in the stream, so whichever loader is chosen reads the chunk from its
  // start.
  int c = lx_zpeek(p->z);
  lx_checkgc(L);
  Proto* tf = (c == LUA_SIGNATURE[0]) ? lx_undump(L, p->z, p->name) : lx_parse(L, p->z, p->name);
  lx_prepareproto(L, tf);
  // (nothing below collects before the closure holding tf is on the stack)
  Closure* cl = lx_newLclosure(L, tf->nups, hvalue(gt(L)));
  cl->p = tf;
  // tf->exec is read after lx_prepareproto has run on the prototype.
  cl->exec = tf->exec;
  for (int i = 0; i < tf->nups; i++) lupvals(cl)[i] = lx_newupval(L);
  setclvalue(L->top, cl);
  incr_top(L);
}

// The buffer belongs to the global state and is shared, so a pointer from here holds only until
// the next call that may enlarge it.
char* lx_openspace(lua_State* L, size_t n) {
  global_State* g = G(L);
  if (n > g->buffsize) {
    if (n < LUA_MINBUFFER_SIZE) n = LUA_MINBUFFER_SIZE;
    g->buff = static_cast<char*>(lx_realloc(L, g->buff, g->buffsize, n));
    g->buffsize = n;
  }
  return g->buff;
}

}  // namespace Lx

// ---- host interface ----
using namespace Lx;

void Lx::lx_endbyhost(lua_State* L) {
  // A nonzero status other than LUA_YIELD makes lua_resume refuse this thread from now on.
  L->status = LUA_ERRRUN;
  L->ci = L->base_ci;
  L->base = L->ci->base;
  lx_close(L, L->base);
  L->top = L->base;
  // Undoes the increment made by lua_resume, which rethrows and never reaches its own decrement.
  --L->nCcalls;
}

extern "C" int lua_resume(lua_State* L, int nargs) {
  // Only a yielded thread or one sitting at its base call may go on; status 0 with other calls
  // active means it is already running.
  if (L->status != LUA_YIELD && (L->status != 0 || L->ci != L->base_ci))
    return resume_error(L, "cannot resume non-suspended coroutine");
  if (L->nCcalls >= LUAI_MAXCCALLS) return resume_error(L, "C stack overflow");
  // lua_yield compares against this mark to see whether a C call has been entered since the
  // resume.
  L->baseCcalls = ++L->nCcalls;
  int status;
  try {
    status = lx_rawrunprotected(L, resume, L->top - nargs);
  } catch (...) {
    lx_endbyhost(L);
    throw;
  }
  if (status != 0) {
    L->status = lu_byte(status); // mark the thread as dead
    // The frames are not unwound, so the debug functions can still walk the dead coroutine; the
    // error value goes on top of them.
    lx_seterrorobj(L, status, L->top);
    L->ci->top = L->top;
  } else {
    // Reads LUA_YIELD if the coroutine yielded and 0 if it ran to its end.
    status = L->status;
  }
  --L->nCcalls;
  return status;
}

extern "C" int lua_yield(lua_State* L, int nresults) {
  // A nested lx_call lives on the native stack, which returning from the coroutine would destroy,
  // so yielding is allowed only at the depth of the resume.
  if (L->nCcalls > L->baseCcalls) lx_runerror(L, "attempt to yield across metamethod/C-call boundary");
  L->base = L->top - nresults; // protect stack slots below
  L->status = LUA_YIELD;
  // The C function must return this value, since lx_precall takes a negative count as a yield.
  return -1;
}

extern "C" int lua_load(lua_State* L, lua_Reader reader, void* data, const char* chunkname) {
  if (!chunkname) chunkname = "?";
  LxStream z;
  lx_initstream(L, &z, reader, data);
  ParserArgs p{&z, chunkname};
  // Loading runs protected with the current handler kept, so the stack gains one value: the new
  // function, or the error message when the status is not 0.
  return lx_pcall(L, f_parser, &p, savestack(L, L->top), L->errfunc);
}
