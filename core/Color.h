// An RGB colour, three floats nominally 0..1.
#pragma once

#include "core/BasicTypes.h"

#include <string>

namespace Orv {

class Color {
public:
   F32 r = 0;
   F32 g = 0;
   F32 b = 0;

   constexpr Color() = default;
   constexpr Color(F32 rr, F32 gg, F32 bb) : r(rr), g(gg), b(bb) {}

   void set(F32 rr, F32 gg, F32 bb)
   {
      r = rr;
      g = gg;
      b = bb;
   }
   /// "r g b" or "r,g,b": the first three numbers; fewer than three leave the colour unchanged.
   void set(const std::string &text);

   /// Each component becomes t * a + (1 - t) * b.
   void interp(F32 t, const Color &a, const Color &b);

   /// "r g b", each with up to three decimals and no trailing zeros.
   std::string toRGBString() const;
   /// Six upper-case hex digits RRGGBB.
   std::string toHexString() const;

   bool operator==(const Color &c) const { return r == c.r && g == c.g && b == c.b; }
   bool operator!=(const Color &c) const { return !(*this == c); }
};

/// The named colours the drawing uses.
namespace Colors {
inline constexpr Color red(1, 0, 0);
inline constexpr Color green(0, 1, 0);
inline constexpr Color blue(0, 0, 1);
inline constexpr Color yellow(1, 1, 0);
inline constexpr Color cyan(0, 1, 1);
inline constexpr Color magenta(1, 0, 1);
inline constexpr Color white(1, 1, 1);
inline constexpr Color black(0, 0, 0);
inline constexpr Color orange(1, 0.5f, 0);
inline constexpr Color paleRed(1, 0.5f, 0.5f);
inline constexpr Color paleGreen(0.5f, 1, 0.5f);
inline constexpr Color paleBlue(0.5f, 0.5f, 1);
inline constexpr Color palePurple(1, 0.5f, 1);
inline constexpr Color gray20(0.2f, 0.2f, 0.2f);
inline constexpr Color gray40(0.4f, 0.4f, 0.4f);
inline constexpr Color gray50(0.5f, 0.5f, 0.5f);
inline constexpr Color gray70(0.7f, 0.7f, 0.7f);
inline constexpr Color gray80(0.8f, 0.8f, 0.8f);
}  // namespace Colors

}  // namespace Orv
