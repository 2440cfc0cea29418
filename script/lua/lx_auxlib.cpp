// The auxiliary library (luaL_*).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lauxlib.h"
#include "lua.h"

// Provides argument checks, library registration, string buffers, references and chunk loading on
// top of the public stack calls. A failed check builds its message on the stack and ends in
// luaL_error, which raises instead of returning. A luaL_Buffer collects bytes in a C array and
// spills them as strings onto the stack, so from luaL_buffinit to luaL_pushresult other stack use
// must be balanced. References are numbers in a table whose slot 0 heads a list of freed ones. The
// loaders differ in the reader they give lua_load.
#define FREELIST_REF 0
// Fixes a relative index before pushes shift its meaning: with 3 values, -1 becomes 3.
// Pseudo-indices pass unchanged.
#define abs_index(L, i) ((i) > 0 || (i) <= LUA_REGISTRYINDEX ? (i) : lua_gettop(L) + (i) + 1)

extern "C" {

// ---- error reporting ----
int luaL_argerror(lua_State* L, int narg, const char* extramsg) {
  lua_Debug ar;
  if (!lua_getstack(L, 0, &ar)) return luaL_error(L, "bad argument #%d (%s)", narg, extramsg);
  lua_getinfo(L, "n", &ar);
  // In a method call self is argument 1 on the stack but not in the script's text, so stack
  // argument 2 is reported as #1.
  if (strcmp(ar.namewhat, "method") == 0) {
    narg--; // do not count 'self'
    if (narg == 0) return luaL_error(L, "calling '%s' on bad self (%s)", ar.name, extramsg);
  }
  if (ar.name == nullptr) ar.name = "?";
  return luaL_error(L, "bad argument #%d to '%s' (%s)", narg, ar.name, extramsg);
}

int luaL_typerror(lua_State* L, int narg, const char* tname) {
  const char* msg = lua_pushfstring(L, "%s expected, got %s", tname, luaL_typename(L, narg));
  return luaL_argerror(L, narg, msg);
}

static void tag_error(lua_State* L, int narg, int tag) { luaL_typerror(L, narg, lua_typename(L, tag)); }

void luaL_where(lua_State* L, int level) {
  lua_Debug ar;
  if (lua_getstack(L, level, &ar)) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline > 0) {
      lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
      return;
    }
  }
  // Something is pushed even without a known line, because luaL_error joins exactly two values.
  lua_pushliteral(L, "");
}

int luaL_error(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  luaL_where(L, 1);
  lua_pushvfstring(L, fmt, argp);
  va_end(argp);
  lua_concat(L, 2);
  return lua_error(L);
}

int luaL_checkoption(lua_State* L, int narg, const char* def, const char* const lst[]) {
  const char* name = def ? luaL_optstring(L, narg, def) : luaL_checkstring(L, narg);
  for (int i = 0; lst[i]; i++)
    if (strcmp(lst[i], name) == 0) return i;
  return luaL_argerror(L, narg, lua_pushfstring(L, "invalid option '%s'", name));
}

// One value is left on the stack either way: the new table with 1, or whatever already holds the
// name with 0.
int luaL_newmetatable(lua_State* L, const char* tname) {
  lua_getfield(L, LUA_REGISTRYINDEX, tname);
  if (!lua_isnil(L, -1)) return 0; // name already in use
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, tname);
  return 1;
}

// The userdata's metatable must be the same table that the registry holds under tname. Both tables
// are popped on success; a mismatch raises an error.
void* luaL_checkudata(lua_State* L, int ud, const char* tname) {
  void* p = lua_touserdata(L, ud);
  if (p != nullptr) {
    if (lua_getmetatable(L, ud)) {
      lua_getfield(L, LUA_REGISTRYINDEX, tname);
      if (lua_rawequal(L, -1, -2)) {
        lua_pop(L, 2);
        return p;
      }
    }
  }
  luaL_typerror(L, ud, tname);
  return nullptr;
}

void luaL_checkstack(lua_State* L, int space, const char* mes) {
  if (!lua_checkstack(L, space)) luaL_error(L, "stack overflow (%s)", mes);
}

void luaL_checktype(lua_State* L, int narg, int t) {
  if (lua_type(L, narg) != t) tag_error(L, narg, t);
}

void luaL_checkany(lua_State* L, int narg) {
  if (lua_type(L, narg) == LUA_TNONE) luaL_argerror(L, narg, "value expected");
}

const char* luaL_checklstring(lua_State* L, int narg, size_t* len) {
  const char* s = lua_tolstring(L, narg, len);
  if (!s) tag_error(L, narg, LUA_TSTRING);
  return s;
}

const char* luaL_optlstring(lua_State* L, int narg, const char* def, size_t* len) {
  if (lua_isnoneornil(L, narg)) {
    if (len) *len = def ? strlen(def) : 0;
    return def;
  }
  return luaL_checklstring(L, narg, len);
}

lua_Number luaL_checknumber(lua_State* L, int narg) {
  lua_Number d = lua_tonumber(L, narg);
  // lua_tonumber gives 0 on failure too, so the extra check is made just for that result.
  if (d == 0 && !lua_isnumber(L, narg)) tag_error(L, narg, LUA_TNUMBER);
  return d;
}

lua_Number luaL_optnumber(lua_State* L, int narg, lua_Number def) { return luaL_opt(L, luaL_checknumber, narg, def); }

lua_Integer luaL_checkinteger(lua_State* L, int narg) {
  lua_Integer d = lua_tointeger(L, narg);
  if (d == 0 && !lua_isnumber(L, narg)) tag_error(L, narg, LUA_TNUMBER);
  return d;
}

lua_Integer luaL_optinteger(lua_State* L, int narg, lua_Integer def) {
  return luaL_opt(L, luaL_checkinteger, narg, def);
}

float* luaL_checkvec(lua_State* L, int narg) {
  float* v = lua_tovec(L, narg);
  if (v == nullptr) luaL_typerror(L, narg, "vec");
  return v;
}

// The lookup is raw, so the metatable's own metamethods play no part. On 0 nothing is left on the
// stack.
int luaL_getmetafield(lua_State* L, int obj, const char* event) {
  if (!lua_getmetatable(L, obj)) return 0;
  lua_pushstring(L, event);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);
    return 0;
  }
  lua_remove(L, -2);
  return 1;
}

int luaL_callmeta(lua_State* L, int obj, const char* event) {
  obj = abs_index(L, obj);
  if (!luaL_getmetafield(L, obj, event)) return 0;
  lua_pushvalue(L, obj);
  lua_call(L, 1, 1);
  return 1;
}

void luaL_register(lua_State* L, const char* libname, const luaL_Reg* l) { luaI_openlib(L, libname, l, 0); }

static int libsize(const luaL_Reg* l) {
  int size = 0;
  for (; l->name; l++) size++;
  return size;
}

// With a libname the table is found or created and then moved below the nup upvalues; without one
// the caller must have placed it there. Each function gets its own copies of the upvalues: pushing
// index -nup repeatedly copies u1, then u2, as the stack grows. The originals are popped at the
// end and the table remains.
void luaI_openlib(lua_State* L, const char* libname, const luaL_Reg* l, int nup) {
  if (libname) {
    int size = libsize(l);
    luaL_findtable(L, LUA_REGISTRYINDEX, "_LOADED", 1);
    lua_getfield(L, -1, libname);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      if (luaL_findtable(L, LUA_GLOBALSINDEX, libname, size) != nullptr)
        luaL_error(L, "name conflict for module '%s'", libname);
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, libname); // _LOADED[libname] = new table
    }
    lua_remove(L, -2);
    lua_insert(L, -(nup + 1));
  }
  for (; l->name; l++) {
    for (int i = 0; i < nup; i++) lua_pushvalue(L, -nup);
    lua_pushcclosure(L, l->func, nup);
    lua_setfield(L, -(nup + 2), l->name);
  }
  lua_pop(L, nup);
}

// The returned text belongs to the new string on top of the stack and must not outlive it.
const char* luaL_gsub(lua_State* L, const char* s, const char* p, const char* r) {
  const char* wild;
  size_t l = strlen(p);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  while ((wild = strstr(s, p)) != nullptr) {
    luaL_addlstring(&b, s, size_t(wild - s));
    luaL_addstring(&b, r);
    s = wild + l;
  }
  luaL_addstring(&b, s);
  luaL_pushresult(&b);
  return lua_tostring(L, -1);
}

// Walks a dotted name one part at a time, keeping just the current table on the stack. For "a.b",
// a missing "a" is created with room for 1 entry and "b" with szhint. The last table is left on
// top; on a clash nothing is left and the rest of the name is returned.
const char* luaL_findtable(lua_State* L, int idx, const char* fname, int szhint) {
  const char* e;
  lua_pushvalue(L, idx);
  do {
    e = strchr(fname, '.');
    if (e == nullptr) e = fname + strlen(fname);
    lua_pushlstring(L, fname, size_t(e - fname));
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_createtable(L, 0, (*e == '.' ? 1 : szhint));
      lua_pushlstring(L, fname, size_t(e - fname));
      lua_pushvalue(L, -2);
      lua_settable(L, -4);
    } else if (!lua_istable(L, -1)) {
      lua_pop(L, 2);
      return fname; // the part of the name that is not a table
    }
    lua_remove(L, -2);
    fname = e + 1;
  } while (*e == '.');
  return nullptr;
}

// ---- string buffers ----
#define bufflen(B) ((B)->p - (B)->buffer)
#define bufffree(B) ((size_t)(LUAL_BUFFERSIZE - bufflen(B)))
#define LIMIT (LUA_MINSTACK / 2)

static int emptybuffer(luaL_Buffer* B) {
  size_t l = size_t(bufflen(B));
  if (l == 0) return 0;
  // Each full buffer is a new string on the stack: charged as its bytes (the concatenations that
  // join the pieces charge their own).
  lua_chargesteps(B->L, int(l / LUA_BYTESPERSTEP));
  lua_pushlstring(B->L, B->buffer, l);
  B->p = B->buffer;
  B->lvl++;
  return 1;
}

// Joins recent pieces while they outweigh the one below, which limits both stack slots and
// repeated copying. With lengths 1000, 300, 512 from the bottom and LIMIT not reached, 512 exceeds
// 300 and they merge to 812; 812 does not exceed 1000, so two pieces remain.
static void adjuststack(luaL_Buffer* B) {
  if (B->lvl > 1) {
    lua_State* L = B->L;
    int toget = 1;
    size_t toplen = lua_strlen(L, -1);
    do {
      size_t l = lua_strlen(L, -(toget + 1));
      if (B->lvl - toget + 1 >= LIMIT || toplen > l) {
        toplen += l;
        toget++;
      } else {
        break;
      }
    } while (toget < B->lvl);
    lua_concat(L, toget);
    B->lvl = B->lvl - toget + 1;
  }
}

char* luaL_prepbuffer(luaL_Buffer* B) {
  if (emptybuffer(B)) adjuststack(B);
  return B->buffer;
}

void luaL_addlstring(luaL_Buffer* B, const char* s, size_t l) {
  while (l) {
    size_t room = bufffree(B);
    if (room == 0) {
      luaL_prepbuffer(B);
      continue;
    }
    size_t m = l < room ? l : room;
    memcpy(B->p, s, m);
    B->p += m;
    s += m;
    l -= m;
  }
}

void luaL_addstring(luaL_Buffer* B, const char* s) { luaL_addlstring(B, s, strlen(s)); }

void luaL_pushresult(luaL_Buffer* B) {
  emptybuffer(B);
  lua_concat(B->L, B->lvl);
  B->lvl = 1;
}

// The value to add is already on top. If it fits it is copied and popped; otherwise it becomes a
// piece itself, and buffered bytes must go below it to keep the order.
void luaL_addvalue(luaL_Buffer* B) {
  lua_State* L = B->L;
  size_t vl;
  const char* s = lua_tolstring(L, -1, &vl);
  if (vl <= bufffree(B)) {
    memcpy(B->p, s, vl);
    B->p += vl;
    lua_pop(L, 1);
  } else {
    if (emptybuffer(B)) lua_insert(L, -2); // put the buffer before the new value
    B->lvl++;
    adjuststack(B);
  }
}

void luaL_buffinit(lua_State* L, luaL_Buffer* B) {
  B->L = L;
  B->p = B->buffer;
  B->lvl = 0;
}

// ---- references ----
int luaL_ref(lua_State* L, int t) {
  t = abs_index(L, t);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return LUA_REFNIL;
  }
  // Slot 0 holds the last freed number, and that number's slot holds the next one. In an empty
  // table slot 0 reads as 0, so the first reference is 0 + 1 = 1. Reusing a number first moves its
  // link into slot 0.
  lua_rawgeti(L, t, FREELIST_REF);
  int ref = int(lua_tointeger(L, -1));
  lua_pop(L, 1);
  if (ref != 0) {
    lua_rawgeti(L, t, ref);
    lua_rawseti(L, t, FREELIST_REF);
  } else {
    ref = int(lua_objlen(L, t));
    ref++;
  }
  lua_rawseti(L, t, ref);
  return ref;
}

// Pushes ref onto the free list: freeing 1 and then 2 leaves slot 0 at 2 and slot 2 at 1. Negative
// values such as LUA_REFNIL own no slot and are ignored.
void luaL_unref(lua_State* L, int t, int ref) {
  if (ref >= 0) {
    t = abs_index(L, t);
    lua_rawgeti(L, t, FREELIST_REF);
    lua_rawseti(L, t, ref);
    lua_pushinteger(L, ref);
    lua_rawseti(L, t, FREELIST_REF);
  }
}

// ---- loading ----
struct LoadF {
  int extraline;
  FILE* f;
  char buff[LUAL_BUFFERSIZE];
};

static const char* getF(lua_State*, void* ud, size_t* size) {
  LoadF* lf = static_cast<LoadF*>(ud);
  // A newline stands in for the skipped # line, so line numbers in messages still match the file.
  if (lf->extraline) {
    lf->extraline = 0;
    *size = 1;
    return "\n";
  }
  if (feof(lf->f)) return nullptr;
  *size = fread(lf->buff, 1, sizeof(lf->buff), lf->f);
  return (*size > 0) ? lf->buff : nullptr;
}

// errno is read first, before other calls can change it. The + 1 skips the chunk name's leading
// mark, @ or =.
static int errfile(lua_State* L, const char* what, int fnameindex) {
  const char* serr = strerror(errno);
  const char* filename = lua_tostring(L, fnameindex) + 1;
  lua_pushfstring(L, "cannot %s %s: %s", what, filename, serr);
  lua_remove(L, fnameindex);
  return LUA_ERRFILE;
}

int luaL_loadfile(lua_State* L, const char* filename) {
  LoadF lf;
  int fnameindex = lua_gettop(L) + 1;
  lf.extraline = 0;
  if (filename == nullptr) {
    lua_pushliteral(L, "=stdin");
    lf.f = stdin;
  } else {
    lua_pushfstring(L, "@%s", filename);
    lf.f = fopen(filename, "r");
    if (lf.f == nullptr) return errfile(L, "open", fnameindex);
  }
  int c = getc(lf.f);
  if (c == '#') { // Unix exec. file: skip the first line
    lf.extraline = 1;
    while ((c = getc(lf.f)) != EOF && c != '\n') {
    }
    if (c == '\n') c = getc(lf.f);
  }
  if (c == LUA_SIGNATURE[0] && filename) { // binary file: reopen in binary mode
    // Text mode can alter bytes, so the file is reread from its start in binary mode. A leading #
    // line then comes round again, and the loop skips to the signature's first byte.
    lf.f = freopen(filename, "rb", lf.f);
    if (lf.f == nullptr) return errfile(L, "reopen", fnameindex);
    while ((c = getc(lf.f)) != EOF && c != LUA_SIGNATURE[0]) {
    }
    lf.extraline = 0;
  }
  ungetc(c, lf.f);
  int status;
  // An exception leaving lua_load would otherwise leave the file open; stdin is not ours to close.
  try {
    status = lua_load(L, getF, &lf, lua_tostring(L, -1));
  } catch (...) {
    if (filename) fclose(lf.f);
    throw;
  }
  int readstatus = ferror(lf.f);
  if (filename) fclose(lf.f);
  if (readstatus) {
    // Drops what lua_load pushed, since it was built from incomplete input, and keeps the chunk
    // name for errfile.
    lua_settop(L, fnameindex);
    return errfile(L, "read", fnameindex);
  }
  lua_remove(L, fnameindex);
  return status;
}

struct LoadS {
  const char* s;
  size_t size;
};

// Hands over the whole text at once; the zeroed size makes the next call report the end.
static const char* getS(lua_State*, void* ud, size_t* size) {
  LoadS* ls = static_cast<LoadS*>(ud);
  if (ls->size == 0) return nullptr;
  *size = ls->size;
  ls->size = 0;
  return ls->s;
}

int luaL_loadbuffer(lua_State* L, const char* buff, size_t size, const char* name) {
  LoadS ls{buff, size};
  return lua_load(L, getS, &ls, name);
}

int luaL_loadstring(lua_State* L, const char* s) { return luaL_loadbuffer(L, s, strlen(s), s); }

// ---- state ----
static void* l_alloc(void*, void* ptr, size_t, size_t nsize) {
  // A new size of 0 means free. Otherwise realloc also covers new blocks, where ptr is null.
  if (nsize == 0) {
    free(ptr);
    return nullptr;
  }
  return realloc(ptr, nsize);
}

static int panic(lua_State* L) {
  fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
  return 0;
}

lua_State* luaL_newstate(void) {
  lua_State* L = lua_newstate(l_alloc, nullptr);
  if (L) lua_atpanic(L, &panic);
  return L;
}

} // extern "C"
