#include "core/geom/GeomUtils.h"

#include "core/geom/PolyMesh.h"
#include "net/Log.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orv {

using Wexor::S64;

namespace {

inline F32 cross(const Point &a, const Point &b)
{
   return a.x * b.y - a.y * b.x;
}

}  // namespace

bool polygonContainsPoint(const Point *points, S32 count, const Point &p)
{
   if(count <= 0)
      return false;
   // A rectangle on the axes (a wall piece on the lattice): an edge along x is never crossed, and
   // the two along y span the same y range, so the count is odd exactly when p lies in that
   // range and left of one of them but not the other.
   if(count == 4) {
      const Point &a = points[0], &b = points[1], &c = points[2], &d = points[3];
      if(a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y)
         return p.y > std::min(a.y, b.y) && p.y <= std::max(a.y, b.y) && (p.x <= a.x) != (p.x <= c.x);
      if(a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x)
         return p.y > std::min(b.y, c.y) && p.y <= std::max(b.y, c.y) && (p.x <= b.x) != (p.x <= a.x);
   }
   bool inside = false;
   for(S32 i = 0, j = count - 1; i < count; j = i++) {
      const Point &a = points[j];
      const Point &b = points[i];
      if(p.y > std::min(a.y, b.y) && p.y <= std::max(a.y, b.y) && p.x <= std::max(a.x, b.x) && a.y != b.y &&
         (a.x == b.x || p.x <= a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)))
         inside = !inside;
   }
   return inside;
}

bool polygonContainsPoint(const std::vector<Point> &points, const Point &p)
{
   return polygonContainsPoint(points.data(), (S32)points.size(), p);
}

bool triangleListContainsPoint(const Point *points, S32 count, const Point &p)
{
   for(S32 i = 0; i + 2 < count; i += 3) {
      Point v0 = points[i + 2] - points[i];
      Point v1 = points[i + 1] - points[i];
      Point v2 = p - points[i];
      F32 dot00 = v0.dot(v0), dot01 = v0.dot(v1), dot02 = v0.dot(v2);
      F32 dot11 = v1.dot(v1), dot12 = v1.dot(v2);
      F32 denom = dot00 * dot11 - dot01 * dot01;
      if(denom == 0)
         continue;  // degenerate triangle holds no point strictly inside
      F32 inv = 1 / denom;
      F32 u = (dot11 * dot02 - dot01 * dot12) * inv;
      F32 v = (dot00 * dot12 - dot01 * dot02) * inv;
      if(u > 0 && v > 0 && u + v < 1)
         return true;
   }
   return false;
}

bool triangleListContainsPoint(const std::vector<Point> &points, const Point &p)
{
   return triangleListContainsPoint(points.data(), (S32)points.size(), p);
}

bool segmentsIntersect(const Point &a1, const Point &a2, const Point &b1, const Point &b2, F32 &t)
{
   Point r = a2 - a1;
   Point s = b2 - b1;
   F32 denom = cross(r, s);
   if(denom == 0)
      return false;
   Point w = b1 - a1;
   F32 ta = cross(w, s) / denom;
   F32 ub = cross(w, r) / denom;
   if(ta < 0 || ta > 1 || ub < 0 || ub > 1)
      return false;
   t = ta;
   return true;
}

bool polygonIntersectsSegment(const std::vector<Point> &polygon, const Point &a, const Point &b)
{
   S32 n = (S32)polygon.size();
   if(n == 0)
      return false;
   F32 t;
   for(S32 i = 0, j = n - 1; i < n; j = i++)
      if(segmentsIntersect(polygon[j], polygon[i], a, b, t))
         return true;
   return polygonContainsPoint(polygon, a);
}

bool polygonsIntersect(const std::vector<Point> &p, const std::vector<Point> &q)
{
   if(p.empty() || q.empty())
      return false;
   S32 np = (S32)p.size(), nq = (S32)q.size();
   F32 t;
   for(S32 i = 0, pi = np - 1; i < np; pi = i++)
      for(S32 j = 0, pj = nq - 1; j < nq; pj = j++)
         if(segmentsIntersect(p[pi], p[i], q[pj], q[j], t))
            return true;
   return polygonContainsPoint(p, q[0]) || polygonContainsPoint(q, p[0]);
}

bool segmentIntersectsPolygon(const Point *points, S32 count, const Point &rayStart, const Point &rayEnd,
                              bool polygonFormat, F32 &t, Point &normal)
{
   if(count <= 0 || (!polygonFormat && count < 2))
      return false;

   Point ray = rayEnd - rayStart;
   F32 best = 100;
   Point bestNormal;

   auto testEdge = [&](const Point &a, const Point &b) {
      Point e = b - a;
      F32 denom = cross(ray, e);
      if(denom == 0)
         return;  // parallel
      Point w = a - rayStart;
      F32 s = cross(w, e) / denom;
      F32 u = cross(w, ray) / denom;
      if(s >= 0 && s <= 1 && u >= 0 && u <= 1 && s < best) {
         best = s;
         bestNormal = Point(e.y, -e.x);
      }
   };

   if(polygonFormat) {
      testEdge(points[count - 1], points[0]);
      for(S32 i = 0; i + 1 < count; i++)
         testEdge(points[i], points[i + 1]);
   }
   else {
      for(S32 i = 0; i + 1 < count; i += 2)
         testEdge(points[i], points[i + 1]);
   }

   if(best <= 1) {
      t = best;
      normal = bestNormal;
      return true;
   }
   return false;
}

bool segmentIntersectsPolygon(const std::vector<Point> &points, const Point &rayStart, const Point &rayEnd,
                              bool polygonFormat, F32 &t, Point &normal)
{
   return segmentIntersectsPolygon(points.data(), (S32)points.size(), rayStart, rayEnd, polygonFormat, t, normal);
}

bool circleIntersectsPolygon(const Point *points, S32 count, const Point *direction, Point &closest,
                             const Point &centre, F32 radiusSquared)
{
   if(count <= 0)
      return false;
   if(polygonContainsPoint(points, count, centre)) {
      closest = centre;
      return true;
   }

   bool found = false;
   F32 best = radiusSquared;
   for(S32 i = 0; i < count; i++) {
      const Point &b = points[i];
      const Point &a = points[i == 0 ? count - 1 : i - 1];
      Point e = a - b;
      Point w = centre - b;
      F32 ew = e.dot(w);
      F32 ee = e.lenSquared();
      Point candidate;
      if(ew < 0)
         candidate = b;
      else if(ew <= ee && ee > 0)
         candidate = b + e * (ew / ee);
      else if(ew <= ee)
         candidate = b;  // zero-length edge: its one point
      else
         continue;

      if(direction && (candidate - centre).dot(*direction) <= 0)
         continue;

      F32 d = candidate.distSquared(centre);
      if(d <= best) {
         best = d;
         closest = candidate;
         found = true;
      }
   }
   return found;
}

namespace {

/// Whether findLowestRootInInterval(a, b, c, upper) is sure to find no root, known without its
/// square root and divisions. With a and c positive the roots, when real, share the sign of -b:
/// none lies ahead for b >= 0, and for b < 0 the lower one is at least c / -b, so beyond the
/// upper end once c > -b * upper with room for rounding. The bounds on a, b and c keep every
/// step of the search clear of underflow and overflow, so that its rounded roots keep their sign
/// and stay within a few units in the last place of the true ones; outside them (and for NaN)
/// the answer is no, and the search itself decides.
inline bool noRootWithin(F32 a, F32 b, F32 c, F32 upper)
{
   const F32 low = 1e-18f, high = 1e18f;
   if(!(a >= low && a <= high && c >= low && c <= high && b >= -high && b <= high))
      return false;
   return b >= 0 || c > -b * upper * 1.001f;
}

}  // namespace

bool sweptCircleHitsPolygon(const Point *points, S32 count, const Point &d, const Point &centre, F32 radiusSquared,
                            Point &contact, F32 &fraction)
{
   F32 best = 1;
   bool found = false;
   F32 ddot = d.lenSquared();

   for(S32 i = 0; i < count; i++) {
      const Point &v = points[i];
      const Point &p = points[i == 0 ? count - 1 : i - 1];

      // Contact with the vertex
      Point q = v - centre;
      if(q.dot(d) > 0) {
         const F32 b = -2 * q.dot(d), c = q.lenSquared() - radiusSquared;
         F32 s;
         if(!noRootWithin(ddot, b, c, best) && findLowestRootInInterval(ddot, b, c, best, s)) {
            best = s;
            contact = v;
            found = true;
         }
      }

      // Contact with the edge's line, taken when the touching point lies on the edge
      Point e = p - v;
      F32 ee = e.lenSquared();
      if(ee == 0)
         continue;
      Point w = centre - v;
      F32 cw = cross(w, e);
      F32 cd = cross(d, e);
      const F32 a = cd * cd, b = 2 * cw * cd, c = cw * cw - radiusSquared * ee;
      F32 s;
      if(!noRootWithin(a, b, c, best) && findLowestRootInInterval(a, b, c, best, s)) {
         F32 k = (d * s - q).dot(e);
         if(k >= 0 && k <= ee) {
            Point touch = v + e * (k / ee);
            if((touch - centre).dot(d) > 0) {
               best = s;
               contact = touch;
               found = true;
            }
         }
      }
   }

   if(found)
      fraction = best;
   return found;
}

// Why the margin is enough (e = 2^-24, the rounding unit; L = 2 (f + g) + r bounds the lengths of
// the polygon's points and edges around the centre, of the motion and the radius, where f and g
// are the largest coordinate differences of the points from the centre and of d; U bounds every
// coordinate). The reject asks one axis n at a time whether the motion's projection, widened by
// (r + m) |n|, misses the polygon's; its own rounding is under 12 e U |n| + 4 e (r + m) |n|, so
// when it answers yes the true distance from every point of the motion to the polygon exceeds
// r + m' with m' = m - 12 e U - 4 e (r + m). From there, each part of the full tests finds
// nothing:
// - polygonContainsPoint: an edge whose span holds the centre's y meets that line at a point
//   more than m' from the centre, and the computed crossing is within 12 e U of it: every
//   comparison comes out as in exact arithmetic, which puts a point outside the polygon outside.
// - circleIntersectsPolygon: each point it measures is within 6 e L + 2 e U of a point of the
//   polygon, and its squared distance is rounded by under 4 e: all stay above r^2.
// - sweptCircleHitsPolygon: findLowestRootInInterval's roots are, within 7 e of each, the exact
//   roots of its quadratic with b and c changed by under 3 e; the coefficients themselves are
//   within 16 e L^2 (vertices) or 16 e L^2 |edge|^2 (edges) of their exact values. A root in
//   [0, 1] would then put the circle within r^2 + 64 e L^2 of a vertex (squared), or of an
//   edge's line at a foot that the edge test's rounding (under 16 e L |edge|) keeps off the edge:
//   both contradict r + m' once 2 r m' exceeds 64 e L^2.
// The margin's terms, 2^-16 L^2 / r = 256 e L^2 / r and 2^-17 U = 128 e U, are many times these.
// Edges shorter than 2^-43 (points nearer than 2^-20 to an axis) and coordinates beyond 2^17
// would bring underflow or larger roundings in: the reject is not taken for them, nor for a
// radius under 1, nor for NaN or infinities (every bound check fails for them).
// Most circles that reach this far are near the piece: the first pass asks only whether an axis
// separates with the least margin (r + 1/4), which is all a near circle costs; the full margin
// and the bounds are worked out only when one does.
bool sweptCircleClearsPolygon(const Point *points, S32 count, const Point &d, const Point &centre, F32 radius)
{
   const F32 big = 131072, tiny = 1.0f / 1048576;
   // Wall pieces have four points; shapes of more than eight go to the full tests.
   if(count < 3 || count > 8 || !(radius >= 1 && radius <= 4096) || !(fabsf(centre.x) <= big) ||
      !(fabsf(centre.y) <= big) || !(fabsf(d.x) <= 4096) || !(fabsf(d.y) <= 4096))
      return false;
   // A piece on the lattice: its extent in the database, a unit wider than the piece and a
   // little longer, has already passed over every circle whose box misses it, which leaves this
   // reject too little to do for its cost.
   if((points[0].x == points[1].x || points[0].y == points[1].y) &&
      (points[1].x == points[2].x || points[1].y == points[2].y))
      return false;

   // How far the motion's projection on an axis n, from c.n to (c + d).n, stays off the
   // polygon's, in units of |n|: first on the x and y axes (the polygon's box, read exactly),
   // then, unless the box separates them, on the normals of the first two edges (those that are
   // not box axes themselves).
   const F32 least = radius + 0.25f;
   F32 apart[3] = {0, 0, 0};
   {
      F32 lowX, lowY, highX, highY;
      if(count == 4) {
         lowX = std::min(std::min(points[0].x, points[1].x), std::min(points[2].x, points[3].x));
         lowY = std::min(std::min(points[0].y, points[1].y), std::min(points[2].y, points[3].y));
         highX = std::max(std::max(points[0].x, points[1].x), std::max(points[2].x, points[3].x));
         highY = std::max(std::max(points[0].y, points[1].y), std::max(points[2].y, points[3].y));
      }
      else {
         lowX = highX = points[0].x;
         lowY = highY = points[0].y;
         for(S32 i = 1; i < count; i++) {
            lowX = std::min(lowX, points[i].x);
            lowY = std::min(lowY, points[i].y);
            highX = std::max(highX, points[i].x);
            highY = std::max(highY, points[i].y);
         }
      }
      const F32 endX = centre.x + d.x, endY = centre.y + d.y;
      const F32 gap = std::max(std::max(lowX - std::max(centre.x, endX), std::min(centre.x, endX) - highX),
                               std::max(lowY - std::max(centre.y, endY), std::min(centre.y, endY) - highY));
      apart[2] = gap > least ? gap : 0;
   }
   bool any = apart[2] > 0;
   for(S32 k = 0; k < 2 && !any; k++) {
      const F32 nx = points[k + 1].y - points[k].y, ny = points[k].x - points[k + 1].x;
      if(nx == 0 || ny == 0)
         continue;  // a box axis: asked above
      F32 low, high;
      if(count == 4) {  // a wall piece: straight through
         const F32 p0 = points[0].x * nx + points[0].y * ny, p1 = points[1].x * nx + points[1].y * ny;
         const F32 p2 = points[2].x * nx + points[2].y * ny, p3 = points[3].x * nx + points[3].y * ny;
         low = std::min(std::min(p0, p1), std::min(p2, p3));
         high = std::max(std::max(p0, p1), std::max(p2, p3));
      }
      else {
         low = high = points[0].x * nx + points[0].y * ny;
         for(S32 i = 1; i < count; i++) {
            const F32 p = points[i].x * nx + points[i].y * ny;
            low = std::min(low, p);
            high = std::max(high, p);
         }
      }
      const F32 from = centre.x * nx + centre.y * ny, to = from + (d.x * nx + d.y * ny);
      const F32 length = std::sqrt(nx * nx + ny * ny);
      const F32 gap = std::max(low - std::max(from, to), std::min(from, to) - high);
      apart[k] = gap > least * length ? gap / length : 0;
      any |= apart[k] > 0;
   }
   if(!any)
      return false;

   F32 far = 0;
   bool inBounds = true;
   for(S32 i = 0; i < count; i++) {
      const F32 x = points[i].x, y = points[i].y, ax = fabsf(x), ay = fabsf(y);
      inBounds &= ax <= big && ay <= big && (ax >= tiny || x == 0) && (ay >= tiny || y == 0);
      far = std::max(far, std::max(fabsf(x - centre.x), fabsf(y - centre.y)));
   }
   const F32 reach = 2 * (far + std::max(fabsf(d.x), fabsf(d.y))) + radius;
   if(!inBounds || !(reach <= 8192))
      return false;
   const F32 coord = std::max(fabsf(centre.x), fabsf(centre.y)) + reach;
   const F32 clear = radius + 0.25f + reach * reach / radius * (1.0f / 65536) + coord * (1.0f / 131072);
   const F32 needed = clear * (1 + 1.0f / 4096);
   return apart[0] > needed || apart[1] > needed || apart[2] > needed;
}

bool closestPointOnSegment(const Point &a, const Point &b, const Point &p, Point &out)
{
   Point ab = a - b;
   F32 k = ab.dot(p - b);
   F32 len2 = ab.lenSquared();
   if(!(k > 0 && k < len2))
      return false;
   out = b + ab * (k / len2);
   return true;
}

bool isPointNearSegment(const Point &a, const Point &p, const Point &b)
{
   if(p.distSquared(a) < 1 || p.distSquared(b) < 1)
      return true;
   Point foot;
   return closestPointOnSegment(a, b, p, foot) && p.distSquared(foot) < 1;
}

bool polygonsShareEdge(const std::vector<Point> &p, const std::vector<Point> &q, Point &out1, Point &out2)
{
   S32 np = (S32)p.size(), nq = (S32)q.size();
   if(np < 3 || nq < 3)
      return false;

   for(S32 i = 0; i < np; i++) {
      const Point &b = p[i];
      const Point &c = p[(i + 1) % np];
      for(S32 j = 0; j < nq; j++) {
         const Point &a = q[j];
         const Point &d = q[(j + 1) % nq];

         Point found[4];
         S32 n = 0;
         auto collect = [&](const Point &pt) {
            if(n == 1 && found[0] == pt)
               return false;
            found[n++] = pt;
            return n == 2;
         };
         auto farFromBC = [&](const Point &pt) { return pt.distSquared(b) > 1 && pt.distSquared(c) > 1; };

         bool done = false;
         if(!done && isPointNearSegment(a, b, d))
            done = collect(b);
         if(!done && isPointNearSegment(a, c, d))
            done = collect(c);
         if(!done && farFromBC(a) && isPointNearSegment(b, a, c))
            done = collect(a);
         if(!done && farFromBC(d) && isPointNearSegment(b, d, c))
            done = collect(d);
         if(done) {
            out1 = found[1];
            out2 = found[0];
            return true;
         }
      }
   }
   return false;
}

F32 polygonArea(const std::vector<Point> &points)
{
   S32 n = (S32)points.size();
   if(n == 0)
      return 0;
   F32 sum = 0;
   for(S32 i = 0, prev = n - 1; i < n; prev = i++)
      sum += points[prev].x * points[i].y - points[i].x * points[prev].y;
   return sum / 2;
}

bool isWoundClockwise(const std::vector<Point> &points)
{
   S32 n = (S32)points.size();
   if(n < 2)
      return true;
   F32 sum = 0;
   for(S32 i = 0, prev = n - 1; i < n; prev = i++)
      sum += (points[i].x - points[prev].x) * (points[i].y + points[prev].y);
   return sum >= 0;
}

Point findCentroid(const std::vector<Point> &points)
{
   S32 n = (S32)points.size();
   if(n == 0)
      return Point(0, 0);

   F32 area = polygonArea(points);
   if(area == 0)
      return Rect(points).getCenter();

   F32 x = 0, y = 0;
   for(S32 i = 0; i < n; i++) {
      const Point &a = points[i];
      const Point &b = points[(i + 1) % n];
      F32 f = a.x * b.y - a.y * b.x;
      x += (a.x + b.x) * f;
      y += (a.y + b.y) * f;
   }
   F32 div = 6 * area;
   return Point(x / div, y / div);
}

F32 angleOfLongestSide(const std::vector<Point> &points)
{
   S32 n = (S32)points.size();
   if(n < 2)
      return 0;
   F32 best = -1;
   F32 angle = 0;
   for(S32 i = 0; i < n; i++) {
      const Point &a = points[i];
      const Point &b = points[(i + 1) % n];
      F32 dx = b.x - a.x, dy = b.y - a.y;
      F32 m = dx * dx + dy * dy;
      F32 dir = atan2f(dy, dx);
      if(m > best + 0.1f) {
         best = m;
         angle = dir;
      }
      else if(m > best - 0.1f && fabsf(angle) > fabsf(dir))
         angle = dir;
   }
   const F32 halfPi = (F32)(M_PI / 2);
   if(angle < -halfPi || angle > halfPi)
      angle += (F32)M_PI;
   return angle;
}

void removeCollinearPoints(std::vector<Point> &points)
{
   for(size_t i = 1; i + 1 < points.size();) {
      if(points[i] == points[i - 1])
         points.erase(points.begin() + i);
      else
         i++;
   }
   for(size_t i = 1; i + 1 < points.size(); i++) {
      while(i + 1 < points.size()) {
         const Point &prev = points[i - 1];
         const Point &cur = points[i];
         const Point &next = points[i + 1];
         if(atan2f(next.y - cur.y, next.x - cur.x) != atan2f(cur.y - prev.y, cur.x - prev.x))
            break;
         points.erase(points.begin() + i);
      }
   }
}

namespace {

bool isEar(const std::vector<Point> &pts, const std::vector<S32> &idx, S32 u, S32 v, S32 w, S32 nv)
{
   const Point &A = pts[idx[u]];
   const Point &B = pts[idx[v]];
   const Point &C = pts[idx[w]];
   if(cross(B - A, C - A) < 1e-10f)
      return false;
   for(S32 p = 0; p < nv; p++) {
      if(p == u || p == v || p == w)
         continue;
      const Point &P = pts[idx[p]];
      if(cross(C - B, P - B) >= 0 && cross(A - C, P - C) >= 0 && cross(B - A, P - A) >= 0)
         return false;
   }
   return true;
}

}  // namespace

bool triangulatePolygon(const std::vector<Point> &points, std::vector<Point> &output)
{
   output.clear();
   S32 n = (S32)points.size();
   if(n < 3)
      return false;

   std::vector<S32> idx(n);
   if(polygonArea(points) > 0)
      for(S32 i = 0; i < n; i++)
         idx[i] = i;
   else
      for(S32 i = 0; i < n; i++)
         idx[i] = n - 1 - i;

   S32 nv = n;
   S32 budget = 2 * nv;
   for(S32 v = nv - 1; nv > 2;) {
      if(budget-- <= 0)
         return false;
      S32 u = v;
      if(nv <= u)
         u = 0;
      v = u + 1;
      if(nv <= v)
         v = 0;
      S32 w = v + 1;
      if(nv <= w)
         w = 0;

      if(isEar(points, idx, u, v, w, nv)) {
         output.push_back(points[idx[u]]);
         output.push_back(points[idx[v]]);
         output.push_back(points[idx[w]]);
         idx.erase(idx.begin() + v);
         nv--;
         budget = 2 * nv;
      }
   }
   return true;
}

void polygonsToEdgeList(const std::vector<std::vector<Point>> &polygons, std::vector<Point> &out)
{
   for(const std::vector<Point> &poly : polygons) {
      S32 n = (S32)poly.size();
      if(n == 0)
         continue;
      for(S32 i = 0; i + 1 < n; i++) {
         out.push_back(poly[i]);
         out.push_back(poly[i + 1]);
      }
      out.push_back(poly[n - 1]);
      out.push_back(poly[0]);
   }
}

namespace {

const F64 ClipperScale = 1000;

// Truncation toward zero to 64 bits. A value the 64-bit range cannot hold (or NaN) becomes the
// largest integer, which the library refuses as out of range instead of the conversion being
// undefined.
ClipperLib::cInt toClipperInt(F32 v)
{
   F64 scaled = (F64)v * ClipperScale;
   if(!(scaled > -9.2e18 && scaled < 9.2e18))
      return std::numeric_limits<ClipperLib::cInt>::max();
   return (ClipperLib::cInt)scaled;
}

ClipperLib::Path toClipperPath(const std::vector<Point> &poly)
{
   ClipperLib::Path path;
   path.reserve(poly.size());
   for(const Point &p : poly)
      path.push_back(ClipperLib::IntPoint(toClipperInt(p.x), toClipperInt(p.y)));
   return path;
}

std::vector<Point> fromClipperPath(const ClipperLib::Path &path)
{
   std::vector<Point> poly;
   poly.reserve(path.size());
   for(const ClipperLib::IntPoint &p : path)
      poly.push_back(Point((F32)(p.X / ClipperScale), (F32)(p.Y / ClipperScale)));
   return poly;
}

}  // namespace

bool mergePolygons(const std::vector<std::vector<Point>> &polygons, std::vector<std::vector<Point>> &output)
{
   ClipperLib::Paths subjects;
   subjects.reserve(polygons.size());
   for(const std::vector<Point> &poly : polygons)
      subjects.push_back(toClipperPath(poly));

   ClipperLib::Clipper clipper;
   try {
      clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
   } catch(...) {
      Wexor::logMessage(Wexor::LogError, "clipper.AddPolygons, something went wrong");
   }

   ClipperLib::Paths solution;
   bool ok;
   try {
      ok = clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
   } catch(...) {
      Wexor::logMessage(Wexor::LogError, "clipper.Execute, something went wrong");
      ok = false;
   }
   if(ok) {
      output.clear();
      output.reserve(solution.size());
      for(const ClipperLib::Path &path : solution)
         output.push_back(fromClipperPath(path));
   }
   return ok;
}

void offsetPolygon(const std::vector<Point> &polygon, std::vector<Point> &output)
{
   ClipperLib::Path path = toClipperPath(polygon);
   for(const ClipperLib::IntPoint &p : path)
      if(p.X > ClipperLib::hiRange || p.X < -ClipperLib::hiRange || p.Y > ClipperLib::hiRange ||
         p.Y < -ClipperLib::hiRange)
         return;  // outside what the offset can compute with

   ClipperLib::Paths solution;
   try {
      ClipperLib::ClipperOffset offset(2.0);
      offset.AddPath(path, ClipperLib::jtSquare, ClipperLib::etClosedPolygon);
      offset.Execute(solution, 24 * ClipperScale);
   } catch(...) {
      return;  // the grown outline cannot be computed: the output stays as it was
   }
   if(!solution.empty())
      output = fromClipperPath(solution[0]);
}

bool mergeTrianglesIntoPolygons(PolyMesh &mesh, const TriangleData &data)
{
   size_t count = data.pointList.size() / 2;
   if(count > 0xFFFF)
      return false;

   std::vector<S32> verts(count * 2);
   for(size_t i = 0; i < count * 2; i++) {
      F64 v = floor((F64)data.pointList[i] + 0.5) + ((i & 1) ? mesh.offsetY : mesh.offsetX);
      if(!(v >= 0 && v <= 0xFFFF)) {
         Wexor::logMessage(Wexor::LogError, "mergeTrianglesIntoPolygons: point %d lies outside the mesh's range",
                           (S32)(i / 2));
         return false;
      }
      verts[i] = (S32)v;
   }

   S32 ntris = std::min(data.triangleCount, (S32)(data.triangleList.size() / 3));
   return rcBuildPolyMesh(verts.data(), (S32)count, data.triangleList.data(), ntris, mesh);
}

}  // namespace Orv
