// Numbers as text: the engine writes whole numbers (tostring, concatenation) and string.format's
// "%d" and "%<width>.<precision>f" without the C library; the text must be the C library's to the
// byte, ties and signs included.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "script/lua/LuaTestSupport.h"

namespace {

class NumberText : public LuaTestSupport::LuaStateTest {
 protected:
  // string.format(form, x) through the engine
  std::string format(const char* form, double x) {
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "format");
    lua_pushstring(L, form);
    lua_pushnumber(L, x);
    if (lua_pcall(L, 2, 1, 0) != 0) return std::string("ERROR: ") + lua_tostring(L, -1);
    std::string r = lua_tostring(L, -1);
    lua_pop(L, 2);
    return r;
  }
  // tostring(x) through the engine
  std::string text(double x) {
    lua_getglobal(L, "tostring");
    lua_pushnumber(L, x);
    lua_call(L, 1, 1);
    std::string r = lua_tostring(L, -1);
    lua_pop(L, 1);
    return r;
  }
};

std::string cFormat(const char* form, double x) {
  char buff[512];
  snprintf(buff, sizeof buff, form, x);
  return buff;
}

std::string cFormatLong(const char* form, long v) {
  char buff[512];
  snprintf(buff, sizeof buff, form, v);
  return buff;
}

// Values near the places where the fast paths change their course: ties in binary, halves that
// are not exact, the limits of the whole-number and fixed-point ranges, signs and zeros.
std::vector<double> edgeValues() {
  std::vector<double> v = {0.0, -0.0, 0.5, 1.5, 2.5, -0.5, -2.5, 0.125, 0.375, -0.125, 1.005, 2.675, 1.0005,
                           0.045, 1e-10, -1e-10, 0.0049999999999999, 0.995, 9.995, 99.995, 123456.789,
                           1e14, 1e14 - 1, -1e14 + 1, 1e15, 1e16, 4503599627370496.0, 4503599627370495.5,
                           2147483647.0, -2147483648.0, 9007199254740993.0, 1e300, -1e300, 5e-324,
                           0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, 1e9 + 0.5, 450359962.73704955};
  for (int e = -12; e <= 20; e++) {
    v.push_back(std::pow(10.0, e));
    v.push_back(-std::pow(10.0, e) * 7.5);
    v.push_back(std::pow(10.0, e) * 0.5);
  }
  return v;
}

TEST_F(NumberText, FixedPointIsTheCLibrarys) {
  std::vector<double> values = edgeValues();
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-12, 16);
  for (int i = 0; i < 20000; i++) values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
  // values that sit exactly on a decimal half at some precision, and their neighbours
  for (int i = 0; i < 3000; i++) {
    double h = (double(rng() % 2000000) + 0.5) / std::pow(10.0, double(rng() % 7));
    values.push_back(h);
    values.push_back(std::nextafter(h, 0));
    values.push_back(std::nextafter(h, 1e300));
  }
  const char* forms[] = {"%f", "%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.5f", "%.6f", "%.7f", "%.8f", "%.9f",
                         "%5.2f", "%12.4f", "%3.0f", "%.f", "%20f", "%.10f", "%08.3f", "%-8.2f", "%+.2f"};
  int mismatches = 0;
  for (const char* form : forms) {
    for (double x : values) {
      std::string mine = format(form, x), expected = cFormat(form, x);
      if (mine != expected && ++mismatches < 20)
        ADD_FAILURE() << form << " of " << std::hexfloat << x << ": " << mine << " instead of " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(NumberText, IntegersAreTheCLibrarys) {
  std::vector<double> values = edgeValues();
  std::mt19937_64 rng(777);
  for (int i = 0; i < 5000; i++) values.push_back(double(int64_t(rng()) >> (rng() % 64)));
  values.push_back(9.3e18);
  values.push_back(-9.3e18);
  values.push_back(std::nan(""));
  const char* forms[] = {"%d", "%5d", "%i", "%12d", "%1d"};
  for (const char* form : forms) {
    std::string lform = form;
    lform.insert(lform.size() - 1, "l");
    for (double x : values) {
      long v = (x >= -9223372036854775808.0 && x < 9223372036854775808.0) ? static_cast<long>(x) : LONG_MIN;
      EXPECT_EQ(format(form, x), cFormatLong(lform.c_str(), v)) << form << " of " << x;
    }
  }
}

TEST_F(NumberText, ToStringIsPercentFourteenG) {
  std::vector<double> values = edgeValues();
  std::mt19937_64 rng(99);
  for (int i = 0; i < 5000; i++) values.push_back(double(int64_t(rng()) >> (rng() % 64)));
  for (int i = -40; i <= 40; i++) values.push_back(double(i));
  values.push_back(std::nan(""));
  values.push_back(HUGE_VAL);
  values.push_back(-HUGE_VAL);
  for (double x : values) EXPECT_EQ(text(x), cFormat("%.14g", x)) << std::hexfloat << x;
  EXPECT_EQ(eval("return 1 .. '' .. 2^53 .. -12345678901234 .. 0.5"), "19.007199254741e+15-123456789012340.5");
}

}  // namespace
