// The incremental mark-and-sweep collector (two whites, gray lists, weak tables, finalizers).
#include <cstring>

#include "lx_gc.h"

namespace Lx {

// Reclaims unreachable objects in small steps between the program's own work. lx_step and
// lx_fullgc drive singlestep through the states: markroot starts a cycle, propagatemark empties
// the gray list, atomic completes the marking and flips the current white, then strings and other
// objects are swept and finalizers run. White objects are not reached yet, gray ones await a visit
// and black ones are done. Having two whites lets the sweep tell this cycle's dead from objects
// created after the flip. The barriers keep the colours valid while the program changes
// references.
constexpr lu_mem GCSTEPSIZE = 1024u;
constexpr int GCSWEEPMAX = 40;
constexpr lu_mem GCSWEEPCOST = 10;
constexpr lu_mem GCFINALIZECOST = 100;
// Serves as a count that no list reaches, so that sweepwholelist runs to the end of its list.
constexpr lu_mem MAX_LUMEM = ~lu_mem(0) - 2;
constexpr int kSweepAhead = 8;

// Clears the colour bits alone; other flags, such as the finalized bit, survive a repaint.
constexpr lu_byte maskmarks = lu_byte(~((1 << BLACKBIT) | WHITEBITS));

static inline void makewhite(global_State* g, GCObj* x) { x->marked = lu_byte((x->marked & maskmarks) | lx_white(g)); }
static inline void white2gray(GCObj* x) { x->marked &= lu_byte(~WHITEBITS); }
static inline void black2gray(GCObj* x) { x->marked &= lu_byte(~(1 << BLACKBIT)); }
static inline bool isfinalized(const Udata* u) { return testbit(u->marked, FINALIZEDBIT); }
static inline void markfinalized(Udata* u) { u->marked |= lu_byte(1 << FINALIZEDBIT); }
// A string refers to nothing, so losing its white is enough: it never has to be queued or turned
// black.
static inline void stringmark(GCObj* s) { s->marked &= lu_byte(~WHITEBITS); }
// The next cycle starts after the pause, or at the limit (LUA_GCSETLIMIT) when that comes first and
// the live data leaves an eighth of it free: closer to the limit, whole cycles would follow each
// other for little gain, and the host's budget decides.
static inline void setthreshold(global_State* g) {
  // Dividing first keeps the product smaller and drops the remainder: an estimate of 250,050 with
  // a pause of 200 gives 2,500 * 200 = 500,000.
  g->GCthreshold = (g->estimate / 100) * lu_mem(g->gcpause);
  // With a limit of 800,000 and a pause of 200, an estimate of 600,000 gives 1,200,000, which is
  // cut to 800,000 because 600,000 + 100,000 fits. An estimate of 750,000 does not fit and keeps
  // its 1,500,000.
  if (g->gclimit && g->GCthreshold > g->gclimit && g->estimate + g->gclimit / 8 <= g->gclimit)
    g->GCthreshold = g->gclimit;
}

static void reallymarkobject(global_State* g, GCObj* o);

// Traversals fetch the objects of the slots a few places ahead, so that their cache misses overlap.
constexpr int kMarkAhead = 8;
static inline void prefetchvalue(const TValue* v) {
#if defined(__GNUC__)
  if (iscollectable(v)) __builtin_prefetch(gcvalue(v));
#else
  (void)v;
#endif
}

static inline void markvalue(global_State* g, const TValue* v) {
  if (iscollectable(v) && iswhite(gcvalue(v))) {
    if (ttisstring(v))
      stringmark(gcvalue(v));  // what reallymarkobject does for a string
    else
      reallymarkobject(g, gcvalue(v));
  }
}
static inline void markobject(global_State* g, GCObj* o) {
  if (iswhite(o)) reallymarkobject(g, o);
}

// Expects a white object. Those with few references are finished here by direct calls, while
// tables, functions, threads and prototypes are chained through gclist for propagatemark, so long
// chains of them do not deepen the C++ stack.
static void reallymarkobject(global_State* g, GCObj* o) {
  white2gray(o);
  switch (o->tt) {
    case LUA_TSTRING: return;
    case LUA_TUSERDATA: {
      Udata* u = static_cast<Udata*>(o);
      gray2black(o);
      if (u->metatable) markobject(g, u->metatable);
      markobject(g, u->env);
      return;
    }
    case LX_TUPVAL: {
      UpVal* uv = static_cast<UpVal*>(o);
      markvalue(g, uv->v);
      // The stack slot behind an open upvalue can change without a barrier, so remarkupvals has to
      // look at it again.
      if (uv->v == &uv->value) gray2black(o); // closed upvalues are black; open ones stay gray
      return;
    }
    case LUA_TFUNCTION: {
      Closure* c = static_cast<Closure*>(o);
      c->gclist = g->gray;
      g->gray = o;
      break;
    }
    case LUA_TTABLE: {
      Table* t = static_cast<Table*>(o);
      t->gclist = g->gray;
      g->gray = o;
      break;
    }
    case LUA_TTHREAD: {
      lua_State* th = static_cast<lua_State*>(o);
      th->gclist = g->gray;
      g->gray = o;
      break;
    }
    case LX_TPROTO: {
      Proto* p = static_cast<Proto*>(o);
      p->gclist = g->gray;
      g->gray = o;
      break;
    }
    default: break;
  }
}

// These userdata are unreachable, but their finalizers will receive them, so they and what they
// refer to must outlive this cycle. Repainting them white first meets the precondition of
// reallymarkobject, also for ones left waiting from an earlier cycle.
static void marktmu(global_State* g) {
  GCObj* u = g->tmudata;
  if (u) {
    do {
      u = u->next;
      makewhite(g, u);
      reallymarkobject(g, u);
    } while (u != g->tmudata);
  }
}

// Moves userdata that have a TM_GC handler and are not finalized yet to the tmudata queue: the
// unmarked ones, or marked ones too when all is nonzero. Returns the bytes moved, which atomic
// leaves out of its estimate.
size_t lx_separateudata(lua_State* L, int all) {
  global_State* g = G(L);
  size_t deadmem = 0;
  // The list after the main thread holds userdata, which the cast below relies on; GCTM puts them
  // back at the same place.
  GCObj** p = &g->mainthread->next;
  GCObj* curr;
  while ((curr = *p) != nullptr) {
    Udata* u = static_cast<Udata*>(curr);
    if (!(iswhite(curr) || all) || isfinalized(u)) {
      p = &curr->next;
    } else if (fasttm(L, u->metatable, TM_GC) == nullptr) {
      markfinalized(u);
      p = &curr->next;
    } else {
      deadmem += sizeof(Udata) + u->len;
      markfinalized(u);
      *p = curr->next;
      // tmudata points at the last element and its next at the first, so appending needs no walk
      // and GCTM takes them in queue order.
      if (g->tmudata == nullptr) {
        g->tmudata = curr->next = curr; // circular list
      } else {
        curr->next = g->tmudata->next;
        g->tmudata->next = curr;
        g->tmudata = curr;
      }
    }
  }
  return deadmem;
}

static inline void removeentry(Node* n) {
  // The key of an empty entry is not marked and its object may be freed; the dead tag stops the
  // pointer from passing as a live key.
  if (n->key.tt >= LUA_TSTRING) n->key.tt = LX_TDEADKEY; // keep the pointer for traversals
}

// Marks what the table holds strongly. A nonzero result means weak, and propagatemark then leaves
// the table gray.
static int traversetable(global_State* g, Table* h) {
  int weakkey = 0, weakvalue = 0;
  if (h->metatable) markobject(g, h->metatable);
  // A set flag bit records that the metatable has no mode entry, which saves the lookup.
  const TValue* mode = (h->metatable == nullptr || (h->metatable->flags & (1u << TM_MODE)))
                           ? nullptr
                           : lx_gettm(h->metatable, TM_MODE, g->tmname[TM_MODE]);
  if (mode && ttisstring(mode)) {
    weakkey = strchr(svalue(mode), 'k') != nullptr;
    weakvalue = strchr(svalue(mode), 'v') != nullptr;
    if (weakkey || weakvalue) {
      // The mode may differ from the last traversal, so both weak bits are cleared before being
      // set again.
      h->marked &= lu_byte(~((1 << KEYWEAKBIT) | (1 << VALUEWEAKBIT)));
      h->marked |= lu_byte((weakkey << KEYWEAKBIT) | (weakvalue << VALUEWEAKBIT));
      // The table has already left the gray list, so gclist is free to chain it for cleartable.
      h->gclist = g->weak;
      g->weak = h;
    }
  }
  // With both sides weak, no entry keeps anything alive; cleartable drops the dead ones later.
  if (weakkey && weakvalue) return 1;
  if (!weakvalue) {
    int i = h->sizearray;
    while (i--) {
      if (i >= kMarkAhead) prefetchvalue(&h->array[i - kMarkAhead]);
      markvalue(g, &h->array[i]);
    }
  }
  int i = sizenode(h);
  while (i--) {
    if (i >= kMarkAhead) {
      Node* ahead = &h->node[i - kMarkAhead];
      if (!weakkey) prefetchvalue(key2tval(ahead));
      if (!weakvalue) prefetchvalue(&ahead->val);
    }
    Node* n = &h->node[i];
    if (ttisnil(&n->val)) {
      removeentry(n);
    } else {
      // A strong value is marked even when its weak key is otherwise unreachable, so a value that
      // refers to its own key keeps the entry.
      if (!weakkey) markvalue(g, key2tval(n));
      if (!weakvalue) markvalue(g, &n->val);
    }
  }
  return weakkey || weakvalue;
}

// A prototype can be visited while it is still being filled: null entries are skipped, and each
// size must cover initialised elements only.
static void traverseproto(global_State* g, Proto* f) {
  if (f->source) stringmark(f->source);
  for (int i = 0; i < f->sizek; i++) markvalue(g, &f->k[i]);
  for (int i = 0; i < f->sizeupvalues; i++)
    if (f->upvalues[i]) stringmark(f->upvalues[i]);
  for (int i = 0; i < f->sizep; i++)
    if (f->p[i]) markobject(g, f->p[i]);
  for (int i = 0; i < f->sizelocvars; i++)
    if (f->locvars[i].varname) stringmark(f->locvars[i].varname);
}

static void traverseclosure(global_State* g, Closure* cl) {
  markobject(g, cl->env);
  if (cl->isC) {
    for (int i = 0; i < cl->nupvalues; i++) markvalue(g, &cupvals(cl)[i]);
  } else {
    // There is no null check here, so a Lua closure must have its prototype before a traversal can
    // reach it.
    markobject(g, cl->p);
    for (int i = 0; i < cl->nupvalues; i++)
      if (lupvals(cl)[i]) markobject(g, lupvals(cl)[i]);
  }
}

// Gives back most of a stack or call-record vector that a deep recursion left mostly unused.
static void checkstacksizes(lua_State* L, StkId max) {
  int ci_used = int(L->ci - L->base_ci);
  int s_used = int(max - L->stack);
  if (L->size_ci > LUAI_MAXCALLS) return; // handling an overflow
  // Halving waits until less than a quarter is used, which leaves the smaller vector under half
  // full, so it does not have to grow again at once. A large stack of 1,000 slots with 200 used
  // passes, as 800 < 1,000, and shrinks to 500.
  if (4 * ci_used < L->size_ci && 2 * LX_BASIC_CI_SIZE < L->size_ci) lx_reallocCI(L, L->size_ci / 2);
  if (4 * s_used < L->stacksize && 2 * (LX_BASIC_STACK_SIZE + LX_EXTRA_STACK) < L->stacksize)
    lx_reallocstack(L, L->stacksize / 2);
}

static void traversestack(global_State* g, lua_State* l) {
  markvalue(g, gt(l));
  StkId lim = l->top;
  // Finds the highest slot that an active call may use, which can lie above the current top.
  for (CallInfo* ci = l->base_ci; ci <= l->ci; ci++)
    if (lim < ci->top) lim = ci->top;
  StkId o;
  for (o = l->stack; o < l->top; o++) markvalue(g, o);
  // Unused slots may still point at objects this cycle frees; nil keeps such pointers from being
  // seen once a call takes in those slots.
  for (; o <= lim; o++) setnilvalue(o);
  checkstacksizes(l, lim);
}

// Traverses one gray object; returns an estimate of the memory it represents.
static l_mem propagatemark(global_State* g) {
  GCObj* o = g->gray;
  gray2black(o);
  switch (o->tt) {
    case LUA_TTABLE: {
      Table* h = static_cast<Table*>(o);
      // The table leaves the list before its contents are pushed onto it, and before traversetable
      // may reuse gclist for the weak list.
      g->gray = h->gclist;
      if (traversetable(g, h)) black2gray(o); // weak tables stay gray
      return l_mem(sizeof(Table) + sizeof(TValue) * size_t(h->sizearray) + sizeof(Node) * size_t(sizenode(h)));
    }
    case LUA_TFUNCTION: {
      Closure* cl = static_cast<Closure*>(o);
      g->gray = cl->gclist;
      traverseclosure(g, cl);
      return l_mem(cl->isC ? sizeCclosure(cl->nupvalues) : sizeLclosure(cl->nupvalues));
    }
    case LUA_TTHREAD: {
      lua_State* th = static_cast<lua_State*>(o);
      g->gray = th->gclist;
      // The link to the rest of the gray list is saved in g->gray first, because grayagain uses
      // the same gclist field.
      th->gclist = g->grayagain;
      g->grayagain = o;
      black2gray(o); // threads are traversed again in the atomic phase
      traversestack(g, th);
      return l_mem(sizeof(lua_State) + sizeof(TValue) * size_t(th->stacksize) + sizeof(CallInfo) * size_t(th->size_ci));
    }
    case LX_TPROTO: {
      Proto* p = static_cast<Proto*>(o);
      g->gray = p->gclist;
      traverseproto(g, p);
      size_t exec = p->exec ? sizeof(VmInstr) * size_t(p->sizecode) : 0;
      return l_mem(sizeof(Proto) + sizeof(Instruction) * size_t(p->sizecode) + exec + sizeof(Proto*) * size_t(p->sizep) +
                   sizeof(TValue) * size_t(p->sizek) + sizeof(int) * size_t(p->sizelineinfo) +
                   sizeof(LocVar) * size_t(p->sizelocvars) + sizeof(TString*) * size_t(p->sizeupvalues));
    }
    default: return 0;
  }
}

static size_t propagateall(global_State* g) {
  size_t m = 0;
  while (g->gray) m += size_t(propagatemark(g));
  return m;
}

// A weak entry is cleared when its object is unmarked (strings count as values, never cleared).
static int iscleared(const TValue* o, int iskey) {
  if (!iscollectable(o)) return 0;
  if (ttisstring(o)) {
    // A weak traversal did not mark this string, so without this the sweep would free it while the
    // table still holds it.
    stringmark(gcvalue(o));
    return 0;
  }
  // A finalized userdata is dropped as a value but stays as a key while marked, so that its
  // finalizer can still find data stored under it.
  return iswhite(gcvalue(o)) || (ttisuserdata(o) && (!iskey && isfinalized(uvalue(o))));
}

static void cleartable(GCObj* l) {
  while (l) {
    Table* h = static_cast<Table*>(l);
    int i = h->sizearray;
    // Array entries have integer keys, which are never collected, so this part matters for weak
    // values only.
    if (testbit(h->marked, VALUEWEAKBIT)) {
      while (i--) {
        TValue* o = &h->array[i];
        if (iscleared(o, 0)) setnilvalue(o);
      }
    }
    i = sizenode(h);
    while (i--) {
      Node* n = &h->node[i];
      if (!ttisnil(&n->val) && (iscleared(key2tval(n), 1) || iscleared(&n->val, 0))) {
        setnilvalue(&n->val);
        removeentry(n);
      }
    }
    l = h->gclist;
  }
}

// Releases memory only: the caller has already unlinked the object. The sizes must match those of
// the allocation.
static void freeobj(lua_State* L, GCObj* o) {
  switch (o->tt) {
    case LX_TPROTO: lx_freeproto(L, static_cast<Proto*>(o)); break;
    case LUA_TFUNCTION: lx_freeclosure(L, static_cast<Closure*>(o)); break;
    case LX_TUPVAL: lx_freeupval(L, static_cast<UpVal*>(o)); break;
    case LUA_TTABLE: lx_freetable(L, static_cast<Table*>(o)); break;
    case LUA_TTHREAD: lx_freethread(L, static_cast<lua_State*>(o)); break;
    case LUA_TSTRING: {
      TString* s = static_cast<TString*>(o);
      G(L)->strt.nuse--;
      lx_realloc(L, s, sizeof(TString) + s->len + 1, 0);
      break;
    }
    case LUA_TUSERDATA: {
      Udata* u = static_cast<Udata*>(o);
      lx_realloc(L, u, sizeof(Udata) + u->len, 0);
      break;
    }
    default: break;
  }
}

static GCObj** sweeplist(lua_State* L, GCObj** p, lu_mem count);

static void sweepwholelist(lua_State* L, GCObj** p) { sweeplist(L, p, MAX_LUMEM); }

static GCObj** sweeplist(lua_State* L, GCObj** p, lu_mem count) {
  GCObj* curr;
  global_State* g = G(L);
  int deadmask = otherwhite(g);
  while ((curr = *p) != nullptr && count-- > 0) {
    // Open upvalues are on no other object list, so they are swept along with their thread, before
    // the thread itself may be freed.
    if (curr->tt == LUA_TTHREAD) sweepwholelist(L, &static_cast<lua_State*>(curr)->openupval);
    // Keeps what does not carry the dead white. With whites 01 and 10 and a deadmask of 01, a mark
    // of 01 gives 10 & 01 = 0 and is freed; 10 gives 01 and stays, as does a marked object, 00,
    // which gives 11 & 01 = 01.
    if ((curr->marked ^ WHITEBITS) & deadmask) {
      makewhite(g, curr);
      p = &curr->next;
    } else {
      *p = curr->next;
      if (curr == g->rootgc) g->rootgc = curr->next;
      freeobj(L, curr);
    }
  }
  // The address of the next link lets a later step resume here, even if new objects were added at
  // the head meanwhile.
  return p;
}

static void checkSizes(lua_State* L) {
  global_State* g = G(L);
  // Shrinks a sparse table: 200 strings in 1,024 buckets are fewer than 256, so it goes down to
  // 512. The table and the buffer below are halved at most once per cycle.
  if (g->strt.nuse < lu_int32(g->strt.size / 4) && g->strt.size > 32 * 2) lx_resizestrtab(L, g->strt.size / 2);
  if (g->buffsize > LUA_MINBUFFER_SIZE * 2) {
    size_t newsize = g->buffsize / 2;
    g->buff = static_cast<char*>(lx_realloc(L, g->buff, g->buffsize, newsize));
    g->buffsize = newsize;
  }
}

static void GCTM(lua_State* L) {
  global_State* g = G(L);
  GCObj* o = g->tmudata->next;
  Udata* udata = static_cast<Udata*>(o);
  // Takes the first of the circular queue; when it is also the last, the queue becomes empty.
  if (o == g->tmudata) g->tmudata = nullptr;
  else g->tmudata->next = udata->next;
  udata->next = g->mainthread->next; // return it to the object list
  g->mainthread->next = o;
  // With the current white, the userdata survives the present cycle and can be freed in a later
  // one, where its finalized bit prevents a second call.
  makewhite(g, o);
  const TValue* tm = fasttm(L, udata->metatable, TM_GC);
  if (tm != nullptr) {
    lu_byte oldah = L->allowhook;
    lu_mem oldt = g->GCthreshold;
    L->allowhook = 0;
    g->GCthreshold = 2 * g->totalbytes; // no collection steps inside the finalizer
    TValue f = *tm;
    lx_checkstack(L, 2);
    setobj(L->top, &f);
    setuvalue(L->top + 1, udata);
    L->top += 2;
    lx_call(L, L->top - 2, 0);
    L->allowhook = oldah;
    g->GCthreshold = oldt;
  }
}

void lx_callGCTM(lua_State* L) {
  while (G(L)->tmudata) GCTM(L);
}

void lx_freeall(lua_State* L) {
  global_State* g = G(L);
  // otherwhite is left with just the fixed bit, so the sweep keeps an object only if that bit is
  // set, whatever its colour.
  g->currentwhite = WHITEBITS | (1 << SFIXEDBIT); // every object looks dead except the main thread
  sweepwholelist(L, &g->rootgc);
  // every string goes: bucket after bucket, the first string of one a few buckets ahead fetched
  StringTable* tb = &g->strt;
  for (int i = 0; i < tb->size; i++) {
#if defined(__GNUC__)
    if (i + kSweepAhead < tb->size) __builtin_prefetch(tb->hash[i + kSweepAhead]);
#endif
    GCObj* curr = tb->hash[i];
    tb->hash[i] = nullptr;
    while (curr != nullptr) {
      GCObj* next = curr->next;
      freeobj(L, curr);
      curr = next;
    }
  }
}

void lx_markvalue(global_State* g, const TValue* v) { markvalue(g, v); }
void lx_markobject(global_State* g, GCObj* o) { markobject(g, o); }

// Joins the chain that markloads walks, so what this load's mark function reports stays alive
// while the load runs.
LoadRoot::LoadRoot(lua_State* L) : previous(G(L)->loadroots), g_(G(L)) { g_->loadroots = this; }

LoadRoot::~LoadRoot() {
  // Searches the chain instead of taking its head, so roots may be destroyed in any order.
  for (LoadRoot** r = &g_->loadroots; *r != nullptr; r = &(*r)->previous) {
    if (*r == this) {
      *r = previous;
      break;
    }
  }
}

static void markloads(global_State* g) {
  for (LoadRoot* r = g->loadroots; r != nullptr; r = r->previous) r->mark(g);
}

static void markmt(global_State* g) {
  for (int i = 0; i < LX_NUMTYPES; i++)
    if (g->mt[i]) markobject(g, g->mt[i]);
}

static void markroot(lua_State* L) {
  global_State* g = G(L);
  // Drops the lists of an earlier cycle; every object must be white again by now, or its contents
  // would not be visited.
  g->gray = nullptr;
  g->grayagain = nullptr;
  g->weak = nullptr;
  markobject(g, g->mainthread);
  markvalue(g, gt(g->mainthread));
  markvalue(g, registry(L));
  markmt(g);
  markloads(g);
  g->gcstate = GCSpropagate;
}

static void remarkupvals(global_State* g) {
  // A marked open upvalue keeps its slot's value alive even if the thread that owns the stack is
  // never marked.
  for (UpVal* uv = g->uvhead.open.next; uv != &g->uvhead; uv = uv->open.next)
    if (isgray(uv)) markvalue(g, uv->v);
}

// Runs as a single step, because the program must not change references between the last marking
// and the flip of the white.
static void atomic(lua_State* L) {
  global_State* g = G(L);
  remarkupvals(g);
  propagateall(g);
  g->gray = g->weak; // weak tables may be traversed again
  g->weak = nullptr;
  markobject(g, L); // the running thread
  markmt(g);
  markloads(g);     // what the loads in progress made since the cycle began
  propagateall(g);
  // Threads and tables sent back by barriers wait until now, so they are visited with their final
  // contents.
  g->gray = g->grayagain;
  g->grayagain = nullptr;
  propagateall(g);
  // The order matters: userdata are separated once marking is complete, marktmu then revives what
  // finalizers need, and cleartable comes last, when the remaining whites and the finalized bits
  // are settled.
  size_t udsize = lx_separateudata(L, 0);
  marktmu(g);
  udsize += propagateall(g);
  cleartable(g->weak);
  // From here the old white means dead, while new objects get the other white and survive the
  // sweep.
  g->currentwhite = lu_byte(otherwhite(g));
  g->sweepstrgc = 0;
  g->sweepgc = &g->rootgc;
  g->gcstate = GCSsweepstring;
  g->estimate = g->totalbytes - udsize;
}

// Sweeps the next bucket of the string table (strings only: no threads, never the root).
static inline void sweepbucket(lua_State* L, global_State* g) {
#if defined(__GNUC__)
  // the buckets are swept in order: fetch the first string of one a few buckets ahead
  if (g->sweepstrgc + kSweepAhead < g->strt.size) __builtin_prefetch(g->strt.hash[g->sweepstrgc + kSweepAhead]);
#endif
  GCObj** p = &g->strt.hash[g->sweepstrgc++];
  int deadmask = otherwhite(g);
  GCObj* curr;
  while ((curr = *p) != nullptr) {
    if ((curr->marked ^ WHITEBITS) & deadmask) {
      makewhite(g, curr);
      p = &curr->next;
    } else {
      *p = curr->next;
      freeobj(L, curr);
    }
  }
  if (g->sweepstrgc >= g->strt.size) g->gcstate = GCSsweep;
}

// Does one piece of work and returns its cost for lx_step to subtract: the estimated bytes for
// marking, a fixed charge for sweeping and finalizing. The atomic phase counts as 0, since it
// cannot be split.
static l_mem singlestep(lua_State* L) {
  global_State* g = G(L);
  switch (g->gcstate) {
    case GCSpause: markroot(L); return 0;
    case GCSpropagate:
      if (g->gray) return propagatemark(g);
      atomic(L);
      return 0;
    case GCSsweepstring: {
      lu_mem old = g->totalbytes;
      sweepbucket(L, g);
      // The difference is what the sweep freed, so the estimate moves towards the size of the live
      // data.
      g->estimate -= old - g->totalbytes;
      return l_mem(GCSWEEPCOST);
    }
    case GCSsweep: {
      lu_mem old = g->totalbytes;
      g->sweepgc = sweeplist(L, g->sweepgc, GCSWEEPMAX);
      // The list has ended, which happens once per cycle, so tables and buffers are resized here.
      if (*g->sweepgc == nullptr) {
        checkSizes(L);
        g->gcstate = GCSfinalize;
      }
      g->estimate -= old - g->totalbytes;
      return l_mem(GCSWEEPMAX * GCSWEEPCOST);
    }
    case GCSfinalize:
      if (g->tmudata) {
        GCTM(L);
        // The estimate is unsigned; the test keeps it from wrapping below zero.
        if (g->estimate > GCFINALIZECOST) g->estimate -= GCFINALIZECOST;
        return l_mem(GCFINALIZECOST);
      }
      g->gcstate = GCSpause;
      g->gcdept = 0;
      return 0;
    default: return 0;
  }
}

void lx_step(lua_State* L) {
  global_State* g = G(L);
  if (g->gclimit && g->totalbytes >= g->gclimit) [[unlikely]] {
    lx_fullgc(L);
    return;
  }
  // GCSTEPSIZE / 100 is 10, so a gcstepmul of 200 gives a budget of 2,000, enough for five list
  // sweeps of 400 each.
  l_mem lim = l_mem(GCSTEPSIZE / 100) * g->gcstepmul;
  // A multiplier of 0 asks for no limit, so the step runs until the cycle ends.
  if (lim == 0) lim = l_mem((MAX_LUMEM - 1) / 2);
  // Adds the bytes allocated beyond the threshold since collection was due, so a late step is made
  // up for below.
  g->gcdept += g->totalbytes - g->GCthreshold;
  do {
    if (g->gcstate == GCSsweepstring) {
      // what singlestep does for each bucket, bucket after bucket while the step lasts
      lu_mem old = g->totalbytes;
      do {
        sweepbucket(L, g);
        lim -= l_mem(GCSWEEPCOST);
      } while (lim > 0 && g->gcstate == GCSsweepstring);
      g->estimate -= old - g->totalbytes;
      // Goes to the loop's condition, so a spent budget ends the step here too.
      continue;
    }
    lim -= singlestep(L);
    if (g->gcstate == GCSpause) break;
  } while (lim > 0);
  if (g->gcstate != GCSpause) {
    // A debt under 1,024 lets the program allocate 1,024 bytes before the next step. A debt of
    // 2,500 drops to 1,476 and makes the next step due at once.
    if (g->gcdept < GCSTEPSIZE) {
      g->GCthreshold = g->totalbytes + GCSTEPSIZE;
    } else {
      g->gcdept -= GCSTEPSIZE;
      g->GCthreshold = g->totalbytes;
    }
  } else {
    setthreshold(g);
  }
}

void lx_fullgc(lua_State* L) {
  global_State* g = G(L);
  // An unfinished marking is abandoned. The white has not been flipped, so this first sweep finds
  // nothing dead and only repaints marked objects, ready for the complete cycle below.
  if (g->gcstate <= GCSpropagate) {
    // reset sweep marks to sweep all elements (returning them to white)
    g->sweepstrgc = 0;
    g->sweepgc = &g->rootgc;
    g->gray = nullptr;
    g->grayagain = nullptr;
    g->weak = nullptr;
    g->gcstate = GCSsweepstring;
  }
  while (g->gcstate != GCSfinalize) singlestep(L);
  // Starts from the finalize state, so userdata still waiting in tmudata stay queued and atomic
  // marks them again.
  markroot(L);
  while (g->gcstate != GCSpause) singlestep(L);
  setthreshold(g);
}

// Handles a black object o that received a white v. While marking, v is marked at once; while
// sweeping, o becomes white, so later stores into it need no barrier.
void lx_barrierf(lua_State* L, GCObj* o, GCObj* v) {
  global_State* g = G(L);
  if (g->gcstate == GCSpropagate) reallymarkobject(g, v); // restore the invariant
  else makewhite(g, o);                                  // sweeping: do not mind
}

void lx_barrierproto(lua_State* L, Proto* p) {
  global_State* g = G(L);
  if (g->gcstate == GCSpropagate && isblack(p)) { // traversed before its arrays held anything
    black2gray(p);
    // A black prototype is on no gray list, so gclist is free; atomic visits it again with its
    // arrays filled.
    p->gclist = g->grayagain;
    g->grayagain = p;
  }
}

// Sends the table back for another visit in atomic instead of marking the stored value, so many
// stores cost one barrier. The table must be black: a queued one would have its gclist link
// overwritten.
void lx_barrierback(lua_State* L, Table* t) {
  global_State* g = G(L);
  black2gray(t);
  t->gclist = g->grayagain;
  g->grayagain = t;
}

// The current white makes a new object collectable if marking never reaches it, yet keeps it
// through a sweep in progress. The caller must fill in the fields before the collector can next
// run.
void lx_link(lua_State* L, GCObj* o, lu_byte tt) {
  global_State* g = G(L);
  o->next = g->rootgc;
  g->rootgc = o;
  o->marked = lx_white(g);
  o->tt = tt;
}

void lx_linkupval(lua_State* L, UpVal* uv) {
  global_State* g = G(L);
  uv->next = g->rootgc;
  g->rootgc = uv;
  // An upvalue marked while open is gray, which a closed one may not stay. During marking it turns
  // black and the barrier checks its value; otherwise it becomes white, so that the sweep keeps it
  // and the next cycle can mark it afresh.
  if (isgray(uv)) {
    if (g->gcstate == GCSpropagate) {
      gray2black(uv);
      lx_barrier(L, uv, uv->v);
    } else {
      makewhite(g, uv);
    }
  }
}

}  // namespace Lx
