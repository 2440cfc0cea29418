// Plane-geometry routines shared by collision, walls, engineered items, zones and bot
// navigation, and the glue to the polygon union/offset and constrained triangulation libraries.
#pragma once

#include "core/geom/Point.h"
#include "core/geom/PolyMesh.h"
#include "core/geom/Rect.h"

#include <cmath>
#include <utility>
#include <vector>

namespace Orv {

/// Crossing test over the closed polygon (odd count = inside).
bool polygonContainsPoint(const Point *points, S32 count, const Point &p);
bool polygonContainsPoint(const std::vector<Point> &points, const Point &p);

/// True when p lies strictly inside one of the triangles (points taken three at a time).
bool triangleListContainsPoint(const Point *points, S32 count, const Point &p);
bool triangleListContainsPoint(const std::vector<Point> &points, const Point &p);

/// The segments a1-a2 and b1-b2 cross; t is the parameter along the first. Parallel segments
/// never cross.
bool segmentsIntersect(const Point &a1, const Point &a2, const Point &b1, const Point &b2, F32 &t);

/// The segment crosses an edge of the closed polygon, or a lies inside it.
bool polygonIntersectsSegment(const std::vector<Point> &polygon, const Point &a, const Point &b);

/// An edge of p crosses an edge of q, or either contains the other's first point.
bool polygonsIntersect(const std::vector<Point> &p, const std::vector<Point> &q);

/// First crossing of the ray rayStart-rayEnd with the edges: with polygonFormat the points are a
/// closed polygon, otherwise separate segments (0-1, 2-3, ...). On a hit (parameter <= 1) sets t
/// and normal = (dy, -dx) of the edge hit (not normalised); otherwise leaves both unchanged.
bool segmentIntersectsPolygon(const Point *points, S32 count, const Point &rayStart, const Point &rayEnd,
                              bool polygonFormat, F32 &t, Point &normal);
bool segmentIntersectsPolygon(const std::vector<Point> &points, const Point &rayStart, const Point &rayEnd,
                              bool polygonFormat, F32 &t, Point &normal);

/// The circle touches the polygon; closest is the nearest point found (the centre when it lies
/// inside). With a direction, only points ahead of the centre along it count.
bool circleIntersectsPolygon(const Point *points, S32 count, const Point *direction, Point &closest,
                             const Point &centre, F32 radiusSquared);

/// Earliest fraction in [0, 1] of the motion centre + s * d at which the circle touches the
/// polygon ahead of the motion; contact is the vertex or edge point touched.
bool sweptCircleHitsPolygon(const Point *points, S32 count, const Point &d, const Point &centre, F32 radiusSquared,
                            Point &contact, F32 &fraction);

/// A cheap, sure reject for the two above: true when the circle of the radius, swept from centre
/// along d, keeps clear of the polygon by a margin wide enough for every rounding of
/// circleIntersectsPolygon (with the direction d or none) and sweptCircleHitsPolygon, so that
/// both then find nothing. False means only that the full tests must decide.
bool sweptCircleClearsPolygon(const Point *points, S32 count, const Point &d, const Point &centre, F32 radius);

/// Lowest real root of a t^2 + b t + c within [0, upper]. Inline: every collision search asks it
/// for each candidate it approaches.
inline bool findLowestRootInInterval(F32 a, F32 b, F32 c, F32 upper, F32 &t)
{
   F32 disc = b * b - 4 * a * c;
   if(disc < 0)
      return false;
   F32 sq = sqrtf(disc);
   F32 q = -(b + (b < 0 ? -sq : sq)) / 2;

   F32 r1, r2;
   if(a == 0) {
      if(q == 0)
         return false;  // no quadratic and no linear term: no single root
      r1 = r2 = c / q;  // the linear root; q / a has no finite value
   }
   else if(q == 0) {
      r1 = r2 = 0;  // b = 0 and disc = 0: the double root 0
   }
   else {
      r1 = q / a;
      r2 = c / q;
   }
   if(r1 > r2)
      std::swap(r1, r2);

   if(r1 >= 0 && r1 <= upper) {
      t = r1;
      return true;
   }
   if(r2 >= 0 && r2 <= upper) {
      t = r2;
      return true;
   }
   return false;
}

/// Foot of p on segment a-b; true only when it falls strictly between the ends.
bool closestPointOnSegment(const Point &a, const Point &b, const Point &p, Point &out);

/// p within 1 unit of a, of b, or of its foot on the segment a-b.
bool isPointNearSegment(const Point &a, const Point &p, const Point &b);

/// Two distinct points of a border that the polygons share (used to link bot zones).
bool polygonsShareEdge(const std::vector<Point> &p, const std::vector<Point> &q, Point &out1, Point &out2);

/// Signed area; the sign gives the orientation.
F32 polygonArea(const std::vector<Point> &points);
bool isWoundClockwise(const std::vector<Point> &points);
/// Area centroid; a polygon of zero area gives the centre of its extent, an empty list (0, 0).
Point findCentroid(const std::vector<Point> &points);
/// Direction of the longest side, turned into -pi/2..pi/2 (the text angle of zone labels).
F32 angleOfLongestSide(const std::vector<Point> &points);

/// Drops repeated points and points that continue their predecessor's direction exactly.
void removeCollinearPoints(std::vector<Point> &points);

/// Ear clipping; three output points per triangle. False for fewer than 3 points or when no ear
/// can be found (the output then keeps the triangles found so far).
bool triangulatePolygon(const std::vector<Point> &points, std::vector<Point> &output);

/// Every edge of every polygon as a pair of points.
void polygonsToEdgeList(const std::vector<std::vector<Point>> &polygons, std::vector<Point> &out);

/// Union of the polygons (non-zero fill); on success the output list is replaced.
bool mergePolygons(const std::vector<std::vector<Point>> &polygons, std::vector<std::vector<Point>> &output);

/// Grows the polygon outward by 24 units (square joins); the output is replaced by the first
/// result polygon, or left unchanged when there is none.
void offsetPolygon(const std::vector<Point> &polygon, std::vector<Point> &output);

/// A triangulated region: points as x, y pairs in world units and three point indices per
/// triangle.
struct TriangleData {
   std::vector<F32> pointList;
   std::vector<S32> triangleList;
   S32 triangleCount = 0;
};

/// Triangulates the bounds minus the holes. holeMarkers holds one x, y pair inside each hole;
/// hole polygons must not overlap (unite them first). True when the result has points and
/// triangles; a failure inside the triangulator is logged and gives false.
bool triangulateRegion(const std::vector<std::vector<Point>> &holes, const Rect &bounds,
                       const std::vector<F32> &holeMarkers, TriangleData &output);

/// Rounds every triangle point to whole units, adds the mesh's offsets and builds the polygon
/// mesh. False without building when there are more than 65535 points or a shifted point leaves
/// the mesh's 0..65535 range.
bool mergeTrianglesIntoPolygons(PolyMesh &mesh, const TriangleData &data);

}  // namespace Orv
