// The table library: concat, insert, remove, sort, maxn, getn and the iteration helpers.
// Written against the public host interface, except for the element moves of insert and remove
// and the element reads, writes and comparisons of sort, which reach the table and the stack
// directly (doing what the host interface's raw reads, writes and calls do).

#include <climits>
#include <cstring>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "lx_gc.h"

namespace {

using Lx::StkId;
using Lx::Table;
using Lx::TValue;

// The table argument (index 1) of the running function.
inline Table* argtable(lua_State* L) { return Lx::hvalue(L->base); }

// Moves the elements n .. n + count - 1 of t's array part by one place (up: to n + 1 ..; down: to
// n - 1 ..), when all of them and their new places are in the array part. Moving values inside one
// table needs no write barrier: the table held them already.
bool shiftarray(Table* t, int n, int count, bool up) {
  int lo = up ? n : n - 1, hi = n + count - 1 + (up ? 1 : 0);
  if (count <= 0 || lo < 1 || hi > t->sizearray) return false;
  TValue* from = &t->array[n - 1];
  memmove(up ? from + 1 : from - 1, from, size_t(count) * sizeof(TValue));
  return true;
}

int checkedLength(lua_State* L, int idx) {
  luaL_checktype(L, idx, LUA_TTABLE);
  return luaL_getn(L, idx);
}

int tabForeachi(lua_State* L) {
  int n = checkedLength(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  for (int i = 1; i <= n; i++) {
    lua_pushvalue(L, 2);
    lua_pushinteger(L, i);
    lua_rawgeti(L, 1, i);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
  }
  return 0;
}

int tabForeach(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -3);  // key
    lua_pushvalue(L, -3);  // value
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 2);  // result and value; the key stays for the next step
  }
  return 0;
}

int tabMaxn(lua_State* L) {
  lua_Number max = 0;
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TNUMBER) {
      lua_Number v = lua_tonumber(L, -1);
      if (v > max) max = v;
    }
  }
  lua_pushnumber(L, max);
  return 1;
}

int tabGetn(lua_State* L) {
  lua_pushinteger(L, checkedLength(L, 1));
  return 1;
}

int tabSetn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  return luaL_error(L, "'setn' is obsolete");
}

// Charges the elements an insert or a remove moves, one step each.
void chargeMoves(lua_State* L, int last, int first) {
  long long moves = static_cast<long long>(last) - first;
  if (moves >= 256) lua_chargesteps(L, moves < INT_MAX ? static_cast<int>(moves) : INT_MAX);
}

int tabInsert(lua_State* L) {
  int e = checkedLength(L, 1) + 1;  // first empty slot
  int pos;
  switch (lua_gettop(L)) {
    case 2:
      pos = e;
      break;
    case 3: {
      pos = luaL_checkint(L, 2);
      if (pos > e) e = pos;  // the table grows to hold the new position
      chargeMoves(L, e, pos);
      if (shiftarray(argtable(L), pos, e - pos, true)) break;
      for (int i = e; i > pos; i--) {
        lua_rawgeti(L, 1, i - 1);
        lua_rawseti(L, 1, i);
      }
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments to 'insert'");
  }
  lua_rawseti(L, 1, pos);
  return 0;
}

int tabRemove(lua_State* L) {
  int e = checkedLength(L, 1);
  int pos = luaL_optint(L, 2, e);
  if (!(1 <= pos && pos <= e)) return 0;  // nothing to remove
  chargeMoves(L, e, pos);
  lua_rawgeti(L, 1, pos);
  if (shiftarray(argtable(L), pos + 1, e - pos, false)) pos = e;
  for (; pos < e; pos++) {
    lua_rawgeti(L, 1, pos + 1);
    lua_rawseti(L, 1, pos);
  }
  lua_pushnil(L);
  lua_rawseti(L, 1, e);
  return 1;
}

void addConcatField(lua_State* L, luaL_Buffer* b, int i) {
  lua_rawgeti(L, 1, i);
  if (!lua_isstring(L, -1))
    luaL_error(L, "invalid value (%s) at index %d in table for 'concat'", luaL_typename(L, -1), i);
  luaL_addvalue(b);
}

// One step per element besides the bytes the buffer charges, told every few hundred elements.
constexpr int kElementsPerCharge = 256;

// table.concat of strings that all lie in the array part, written straight into the result's
// record (its length first, then one copy of each piece) instead of through the buffer's pieces.
// False, with nothing done, for anything else: a number among the elements (the buffer converts
// it), an element outside the array part, an empty range, a result too long for the check.
bool concatArray(lua_State* L, const char* sep, size_t lsep, int i, int last) {
  if (i > last) return false;
  Lx::lx_checkgc(L);
  Table* t = argtable(L);
  if (i < 1 || last > t->sizearray) return false;
  constexpr size_t kLongest = size_t(-1) / 4;
  const TValue* first = &t->array[i - 1];
  size_t count = size_t(last - i) + 1;
  if (lsep != 0 && lsep > kLongest / count) return false;
  size_t tl = lsep * (count - 1);
  for (size_t k = 0; k < count; k++) {
    const TValue* v = first + k;
    if (!Lx::ttisstring(v)) return false;
    size_t l = Lx::rawtsvalue(v)->len;
    if (l > kLongest - tl) return false;
    tl += l;
  }
  // nothing may allocate from here until the record is interned
  Lx::TString* block = Lx::lx_newstrblock(L, tl);
  char* out = Lx::getstrw(block);
  for (size_t k = 0; k < count; k++) {
    const Lx::TString* piece = Lx::rawtsvalue(first + k);
    if (k > 0 && lsep != 0) {
      memcpy(out, sep, lsep);
      out += lsep;
    }
    memcpy(out, Lx::getstr(piece), piece->len);
    out += piece->len;
  }
  Lx::setsvalue(L->top, Lx::lx_internblock(L, block));
  L->top++;
  // what the buffer would have charged: the elements, and the bytes of a long result
  size_t steps = count / kElementsPerCharge * kElementsPerCharge;
  if (tl >= 16 * LUA_BYTESPERSTEP) steps += tl / LUA_BYTESPERSTEP;
  if (steps > 0) lua_chargesteps(L, steps < size_t(INT_MAX) ? int(steps) : INT_MAX);
  return true;
}

int tabConcat(lua_State* L) {
  size_t lsep;
  const char* sep = luaL_optlstring(L, 2, "", &lsep);
  luaL_checktype(L, 1, LUA_TTABLE);
  int i = luaL_optint(L, 3, 1);
  int last = luaL_opt(L, luaL_checkint, 4, luaL_getn(L, 1));
  if (concatArray(L, sep, lsep, i, last)) return 1;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  int uncharged = 0;
  for (; i < last; i++) {
    addConcatField(L, &b, i);
    luaL_addlstring(&b, sep, lsep);
    if (++uncharged == kElementsPerCharge) {
      lua_chargesteps(L, kElementsPerCharge);
      uncharged = 0;
    }
  }
  if (i == last) addConcatField(L, &b, i);
  luaL_pushresult(&b);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// sort: quicksort on the array part, median of three, the same comparisons as the reference
// implementation (so that an inconsistent comparator behaves the same way)

// lua_rawgeti(L, 1, n) and lua_rawseti(L, 1, n)
inline void geti(lua_State* L, int n) {
  Lx::setobj(L->top, Lx::lx_getint(argtable(L), n));
  L->top++;
}
inline void seti(lua_State* L, int n) {
  Table* t = argtable(L);
  Lx::setobj(Lx::lx_setint(L, t, n), L->top - 1);
  Lx::lx_barriert(L, t, L->top - 1);
  L->top--;
}

void setPair(lua_State* L, int i, int j) {
  seti(L, i);
  seti(L, j);
}

// Whether the value at a is less than the one at b (negative stack indices), by the comparator at
// index 2 when there is one.
bool sortLess(lua_State* L, int a, int b) {
  StkId va = L->top + a, vb = L->top + b;
  if (!Lx::ttisnil(L->base + 1)) {
    StkId top = L->top;
    Lx::setobj(top, L->base + 1);
    Lx::setobj(top + 1, va);
    Lx::setobj(top + 2, vb);
    L->top = top + 3;
    Lx::lx_call(L, top, 1);
    L->top--;
    return !Lx::l_isfalse(L->top);
  }
  return Lx::lx_lessthan(L, va, vb) != 0;
}

void sortRange(lua_State* L, int lo, int up) {
  while (lo < up) {
    // a partition compares every element of the range once
    if (up - lo >= 64) lua_chargesteps(L, up - lo);
    // order a[lo], a[(lo+up)/2] and a[up]
    geti(L, lo);
    geti(L, up);
    if (sortLess(L, -1, -2))
      setPair(L, lo, up);
    else
      lua_pop(L, 2);
    if (up - lo == 1) break;
    int i = (lo + up) / 2;
    geti(L, i);
    geti(L, lo);
    if (sortLess(L, -2, -1)) {
      setPair(L, i, lo);
    } else {
      lua_pop(L, 1);
      geti(L, up);
      if (sortLess(L, -1, -2))
        setPair(L, i, up);
      else
        lua_pop(L, 2);
    }
    if (up - lo == 2) break;
    geti(L, i);  // the pivot
    lua_pushvalue(L, -1);
    geti(L, up - 1);
    setPair(L, i, up - 1);
    // invariant: a[lo..i] <= P <= a[j..up]
    i = lo;
    int j = up - 1;
    for (;;) {
      while (geti(L, ++i), sortLess(L, -1, -2)) {
        if (i > up) luaL_error(L, "invalid order function for sorting");
        lua_pop(L, 1);
      }
      while (geti(L, --j), sortLess(L, -3, -1)) {
        if (j < lo) luaL_error(L, "invalid order function for sorting");
        lua_pop(L, 1);
      }
      if (j < i) {
        lua_pop(L, 3);
        break;
      }
      setPair(L, i, j);
    }
    geti(L, up - 1);
    geti(L, i);
    setPair(L, up - 1, i);
    // recurse into the smaller half, loop on the larger
    if (i - lo < up - i) {
      j = lo;
      i = i - 1;
      lo = i + 2;
    } else {
      j = i + 1;
      i = up;
      up = j - 2;
    }
    sortRange(L, j, i);
  }
}

int tabSort(lua_State* L) {
  int n = checkedLength(L, 1);
  luaL_checkstack(L, 40, "");
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  sortRange(L, 1, n);
  return 0;
}

const luaL_Reg kTableFunctions[] = {{"concat", tabConcat}, {"foreach", tabForeach}, {"foreachi", tabForeachi},
                                    {"getn", tabGetn},     {"maxn", tabMaxn},       {"insert", tabInsert},
                                    {"remove", tabRemove}, {"setn", tabSetn},       {"sort", tabSort},
                                    {nullptr, nullptr}};

}  // namespace

LUALIB_API int luaopen_table(lua_State* L) {
  luaL_register(L, LUA_TABLIBNAME, kTableFunctions);
  return 1;
}
