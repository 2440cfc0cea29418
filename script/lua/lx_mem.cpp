// Memory: every engine block goes through the state's allocator and is counted for the collector.
#include "lx_gc.h"

namespace Lx {

void* lx_realloc(lua_State* L, void* block, size_t oldsize, size_t size) {
  global_State* g = G(L);
  void* b = g->frealloc(g->ud, block, oldsize, size);
  if (b == nullptr && size > 0) lx_throw(L, LUA_ERRMEM);
  g->totalbytes = g->totalbytes - oldsize + size;
  return b;
}

void lx_toobig(lua_State* L) { lx_runerror(L, "memory allocation error: block too big"); }

void* lx_growaux(lua_State* L, void* block, int* size, size_t elemsize, int limit, const char* msg) {
  int newsize;
  if (*size >= limit / 2) {
    if (*size >= limit) lx_runerror(L, "%s", msg);
    newsize = limit;
  } else {
    newsize = (*size) * 2;
    if (newsize < 4) newsize = 4;
  }
  if (size_t(newsize) + 1 > size_t(-1) / elemsize) lx_toobig(L);
  void* nb = lx_realloc(L, block, size_t(*size) * elemsize, size_t(newsize) * elemsize);
  *size = newsize;
  return nb;
}

}  // namespace Lx
