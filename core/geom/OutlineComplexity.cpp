#include "core/geom/OutlineComplexity.h"

#include <algorithm>

namespace Orv {

namespace {

struct Edge {
   F32 minX, maxX, minY, maxY;
   Point a, b;
};

/// The side of the line a-b on which p lies: positive on the left, negative on the right.
F64 side(const Point &a, const Point &b, const Point &p)
{
   return (F64(b.x) - a.x) * (F64(p.y) - a.y) - (F64(b.y) - a.y) * (F64(p.x) - a.x);
}

/// The edges cross at a point inside both (each has its ends strictly on either side of the other).
bool cross(const Edge &e, const Edge &f)
{
   F64 s1 = side(e.a, e.b, f.a), s2 = side(e.a, e.b, f.b);
   if(!((s1 < 0 && s2 > 0) || (s1 > 0 && s2 < 0)))
      return false;
   F64 s3 = side(f.a, f.b, e.a), s4 = side(f.a, f.b, e.b);
   return (s3 < 0 && s4 > 0) || (s3 > 0 && s4 < 0);
}

}  // namespace

OutlineComplexity::OutlineComplexity(const std::vector<std::vector<Point>> &outlines)
{
   for(const std::vector<Point> &outline : outlines)
      if(outline.size() >= 2)
         mEdges += outline.size() == 2 ? 1 : outline.size();
   if(mEdges > MaxEdges) {
      mWithinLimits = false;
      return;
   }

   std::vector<Edge> edges;
   edges.reserve(mEdges);
   for(const std::vector<Point> &outline : outlines) {
      size_t n = outline.size();
      if(n < 2)
         continue;
      for(size_t i = 0; i < (n == 2 ? 1 : n); i++) {
         const Point &a = outline[i];
         const Point &b = outline[(i + 1) % n];
         edges.push_back({std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), a, b});
      }
   }
   std::sort(edges.begin(), edges.end(), [](const Edge &e, const Edge &f) { return e.minX < f.minX; });

   // A sweep along x: each edge against the edges that start within its x range.
   for(size_t i = 0; i < edges.size(); i++) {
      const Edge &e = edges[i];
      for(size_t j = i + 1; j < edges.size() && edges[j].minX <= e.maxX; j++) {
         if(++mClosePairs > MaxClosePairs) {
            mWithinLimits = false;
            return;
         }
         const Edge &f = edges[j];
         if(f.maxY < e.minY || f.minY > e.maxY || !cross(e, f))
            continue;
         if(++mCrossings > MaxCrossings) {
            mWithinLimits = false;
            return;
         }
      }
   }
}

std::string OutlineComplexity::describeExcess() const
{
   if(mWithinLimits)
      return std::string();
   if(mEdges > MaxEdges)
      return std::to_string(mEdges) + " wall edges (the limit is " + std::to_string(MaxEdges) + ")";
   if(mCrossings > MaxCrossings)
      return "more than " + std::to_string(MaxCrossings) + " crossings of wall edges (the limit is " +
         std::to_string(MaxCrossings) + ")";
   return "more than " + std::to_string(MaxClosePairs) + " pairs of wall edges side by side (the limit is " +
      std::to_string(MaxClosePairs) + ")";
}

}  // namespace Orv
