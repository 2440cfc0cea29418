// Loading and saving chunks: the input stream that lua_load hands to the compiler or the
// chunk loader, and the entry points the core calls.
#ifndef LX_LOAD_H
#define LX_LOAD_H

#include "lx_state.h"

namespace Lx {

constexpr int LX_EOZ = -1;  // end of stream

// Input stream over a lua_Reader.
struct LxStream {
  lua_State* L;
  lua_Reader reader;
  void* data;
  const char* p; // current position in the reader's block
  size_t n;      // bytes still unread in the block
};

void lx_initstream(lua_State* L, LxStream* z, lua_Reader reader, void* data);
int lx_fillstream(LxStream* z);               // refills; returns the next byte or LX_EOZ
inline int lx_zgetc(LxStream* z) {
  if (z->n > 0) { z->n--; return static_cast<unsigned char>(*z->p++); }
  return lx_fillstream(z);
}
int lx_zpeek(LxStream* z);                    // next byte without consuming it, or LX_EOZ
size_t lx_zread(LxStream* z, void* b, size_t n); // returns the number of bytes missing (0: all read)

// Provided by the compiler: parses a text chunk; 'chunkname' is lua_load's name ("@file", "=x" or
// the text). Syntax errors push their message and call lx_throw(L, LUA_ERRSYNTAX).
// The main function gets is_vararg = VARARG_ISVARARG and 0 upvalues.
Proto* lx_parse(lua_State* L, LxStream* z, const char* chunkname);

// Provided by the chunk loader: reads a precompiled chunk (the stream starts at the signature byte).
// Errors push "%s: %s in precompiled chunk" and call lx_throw(L, LUA_ERRSYNTAX).
Proto* lx_undump(lua_State* L, LxStream* z, const char* chunkname);

// Provided by the chunk loader: writes a prototype; returns the writer's first non-zero status or 0.
int lx_dump(lua_State* L, const Proto* f, lua_Writer w, void* data, int strip);

}  // namespace Lx

#endif
