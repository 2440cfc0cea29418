// States: creation and closing of the main thread and of coroutines.
#include "lx_gc.h"

namespace Lx {

namespace {
// The main thread and the global state live in one block.
struct MainBlock {
  // Must stay the first member: close_state turns the lua_State pointer back into the address of
  // the block.
  lua_State l;
  global_State g;
};
} // namespace

// Allocates through L for L1; for the main thread both are the same. Slot 0 holds a nil in place
// of a function, so the base of the first frame is slot 1.
static void stack_init(lua_State* L1, lua_State* L) {
  L1->base_ci = lx_newvector<CallInfo>(L, LX_BASIC_CI_SIZE);
  L1->ci = L1->base_ci;
  L1->size_ci = LX_BASIC_CI_SIZE;
  L1->end_ci = L1->base_ci + L1->size_ci - 1;
  L1->stack = lx_newvector<TValue>(L, LX_BASIC_STACK_SIZE + LX_EXTRA_STACK);
  L1->stacksize = LX_BASIC_STACK_SIZE + LX_EXTRA_STACK;
  for (int i = 0; i < L1->stacksize; i++) setnilvalue(L1->stack + i);
  L1->top = L1->stack;
  // Leaves LX_EXTRA_STACK slots beyond the regular limit, so it points to slot LX_BASIC_STACK_SIZE
  // - 1.
  L1->stack_last = L1->stack + (L1->stacksize - LX_EXTRA_STACK) - 1;
  L1->ci->func = L1->top;
  setnilvalue(L1->top++); // 'function' entry for this ci
  L1->base = L1->ci->base = L1->top;
  L1->ci->top = L1->top + LUA_MINSTACK;
  L1->ci->savedpc = nullptr;
  L1->ci->nresults = 0;
  L1->ci->tailcalls = 0;
  L1->ci->loopexit = false;
}

static void freestack(lua_State* L, lua_State* L1) {
  lx_freevector(L, L1->base_ci, L1->size_ci);
  lx_freevector(L, L1->stack, L1->stacksize);
}

// Puts each pointer and size in an empty state without allocating, so that a thread whose
// stack_init fails halfway can still be torn down.
static void preinit_state(lua_State* L, global_State* g) {
  L->l_G = g;
  L->stack = nullptr;
  L->stacksize = 0;
  L->errfunc = 0;
  L->nprotected = 0;
  L->resumer = nullptr;
  L->switchedto = nullptr;
  L->resumekind = ResumeKind::resume;
  L->hook = nullptr;
  L->hookmask = 0;
  L->basehookcount = 0;
  L->allowhook = 1;
  L->hookcount = 0;
  L->openupval = nullptr;
  L->size_ci = 0;
  L->nCcalls = L->baseCcalls = 0;
  L->status = 0;
  L->base_ci = L->ci = nullptr;
  L->end_ci = nullptr;
  L->savedpc = nullptr;
  L->gclist = nullptr;
  L->top = L->base = L->stack_last = nullptr;
  setnilvalue(gt(L));
  setnilvalue(&L->env);
}

// Holds the part of the setup that allocates, and runs protected so that a failure returns to
// lua_newstate. The stack comes first because the later steps work on a usable thread.
static void f_luaopen(lua_State* L, void*) {
  global_State* g = G(L);
  stack_init(L, L);
  sethvalue(gt(L), lx_newtable(L, 0, 2));
  sethvalue(registry(L), lx_newtable(L, 0, 2));
  lx_resizestrtab(L, 32);
  lx_inittm(L);
  // Created now and kept for good, so the message exists when no memory is left to build it.
  lx_fixstring(lx_newstr(L, "not enough memory"));
  g->GCthreshold = 4 * g->totalbytes;
}

// Frees in order of dependence: upvalues are closed while the stack exists, and objects go before
// the string table and the pool. The block goes last, directly through frealloc, since it contains
// both L and the allocator's settings.
static void close_state(lua_State* L) {
  global_State* g = G(L);
  lx_close(L, L->stack);
  lx_freeall(L);
  lx_freevector(L, g->strt.hash, g->strt.size);
  lx_realloc(L, g->buff, g->buffsize, 0);
  freestack(L, L);
  lx_releasepool(g);
  g->frealloc(g->ud, reinterpret_cast<MainBlock*>(L), sizeof(MainBlock), 0);
}

lua_State* lx_newthread(lua_State* L) {
  lua_State* L1 = static_cast<lua_State*>(lx_realloc(L, nullptr, 0, sizeof(lua_State)));
  lx_link(L, L1, LUA_TTHREAD);
  // Must precede stack_init, whose allocations would otherwise run with an already linked thread
  // full of undefined fields.
  preinit_state(L1, G(L));
  stack_init(L1, L);
  // The new thread starts with the same table of globals, not a copy of it.
  setobj(gt(L1), gt(L));
  L1->hookmask = L->hookmask;
  L1->basehookcount = L->basehookcount;
  L1->hook = L->hook;
  L1->hookcount = L1->basehookcount;
  return L1;
}

void lx_freethread(lua_State* L, lua_State* L1) {
  // Open upvalues point into this stack, so they must take over their values before it is freed.
  lx_close(L1, L1->stack); // close all upvalues of this thread
  freestack(L, L1);
  lx_realloc(L, L1, sizeof(lua_State), 0);
}

static void callallgcTM(lua_State* L, void*) { lx_callGCTM(L); }

}  // namespace Lx

// ---- host interface ----
using namespace Lx;

extern "C" lua_State* lua_newstate(lua_Alloc f, void* ud) {
  void* mem = f(ud, nullptr, 0, sizeof(MainBlock));
  if (mem == nullptr) return nullptr;
  MainBlock* mb = static_cast<MainBlock*>(mem);
  lua_State* L = &mb->l;
  global_State* g = &mb->g;
  L->next = nullptr;
  L->tt = LUA_TTHREAD;
  g->currentwhite = lu_byte((1 << WHITE0BIT) | (1 << FIXEDBIT));
  // The fixed bits keep the main thread from being collected; its memory belongs to the block and
  // is not a separate object.
  L->marked = lx_white(g) | lu_byte((1 << FIXEDBIT) | (1 << SFIXEDBIT));
  preinit_state(L, g);
  g->frealloc = f;
  g->ud = ud;
  lx_initpool(g);
  g->mainthread = L;
  // The list of open upvalues is circular, so an empty one points to itself.
  g->uvhead.open.prev = &g->uvhead;
  g->uvhead.open.next = &g->uvhead;
  g->GCthreshold = 0; // mark the state as not yet built
  g->strt.size = 0;
  g->strt.nuse = 0;
  g->strt.hash = nullptr;
  setnilvalue(registry(L));
  g->buff = nullptr;
  g->buffsize = 0;
  g->panic = nullptr;
  g->stephook = nullptr;
  g->stepdebt = 0;
  g->gcstate = GCSpause;
  g->rootgc = L;
  g->sweepstrgc = 0;
  g->sweepgc = &g->rootgc;
  g->gray = nullptr;
  g->grayagain = nullptr;
  g->weak = nullptr;
  g->tmudata = nullptr;
  g->totalbytes = sizeof(MainBlock);
  g->estimate = 0;
  g->gcpause = LUAI_GCPAUSE;
  g->gclimit = 0;
  g->gcstepmul = LUAI_GCMUL;
  g->gcdept = 0;
  g->loadroots = nullptr;
  for (int i = 0; i < LX_NUMTYPES; i++) g->mt[i] = nullptr;
  for (int i = 0; i < TM_N; i++) g->tmname[i] = nullptr;
  for (TString*& s : g->costatusname) s = nullptr;
  // Everything close_state reads has been set by now, so it can clean up however far f_luaopen
  // got.
  if (lx_rawrunprotected(L, f_luaopen, nullptr) != 0) {
    close_state(L);
    return nullptr;
  }
  return L;
}

extern "C" void lua_close(lua_State* L) {
  L = G(L)->mainthread; // only the main thread can be closed
  lx_close(L, L->stack);
  lx_separateudata(L, 1); // every userdata with a finalizer
  L->errfunc = 0;
  // An error in a finalizer ends the protected call early. The frame, stack and call counts are
  // then reset to the base level, and the remaining finalizers get another run.
  do { // repeat until no more errors
    L->ci = L->base_ci;
    L->base = L->top = L->ci->base;
    L->nCcalls = L->baseCcalls = 0;
  } while (lx_rawrunprotected(L, callallgcTM, nullptr) != 0);
  close_state(L);
}
