// Prototypes, closures and upvalues.
#include "lx_gc.h"

namespace Lx {

// Allocates, initialises and frees closures, prototypes and upvalues. The constructors link most
// objects into the collector's main list through lx_link and fill array slots and pointers with
// nil or null, so that an object still being built can be traversed. Open upvalues instead sit on
// their thread's openupval list, sorted by descending stack level, and on the global uvhead ring.
// lx_findupval shares them between closures, and lx_close copies the stack value in and passes the
// upvalue to the main list.
Closure* lx_newCclosure(lua_State* L, int nelems, Table* e) {
  Closure* c = static_cast<Closure*>(lx_realloc(L, nullptr, 0, sizeCclosure(nelems)));
  lx_link(L, c, LUA_TFUNCTION);
  c->isC = 1;
  c->fastfn = FastFn::none;
  c->env = e;
  c->nupvalues = lu_byte(nelems);
  c->gclist = nullptr;
  c->f = nullptr;
  c->p = nullptr;
  c->exec = nullptr;
  for (int i = 0; i < nelems; i++) setnilvalue(&cupvals(c)[i]);
  return c;
}

Closure* lx_newLclosure(lua_State* L, int nelems, Table* e) {
  Closure* c = static_cast<Closure*>(lx_realloc(L, nullptr, 0, sizeLclosure(nelems)));
  lx_link(L, c, LUA_TFUNCTION);
  c->isC = 0;
  c->fastfn = FastFn::none;
  c->env = e;
  c->nupvalues = lu_byte(nelems);
  c->gclist = nullptr;
  c->f = nullptr;
  c->p = nullptr;
  c->exec = nullptr;
  for (int i = 0; i < nelems; i++) lupvals(c)[i] = nullptr;
  return c;
}

UpVal* lx_newupval(lua_State* L) {
  UpVal* uv = static_cast<UpVal*>(lx_realloc(L, nullptr, 0, sizeof(UpVal)));
  lx_link(L, uv, LX_TUPVAL);
  uv->v = &uv->value;
  setnilvalue(uv->v);
  return uv;
}

UpVal* lx_findupval(lua_State* L, StkId level) {
  global_State* g = G(L);
  GCObj** pp = &L->openupval;
  UpVal* p;
  // The descending order lets the walk stop early. With upvalues at slots 9, 5 and 2, level 5
  // passes 9 and returns the second, while level 4 stops at 2 and inserts between 5 and 2.
  while (*pp != nullptr && (p = static_cast<UpVal*>(*pp))->v >= level) {
    if (p->v == level) {
      if (isdead(g, p)) changewhite(p); // resurrect it
      return p;
    }
    pp = &p->next;
  }
  // Not linked through lx_link: while open, the upvalue is swept through its thread's openupval
  // list.
  UpVal* uv = static_cast<UpVal*>(lx_realloc(L, nullptr, 0, sizeof(UpVal)));
  uv->tt = LX_TUPVAL;
  uv->marked = lx_white(g);
  uv->v = level;
  uv->next = *pp;
  *pp = uv;
  uv->open.prev = &g->uvhead;
  uv->open.next = g->uvhead.open.next;
  uv->open.next->open.prev = uv;
  g->uvhead.open.next = uv;
  return uv;
}

static void unlinkupval(UpVal* uv) {
  uv->open.next->open.prev = uv->open.prev;
  uv->open.prev->open.next = uv->open.next;
}

void lx_freeupval(lua_State* L, UpVal* uv) {
  // Once v points at the upvalue's own value it is closed and has already left the uvhead ring.
  if (uv->v != &uv->value) unlinkupval(uv);
  lx_realloc(L, uv, sizeof(UpVal), 0);
}

void lx_close(lua_State* L, StkId level) {
  global_State* g = G(L);
  UpVal* uv;
  while (L->openupval != nullptr && (uv = static_cast<UpVal*>(L->openupval))->v >= level) {
    L->openupval = uv->next;
    if (isdead(g, uv)) {
      lx_freeupval(L, uv);
    } else {
      unlinkupval(uv);
      // Copy first, then redirect v: closures sharing this upvalue keep seeing the same variable
      // after the stack slot is gone.
      setobj(&uv->value, uv->v);
      uv->v = &uv->value;
      lx_linkupval(L, uv);
    }
  }
}

Proto* lx_newproto(lua_State* L) {
  Proto* f = static_cast<Proto*>(lx_realloc(L, nullptr, 0, sizeof(Proto)));
  lx_link(L, f, LX_TPROTO);
  f->k = nullptr;
  f->sizek = 0;
  f->p = nullptr;
  f->sizep = 0;
  f->code = nullptr;
  f->exec = nullptr;
  f->sizecode = 0;
  f->sizelineinfo = 0;
  f->sizeupvalues = 0;
  f->nups = 0;
  f->upvalues = nullptr;
  f->numparams = 0;
  f->is_vararg = 0;
  f->maxstacksize = 0;
  f->framebytes = 0;
  f->parambytes = 0;
  f->callroom = INT32_MAX;
  f->lineinfo = nullptr;
  f->sizelocvars = 0;
  f->locvars = nullptr;
  f->linedefined = 0;
  f->lastlinedefined = 0;
  f->source = nullptr;
  f->gclist = nullptr;
  return f;
}

void lx_freeproto(lua_State* L, Proto* f) {
  lx_freevector(L, f->code, f->sizecode);
  if (f->exec) lx_freevector(L, f->exec, f->sizecode);
  lx_freevector(L, f->p, f->sizep);
  lx_freevector(L, f->k, f->sizek);
  lx_freevector(L, f->lineinfo, f->sizelineinfo);
  lx_freevector(L, f->locvars, f->sizelocvars);
  lx_freevector(L, f->upvalues, f->sizeupvalues);
  lx_realloc(L, f, sizeof(Proto), 0);
}

void lx_freeclosure(lua_State* L, Closure* c) {
  // The size is recomputed from isC and nupvalues, so neither may change after creation.
  size_t size = c->isC ? sizeCclosure(c->nupvalues) : sizeLclosure(c->nupvalues);
  lx_realloc(L, c, size, 0);
}

// Counts the locals alive at pc, with local_number starting at 1; the early stop needs locvars
// ordered by startpc. For ranges 0-9, 2-4 and 5-9 (end excluded) and pc 6, number 2 skips the
// ended second range and names the third. Null means that too few are alive.
const char* lx_getlocalname(const Proto* f, int local_number, int pc) {
  for (int i = 0; i < f->sizelocvars && f->locvars[i].startpc <= pc; i++) {
    if (pc < f->locvars[i].endpc) {
      local_number--;
      if (local_number == 0) return getstr(f->locvars[i].varname);
    }
  }
  return nullptr;
}

}  // namespace Lx
