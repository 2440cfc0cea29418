// Interned strings and full userdata blocks.
#include "lx_gc.h"

namespace Lx {

void lx_resizestrtab(lua_State* L, int newsize) {
  global_State* g = G(L);
  if (g->gcstate == GCSsweepstring) return; // cannot resize while the collector walks the table
  GCObj** newhash = lx_newvector<GCObj*>(L, newsize);
  StringTable* tb = &g->strt;
  for (int i = 0; i < newsize; i++) newhash[i] = nullptr;
  constexpr int kAhead = 8;  // the first string of a bucket a few ahead is fetched in advance
  for (int i = 0; i < tb->size; i++) {
#if defined(__GNUC__)
    if (i + kAhead < tb->size) __builtin_prefetch(tb->hash[i + kAhead]);
#endif
    GCObj* p = tb->hash[i];
    while (p) {
      GCObj* next = p->next;
      unsigned int h = static_cast<TString*>(p)->hash;
      int h1 = int(h & unsigned(newsize - 1));
      p->next = newhash[h1];
      newhash[h1] = p;
      p = next;
    }
  }
  lx_freevector(L, tb->hash, tb->size);
  tb->size = newsize;
  tb->hash = newhash;
}

// Links a string record whose bytes are in place into the table of strings.
static TString* linkstr(lua_State* L, TString* ts, unsigned int h) {
  size_t l = ts->len;
  ts->hash = h;
  ts->marked = lx_white(G(L));
  ts->tt = LUA_TSTRING;
  ts->reserved = 0;
  getstrw(ts)[l] = '\0';
  StringTable* tb = &G(L)->strt;
  int idx = int(h & unsigned(tb->size - 1));
  ts->next = tb->hash[idx];
  tb->hash[idx] = ts;
  tb->nuse++;
  if (tb->nuse > lu_int32(tb->size) && tb->size <= INT32_MAX / 2) lx_resizestrtab(L, tb->size * 2);
  return ts;
}

static TString* allocstr(lua_State* L, size_t l) {
  if (l + 1 > (size_t(-1) - sizeof(TString)) / sizeof(char)) lx_toobig(L);
  TString* ts = static_cast<TString*>(lx_realloc(L, nullptr, 0, sizeof(TString) + l + 1));
  ts->len = l;
  return ts;
}

static inline unsigned int strhash(const char* str, size_t l) {
  unsigned int h = unsigned(l);
  size_t step = (l >> 5) + 1;
  for (size_t l1 = l; l1 >= step; l1 -= step)
    h = h ^ ((h << 5) + (h >> 2) + static_cast<unsigned char>(str[l1 - 1]));
  return h;
}

// The interned string equal to str[0 .. l), or null.
static TString* findstr(global_State* g, const char* str, size_t l, unsigned int h) {
  for (GCObj* o = g->strt.hash[h & unsigned(g->strt.size - 1)]; o != nullptr; o = o->next) {
    TString* ts = static_cast<TString*>(o);
    if (ts->len == l && memcmp(str, getstr(ts), l) == 0) {
      if (isdead(g, o)) changewhite(o); // resurrect it
      return ts;
    }
  }
  return nullptr;
}

TString* lx_newlstr(lua_State* L, const char* str, size_t l) {
  unsigned int h = strhash(str, l);
  if (TString* found = findstr(G(L), str, l, h)) return found;
  TString* ts = allocstr(L, l);
  memcpy(getstrw(ts), str, l);
  return linkstr(L, ts, h);
}

TString* lx_newstrblock(lua_State* L, size_t l) { return allocstr(L, l); }

TString* lx_internblock(lua_State* L, TString* ts) {
  size_t l = ts->len;
  unsigned int h = strhash(getstr(ts), l);
  if (TString* found = findstr(G(L), getstr(ts), l, h)) {
    lx_realloc(L, ts, sizeof(TString) + l + 1, 0);
    return found;
  }
  return linkstr(L, ts, h);
}

void lx_fixstring(TString* s) { s->marked |= lu_byte(1 << FIXEDBIT); }

Udata* lx_newudata(lua_State* L, size_t s, Table* e) {
  if (s > size_t(-1) - sizeof(Udata)) lx_toobig(L);
  Udata* u = static_cast<Udata*>(lx_realloc(L, nullptr, 0, sizeof(Udata) + s));
  u->marked = lx_white(G(L));
  u->tt = LUA_TUSERDATA;
  u->len = s;
  u->metatable = nullptr;
  u->env = e;
  // userdata live after the main thread in the object list (the collector finds them there)
  u->next = G(L)->mainthread->next;
  G(L)->mainthread->next = u;
  return u;
}

}  // namespace Lx
