// Tag methods and type names.
#include "lx_gc.h"

namespace Lx {

const char* const lx_typenames[] = {"nil", "boolean", "userdata", "number", "vec", "string", "table",
                                    "function", "userdata", "thread", "proto", "upval"};

// Order must match TMS, since lx_gettmbyobj looks up tmname[event], filled from this array by
// position.
static const char* const tmnames[TM_N] = {"__index", "__newindex", "__gc", "__mode", "__eq", "__add",
                                          "__sub", "__mul", "__div", "__mod", "__pow", "__unm",
                                          "__len", "__lt", "__le", "__concat", "__call"};

void lx_inittm(lua_State* L) {
  for (int i = 0; i < TM_N; i++) {
    G(L)->tmname[i] = lx_newstr(L, tmnames[i]);
    lx_fixstring(G(L)->tmname[i]);
  }
}

const TValue* lx_gettm(Table* events, TMS event, TString* ename) {
  const TValue* tm = lx_getstr(events, ename);
  if (ttisnil(tm)) {
    // Notes the absence so later lookups can skip the search; lx_settable zeroes flags on a write,
    // so a metamethod added later is seen. The cast keeps only bits 0 to 7.
    events->flags |= lu_byte(1u << event);
    return nullptr;
  }
  return tm;
}

// Absence comes back as a nil value, not a null pointer as from lx_gettm, so callers test with
// ttisnil.
const TValue* lx_gettmbyobj(lua_State* L, const TValue* o, TMS event) {
  Table* mt;
  switch (o->tt) {
    case LUA_TTABLE: mt = hvalue(o)->metatable; break;
    case LUA_TUSERDATA: mt = uvalue(o)->metatable; break;
    // Other types share one metatable per type tag.
    default: mt = G(L)->mt[o->tt]; break;
  }
  return mt ? lx_getstr(mt, G(L)->tmname[event]) : &lx_nilobject;
}

}  // namespace Lx
