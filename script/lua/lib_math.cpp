// The math library, written against the public host interface (the interpreter is told which of
// its functions it may compute itself).

#include <math.h>
#include <stdlib.h>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "lx_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Serves both directions: mathRad multiplies by it, so 180 gives pi, and mathDeg divides by it, so
// pi gives 180.
constexpr double kRadiansPerDegree = kPi / 180.0;

// The one-argument functions share this pattern: luaL_checknumber also takes a string that reads
// as a number and raises an error for anything else, so the C function always gets a double.
int mathAbs(lua_State* L) { lua_pushnumber(L, fabs(luaL_checknumber(L, 1))); return 1; }
int mathSin(lua_State* L) { lua_pushnumber(L, sin(luaL_checknumber(L, 1))); return 1; }
int mathSinh(lua_State* L) { lua_pushnumber(L, sinh(luaL_checknumber(L, 1))); return 1; }
int mathCos(lua_State* L) { lua_pushnumber(L, cos(luaL_checknumber(L, 1))); return 1; }
int mathCosh(lua_State* L) { lua_pushnumber(L, cosh(luaL_checknumber(L, 1))); return 1; }
int mathTan(lua_State* L) { lua_pushnumber(L, tan(luaL_checknumber(L, 1))); return 1; }
int mathTanh(lua_State* L) { lua_pushnumber(L, tanh(luaL_checknumber(L, 1))); return 1; }
int mathAsin(lua_State* L) { lua_pushnumber(L, asin(luaL_checknumber(L, 1))); return 1; }
int mathAcos(lua_State* L) { lua_pushnumber(L, acos(luaL_checknumber(L, 1))); return 1; }
int mathAtan(lua_State* L) { lua_pushnumber(L, atan(luaL_checknumber(L, 1))); return 1; }
int mathAtan2(lua_State* L) {
  lua_pushnumber(L, atan2(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
  return 1;
}
int mathCeil(lua_State* L) { lua_pushnumber(L, ceil(luaL_checknumber(L, 1))); return 1; }
int mathFloor(lua_State* L) { lua_pushnumber(L, floor(luaL_checknumber(L, 1))); return 1; }
// The result takes the sign of the first argument: fmod(-5, 3) is -2, where the script operator %
// gives 1.
int mathFmod(lua_State* L) {
  lua_pushnumber(L, fmod(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
  return 1;
}
// Returns the whole part first, then the fraction, both with the sign of the argument: -3.75 gives
// -3 and -0.75.
int mathModf(lua_State* L) {
  double ip;
  double fp = modf(luaL_checknumber(L, 1), &ip);
  lua_pushnumber(L, ip);
  lua_pushnumber(L, fp);
  return 2;
}
int mathSqrt(lua_State* L) { lua_pushnumber(L, sqrt(luaL_checknumber(L, 1))); return 1; }
int mathPow(lua_State* L) {
  lua_pushnumber(L, pow(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
  return 1;
}
int mathLog(lua_State* L) { lua_pushnumber(L, log(luaL_checknumber(L, 1))); return 1; }
int mathLog10(lua_State* L) { lua_pushnumber(L, log10(luaL_checknumber(L, 1))); return 1; }
int mathExp(lua_State* L) { lua_pushnumber(L, exp(luaL_checknumber(L, 1))); return 1; }
int mathDeg(lua_State* L) { lua_pushnumber(L, luaL_checknumber(L, 1) / kRadiansPerDegree); return 1; }
int mathRad(lua_State* L) { lua_pushnumber(L, luaL_checknumber(L, 1) * kRadiansPerDegree); return 1; }
// Splits a number into a fraction and a power of two: 8 gives 0.5 and 4, since 0.5 * 2^4 = 8.
// mathLdexp puts the two together again.
int mathFrexp(lua_State* L) {
  int e;
  lua_pushnumber(L, frexp(luaL_checknumber(L, 1), &e));
  lua_pushinteger(L, e);
  return 2;
}
int mathLdexp(lua_State* L) {
  lua_pushnumber(L, ldexp(luaL_checknumber(L, 1), luaL_checkint(L, 2)));
  return 1;
}

int mathMin(lua_State* L) {
  int n = lua_gettop(L);
  // At least one number is required. A NaN here stays the result, as no comparison with it is
  // true; a NaN further on is passed over for the same reason.
  lua_Number least = luaL_checknumber(L, 1);
  for (int i = 2; i <= n; i++) {
    lua_Number d = luaL_checknumber(L, i);
    if (d < least) least = d;
  }
  lua_pushnumber(L, least);
  return 1;
}

int mathMax(lua_State* L) {
  int n = lua_gettop(L);
  lua_Number most = luaL_checknumber(L, 1);
  for (int i = 2; i <= n; i++) {
    lua_Number d = luaL_checknumber(L, i);
    if (d > most) most = d;
  }
  lua_pushnumber(L, most);
  return 1;
}

// The remainder by RAND_MAX keeps r below 1, so that the scaled results cannot go past the upper
// limit. The generator advances before the arguments are checked, even in a call that then fails.
int mathRandom(lua_State* L) {
  // the host's generator, as the reference implementation uses it
  lua_Number r = static_cast<lua_Number>(rand() % RAND_MAX) / static_cast<lua_Number>(RAND_MAX);
  switch (lua_gettop(L)) {
    case 0:
      lua_pushnumber(L, r);
      break;
    case 1: {
      int u = luaL_checkint(L, 1);
      luaL_argcheck(L, 1 <= u, 1, "interval is empty");
      // With u = 6 the product lies from 0 up to but not including 6, so the result is 1 to 6; r =
      // 0.5 gives 3 + 1 = 4.
      lua_pushnumber(L, floor(r * u) + 1);
      break;
    }
    case 2: {
      int l = luaL_checkint(L, 1);
      int u = luaL_checkint(L, 2);
      luaL_argcheck(L, l <= u, 2, "interval is empty");
      // Computed in double because the width of the interval may not fit an int. For -2 to 2 the
      // width is 5, and r = 0.5 gives floor(2.5) - 2 = 0.
      lua_pushnumber(L, floor(r * (static_cast<double>(u) - l + 1)) + l);
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
  return 1;
}

int mathRandomseed(lua_State* L) {
  // The seed belongs to the C library's generator, which the whole process shares; the same seed
  // repeats the same sequence.
  srand(static_cast<unsigned int>(luaL_checkint(L, 1)));
  return 0;
}

const luaL_Reg kMathFunctions[] = {
    {"abs", mathAbs},     {"acos", mathAcos},   {"asin", mathAsin},   {"atan2", mathAtan2},
    {"atan", mathAtan},   {"ceil", mathCeil},   {"cosh", mathCosh},   {"cos", mathCos},
    {"deg", mathDeg},     {"exp", mathExp},     {"floor", mathFloor}, {"fmod", mathFmod},
    {"frexp", mathFrexp}, {"ldexp", mathLdexp}, {"log10", mathLog10}, {"log", mathLog},
    {"max", mathMax},     {"min", mathMin},     {"modf", mathModf},   {"pow", mathPow},
    {"rad", mathRad},     {"random", mathRandom}, {"randomseed", mathRandomseed}, {"sinh", mathSinh},
    {"sin", mathSin},     {"sqrt", mathSqrt},   {"tanh", mathTanh},   {"tan", mathTan},
    {nullptr, nullptr}};

}  // namespace

LUALIB_API int luaopen_math(lua_State* L) {
  luaL_register(L, LUA_MATHLIBNAME, kMathFunctions);
  lua_pushnumber(L, kPi);
  lua_setfield(L, -2, "pi");
  lua_pushnumber(L, HUGE_VAL);
  lua_setfield(L, -2, "huge");
  // Both names hold the same function value, not two copies.
  lua_getfield(L, -1, "fmod");  // the old name of fmod
  lua_setfield(L, -2, "mod");
  // the interpreter computes these of a number itself where a script calls them
  const struct {
    const char* name;
    Lx::FastFn fn;
  } inPlace[] = {{"sqrt", Lx::FastFn::sqrt}, {"floor", Lx::FastFn::floor}, {"abs", Lx::FastFn::abs}};
  for (const auto& f : inPlace) {
    // The functions must be registered by now, under exactly these names: the next line treats the
    // value on the top as a closure without checking it.
    lua_getfield(L, -1, f.name);
    // The mark sits on the function object itself, so it holds under whatever name a script calls
    // the function.
    Lx::clvalue(L->top - 1)->fastfn = f.fn;
    lua_pop(L, 1);
  }
  return 1;
}
