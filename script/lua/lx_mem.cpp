// Memory: every engine block goes through the state's allocator function (small ones through the
// free lists kept in front of it) and is counted for the collector.
#include <cstring>

#include "lx_gc.h"

namespace Lx {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUsePool = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUsePool = false;
#else
constexpr bool kUsePool = true;
#endif
#else
constexpr bool kUsePool = true;
#endif

using Pool = SmallBlockPool;

constexpr size_t kFirstChunk = 8 * 1024;
constexpr size_t kLargestChunk = 256 * 1024;

// A chunk starts with this header; its blocks follow.
struct alignas(16) ChunkHeader {
  void* next;
  size_t size;
};

inline bool pooled(size_t size) { return kUsePool && size > 0 && size <= Pool::kLargest; }
inline size_t classOf(size_t size) { return (size - 1) / Pool::kGranule; }

void* poolAlloc(lua_State* L, global_State* g, size_t cls) {
  Pool& pool = g->pool;
  if (void* b = pool.free[cls]) {
    pool.free[cls] = *static_cast<void**>(b);
    return b;
  }
  size_t size = (cls + 1) * Pool::kGranule;
  if (size_t(pool.end - pool.next) < size) {
    size_t chunkSize = pool.chunkSize;
    void* c = g->frealloc(g->ud, nullptr, 0, chunkSize);
    if (c == nullptr) lx_throw(L, LUA_ERRMEM);
    ChunkHeader* h = static_cast<ChunkHeader*>(c);
    h->next = pool.chunks;
    h->size = chunkSize;
    pool.chunks = h;
    pool.next = static_cast<char*>(c) + sizeof(ChunkHeader);
    pool.end = static_cast<char*>(c) + chunkSize;
    if (chunkSize < kLargestChunk) pool.chunkSize = chunkSize * 2;
  }
  void* b = pool.next;
  pool.next += size;
  return b;
}

inline void poolFree(global_State* g, void* block, size_t size) {
  size_t cls = classOf(size);
  *static_cast<void**>(block) = g->pool.free[cls];
  g->pool.free[cls] = block;
}

// Blocks of which one size or both are small: moves the contents between a pool block and one of
// the allocator function, or between two size classes. On failure the old block stays as it was.
void* mixedRealloc(lua_State* L, global_State* g, void* block, size_t oldsize, size_t size) {
  if (size == 0) {
    if (pooled(oldsize)) poolFree(g, block, oldsize);
    else g->frealloc(g->ud, block, oldsize, 0);
    return nullptr;
  }
  if (block != nullptr && pooled(oldsize) && pooled(size) && classOf(oldsize) == classOf(size)) return block;
  void* b;
  if (pooled(size)) {
    b = poolAlloc(L, g, classOf(size));
  } else {
    b = g->frealloc(g->ud, nullptr, 0, size);
    if (b == nullptr) lx_throw(L, LUA_ERRMEM);
  }
  if (block != nullptr) {
    memcpy(b, block, oldsize < size ? oldsize : size);
    if (pooled(oldsize)) poolFree(g, block, oldsize);
    else g->frealloc(g->ud, block, oldsize, 0);
  }
  return b;
}

// Every case but those that lx_realloc takes itself.
[[gnu::noinline]] void* reallocAny(lua_State* L, void* block, size_t oldsize, size_t size) {
  global_State* g = G(L);
  if (block == nullptr && size == 0) return nullptr;  // (an empty vector freed: nothing to do)
  void* b;
  if (pooled(size) || pooled(oldsize)) {
    b = mixedRealloc(L, g, block, oldsize, size);
  } else {
    b = g->frealloc(g->ud, block, oldsize, size);
    if (b == nullptr && size > 0) lx_throw(L, LUA_ERRMEM);
  }
  g->totalbytes = g->totalbytes - oldsize + size;
  return b;
}

}  // namespace

// The most frequent cases come first and call nothing: an empty vector freed, a new small block
// taken from its free list and a small block freed.
void* lx_realloc(lua_State* L, void* block, size_t oldsize, size_t size) {
  if (kUsePool) {
    global_State* g = G(L);
    if (block == nullptr) {
      if (size == 0) return nullptr;
      if (pooled(size)) {
        void** head = &g->pool.free[classOf(size)];
        if (void* b = *head) {
          *head = *static_cast<void**>(b);
          g->totalbytes = g->totalbytes - oldsize + size;
          return b;
        }
      }
    } else if (pooled(oldsize)) {
      if (size == 0) {
        poolFree(g, block, oldsize);
        g->totalbytes -= oldsize;
        return nullptr;
      }
      // a small block grown or shrunk into another small one (a short array part that grows)
      if (pooled(size)) {
        void** head = &g->pool.free[classOf(size)];
        void* b = block;
        if (classOf(size) != classOf(oldsize)) {
          b = *head;
          if (b == nullptr) return reallocAny(L, block, oldsize, size);
          *head = *static_cast<void**>(b);
          memcpy(b, block, oldsize < size ? oldsize : size);
          poolFree(g, block, oldsize);
        }
        g->totalbytes = g->totalbytes - oldsize + size;
        return b;
      }
    }
  }
  return reallocAny(L, block, oldsize, size);
}

void lx_initpool(global_State* g) {
  for (void*& f : g->pool.free) f = nullptr;
  g->pool.next = g->pool.end = nullptr;
  g->pool.chunks = nullptr;
  g->pool.chunkSize = kFirstChunk;
}

void lx_releasepool(global_State* g) {
  void* c = g->pool.chunks;
  while (c != nullptr) {
    ChunkHeader* h = static_cast<ChunkHeader*>(c);
    c = h->next;
    g->frealloc(g->ud, h, h->size, 0);
  }
  lx_initpool(g);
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
