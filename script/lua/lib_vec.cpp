// The "vec" library (functions on the native two-float vec value) and the "gcvec" library (the
// same operations on changeable userdata vectors that the collector manages).
// Written against the public host interface only.

#include <math.h>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace {

// Offers Lua two sets of vector functions made from the same templates, where a Kind type with
// static check and push decides how arguments are read and results are made. The shared functions
// copy their arguments into Components, compute in double and narrow to float when a vector is
// pushed. Userdata vectors also get operators and index access from a metatable kept in the
// registry under this name. luaopen_gcvec creates that metatable, which must happen before any
// userdata vector is checked or pushed.
constexpr const char* kGcvecMeta = "gcvec.vec";

// ---------------------------------------------------------------------------------------------
// native vec

// Copies the components: the address lua_tovec gives lives only until the stack changes.
struct Components {
  double x, y;
};

Components checkVec(lua_State* L, int arg) {
  const float* v = luaL_checkvec(L, arg);
  return {v[0], v[1]};
}

void pushVec(lua_State* L, double x, double y) {
  lua_pushvec(L, static_cast<float>(x), static_cast<float>(y));
}

// The library functions, written once for both kinds of vector: Kind::check reads an argument's
// components, Kind::push pushes a new vector of the kind.
template <class Kind>
int opNew(lua_State* L) {
  // lua_tonumber yields 0 for a missing or non-numeric argument, so new() gives (0, 0) and new(3)
  // gives (3, 0) without an error.
  Kind::push(L, lua_tonumber(L, 1), lua_tonumber(L, 2));
  return 1;
}

template <class Kind>
int opDot(lua_State* L) {
  Components a = Kind::check(L, 1), b = Kind::check(L, 2);
  // A product of two floats is exact in double, so only the sum can round.
  lua_pushnumber(L, a.x * b.x + a.y * b.y);
  return 1;
}

template <class Kind>
int opCross(lua_State* L) {
  Components a = Kind::check(L, 1), b = Kind::check(L, 2);
  // The cross product of two plane vectors is a single number; it travels in x with y set to 0, so
  // (1, 0) and (0, 1) give (1, 0).
  Kind::push(L, a.x * b.y - a.y * b.x, 0);
  return 1;
}

template <class Kind>
int opLength(lua_State* L) {
  Components a = Kind::check(L, 1);
  lua_pushnumber(L, static_cast<float>(sqrt(a.x * a.x + a.y * a.y)));
  return 1;
}

template <class Kind>
int opLengthSquared(lua_State* L) {
  Components a = Kind::check(L, 1);
  lua_pushnumber(L, a.x * a.x + a.y * a.y);
  return 1;
}

template <class Kind>
int opNormalize(lua_State* L) {
  Components a = Kind::check(L, 1);
  float len = static_cast<float>(sqrt(a.x * a.x + a.y * a.y));
  // One division serves both components: (3, 4) has len 5 and inv 0.2, giving about (0.6, 0.8).
  float inv = static_cast<float>(1.0 / len);
  Kind::push(L, a.x * inv, a.y * inv);
  return 1;
}

template <class Kind>
int opAngleTo(lua_State* L) {
  Components a = Kind::check(L, 1), b = Kind::check(L, 2);
  // Direction from a to b in radians, between -pi and pi: from (1, 1) to (1, 3) is atan2(2, 0),
  // about 1.571. Equal points give 0.
  lua_pushnumber(L, atan2(b.y - a.y, b.x - a.x));
  return 1;
}

template <class Kind>
int opDistanceTo(lua_State* L) {
  Components a = Kind::check(L, 1), b = Kind::check(L, 2);
  double dx = b.x - a.x, dy = b.y - a.y;
  lua_pushnumber(L, sqrt(dx * dx + dy * dy));
  return 1;
}

template <class Kind>
int opDistSquared(lua_State* L) {
  Components a = Kind::check(L, 1), b = Kind::check(L, 2);
  double dx = b.x - a.x, dy = b.y - a.y;
  lua_pushnumber(L, dx * dx + dy * dy);
  return 1;
}

// The closing null pair ends the list for luaL_register. A function added here appears in both
// libraries.
#define VEC_LIBRARY_FUNCTIONS(Kind)                                                          \
  {{"new", opNew<Kind>},                   {"dot", opDot<Kind>},                             \
   {"cross", opCross<Kind>},               {"length", opLength<Kind>},                       \
   {"lengthSquared", opLengthSquared<Kind>}, {"normalize", opNormalize<Kind>},               \
   {"angleTo", opAngleTo<Kind>},           {"distanceTo", opDistanceTo<Kind>},               \
   {"distSquared", opDistSquared<Kind>},   {nullptr, nullptr}}

struct NativeVec {
  static Components check(lua_State* L, int arg) { return checkVec(L, arg); }
  static void push(lua_State* L, double x, double y) { pushVec(L, x, y); }
};

const luaL_Reg kVecFunctions[] = VEC_LIBRARY_FUNCTIONS(NativeVec);

// ---------------------------------------------------------------------------------------------
// gcvec

struct GcVec {
  float x, y;
};

// Raises a Lua error unless the argument carries the gcvec metatable, so callers need no null
// test. The collector owns the block; the pointer holds while the value stays on the stack.
GcVec* checkGcvec(lua_State* L, int arg) { return static_cast<GcVec*>(luaL_checkudata(L, arg, kGcvecMeta)); }

GcVec* pushGcvec(lua_State* L, double x, double y) {
  GcVec* v = static_cast<GcVec*>(lua_newuserdata(L, sizeof(GcVec)));
  v->x = static_cast<float>(x);
  v->y = static_cast<float>(y);
  // The metatable lands above the new userdata, hence -2 below; setting it pops it and leaves the
  // userdata on top as the result.
  luaL_getmetatable(L, kGcvecMeta);
  lua_setmetatable(L, -2);
  return v;
}

Components checkGcComponents(lua_State* L, int arg) {
  const GcVec* v = checkGcvec(L, arg);
  return {v->x, v->y};
}

struct GcVecKind {
  static Components check(lua_State* L, int arg) { return checkGcComponents(L, arg); }
  static void push(lua_State* L, double x, double y) { pushGcvec(L, x, y); }
};

int gcNewindex(lua_State* L) {
  GcVec* v = checkGcvec(L, 1);
  int key = luaL_checkint(L, 2);
  float value = static_cast<float>(luaL_checknumber(L, 3));
  // Keys are 1 for x and 2 for y. The check comes before the write, so a bad key leaves the vector
  // unchanged.
  luaL_argcheck(L, 1 <= key && key <= 2, 2, "index out of range");
  if (key == 1)
    v->x = value;
  else
    v->y = value;
  return 0;
}

int gcIndex(lua_State* L) {
  GcVec* v = checkGcvec(L, 1);
  int key = luaL_checkint(L, 2);
  luaL_argcheck(L, 1 <= key && key <= 2, 2, "index out of range");
  lua_pushnumber(L, key == 1 ? v->x : v->y);
  return 1;
}

int gcAdd(lua_State* L) {
  Components a = checkGcComponents(L, 1), b = checkGcComponents(L, 2);
  pushGcvec(L, a.x + b.x, a.y + b.y);
  return 1;
}

int gcSub(lua_State* L) {
  Components a = checkGcComponents(L, 1), b = checkGcComponents(L, 2);
  pushGcvec(L, a.x - b.x, a.y - b.y);
  return 1;
}

int gcMul(lua_State* L) {
  Components a = checkGcComponents(L, 1);
  // True for any userdata; one of another type then fails in the check below. A vector multiplies
  // by component, anything else must be a number.
  if (lua_isuserdata(L, 2)) {
    Components b = checkGcComponents(L, 2);
    pushGcvec(L, a.x * b.x, a.y * b.y);
  } else {
    float s = static_cast<float>(luaL_checknumber(L, 2));
    pushGcvec(L, a.x * s, a.y * s);
  }
  return 1;
}

int gcDiv(lua_State* L) {
  Components a = checkGcComponents(L, 1);
  float s = static_cast<float>(luaL_checknumber(L, 2));
  // Tested after narrowing to float, so a divisor such as 1e-60, which becomes 0 as a float, is
  // refused too.
  luaL_argcheck(L, s != 0, 2, "division by zero");
  pushGcvec(L, a.x / s, a.y / s);
  return 1;
}

int gcUnm(lua_State* L) {
  Components a = checkGcComponents(L, 1);
  pushGcvec(L, -a.x, -a.y);
  return 1;
}

int gcToString(lua_State* L) {
  Components a = checkGcComponents(L, 1);
  lua_pushfstring(L, "vec(%f, %f)", a.x, a.y);
  return 1;
}

const luaL_Reg kGcvecFunctions[] = VEC_LIBRARY_FUNCTIONS(GcVecKind);

const luaL_Reg kGcvecMethods[] = {{"__newindex", gcNewindex}, {"__index", gcIndex}, {"__add", gcAdd},
                                  {"__sub", gcSub},           {"__mul", gcMul},     {"__div", gcDiv},
                                  {"__unm", gcUnm},           {"__tostring", gcToString}, {nullptr, nullptr}};

}  // namespace

LUALIB_API int luaopen_vec(lua_State* L) {
  luaL_register(L, LUA_VECLIBNAME, kVecFunctions);
  lua_pushvec(L, 0, 0);
  lua_setfield(L, -2, "zero");
  lua_pushvec(L, 1, 1);
  lua_setfield(L, -2, "one");
  lua_pop(L, 1);
  return 1;
}

LUALIB_API int luaopen_gcvec(lua_State* L) {
  luaL_newmetatable(L, kGcvecMeta);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  // With a null name, luaL_register fills the table on top of the stack, here the metatable.
  luaL_register(L, nullptr, kGcvecMethods);
  lua_pop(L, 1);
  luaL_register(L, LUA_GCVECLIBNAME, kGcvecFunctions);
  // This is a single changeable object: an index write through the field alters what later readers
  // of it see.
  pushGcvec(L, 0, 0);
  lua_setfield(L, -2, "zero");
  pushGcvec(L, 1, 1);
  lua_setfield(L, -2, "one");
  return 1;
}
