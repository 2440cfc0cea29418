// An axis-aligned box {min, max}; every constructor orders the corners so that min <= max.
#pragma once

#include "core/geom/Point.h"

#include <algorithm>
#include <vector>

namespace Orv {

class Rect {
public:
   Point min;
   Point max;

   Rect() = default;
   Rect(const Point &a, const Point &b) { set(a, b); }
   Rect(F32 x1, F32 y1, F32 x2, F32 y2) { set(Point(x1, y1), Point(x2, y2)); }
   /// A square of side `size` around `centre`.
   Rect(const Point &centre, F32 size);
   /// The box of a point list; all zero when the list is empty.
   explicit Rect(const std::vector<Point> &points);

   void set(const Point &a, const Point &b)
   {
      min = Point(std::min(a.x, b.x), std::min(a.y, b.y));
      max = Point(std::max(a.x, b.x), std::max(a.y, b.y));
   }

   Point getCenter() const;
   F32 getWidth() const { return max.x - min.x; }
   F32 getHeight() const { return max.y - min.y; }

   /// Inside or on the border.
   bool contains(const Point &p) const;

   void unionPoint(const Point &p);
   void unionRect(const Rect &r);

   /// Strict overlap: boxes that only touch do not intersect.
   bool intersects(const Rect &r) const
   {
      return max.x > r.min.x && max.y > r.min.y && min.x < r.max.x && min.y < r.max.y;
   }
   /// Overlap or contact with a slack of 0.001 on every side.
   bool intersectsOrBorders(const Rect &r) const;

   void expand(const Point &delta)
   {
      min -= delta;
      max += delta;
   }
   /// expand, then every coordinate moved to a whole number away from zero.
   void expandToWholeUnits(const Point &delta);
   void expandToInt(const Point &delta) { expandToWholeUnits(delta); }

   bool operator==(const Rect &r) const { return min == r.min && max == r.max; }
   bool operator!=(const Rect &r) const { return !(*this == r); }
};

}  // namespace Orv
