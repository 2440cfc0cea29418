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

   Color() = default;
   Color(F32 rr, F32 gg, F32 bb) : r(rr), g(gg), b(bb) {}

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

}  // namespace Orv
