#include "core/Color.h"

#include "core/StringUtils.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Orv {

using Wexor::F64;
using Wexor::S32;

void Color::set(const std::string &text)
{
   std::vector<std::string> pieces;
   splitString(text, pieces, ' ');
   if(pieces.size() < 3)
      splitString(text, pieces, ',');
   if(pieces.size() < 3)
      return;
   r = (F32)atof(pieces[0].c_str());
   g = (F32)atof(pieces[1].c_str());
   b = (F32)atof(pieces[2].c_str());
}

void Color::interp(F32 t, const Color &c1, const Color &c2)
{
   r = t * c1.r + (1 - t) * c2.r;
   g = t * c1.g + (1 - t) * c2.g;
   b = t * c1.b + (1 - t) * c2.b;
}

std::string Color::toRGBString() const
{
   return floatToString(r, 3) + " " + floatToString(g, 3) + " " + floatToString(b, 3);
}

std::string Color::toHexString() const
{
   // Products truncated toward zero, then masked to a byte. Out-of-range components are kept
   // within the int range first so that the conversion is always defined.
   auto byteOf = [](F32 c) -> S32 {
      F64 v = (F64)c * 255;
      if(!(v > -2147483648.0))   // also catches NaN
         v = 0;
      if(v > 2147483647.0)
         v = 2147483647.0;
      return (S32)v & 0xFF;
   };
   char buf[16];
   snprintf(buf, sizeof(buf), "%.6X", (unsigned)(byteOf(r) << 16 | byteOf(g) << 8 | byteOf(b)));
   return buf;
}

}  // namespace Orv
