// A position or vector in world units: two floats.
#pragma once

#include "core/BasicTypes.h"

#include <cmath>
#include <string>

namespace Wexor {
class BitStream;
}

namespace Orv {

class Point {
public:
   F32 x = 0;
   F32 y = 0;

   Point() = default;
   Point(F32 xx, F32 yy) : x(xx), y(yy) {}

   void set(F32 xx, F32 yy)
   {
      x = xx;
      y = yy;
   }
   void set(const Point &p)
   {
      x = p.x;
      y = p.y;
   }

   Point operator+(const Point &p) const { return Point(x + p.x, y + p.y); }
   Point operator-(const Point &p) const { return Point(x - p.x, y - p.y); }
   Point operator-() const { return Point(-x, -y); }
   Point operator*(F32 f) const { return Point(x * f, y * f); }
   Point operator/(F32 f) const { return Point(x / f, y / f); }
   Point &operator+=(const Point &p)
   {
      x += p.x;
      y += p.y;
      return *this;
   }
   Point &operator-=(const Point &p)
   {
      x -= p.x;
      y -= p.y;
      return *this;
   }
   Point &operator*=(F32 f)
   {
      x *= f;
      y *= f;
      return *this;
   }
   Point &operator/=(F32 f)
   {
      x /= f;
      y /= f;
      return *this;
   }

   /// Exact comparison of both coordinates.
   bool operator==(const Point &p) const { return x == p.x && y == p.y; }
   bool operator!=(const Point &p) const { return !(*this == p); }

   F32 dot(const Point &p) const { return x * p.x + y * p.y; }
   F32 lenSquared() const { return x * x + y * y; }
   F32 len() const { return std::sqrt(x * x + y * y); }
   F32 distanceTo(const Point &p) const { return std::sqrt(distSquared(p)); }
   F32 distSquared(const Point &p) const { return (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y); }

   /// Scales to length 1; the zero vector becomes (1, 0).
   void normalize() { normalize(1.0f); }
   /// Scales to the given length; the zero vector becomes (length, 0).
   void normalize(F32 length)
   {
      const F32 l = len();
      if(l == 0) {
         x = length;
         y = 0;
      }
      else {
         const F32 f = length / l;
         x *= f;
         y *= f;
      }
   }

   /// Rounds each coordinate to the nearest multiple of 1/128.
   void snapTo128ths();

   /// Reads x and y from two level-file words (atof rules: a non-number gives 0).
   void read(const char *const *argv);

   /// x then y, each as the 32 raw bits of the float. A coordinate that is not finite reads as 0
   /// and marks the stream bad (the wire comes from a peer).
   void read(Wexor::BitStream *stream);
   void write(Wexor::BitStream *stream) const;

   /// "x y", each coordinate with up to six decimals and no trailing zeros.
   std::string toString() const;
};

inline Point operator*(F32 f, const Point &p)
{
   return p * f;
}

/// A raw 32-bit float from a peer: one that is not finite reads as 0 and marks the stream bad.
F32 readFiniteFloat(Wexor::BitStream *stream);

}  // namespace Orv
