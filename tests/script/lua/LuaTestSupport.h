// Small pieces the engine tests share: a state allocator and a reader that hands one string to
// lua_load.
#pragma once

#include <cstdlib>
#include <string>

#include "lua.h"

namespace LuaTestSupport {

struct StringReader {
  const std::string* s;
  bool done = false;
};

inline const char* readString(lua_State*, void* ud, size_t* size) {
  StringReader* r = static_cast<StringReader*>(ud);
  if (r->done) {
    *size = 0;
    return nullptr;
  }
  r->done = true;
  *size = r->s->size();
  return r->s->data();
}

inline void* allocate(void*, void* ptr, size_t, size_t nsize) {
  if (nsize == 0) {
    free(ptr);
    return nullptr;
  }
  return realloc(ptr, nsize);
}

}  // namespace LuaTestSupport
