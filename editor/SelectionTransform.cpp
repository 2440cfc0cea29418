/*
 * Computes new vertex positions for a selection and keeps no state between calls. Callers take
 * computeExtents first, since flipLine and isTooLarge work from its min and max, and then change
 * each object's vertices in place with flip or scale.
 */
#include "editor/SelectionTransform.h"

#include <cfloat>
#include <cmath>

namespace Orv {

void SelectionTransform::computeExtents(const std::vector<Vertices> &objects, Point &min, Point &max)
{
   // Starting inverted lets the first vertex set all four bounds.
   min = Point(FLT_MAX, FLT_MAX);
   max = Point(-FLT_MAX, -FLT_MAX);
   for(const Vertices &vertices : objects)
      for(const Point &v : vertices) {
         min.x = std::min(min.x, v.x);
         min.y = std::min(min.y, v.y);
         max.x = std::max(max.x, v.x);
         max.y = std::max(max.y, v.y);
      }
}

Point SelectionTransform::rotate(const Point &p, float degrees)
{
   const float a = degrees * 0.017453292f;
   const float c = std::cos(a), s = std::sin(a);
   // A positive angle takes (1, 0) to (0, -1) at 90 degrees.
   return Point(p.x * c + p.y * s, p.y * c - p.x * s);
}

void SelectionTransform::rotate(Vertices &vertices, float degrees)
{
   for(Point &v : vertices)
      v = rotate(v, degrees);
}

void SelectionTransform::flip(Vertices &vertices, float c, bool horizontal)
{
   for(Point &v : vertices) {
      // With c = 5, a coordinate of 3 becomes 7.
      if(horizontal)
         v.x = 2 * c - v.x;
      else
         v.y = 2 * c - v.y;
   }
}

float SelectionTransform::flipLine(const Point &min, const Point &max, bool horizontal)
{
   return horizontal ? (min.x + max.x) / 2 : (min.y + max.y) / 2;
}

bool SelectionTransform::isIgnoredScale(float factor)
{
   // Zero and negative factors fall under the first test too.
   return factor < 0.01f || factor == 1.0f;
}

bool SelectionTransform::isTooLarge(float factor, const Point &min, const Point &max, float gridSize)
{
   // Shrinking is never refused. With grid size 10 the limit is 500, so a diagonal of 300 may not
   // double.
   return factor > 1 && gridSize * 50 < factor * (max - min).len();
}

void SelectionTransform::scale(Vertices &vertices, const Point &centre, float factor)
{
   for(Point &v : vertices)
      v = centre + (v - centre) * factor;
}

std::vector<Point> SelectionTransform::pastePositions(const std::vector<Point> &firstVertices, const Point &target)
{
   std::vector<Point> out;
   if(firstVertices.empty())
      return out;
   const Point reference = firstVertices.front();
   for(const Point &v : firstVertices)
      out.push_back(target + (v - reference));
   return out;
}

}  // namespace Orv
