// The incremental collector: colours, barriers and steps.
//
// Barrier rules (needed only when a black object may come to point to a white one):
// - after storing a collectable value v into a table t:   lx_barriert(L, t, v)
// - after storing a collectable value v into any other object o (upvalue, userdata metatable,
//   prototype arrays, closure upvalues):                    lx_barrier(L, o, v)
// - after filling a prototype's arrays at once (the compiler closing a function):
//                                                           lx_barrierproto(L, p)
//
// Collections run while a chunk loads (a reader may be a script function that collects or makes
// garbage). The chunk loader anchors each prototype it makes on the stack and puts a barrier on
// every object it stores into one; the compiler keeps its functions under construction, the
// lexer's strings and the source outside the collector's objects, so it registers a LoadRoot,
// which the collector marks at the start of every cycle and again in the atomic step.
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

void lx_barrierproto(lua_State* L, Proto* p);

// Marking for the roots that live outside the collector's objects.
void lx_markvalue(global_State* g, const TValue* v);
void lx_markobject(global_State* g, GCObj* o);

// What a load in progress holds that the collector must keep: registered for the object's
// lifetime (loads nest when a reader loads a chunk of its own); mark() marks every object held.
class LoadRoot {
public:
  explicit LoadRoot(lua_State* L);
  virtual ~LoadRoot();
  LoadRoot(const LoadRoot&) = delete;
  LoadRoot& operator=(const LoadRoot&) = delete;
  virtual void mark(global_State* g) = 0;

  LoadRoot* previous;

private:
  global_State* g_;
};

inline void lx_checkgc(lua_State* L) {
  global_State* g = G(L);
  if (g->totalbytes >= g->GCthreshold) lx_step(L);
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
