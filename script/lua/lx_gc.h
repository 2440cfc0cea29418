// The incremental collector: colours, barriers and steps.
//
// Barrier rules (needed only when a black object may come to point to a white one):
// - after storing a collectable value v into a table t:   lx_barriert(L, t, v)
// - after storing a collectable value v into any other object o (upvalue, userdata metatable,
//   prototype arrays, closure upvalues):                    lx_barrier(L, o, v)
// - lua_load blocks the collector while the compiler or the chunk loader runs (gcblock), so a
//   prototype being built needs neither anchoring nor barriers; it must be reachable from the
//   returned prototype when lx_parse / lx_undump return.
#ifndef LX_GC_H
#define LX_GC_H

#include "lx_state.h"

namespace Lx {

// Collector phases.
constexpr lu_byte GCSpause = 0, GCSpropagate = 1, GCSsweepstring = 2, GCSsweep = 3, GCSfinalize = 4;

// Bits of GCObj::marked.
constexpr int WHITE0BIT = 0;
constexpr int WHITE1BIT = 1;
constexpr int BLACKBIT = 2;
constexpr int FINALIZEDBIT = 3;
constexpr int KEYWEAKBIT = 3;
constexpr int VALUEWEAKBIT = 4;
constexpr int FIXEDBIT = 5;
constexpr int SFIXEDBIT = 6;
constexpr lu_byte WHITEBITS = (1 << WHITE0BIT) | (1 << WHITE1BIT);

inline bool testbit(lu_byte x, int b) { return (x & (1 << b)) != 0; }
inline bool iswhite(const GCObj* o) { return (o->marked & WHITEBITS) != 0; }
inline bool isblack(const GCObj* o) { return testbit(o->marked, BLACKBIT); }
inline bool isgray(const GCObj* o) { return !isblack(o) && !iswhite(o); }
inline lu_byte otherwhite(const global_State* g) { return g->currentwhite ^ WHITEBITS; }
inline bool isdead(const global_State* g, const GCObj* o) {
  return (o->marked & otherwhite(g) & WHITEBITS) != 0;
}
inline lu_byte lx_white(const global_State* g) { return g->currentwhite & WHITEBITS; }
inline void changewhite(GCObj* o) { o->marked ^= WHITEBITS; }
inline void gray2black(GCObj* o) { o->marked |= (1 << BLACKBIT); }

void lx_step(lua_State* L);
void lx_fullgc(lua_State* L);
void lx_link(lua_State* L, GCObj* o, lu_byte tt);
void lx_linkupval(lua_State* L, UpVal* uv);
void lx_barrierf(lua_State* L, GCObj* o, GCObj* v);
void lx_barrierback(lua_State* L, Table* t);
size_t lx_separateudata(lua_State* L, int all);
void lx_callGCTM(lua_State* L);
void lx_freeall(lua_State* L);

inline void lx_checkgc(lua_State* L) {
  global_State* g = G(L);
  if (g->totalbytes >= g->GCthreshold && g->gcblock == 0) lx_step(L);
}
inline void lx_barrier(lua_State* L, GCObj* o, const TValue* v) {
  if (iscollectable(v) && iswhite(gcvalue(v)) && isblack(o)) lx_barrierf(L, o, gcvalue(v));
}
inline void lx_barriert(lua_State* L, Table* t, const TValue* v) {
  if (iscollectable(v) && iswhite(gcvalue(v)) && isblack(t)) lx_barrierback(L, t);
}
inline void lx_objbarrier(lua_State* L, GCObj* o, GCObj* v) {
  if (iswhite(v) && isblack(o)) lx_barrierf(L, o, v);
}
inline void lx_objbarriert(lua_State* L, Table* t, GCObj* v) {
  if (iswhite(v) && isblack(t)) lx_barrierback(L, t);
}

}  // namespace Lx

#endif
