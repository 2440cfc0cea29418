/*
 * Checks plane geometry routines, polygon union and offset, region triangulation and the geometry
 * classes against worked numbers and seeded random shapes. Each test builds its own input and
 * shares no state with the others; the helpers in between make polygons, collect log lines and
 * verify a triangulation as a whole. Where a quick routine stands in for a slower one, the two are
 * run on the same input and the quick answer is held against the slow one. Union results are fed
 * on to the region triangulator, whose holes must not overlap. The last tests follow vertex lists
 * from level words through editing, copying and rotation to a bit stream and back.
 */
#include "core/geom/GeomUtils.h"
#include "core/geom/Geometry.h"
#include "net/BitStream.h"
#include "net/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Orv;
using Wexor::LogConsumer;

namespace {

// A plain list of points whose meaning depends on the call: a closed outline, points taken three
// at a time as triangles, or points taken in pairs as separate segments.
typedef std::vector<Point> Poly;

// Declaring one at the start of a test is enough to have the log lines written during that test
// delivered to it. Lines pile up until the test clears them.
struct CaptureLog : LogConsumer {
   std::vector<std::string> lines;
   void output(const char *text) override { lines.push_back(text); }
   // Matches any part of a line, so a test need not know what else the logger puts around the
   // text.
   bool saw(const std::string &part) const
   {
      for(const std::string &l : lines)
         if(l.find(part) != std::string::npos)
            return true;
      return false;
   }
};

// With x0 < x1 and y0 < y1 this order gives polygonArea a positive result, the winding the tests
// treat as not clockwise. Swapping just one pair of bounds turns the winding round.
Poly square(F32 x0, F32 y0, F32 x1, F32 y1)
{
   return Poly{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Half the absolute cross product of two sides: (0,0), (10,0), (0,10) gives 0.5 x |10 x 10 - 0 x
// 0| = 50. Dropping the sign lets triangles of either winding be summed without cancelling each
// other.
F64 triangleArea(const Point &a, const Point &b, const Point &c)
{
   return 0.5 * std::fabs((F64)(b.x - a.x) * (c.y - a.y) - (F64)(c.x - a.x) * (b.y - a.y));
}

}  // namespace

// ---- Plane geometry ------------------------------------------------------------------------

TEST(GeomUtils, PolygonContainsPointOnUnitSquare)
{
   // The horizontal borders are half open: the lower one is out and the upper one in. For two
   // squares stacked on each other, a point on their common border therefore belongs to one of
   // them and not to both.
   Poly sq = square(0, 0, 1, 1);
   struct Case {
      Point p;
      bool inside;
   } cases[] = {
      {{0.5f, 0.5f}, true},  {{0.5f, 0.0f}, false},  // bottom edge is outside
      {{0.5f, 1.0f}, true},                          // top edge is inside
      {{1.5f, 0.5f}, false}, {{-0.1f, 0.5f}, false}, {{0.5f, -0.01f}, false},
   };
   for(const Case &c : cases)
      EXPECT_EQ(polygonContainsPoint(sq, c.p), c.inside) << c.p.x << "," << c.p.y;
   EXPECT_FALSE(polygonContainsPoint(Poly{}, Point(0, 0)));
}

// A rectangle on the axes takes a shorter way to the crossing count: it must answer as the
// edge by edge count does, which a copy of the rectangle with its first point repeated at the
// end (a fifth edge of no length, never crossed) still takes. Rectangles of every winding and
// starting corner, thin and empty ones, and points inside, outside, on edges and corners and not
// finite.
TEST(GeomUtils, PolygonContainsPointOnAnAxisRectangleAsEdgeByEdge)
{
   // The fixed seed repeats the same draws with the same standard library, so a reported run
   // number can be examined again.
   std::mt19937 rng(77);
   auto pick = [&rng](const std::vector<F32> &values) { return values[rng() % values.size()]; };
   const F32 inf = std::numeric_limits<F32>::infinity(), nan = std::numeric_limits<F32>::quiet_NaN();
   int inside = 0;
   for(int run = 0; run < 20000; run++) {
      // The two zeros compare equal but differ in sign, 1e-30 lies a hair away from them, and at
      // 2e9 neighbouring F32 values are 128 apart, so the margin of 5 used further down rounds
      // away there.
      const std::vector<F32> xs = {-0.0f, 0.0f, 100, 140, 140.5f, -3.25f, 1e-30f, 2e9f};
      const std::vector<F32> ys = {-0.0f, 0.0f, 40, 80, 80.25f, -7, 1e-30f};
      // One run in four takes the same value for both sides, which makes a rectangle without width
      // or height. x1 may also be smaller than x0, which reverses the winding.
      const F32 x0 = pick(xs), x1 = rng() % 4 ? pick(xs) : x0, y0 = pick(ys), y1 = rng() % 4 ? pick(ys) : y0;
      Poly rect = {Point(x0, y0), Point(x1, y0), Point(x1, y1), Point(x0, y1)};
      // Four rotations, each with or without the reversal that follows, cover all eight ways to
      // list the corners in order round the rectangle.
      std::rotate(rect.begin(), rect.begin() + rng() % 4, rect.end());
      if(rng() % 2)
         std::reverse(rect.begin(), rect.end());
      Poly edgeByEdge = rect;
      edgeByEdge.push_back(rect[0]);
      // A sixth of the draws falls exactly on each bound and another sixth on a zero or a value
      // that is not finite; the other half lands in the rectangle or up to 5 units around it.
      auto coordinate = [&](F32 low, F32 high) {
         switch(rng() % 6) {
            case 0: return low;
            case 1: return high;
            case 2: return pick({inf, -inf, nan, -0.0f, 0.0f});
            // The bounds must be sorted, since the distribution requires its first argument not to
            // exceed its second and the corners were picked in no order.
            default: return std::uniform_real_distribution<F32>(std::min(low, high) - 5, std::max(low, high) + 5)(rng);
         }
      };
      const Point p(coordinate(x0, x1), coordinate(y0, y1));
      const bool answer = polygonContainsPoint(rect.data(), 4, p);
      ASSERT_EQ(answer, polygonContainsPoint(edgeByEdge.data(), 5, p))
         << "run " << run << ": " << p.x << "," << p.y << " in " << x0 << ".." << x1 << " by " << y0 << ".." << y1;
      inside += answer;
   }
   // Two routines that both answered false for everything would agree in all 20000 runs. Asking
   // for more than a tenth of the points inside rules that out.
   EXPECT_GT(inside, 2000);
}

TEST(GeomUtils, TriangleListContainsPointStrictly)
{
   // Six points are two separate triangles, not one outline. (9, 9) lies beyond the long side of
   // the first, where x + y = 10, and short of the second, which starts at 20.
   Poly tris{{0, 0}, {10, 0}, {0, 10}, {20, 20}, {30, 20}, {20, 30}};
   EXPECT_TRUE(triangleListContainsPoint(tris, Point(1, 1)));
   EXPECT_TRUE(triangleListContainsPoint(tris, Point(21, 21)));
   EXPECT_FALSE(triangleListContainsPoint(tris, Point(5, 0)));  // on an edge
   EXPECT_FALSE(triangleListContainsPoint(tris, Point(9, 9)));
   // A triangle without area has no interior, so even the middle point of its line is outside.
   Poly degenerate{{0, 0}, {1, 1}, {2, 2}};
   EXPECT_FALSE(triangleListContainsPoint(degenerate, Point(1, 1)));
}

TEST(GeomUtils, SegmentsIntersect)
{
   // t comes back as the fraction along the first segment: the crossing at x = 4 on a segment 10
   // long gives 0.4. Segments lying on one line count as not crossing even where they overlap.
   F32 t = -1;
   EXPECT_TRUE(segmentsIntersect(Point(0, 0), Point(10, 0), Point(4, -1), Point(4, 1), t));
   EXPECT_FLOAT_EQ(t, 0.4f);
   EXPECT_FALSE(segmentsIntersect(Point(0, 0), Point(10, 0), Point(0, 1), Point(10, 1), t));  // parallel
   EXPECT_FALSE(segmentsIntersect(Point(0, 0), Point(10, 0), Point(11, -1), Point(11, 1), t));
   EXPECT_FALSE(segmentsIntersect(Point(0, 0), Point(10, 0), Point(5, 0), Point(15, 0), t));  // collinear
}

TEST(GeomUtils, PolygonSegmentAndPolygonPolygonTests)
{
   // Containment has to be tested besides edge crossings: the segment from (2,2) to (3,3) and the
   // small square cross no edge of the big one. Polygons are tried both ways round because either
   // argument may be the inner one.
   Poly sq = square(0, 0, 10, 10);
   EXPECT_TRUE(polygonIntersectsSegment(sq, Point(-5, 5), Point(5, 5)));
   EXPECT_TRUE(polygonIntersectsSegment(sq, Point(2, 2), Point(3, 3)));  // inside
   EXPECT_FALSE(polygonIntersectsSegment(sq, Point(-5, -5), Point(-1, 20)));
   EXPECT_TRUE(polygonsIntersect(sq, square(5, 5, 15, 15)));
   EXPECT_TRUE(polygonsIntersect(sq, square(2, 2, 3, 3)));  // contained
   EXPECT_TRUE(polygonsIntersect(square(2, 2, 3, 3), sq));
   EXPECT_FALSE(polygonsIntersect(sq, square(20, 20, 30, 30)));
}

TEST(GeomUtils, SegmentIntersectsPolygonReportsFirstCrossing)
{
   Poly sq = square(0, 0, 10, 10);
   // Values that no crossing here can produce, so that a result left unwritten would show.
   F32 t = 42;
   Point n(7, 7);

   // From inside: only the exit edge (x = 10) is crossed.
   ASSERT_TRUE(segmentIntersectsPolygon(sq, Point(5, 5), Point(15, 5), true, t, n));
   // The exit at x = 10 is 5 units along a segment of 10.
   EXPECT_FLOAT_EQ(t, 0.5f);
   // The normal is not of unit length: it keeps the length of the edge, 10 here, so a caller that
   // needs a direction must normalize it.
   EXPECT_FLOAT_EQ(n.x, 10);  // edge (10,0)->(10,10): d = (0, 10), normal (dy, -dx)
   EXPECT_FLOAT_EQ(n.y, 0);

   // From outside through two edges: the nearer one wins.
   ASSERT_TRUE(segmentIntersectsPolygon(sq, Point(-10, 5), Point(20, 5), true, t, n));
   // The left edge is met after 10 of 30 units and the right one after 20, so the smaller
   // fraction, 1/3, is reported whatever the order of the edges.
   EXPECT_NEAR(t, 1.0f / 3, 1e-6);

   // No crossing: t and n unchanged.
   t = 42;
   // Both outputs are set again because the calls above have overwritten them. A caller may keep
   // an earlier best hit in them while it tries further polygons.
   n = Point(7, 7);
   EXPECT_FALSE(segmentIntersectsPolygon(sq, Point(-10, -10), Point(-5, 20), true, t, n));
   EXPECT_EQ(t, 42);
   EXPECT_EQ(n, Point(7, 7));

   // Segment form: pairs of points; one point alone is nothing.
   Poly segs{{0, 0}, {0, 10}, {5, 0}, {5, 10}};
   // The points make two upright segments, at x = 0 and x = 5. Coming from x = 10 towards -10, the
   // one at 5 is met after 5 of 20 units, the other only after 10.
   ASSERT_TRUE(segmentIntersectsPolygon(segs, Point(10, 5), Point(-10, 5), false, t, n));
   EXPECT_FLOAT_EQ(t, 0.25f);
   EXPECT_FALSE(segmentIntersectsPolygon(Poly{{0, 0}}, Point(-1, 0), Point(1, 0), false, t, n));
}

TEST(GeomUtils, FindLowestRootInInterval)
{
   // The coefficients belong to a x² + b x + c. The lower end of the interval is 0 and counts as
   // part of it, as the double root at 0 shows. With a = 0 the equation is linear, and with b = 0
   // as well there is no root to report.
   struct Case {
      F32 a, b, c, upper;
      bool found;
      F32 root;
   } cases[] = {
      {1, -3, 2, 10, true, 1},                              // roots 1 and 2
      {1, -3, 2, 0.5f, false, 0},                           // both beyond the upper bound
      {1, -3, 2, 1.5f, true, 1},  {1, 1, 2, 10, false, 0},  // negative discriminant
      {1, 1, -2, 10, true, 1},                              // roots -2 and 1: the negative one is skipped
      {0, 2, -1, 1, true, 0.5f},                            // linear
      {0, 0, 1, 1, false, 0},     {1, 0, 0, 1, true, 0},    // double root at 0
   };
   for(const Case &c : cases) {
      F32 t = -99;
      EXPECT_EQ(findLowestRootInInterval(c.a, c.b, c.c, c.upper, t), c.found) << c.a << " " << c.b << " " << c.c;
      // Without a root t has no agreed value, so it is compared only for the cases that find one.
      if(c.found) {
         EXPECT_FLOAT_EQ(t, c.root);
      }
   }
}

TEST(GeomUtils, ClosestPointAndNearSegment)
{
   // The answer is true only if the foot of the perpendicular falls strictly between the ends.
   // Callers have to deal with the end points themselves when it is false.
   Point out(-1, -1);
   EXPECT_TRUE(closestPointOnSegment(Point(0, 0), Point(10, 0), Point(3, 5), out));
   EXPECT_EQ(out, Point(3, 0));
   EXPECT_FALSE(closestPointOnSegment(Point(0, 0), Point(10, 0), Point(-3, 5), out));
   EXPECT_FALSE(closestPointOnSegment(Point(0, 0), Point(10, 0), Point(10, 5), out));  // at an end

   // The point under test is the middle argument, between the two ends of the segment. Half a unit
   // off is near and one and a half is not. The last case shows that near extends round the ends
   // too: (10.5, 0.5) is about 0.71 from (10, 0).
   EXPECT_TRUE(isPointNearSegment(Point(0, 0), Point(5, 0.5f), Point(10, 0)));
   EXPECT_FALSE(isPointNearSegment(Point(0, 0), Point(5, 1.5f), Point(10, 0)));
   EXPECT_TRUE(isPointNearSegment(Point(0, 0), Point(10.5f, 0.5f), Point(10, 0)));
}

TEST(GeomUtils, CircleAgainstPolygon)
{
   // The last argument is the squared radius. With 9 the circle reaches 3 units, so a centre at x
   // = 12 is 2 from the edge and hits, while one at x = 14 is 4 away and misses. A null direction
   // asks about overlap regardless of motion.
   Poly sq = square(0, 0, 10, 10);
   Point closest;
   // For a centre inside the polygon the closest point is the centre itself, not a point on the
   // border.
   EXPECT_TRUE(circleIntersectsPolygon(sq.data(), 4, nullptr, closest, Point(5, 5), 1));
   EXPECT_EQ(closest, Point(5, 5));
   EXPECT_TRUE(circleIntersectsPolygon(sq.data(), 4, nullptr, closest, Point(12, 5), 9));
   EXPECT_EQ(closest, Point(10, 5));
   EXPECT_FALSE(circleIntersectsPolygon(sq.data(), 4, nullptr, closest, Point(14, 5), 9));
   Point away(1, 0);  // moving away from the square: nothing ahead
   EXPECT_FALSE(circleIntersectsPolygon(sq.data(), 4, &away, closest, Point(12, 5), 9));
   Point toward(-1, 0);
   EXPECT_TRUE(circleIntersectsPolygon(sq.data(), 4, &toward, closest, Point(12, 5), 9));
}

TEST(GeomUtils, SweptCircleHitsPolygon)
{
   // The arguments after the count are the motion, the starting centre and again the squared
   // radius, 25 for a circle of 5. The fraction is the share of the motion used up at first
   // contact.
   Poly sq = square(0, 0, 10, 10);
   Point contact;
   F32 fraction = -1;
   // Radius 5 moving right from x = -20: touches the left edge when the centre reaches x = -5.
   ASSERT_TRUE(sweptCircleHitsPolygon(sq.data(), 4, Point(40, 0), Point(-20, 5), 25, contact, fraction));
   // The centre travels from -20 to -5, which is 15 of the 40 units: 0.375.
   EXPECT_NEAR(fraction, 0.375f, 1e-5);
   EXPECT_NEAR(contact.x, 0, 1e-4);
   EXPECT_NEAR(contact.y, 5, 1e-4);

   // Heading for a corner: the vertex is the contact.
   ASSERT_TRUE(sweptCircleHitsPolygon(sq.data(), 4, Point(20, 20), Point(-10, -10), 2, contact, fraction));
   EXPECT_EQ(contact, Point(0, 0));
   // The centre starts sqrt(200) from the corner and touches when sqrt(2), its radius, is left.
   // That is 12.73 of a motion 28.28 long, or 0.45.
   EXPECT_NEAR(fraction, (std::sqrt(200.0f) - std::sqrt(2.0f)) / std::sqrt(800.0f), 1e-4);

   // Moving away or passing by: no hit.
   EXPECT_FALSE(sweptCircleHitsPolygon(sq.data(), 4, Point(-40, 0), Point(-20, 5), 25, contact, fraction));
   // The path runs at y = 30, which is 20 from the square's upper side at 10, four times the
   // radius.
   EXPECT_FALSE(sweptCircleHitsPolygon(sq.data(), 4, Point(40, 0), Point(-20, 30), 25, contact, fraction));
   // The motion ends too soon: the centre gets to x = -10 and would touch only at -5.
   EXPECT_FALSE(sweptCircleHitsPolygon(sq.data(), 4, Point(10, 0), Point(-20, 5), 25, contact, fraction));
}

namespace {
/// What a mover's search asks of a wall piece: a hit now (ahead of the motion, or with no
/// direction at all) or a touch within the motion.
bool fullTestsFindAHit(const Poly &poly, const Point &d, const Point &centre, F32 radius)
{
   // Both are scratch outputs: the contact is not looked at, and the fraction counts only once the
   // swept test has answered true, which the order of the && operands ensures.
   Point contact;
   F32 fraction = -1;
   const S32 n = S32(poly.size());
   // The directed test skips a polygon the circle is moving away from, so the undirected one is
   // needed to catch an overlap behind it. These two ask about the start, the swept one about the
   // rest of the motion.
   return circleIntersectsPolygon(poly.data(), n, &d, contact, centre, radius * radius) ||
      circleIntersectsPolygon(poly.data(), n, nullptr, contact, centre, radius * radius) ||
      (sweptCircleHitsPolygon(poly.data(), n, d, centre, radius * radius, contact, fraction) && fraction >= 0 &&
       fraction <= 1);
}

/// A wall piece as a line wall makes it: the segment widened to both sides.
Poly widenedSegment(const Point &a, const Point &b, F32 width)
{
   // Turning b - a by a quarter gives the perpendicular, and scaling it to half the width on both
   // sides gives the full width. For (0,0) to (200,200) and width 30, n is about (-10.6, 10.6),
   // which is 15 long.
   Point n(a.y - b.y, b.x - a.x);
   n.normalize(width / 2);
   // Along one side and back along the other: any other order of these four would make the outline
   // cross itself.
   return Poly{a + n, b + n, b - n, a - n};
}
}  // namespace

// The reject must never be wrong: wherever it says clear, the full tests find nothing. Random
// pieces (diagonal and axis-aligned walls, thin slivers, triangles, concave and star shapes, near
// the origin and far from it) and circles all around them, then, for each, the circle moved
// along a random line towards the piece until the reject stops saying clear: the nearest and most
// grazing passes it still rejects (where too small a margin would show) must be misses too.
TEST(GeomUtils, SweptCircleClearsPolygonOnlyWhereTheFullTestsFindNothing)
{
   std::mt19937 random(4545);
   std::uniform_real_distribution<F32> unit(0, 1);
   auto between = [&](F32 lo, F32 hi) { return lo + (hi - lo) * unit(random); };
   // These counts keep the test from passing idly, since a reject that always said false would
   // break no assertion in the loop. 3000 rounds of 40 shots are 120000 cases, so each of the
   // other two must end above 30000.
   S32 rejected = 0, atTheEdge = 0, cases = 0;
   for(int round = 0; round < 3000; round++) {
      // The distance is there to provoke rounding: near 100000 neighbouring F32 values are about
      // 0.008 apart, which a margin that is fine near the origin might not cover.
      const F32 far = round % 3 == 0 ? 0 : round % 3 == 1 ? 3000 : 100000;
      const Point origin(between(-far, far), between(-far, far));
      Poly poly;
      // The distance repeats every 3 rounds and the kind every 5, so all fifteen combinations come
      // up within 15 rounds.
      const int kind = round % 5;
      if(kind == 0 || kind == 1) {  // a wall piece, diagonal or on the lattice
         const Point a = origin + Point(between(-200, 200), between(-200, 200));
         const Point b = kind == 0 ? a + Point(between(-300, 300), between(-300, 300)) :
                                     a + (round % 2 ? Point(200, 0) : Point(0, -200));
         // Every seventh round makes the wall a tenth of a unit thick at most, where the two long
         // faces almost coincide.
         poly = widenedSegment(a, b, round % 7 == 0 ? between(0.001f, 0.1f) : between(10, 60));
      }
      else if(kind == 2) {  // a triangle, sometimes a sliver
         // In rounds divisible by 4 the heights shrink to within 1 unit of the origin while the
         // widths stay within 100, which gives the sliver.
         for(int i = 0; i < 3; i++)
            poly.push_back(origin + Point(between(-100, 100), between(-100, 100) * (round % 4 ? 1 : 0.01f)));
      }
      else {  // a star or a polygon with notches
         // 4 to 12 corners at evenly growing angles, so the outline goes round once. In stars each
         // odd corner is pulled in to 0.3 of its drawn length; in the other kind the uneven
         // lengths alone make the notches.
         const int points = 4 + round % 9;
         for(int i = 0; i < points; i++) {
            const F32 angle = 6.2831853f * F32(i) / F32(points);
            const F32 length = between(5, 150) * (kind == 3 && i % 2 ? 0.3f : 1);
            poly.push_back(origin + Point(std::cos(angle), std::sin(angle)) * length);
         }
      }
      SCOPED_TRACE("round " + std::to_string(round));
      for(int shot = 0; shot < 40; shot++) {
         // The small radii stay at 1 or above because the reject does not answer for smaller ones,
         // and such shots would test nothing.
         const F32 radius = shot % 5 == 0 ? between(1, 3) : between(5, 60);
         // A motion of zero must work too: the question is then just whether the circle overlaps
         // the piece where it stands.
         const Point d = shot % 6 == 0 ? Point(0, 0) : Point(between(-40, 40), between(-40, 40));
         Point centre = poly[size_t(shot) % poly.size()] + Point(between(-250, 250), between(-250, 250));
         cases++;
         if(sweptCircleClearsPolygon(poly.data(), S32(poly.size()), d, centre, radius)) {
            rejected++;
            ASSERT_FALSE(fullTestsFindAHit(poly, d, centre, radius)) << centre.x << " " << centre.y;
         }
         // Towards a point of the piece, halving the step, to the last place still rejected.
         const Point target = poly[size_t(shot + 1) % poly.size()] * 0.7f + poly[size_t(shot) % poly.size()] * 0.3f;
         Point toward = target - centre;
         // The search needs a rejected place to start from; a circle that is not clear at the
         // outset has none.
         if(!sweptCircleClearsPolygon(poly.data(), S32(poly.size()), d, centre, radius))
            continue;
         F32 step = 0.5f;
         // The centre moves only to places the reject has just called clear, so it is a rejected
         // place whenever the loop ends. An accepted step covers a share of the way left, at first
         // half of it; a refused one is halved and tried again, which closes in on the boundary of
         // the rejected region.
         for(int i = 0; i < 40 && step > 1e-7f; i++) {
            const Point next = centre + toward * step;
            if(sweptCircleClearsPolygon(poly.data(), S32(poly.size()), d, next, radius)) {
               centre = next;
               // The way left is measured anew after a move; with the old vector the steps would
               // keep their length and could overshoot the target.
               toward = target - centre;
            }
            else
               step /= 2;
         }
         atTheEdge++;
         ASSERT_FALSE(fullTestsFindAHit(poly, d, centre, radius)) << "at the edge " << centre.x << " " << centre.y;
      }
   }
   // It is worth its cost: it settles a good share of these nearby circles.
   EXPECT_GT(rejected, cases / 4);
   EXPECT_GT(atTheEdge, cases / 4);
}

// Where the reject does and does not answer: a diagonal piece whose box holds the circle but
// which the circle passes clear of, a circle just touching a face (the full tests' hit), and
// inputs outside its bounds.
TEST(GeomUtils, SweptCircleClearsPolygonCases)
{
   // A circle of radius 24 touches this piece when its centre is 15 + 24 = 39 from the middle
   // line. The offsets of 44 and 39.1 along (1, -1) divided by its length therefore leave gaps of
   // 5 and 0.1.
   const Poly diagonal = widenedSegment(Point(0, 0), Point(200, 200), 30);
   const Poly box = square(0, 0, 100, 40);
   const F32 nan = std::nanf("");
   // False does not mean a hit, only that the reject leaves the question open: at y = 69 the
   // circle is 69 - 40 - 24 = 5 off the box and still gets false. Doubtful input has to end there
   // too, since a wrong true would hide a wall.
   struct Case {
      const char *what;
      const Poly *poly;
      Point centre, d;
      F32 radius;
      bool clear;
   } cases[] = {
      {"inside the diagonal's box, 40 clear of it", &diagonal, Point(150, 20), Point(5, 0), 24, true},
      {"moving onto the diagonal", &diagonal, Point(150, 20), Point(0, 120), 24, false},
      {"touching a face", &box, Point(50, 64), Point(10, 0), 24, false},
      {"a tenth of a unit off a face", &box, Point(50, 64.1f), Point(10, 0), 24, false},
      {"five units off a lattice piece's face (left to the full tests)", &box, Point(50, 69), Point(10, 0), 24, false},
      {"five units off the diagonal's face, along it", &diagonal, Point(100, 100) + Point(1, -1) * (44 / std::sqrt(2.0f)),
       Point(5, 5), 24, true},
      {"a tenth of a unit off the diagonal's face", &diagonal, Point(100, 100) + Point(1, -1) * (39.1f / std::sqrt(2.0f)),
       Point(5, 5), 24, false},
      {"inside", &box, Point(50, 20), Point(0, 0), 24, false},
      {"a radius under 1", &diagonal, Point(150, 20), Point(5, 0), 0.5f, false},
      {"far out in the world", &diagonal, Point(150, 200000), Point(5, 0), 24, false},
      {"a NaN centre", &diagonal, Point(nan, 20), Point(5, 0), 24, false},
      {"a NaN motion", &diagonal, Point(150, 20), Point(nan, 0), 24, false},
      {"an infinite radius", &diagonal, Point(150, 20), Point(5, 0), INFINITY, false},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(sweptCircleClearsPolygon(c.poly->data(), S32(c.poly->size()), c.d, c.centre, c.radius), c.clear);
      // Only a true answer makes a claim the full tests can contradict.
      if(c.clear) {
         EXPECT_FALSE(fullTestsFindAHit(*c.poly, c.d, c.centre, c.radius));
      }
   }
   EXPECT_TRUE(fullTestsFindAHit(box, Point(10, 0), Point(50, 64), 24));  // touching is a hit
}

TEST(GeomUtils, PolygonsShareEdge)
{
   Point a, b;
   ASSERT_TRUE(polygonsShareEdge(square(0, 0, 10, 10), square(10, 0, 20, 10), a, b));
   // Either order is accepted here; what matters is that the two ends are those of the whole
   // common side.
   EXPECT_TRUE((a == Point(10, 0) && b == Point(10, 10)) || (a == Point(10, 10) && b == Point(10, 0)));
   EXPECT_NE(a, b);

   // A neighbour whose border is only part of the edge.
   ASSERT_TRUE(polygonsShareEdge(square(0, 0, 10, 10), square(10, 2, 20, 6), a, b));
   // Only the stretch both sides have in common is reported, y from 2 to 6 at x = 10, and not the
   // longer side from 0 to 10.
   EXPECT_FLOAT_EQ(a.x, 10);
   EXPECT_FLOAT_EQ(b.x, 10);
   EXPECT_NE(a, b);

   EXPECT_FALSE(polygonsShareEdge(square(0, 0, 10, 10), square(20, 0, 30, 10), a, b));
   EXPECT_FALSE(polygonsShareEdge(square(0, 0, 10, 10), square(10, 10, 20, 20), a, b));  // a corner only
   // Two points enclose nothing, so the list is refused although both of them are corners of the
   // square.
   EXPECT_FALSE(polygonsShareEdge(Poly{{0, 0}, {1, 1}}, square(0, 0, 1, 1), a, b));
}

// The order of the two points follows the scan: the later collected point comes first.
TEST(GeomUtils, PolygonsShareEdgeReportsTheScanOrder)
{
   Point a, b;
   ASSERT_TRUE(polygonsShareEdge(square(0, 0, 10, 10), square(10, 0, 20, 10), a, b));
   // Here the larger y comes first, in the next case the smaller. A caller that needs a direction
   // along the edge has to sort the points itself.
   EXPECT_EQ(a, Point(10, 10));
   EXPECT_EQ(b, Point(10, 0));
   ASSERT_TRUE(polygonsShareEdge(square(0, 0, 10, 10), square(10, 2, 20, 6), a, b));
   EXPECT_EQ(a, Point(10, 2));
   EXPECT_EQ(b, Point(10, 6));
}

TEST(GeomUtils, AreaOrientationCentroid)
{
   // The signed area is positive for this winding and negative for the reversed copy, while the
   // centroid must come out the same for both.
   Poly ccw = square(0, 0, 10, 20);
   Poly cw(ccw.rbegin(), ccw.rend());
   EXPECT_FLOAT_EQ(polygonArea(ccw), 200);
   EXPECT_FLOAT_EQ(polygonArea(cw), -200);
   EXPECT_FLOAT_EQ(polygonArea(Poly{}), 0);
   EXPECT_FALSE(isWoundClockwise(ccw));
   EXPECT_TRUE(isWoundClockwise(cw));
   // A lone point has no area and still counts as clockwise, so a true answer does not prove that
   // the area is negative.
   EXPECT_TRUE(isWoundClockwise(Poly{{1, 1}}));

   EXPECT_EQ(findCentroid(ccw), Point(5, 10));
   EXPECT_EQ(findCentroid(cw), Point(5, 10));
   EXPECT_EQ(findCentroid(Poly{}), Point(0, 0));
   // Zero area: the centre of the extent, never a division by zero.
   EXPECT_EQ(findCentroid(Poly{{0, 0}, {4, 0}, {10, 0}}), Point(5, 0));
   EXPECT_EQ(findCentroid(Poly{{2, 3}}), Point(2, 3));
}

TEST(GeomUtils, AngleOfLongestSide)
{
   EXPECT_FLOAT_EQ(angleOfLongestSide(Poly{{0, 0}, {100, 0}, {100, 10}, {0, 10}}), 0);
   EXPECT_FLOAT_EQ(angleOfLongestSide(Poly{{0, 0}, {10, 0}, {10, 100}, {0, 100}}), (F32)M_PI / 2);
   EXPECT_FLOAT_EQ(angleOfLongestSide(Poly{{0, 0}}), 0);
   // A side pointing left is turned around.
   F32 a = angleOfLongestSide(Poly{{100, 10}, {0, 0}, {100, 0}});
   // The longest side runs from (100, 10) to (0, 0), an angle of about -3.04. Adding pi gives
   // about 0.1, the same line read from left to right.
   EXPECT_GE(a, -(F32)M_PI / 2);
   EXPECT_LE(a, (F32)M_PI / 2);
}

TEST(GeomUtils, RemoveCollinearPoints)
{
   // The repeated start and the points in the middle of a straight run go, but the repeated end
   // stays. Callers cannot take the result to be free of duplicates.
   Poly p{{0, 0}, {0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {10, 10}};
   removeCollinearPoints(p);
   EXPECT_EQ(p, (Poly{{0, 0}, {10, 0}, {10, 10}, {10, 10}}));
   Poly q{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
   removeCollinearPoints(q);
   EXPECT_EQ(q, (Poly{{0, 0}, {3, 3}}));
}

TEST(GeomUtils, TriangulatePolygon)
{
   // A polygon of n corners gives n - 2 triangles of three points each: 6 points for four corners,
   // 9 for the concave five.
   struct Case {
      Poly points;
      bool ok;
      size_t outPoints;
   } cases[] = {
      {square(0, 0, 10, 10), true, 6},
      {Poly{{10, 0}, {0, 0}, {0, 10}, {10, 10}}, true, 6},  // clockwise
      {Poly{{0, 0}, {5, 5}, {10, 10}}, false, 0},           // collinear
      {Poly{{0, 0}, {1, 0}}, false, 0},
      {Poly{{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}}, true, 9},  // concave
   };
   for(const Case &c : cases) {
      // The leftover point shows that the output is replaced, not added to, and that a failure
      // leaves it empty instead of stale.
      Poly out{{99, 99}};
      EXPECT_EQ(triangulatePolygon(c.points, out), c.ok);
      EXPECT_EQ(out.size(), c.outPoints);
      if(c.ok) {
         // The right number of triangles could still overlap or reach outside, as across the notch
         // of the concave case. Their summed area would then differ from that of the outline. The
         // sign is dropped because one case is clockwise.
         F64 sum = 0;
         for(size_t i = 0; i < out.size(); i += 3)
            sum += triangleArea(out[i], out[i + 1], out[i + 2]);
         EXPECT_NEAR(sum, std::fabs(polygonArea(c.points)), 1e-3);
      }
   }
}

TEST(GeomUtils, PolygonsToEdgeList)
{
   // Each corner gives a pair with the next one, wrapping at the end, so three corners make six
   // points. The empty polygon adds nothing, and the lone point wraps to itself and becomes an
   // edge without length.
   std::vector<Poly> polys{Poly{{0, 0}, {1, 0}, {1, 1}}, Poly{}, Poly{{5, 5}}};
   Poly edges;
   polygonsToEdgeList(polys, edges);
   EXPECT_EQ(edges, (Poly{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 0}, {5, 5}, {5, 5}}));
}

// ---- Polygon union and offset ----------------------------------------------------------------

TEST(GeomClipper, UnionOfOverlappingSquares)
{
   std::vector<Poly> in{square(0, 0, 10, 10), square(5, 0, 15, 10)};
   std::vector<Poly> out{Poly{{1, 2}}};
   ASSERT_TRUE(mergePolygons(in, out));
   ASSERT_EQ(out.size(), 1u);
   // Two squares of 100 share a strip of 5 by 10, so the union covers 200 - 50 = 150. The sign is
   // dropped because the winding of the result is not what is tested.
   EXPECT_NEAR(std::fabs(polygonArea(out[0])), 150, 1e-3);
   Rect r(out[0]);
   EXPECT_EQ(r, Rect(0, 0, 15, 10));

   std::vector<Poly> apart{square(0, 0, 10, 10), square(20, 0, 30, 10)};
   ASSERT_TRUE(mergePolygons(apart, out));
   EXPECT_EQ(out.size(), 2u);
}

TEST(GeomClipper, UnionLogsRefusedInputAndStillRuns)
{
   CaptureLog log;
   // The order matters: the good square goes first and so is already in when the huge coordinates
   // are refused. The call still returns true, so the log is the only sign that part of the input
   // was dropped.
   std::vector<Poly> in{square(0, 0, 10, 10), Poly{{0, 0}, {1e30f, 0}, {0, 1e30f}}};
   std::vector<Poly> out;
   EXPECT_TRUE(mergePolygons(in, out));
   EXPECT_TRUE(log.saw("clipper.AddPolygons, something went wrong"));
   ASSERT_EQ(out.size(), 1u);  // the square added before the bad polygon
   EXPECT_NEAR(std::fabs(polygonArea(out[0])), 100, 1e-3);
}

TEST(GeomClipper, OffsetGrowsBy24)
{
   Poly out{{1, 1}};
   offsetPolygon(square(0, 0, 100, 100), out);
   Rect r(out);
   EXPECT_NEAR(r.min.x, -24, 1e-3);
   EXPECT_NEAR(r.min.y, -24, 1e-3);
   EXPECT_NEAR(r.max.x, 124, 1e-3);
   EXPECT_NEAR(r.max.y, 124, 1e-3);
   // Each corner is pushed outwards by a tenth of its distance from the centre, (0,0) to (-5,-5)
   // for instance. This looks at the corners of the outline, which the bounding box alone says
   // nothing about.
   for(const Point &p : square(0, 0, 100, 100))
      EXPECT_TRUE(polygonContainsPoint(out, p + (p - Point(50, 50)) * 0.1f));

   // Clockwise input grows too.
   Poly cw{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
   offsetPolygon(cw, out);
   EXPECT_NEAR(Rect(out).min.x, -24, 1e-3);

   // Nothing to offset leaves the output alone.
   Poly keep{{1, 1}};
   offsetPolygon(Poly{}, keep);
   EXPECT_EQ(keep, (Poly{{1, 1}}));
}

// ---- Region triangulation ---------------------------------------------------------------------

namespace {

// The markers are x, y pairs, with at least one point inside each hole. The point must lie in the
// hole itself, not merely in its box: for the L-shaped hole below, the middle of the box, (-250,
// -50), is outside it.
struct Region {
   Rect bounds;
   std::vector<Poly> holes;
   std::vector<F32> markers;
};

// Taken together the checks leave little room for a wrong mesh: the centres show that triangles
// keep to the free area, the sum shows that they fill it, and the edge search shows that the hole
// borders are respected.
void checkRegion(const Region &region, const TriangleData &data)
{
   // Fatal, because the loops below index the list by the triangle count. It leaves only this
   // helper; the calling test goes on.
   ASSERT_EQ(data.triangleList.size(), (size_t)data.triangleCount * 3);
   // Triangles hold point numbers, and the points lie flat as x, y, x, y, so point 3 is found at
   // places 6 and 7.
   auto pt = [&](S32 i) { return Point(data.pointList[i * 2], data.pointList[i * 2 + 1]); };

   F64 holeArea = 0;
   for(const Poly &h : region.holes)
      holeArea += std::fabs(polygonArea(h));
   // Right only if the holes lie within the bounds and do not overlap, since a common part would
   // be subtracted twice.
   F64 expected = (F64)region.bounds.getWidth() * region.bounds.getHeight() - holeArea;

   F64 sum = 0;
   for(S32 t = 0; t < data.triangleCount; t++) {
      Point a = pt(data.triangleList[t * 3]), b = pt(data.triangleList[t * 3 + 1]),
            c = pt(data.triangleList[t * 3 + 2]);
      sum += triangleArea(a, b, c);
      Point centre = (a + b + c) * (1.0f / 3);
      EXPECT_TRUE(region.bounds.contains(centre));
      for(const Poly &h : region.holes)
         EXPECT_FALSE(polygonContainsPoint(h, centre)) << "triangle " << t << " lies in a hole";
   }
   // The tolerance grows with the area: for bounds of 1000 by 1000 without holes it is one square
   // unit.
   EXPECT_NEAR(sum, expected, expected * 1e-6);

   // Every hole edge is an edge of some triangle.
   for(const Poly &h : region.holes)
      for(size_t i = 0; i < h.size(); i++) {
         Point a = h[i], b = h[(i + 1) % h.size()];
         bool found = false;
         for(S32 t = 0; t < data.triangleCount && !found; t++) {
            Point v[3] = {pt(data.triangleList[t * 3]), pt(data.triangleList[t * 3 + 1]),
                          pt(data.triangleList[t * 3 + 2])};
            // Neighbouring triangles may run along an edge either way, so both directions count.
            // The points are compared exactly: a hole corner that was moved, or an edge split by
            // an added point, would not be found.
            for(int k = 0; k < 3; k++)
               if((v[k] == a && v[(k + 1) % 3] == b) || (v[k] == b && v[(k + 1) % 3] == a))
                  found = true;
         }
         EXPECT_TRUE(found) << "hole edge " << a.x << "," << a.y << " - " << b.x << "," << b.y;
      }
}

}  // namespace

TEST(GeomRegion, TriangulatesBoundsMinusHoles)
{
   Region cases[] = {
      {Rect(0, 0, 1000, 1000), {}, {}},
      {Rect(0, 0, 1000, 1000),
       {square(100, 100, 300, 300), Poly{{500, 500}, {700, 500}, {600, 700}}},
       {200, 200, 600, 550}},
      // A concave hole, a hole against the boundary corner region, negative coordinates
      {Rect(-500, -300, 400, 600),
       {Poly{{-400, -200}, {-100, -200}, {-100, 100}, {-200, 100}, {-200, -100}, {-400, -100}},
        square(300, 500, 350, 550)},
       {-350, -150, 325, 525}},
   };
   for(const Region &region : cases) {
      TriangleData data;
      ASSERT_TRUE(triangulateRegion(region.holes, region.bounds, region.markers, data));
      checkRegion(region, data);
   }
}

TEST(GeomRegion, UnitedOverlappingHoles)
{
   // The squares share 100 by 100 units. United they take 40000 + 40000 - 10000 = 70000 of the
   // 250000, leaving 180000 to be filled.
   std::vector<Poly> walls{square(100, 100, 300, 300), square(200, 200, 400, 400)};
   std::vector<Poly> united;
   ASSERT_TRUE(mergePolygons(walls, united));
   ASSERT_EQ(united.size(), 1u);
   // Both markers now fall in the same hole, which must do no harm.
   Region region{Rect(0, 0, 500, 500), united, {150, 150, 350, 350}};
   TriangleData data;
   ASSERT_TRUE(triangulateRegion(region.holes, region.bounds, region.markers, data));
   checkRegion(region, data);
}

TEST(GeomRegion, FailureInsideTheTriangulatorIsLogged)
{
   CaptureLog log;
   TriangleData data;
   // A count no call here has produced, to show that a failed call does not touch the result.
   data.triangleCount = 7;
   std::vector<Poly> holes{Poly{{10, 10}, {20, NAN}, {20, 20}}};
   EXPECT_FALSE(triangulateRegion(holes, Rect(0, 0, 100, 100), {15, 15}, data));
   EXPECT_TRUE(log.saw("Exception tessellating with Triangle method"));
   EXPECT_EQ(data.triangleCount, 7);  // the previous result is left alone

   // Otherwise the message of the first failure would satisfy the check for the second, where the
   // marker and not a hole has the bad coordinate.
   log.lines.clear();
   EXPECT_FALSE(triangulateRegion({}, Rect(0, 0, 100, 100), {INFINITY, 1}, data));
   EXPECT_TRUE(log.saw("Exception tessellating with Triangle method"));
}

TEST(GeomRegion, EmptyBoundsGiveNoTriangles)
{
   // Bounds without area are reported as a failure and not as an empty success, so callers must
   // look at the return value before using the data.
   TriangleData data;
   EXPECT_FALSE(triangulateRegion({}, Rect(5, 5, 5, 5), {}, data));
}

// ---- Geometry classes --------------------------------------------------------------------------

TEST(Geometry, KindsAndNeutralDefaults)
{
   Geometry base;
   PointGeometry p(Point(3, 4));
   SimpleLineGeometry s(Point(0, 0), Point(10, 0));
   PolylineGeometry l;
   PolygonGeometry g;
   EXPECT_EQ(base.getGeomType(), GeomNone);
   EXPECT_EQ(p.getGeomType(), GeomPoint);
   EXPECT_EQ(s.getGeomType(), GeomSimpleLine);
   EXPECT_EQ(l.getGeomType(), GeomPolyline);
   EXPECT_EQ(g.getGeomType(), GeomPolygon);
   EXPECT_EQ(base.getMinVertCount(), 0);
   EXPECT_EQ(p.getMinVertCount(), 1);
   EXPECT_EQ(s.getMinVertCount(), 2);
   EXPECT_EQ(l.getMinVertCount(), 2);
   EXPECT_EQ(g.getMinVertCount(), 3);
   EXPECT_EQ(base.calcExtents(), Rect());
   // A point is given a box of one unit, half a unit to each side, while a level line keeps a box
   // without height.
   EXPECT_EQ(p.calcExtents(), Rect(2.5f, 3.5f, 3.5f, 4.5f));
   EXPECT_EQ(s.calcExtents(), Rect(0, 0, 10, 0));
   EXPECT_EQ(l.calcExtents(), Rect());
   EXPECT_EQ(s.getCentroid(), Point(5, 0));
   // Kinds without a vertex list answer null and not an empty list, so code that handles any
   // geometry must check before it dereferences. The fill of a polyline is null in the same way.
   EXPECT_EQ(base.getOutline(), nullptr);
   EXPECT_EQ(p.getOutline(), nullptr);
   ASSERT_NE(s.getOutline(), nullptr);
   EXPECT_EQ(*s.getOutline(), (Poly{{0, 0}, {10, 0}}));
   EXPECT_EQ(l.getFill(), nullptr);
   EXPECT_FLOAT_EQ(SimpleLineGeometry(Point(0, 0), Point(0, 5)).getLabelAngle(), (F32)M_PI / 2);
   EXPECT_EQ(p.addVert(Point(1, 1)), false);
}

TEST(Geometry, VertexLimitOfTheEditorOperations)
{
   PolylineGeometry l;
   for(S32 i = 0; i < 32; i++)
      ASSERT_TRUE(l.addVert(Point((F32)i, 0)));
   EXPECT_FALSE(l.addVert(Point(99, 0)));
   EXPECT_FALSE(l.addVertFront(Point(99, 0)));
   EXPECT_FALSE(l.insertVert(Point(99, 0), 3));
   EXPECT_EQ(l.getVertCount(), 32);
   // The extra argument lifts the limit for this one call, so code that reads vertices must not
   // assume there are at most 32.
   EXPECT_TRUE(l.addVert(Point(99, 0), true));
   EXPECT_EQ(l.getVertCount(), 33);
}

TEST(Geometry, SelectionBitsFollowTheVertices)
{
   PolygonGeometry g;
   for(const Point &p : square(0, 0, 10, 10))
      g.addVert(p);
   EXPECT_FALSE(g.anyVertsSelected());
   // selectVert drops whatever was selected before, while aselectVert adds to it.
   g.selectVert(1);
   g.aselectVert(3);
   EXPECT_TRUE(g.vertSelected(1));
   EXPECT_TRUE(g.vertSelected(3));
   g.selectVert(2);  // replaces the selection
   EXPECT_FALSE(g.vertSelected(1));
   EXPECT_TRUE(g.vertSelected(2));
   ASSERT_TRUE(g.insertVert(Point(5, -5), 1));  // bits move with their vertices
   EXPECT_TRUE(g.vertSelected(3));
   EXPECT_FALSE(g.vertSelected(1));
   // Inserting in front of it has moved the selected vertex from 2 to 3; deleting it takes its bit
   // along instead of passing it to the next vertex.
   ASSERT_TRUE(g.deleteVert(3));
   EXPECT_FALSE(g.anyVertsSelected());
   // Five vertices less one leaves 0 to 3, so 4 is the first index past the end. Bad indices are
   // refused with false and change nothing.
   EXPECT_FALSE(g.deleteVert(4));
   EXPECT_FALSE(g.deleteVert(-1));
   EXPECT_FALSE(g.insertVert(Point(0, 0), 9));
   g.addVertFront(Point(-1, -1));
   EXPECT_EQ(g.getVert(0), Point(-1, -1));
   EXPECT_EQ(g.getVert(99), Point(0, 0));  // out of range reads as the origin
   g.aselectVert(99);                      // and selects nothing
   EXPECT_FALSE(g.anyVertsSelected());
   g.clearVerts();
   EXPECT_EQ(g.getVertCount(), 0);
}

TEST(Geometry, ReadGeomFromLevelWords)
{
   struct Case {
      bool polygon;
      std::vector<const char *> words;  // words[0..1] are the line's own
      Poly expected;
   } cases[] = {
      // Closing point repeated: dropped by a polygon
      {true, {"Zone", "0", "0", "0", "1", "0", "1", "1", "0", "0"}, {{0, 0}, {10, 0}, {10, 10}}},
      // Repeated neighbours collapse
      {false, {"Line", "0", "0", "0", "0", "0", "1", "0", "1", "1"}, {{0, 0}, {10, 0}, {10, 10}}},
      // A two-point line keeps equal ends
      {false, {"Line", "0", "2", "3", "2", "3"}, {{20, 30}, {20, 30}}},
      // A trailing odd word is ignored
      {false, {"Line", "0", "1", "1", "2", "2", "7"}, {{10, 10}, {20, 20}}},
   };
   for(const Case &c : cases) {
      std::unique_ptr<Geometry> g(c.polygon ? (Geometry *)new PolygonGeometry : new PolylineGeometry);
      // Coordinates start at word 2 and are multiplied by the last argument, so the words 1 and 0
      // become (10, 0). The count covers all the words, including the two skipped ones.
      g->readGeom((S32)c.words.size(), c.words.data(), 2, 10);
      ASSERT_NE(g->getOutline(), nullptr);
      EXPECT_EQ(*g->getOutline(), c.expected) << c.words[0] << " " << c.words.size();
      EXPECT_FALSE(g->anyVertsSelected());
      EXPECT_FALSE(g->vertSelected((S32)c.expected.size() - 1));
   }
}

TEST(Geometry, ReadingMoreThan32PointsKeepsTheFirst32AndLogs)
{
   CaptureLog log;
   // With other kinds of message masked out, the exact line count at the end is meaningful.
   log.setTypeMask(Wexor::LogLevelError);
   std::vector<std::string> storage{"Wall", "1"};
   for(S32 i = 0; i < 40; i++) {
      storage.push_back(std::to_string(i));
      storage.push_back(std::to_string(i % 2));
   }
   // Pointers are taken only once the storage is complete, since a later push_back could move the
   // strings and leave them dangling. The storage must also outlive the read.
   std::vector<const char *> words;
   for(const std::string &s : storage)
      words.push_back(s.c_str());
   PolylineGeometry l;
   l.readGeom((S32)words.size(), words.data(), 2, 1);
   EXPECT_EQ(l.getVertCount(), 32);
   EXPECT_EQ(l.getVert(31), Point(31, 1));
   // Eight points are dropped but one line is logged: the message is per read, not per point.
   EXPECT_EQ(log.lines.size(), 1u);
}

TEST(Geometry, GeomToString)
{
   // Coordinates are divided by the argument, the reverse of reading: 25 / 50 = 0.5 and -50 / 50 =
   // -1.
   EXPECT_EQ(PointGeometry(Point(25, -50)).geomToString(50), "0.5 -1");
   EXPECT_EQ(SimpleLineGeometry(Point(0, 0), Point(100, 10)).geomToString(10), "0 0 10 1");
   PolygonGeometry g;
   for(const Point &p : square(0, 0, 10, 10))
      g.addVert(p);
   EXPECT_EQ(g.geomToString(4), "0 0 2.5 0 2.5 2.5 0 2.5");
   EXPECT_EQ(Geometry().geomToString(1), "");
}

TEST(Geometry, PolygonRecomputesFillCentroidAndAngle)
{
   PolygonGeometry g;
   for(const Point &p : Poly{{0, 0}, {100, 0}, {100, 10}, {0, 10}})
      g.addVert(p);
   // Adding corners is not enough here: the derived values are asked for only after this call,
   // which has to follow once the corners are in place.
   g.onPointsChanged();
   EXPECT_EQ(g.getCentroid(), Point(50, 5));
   EXPECT_EQ(g.getFill()->size(), 6u);
   EXPECT_FLOAT_EQ(g.getLabelAngle(), 0);

   PolygonGeometry d;
   // Switching triangulation off leaves the centroid out as well: it stays at the origin although
   // the square's middle is (5, 5). The fill is an empty list here, not null.
   d.disableTriangulation();
   for(const Point &p : square(0, 0, 10, 10))
      d.addVert(p);
   d.onPointsChanged();
   EXPECT_TRUE(d.getFill()->empty());
   EXPECT_EQ(d.getCentroid(), Point(0, 0));
}

TEST(Geometry, CloneAndRotate)
{
   PolygonGeometry g;
   for(const Point &p : square(0, 0, 10, 10))
      g.addVert(p);
   g.onPointsChanged();
   g.selectVert(2);
   // The caller owns the copy. It brings along the fill and the selection, so onPointsChanged need
   // not be called on it.
   std::unique_ptr<Geometry> copy(cloneGeometry(&g));
   ASSERT_NE(copy, nullptr);
   EXPECT_EQ(copy->getGeomType(), GeomPolygon);
   EXPECT_EQ(*copy->getOutline(), *g.getOutline());
   EXPECT_EQ(*copy->getFill(), *g.getFill());
   EXPECT_TRUE(copy->vertSelected(2));
   copy->setVert(Point(-5, -5), 0);
   EXPECT_EQ(g.getVert(0), Point(0, 0));  // a true copy

   // A geometry without a kind and a null pointer both give null, so the result needs a check
   // before use.
   Geometry base;
   EXPECT_EQ(cloneGeometry(&base), nullptr);
   EXPECT_EQ(cloneGeometry(nullptr), nullptr);

   PointGeometry p(Point(11, 1));
   std::unique_ptr<Geometry> pc(cloneGeometry(&p));
   EXPECT_EQ(pc->getVert(0), Point(11, 1));

   SimpleLineGeometry s(Point(1, 0), Point(2, 0));
   // The angle is in degrees, and a positive one turns the x axis towards negative y: (1, 0) goes
   // to (0, -1).
   rotateAboutPoint(&s, Point(0, 0), 90);
   EXPECT_NEAR(s.getVert(0).x, 0, 1e-6);
   EXPECT_NEAR(s.getVert(0).y, -1, 1e-6);
   EXPECT_NEAR(s.getVert(1).y, -2, 1e-6);
   g.rotateAboutPoint(Point(5, 5), 180);
   EXPECT_NEAR(g.getVert(0).x, 10, 1e-5);
   EXPECT_NEAR(g.getVert(0).y, 10, 1e-5);
}

TEST(Geometry, WireFormRoundTrip)
{
   Wexor::BitStream out;
   PointGeometry p(Point(1.5f, -2.25f));
   SimpleLineGeometry s(Point(0.1f, 0.2f), Point(1e6f, -3));
   PolylineGeometry l;
   // The flag gets 40 points past the limit, so that packing has to do the cutting.
   for(S32 i = 0; i < 40; i++)
      l.addVert(Point((F32)i, (F32)-i), true);
   PolygonGeometry empty;
   p.packGeom(nullptr, &out);
   s.packGeom(nullptr, &out);
   l.packGeom(nullptr, &out);
   empty.packGeom(nullptr, &out);
   ASSERT_TRUE(out.isValid());
   // 2 raw floats, 4 raw floats, 5 bits + 32 points, 5 bits + 1 point
   EXPECT_EQ(out.getBitPosition(), 64u + 128u + 5u + 32u * 64u + 5u + 64u);

   Wexor::BitStream in(out.getBuffer(), out.getBytePosition());
   PointGeometry p2;
   SimpleLineGeometry s2;
   PolylineGeometry l2;
   PolygonGeometry e2;
   // The bit count above leaves no room for type marks between the shapes, so they must be read in
   // the order they were written.
   p2.unpackGeom(nullptr, &in);
   s2.unpackGeom(nullptr, &in);
   l2.unpackGeom(nullptr, &in);
   e2.unpackGeom(nullptr, &in);
   ASSERT_TRUE(in.isValid());
   // Exact comparison is right because the floats travel raw: even 0.1, which has no exact binary
   // form, returns bit for bit.
   EXPECT_EQ(p2.getVert(0), p.getVert(0));
   EXPECT_EQ(s2.getVert(0), s.getVert(0));
   EXPECT_EQ(s2.getVert(1), s.getVert(1));
   ASSERT_EQ(l2.getVertCount(), 32);  // the first 32 of 40
   EXPECT_EQ(l2.getVert(31), Point(31, -31));
   EXPECT_EQ(e2.getVertCount(), 1);

   // A cut-off packet: reading stops at the error flag with only whole points kept.
   Wexor::BitStream shortIn(out.getBuffer(), (64 + 128 + 5 + 3 * 64 + 10) / 8);
   // The division gives 49 bytes, or 392 bits, and the third point ends at bit 389, so the fourth
   // has just 3 bits to read. The objects are reused on purpose: the 32 points of the earlier read
   // must give way to these three.
   p2.unpackGeom(nullptr, &shortIn);
   s2.unpackGeom(nullptr, &shortIn);
   l2.unpackGeom(nullptr, &shortIn);
   EXPECT_FALSE(shortIn.isValid());
   EXPECT_EQ(l2.getVertCount(), 3);
   EXPECT_FALSE(l2.vertSelected(2));
}
