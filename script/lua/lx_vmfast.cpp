// What the interpreter loop's general reads and writes do first for the common cases of a host
// object's method and a global written again, without a stack frame; everything else they hand to
// lx_gettable and lx_settable. (In a file of their own, after the loop's: the loop's code and its
// place stay as they were.)
#include "lx_gc.h"

namespace Lx {

// lx_gettable for a method call's string key (SELF_S). The common case of a host object's method (a
// full userdata whose metatable's __index, at the node where it was last found, is a table holding
// the key in its own nodes) is read here in a few instructions and without a stack frame: what
// lx_gettable's findudatastr (lx_vm.cpp) finds, read the same way. Anything else, a hint to renew
// included, takes lx_gettable.
void lx_getmethod(lua_State* L, const TValue* t, TValue* key, StkId val) {
  if (ttisuserdata(t)) {
    const Table* mt = uvalue(t)->metatable;
    if (mt != nullptr && !(mt->flags & (1u << TM_INDEX))) {
      unsigned known = unsigned(mt->indexnode) - 1u;
      if (known <= mt->hmask) {
        const Node* n = &mt->node[known];
        if (n->key.tt == LUA_TSTRING && n->key.value.gc == G(L)->tmname[TM_INDEX] && ttistable(&n->val)) {
          const TValue* res = lx_getstr(hvalue(&n->val), rawtsvalue(key));
          if (!ttisnil(res)) {
            setobj(val, res);
            return;
          }
        }
      }
    }
  }
  lx_gettable(L, t, key, val);
}

// lx_settable for a global's name (SETGLOBAL) in the function's environment env. A name the
// environment holds with a value is written here, in a few instructions and without a stack frame,
// as lx_settable writes it (no metamethod applies to a present key; the table's metamethod cache
// cleared, the collector's barrier); anything else takes lx_settable.
void lx_setglobal(lua_State* L, const TValue* env, TValue* key, StkId val) {
  Table* h = hvalue(env);
  TValue* slot = const_cast<TValue*>(lx_getstr(h, rawtsvalue(key)));
  if (!ttisnil(slot)) {
    h->flags = 0;
    setobj(slot, val);
    lx_barriert(L, h, val);
    return;
  }
  lx_settable(L, env, key, val);
}

}  // namespace Lx
