// The geometry of the editor's whole-selection commands: extents, rotating about the level origin,
// mirroring about the middle of the selection, scaling about its centre (and the size limit that
// refuses a scale), and where pasted copies land. Each selected object is given as its vertices.
#pragma once

#include "core/geom/Point.h"

#include <vector>

namespace Orv {

class SelectionTransform {
public:
   typedef std::vector<Point> Vertices;

   /// The smallest and largest x and y over all vertices; with none, min is (FLT_MAX, FLT_MAX)
   /// and max (-FLT_MAX, -FLT_MAX).
   static void computeExtents(const std::vector<Vertices> &objects, Point &min, Point &max);

   /// The point turned about the origin: (x cos a + y sin a, y cos a - x sin a), a in degrees.
   /// Key R turns by -15, Shift+R by 15, the rotation prompt by the negated typed angle.
   static Point rotate(const Point &p, float degrees);
   static void rotate(Vertices &vertices, float degrees);

   /// Mirrors every vertex about x = c (horizontal) or y = c.
   static void flip(Vertices &vertices, float c, bool horizontal);
   /// The mirror line of a selection: the middle of its extents in x (horizontal) or y.
   static float flipLine(const Point &min, const Point &max, bool horizontal);

   /// True when a scale by the factor is to be ignored: 1 exactly, or below 0.01.
   static bool isIgnoredScale(float factor);
   /// True when growing by the factor would make the selection's diagonal longer than 50 grid
   /// units, which is refused.
   static bool isTooLarge(float factor, const Point &min, const Point &max, float gridSize);
   /// Every vertex v becomes centre + (v - centre) * factor.
   static void scale(Vertices &vertices, const Point &centre, float factor);

   /// Where pasted copies go: the first object's first vertex lands on the target and every other
   /// object keeps its offset from it. The result holds one point per object.
   static std::vector<Point> pastePositions(const std::vector<Point> &firstVertices, const Point &target);
};

}  // namespace Orv
