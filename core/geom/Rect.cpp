/*
 * Builds boxes from a centre or a point list, then grows and tests them by comparing directly with
 * min and max, so the results rely on min not exceeding max.
 */
#include "core/geom/Rect.h"

#include <algorithm>
#include <cmath>

namespace Orv {

Rect::Rect(const Point &centre, F32 size)
{
   F32 half = size / 2;
   min = Point(centre.x - half, centre.y - half);
   max = Point(centre.x + half, centre.y + half);
}

Rect::Rect(const std::vector<Point> &points)
{
   if(points.empty())
      return;
   // Starting from the first point, not the zero box, keeps the origin out of the result.
   min = max = points[0];
   for(size_t i = 1; i < points.size(); i++)
      unionPoint(points[i]);
}

Point Rect::getCenter() const
{
   return Point((min.x + max.x) / 2, (min.y + max.y) / 2);
}

bool Rect::contains(const Point &p) const
{
   return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

void Rect::unionPoint(const Point &p)
{
   // The else is enough because a point below min cannot also lie above max.
   if(p.x < min.x)
      min.x = p.x;
   else if(p.x > max.x)
      max.x = p.x;

   if(p.y < min.y)
      min.y = p.y;
   else if(p.y > max.y)
      max.y = p.y;
}

void Rect::unionRect(const Rect &r)
{
   min.x = std::min(min.x, r.min.x);
   min.y = std::min(min.y, r.min.y);
   max.x = std::max(max.x, r.max.x);
   max.y = std::max(max.y, r.max.y);
}

bool Rect::intersectsOrBorders(const Rect &r) const
{
   const F32 slack = 0.001f;
   // The slack enters each comparison once: a gap of 0.0005 counts as contact, 0.0015 does not.
   return max.x + slack >= r.min.x && max.y + slack >= r.min.y && min.x - slack <= r.max.x && min.y - slack <= r.max.y;
}

namespace {
F32 awayFromZero(F32 v)
{
   // For example, -2.1 gives -3 and 2.1 gives 3; whole numbers stay.
   return v < 0 ? floorf(v) : ceilf(v);
}
}  // namespace

void Rect::expandToWholeUnits(const Point &delta)
{
   expand(delta);
   min.x = awayFromZero(min.x);
   min.y = awayFromZero(min.y);
   max.x = awayFromZero(max.x);
   max.y = awayFromZero(max.y);
}

}  // namespace Orv
