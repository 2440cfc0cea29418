/*
 * Checks vector and box arithmetic on small literal values, comparing exactly in some places and
 * with a float tolerance in others. Each test builds its own values, so no state is shared and the
 * tests can run in any order. Inside a test, calls that change a value in place build on the
 * result of the call before, so the order of those lines matters.
 */
#include "core/geom/Point.h"
#include "core/geom/Rect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;

TEST(Point, NormalizeZeroVectorPointsAlongX)
{
   // A zero vector has no direction to scale, so the requested length is laid along x: 1 by
   // default, 5 when 5 is asked for.
   Point p(0, 0);
   p.normalize();
   EXPECT_EQ(p, Point(1, 0));
   Point q(0, 0);
   q.normalize(5);
   EXPECT_EQ(q, Point(5, 0));
   Point r(3, 4);
   r.normalize(10);
   EXPECT_FLOAT_EQ(r.x, 6);
   EXPECT_FLOAT_EQ(r.y, 8);
}

TEST(Point, ExactComparisonAndArithmetic)
{
   // b.y is the smallest float above 2, so a and b differ only if the comparison has no tolerance.
   Point a(1, 2), b(1, std::nextafter(2.0f, 3.0f));
   EXPECT_TRUE(a == Point(1, 2));
   EXPECT_TRUE(a != b);
   EXPECT_EQ(a + Point(3, 4), Point(4, 6));
   EXPECT_EQ(a - Point(3, 4), Point(-2, -2));
   EXPECT_EQ(a * 2, Point(2, 4));
   EXPECT_FLOAT_EQ(Point(3, 4).len(), 5);
   EXPECT_FLOAT_EQ(Point(0, 0).distSquared(Point(3, 4)), 25);
   EXPECT_FLOAT_EQ(Point(1, 0).dot(Point(0, 1)), 0);
}

TEST(Point, SnapTo128thsRoundsHalfUp)
{
   Point p(1.0f / 256, -1.0f / 256);  // exactly half a step each way
   p.snapTo128ths();
   EXPECT_FLOAT_EQ(p.x, 1.0f / 128);
   EXPECT_FLOAT_EQ(p.y, 0);
   Point q(10.004f, 3.3f);
   // 10.004 * 128 is about 1280.51; adding a half and taking the floor gives step 1281.
   q.snapTo128ths();
   EXPECT_FLOAT_EQ(q.x * 128, std::floor(10.004f * 128 + 0.5f));
}

TEST(Point, ReadAndToString)
{
   const char *words[] = {"12.5", "abc"};
   Point p;
   p.read(words);
   EXPECT_EQ(p, Point(12.5f, 0));
   EXPECT_EQ(Point(1, -2.5f).toString(), "1 -2.5");
   EXPECT_EQ(Point(0.1234567f, 100).toString(), "0.123457 100");
}

TEST(Rect, CornersAreOrderedWhateverTheirOrder)
{
   Rect a(Point(10, 20), Point(0, 5));
   Rect b(Point(0, 5), Point(10, 20));
   EXPECT_EQ(a, b);
   EXPECT_EQ(a.min, Point(0, 5));
   EXPECT_EQ(a.max, Point(10, 20));
   EXPECT_EQ(Rect(10, 5, 0, 20), b);
   EXPECT_EQ(Rect(), Rect(0, 0, 0, 0));
   // The number is the full side, not half of it: 4 around (5, 5) reaches 2 each way.
   EXPECT_EQ(Rect(Point(5, 5), 4), Rect(3, 3, 7, 7));
   EXPECT_EQ(Rect(std::vector<Point>{}), Rect());
   EXPECT_EQ(Rect(std::vector<Point>{{3, 1}, {-2, 4}, {0, -7}}), Rect(-2, -7, 3, 4));
   EXPECT_EQ(b.getCenter(), Point(5, 12.5f));
}

TEST(Rect, IntersectionTable)
{
   struct Case {
      Rect other;
      bool intersects;
      bool orBorders;
   } cases[] = {
      {Rect(5, 5, 15, 15), true, true},          // overlap
      {Rect(10, 0, 20, 10), false, true},        // shared edge
      {Rect(10, 10, 20, 20), false, true},       // shared corner
      {Rect(10.0005f, 0, 20, 10), false, true},  // 0.0005 apart
      {Rect(10.01f, 0, 20, 10), false, false},   // clearly apart
      {Rect(2, 2, 3, 3), true, true},            // inside
   };
   // Touching counts only for intersectsOrBorders, whose tolerance takes in a gap of 0.0005 but
   // not one of 0.01.
   Rect base(0, 0, 10, 10);
   for(const Case &c : cases) {
      EXPECT_EQ(base.intersects(c.other), c.intersects) << c.other.min.x;
      EXPECT_EQ(c.other.intersects(base), c.intersects) << c.other.min.x;
      EXPECT_EQ(base.intersectsOrBorders(c.other), c.orBorders) << c.other.min.x;
   }
}

TEST(Rect, ContainsCountsTheBorder)
{
   Rect r(0, 0, 10, 10);
   EXPECT_TRUE(r.contains(Point(0, 0)));
   EXPECT_TRUE(r.contains(Point(10, 5)));
   EXPECT_FALSE(r.contains(Point(10.001f, 5)));
}

TEST(Rect, UnionAndExpand)
{
   Rect r(0, 0, 1, 1);
   r.unionPoint(Point(-3, 5));
   EXPECT_EQ(r, Rect(-3, 0, 1, 5));
   r.unionRect(Rect(0, -2, 8, 1));
   EXPECT_EQ(r, Rect(-3, -2, 8, 5));
   r.expand(Point(1, 2));
   EXPECT_EQ(r, Rect(-4, -4, 9, 7));
}

TEST(Rect, ExpandToWholeUnitsRoundsAwayFromZero)
{
   Rect r;
   r.min = Point(100.5f, -3.2f);
   r.max = Point(200.1f, -1.5f);
   // Away from zero is not always outwards: the minimum 100.5 moves in to 101 and the maximum -1.5
   // moves in to -2.
   r.expandToWholeUnits(Point(0, 0));
   EXPECT_EQ(r.min, Point(101, -4));
   EXPECT_EQ(r.max, Point(201, -2));

   Rect s(-10.5f, -10.5f, 10.5f, 10.5f);
   s.expandToWholeUnits(Point(30, 30));
   EXPECT_EQ(s, Rect(-41, -41, 41, 41));
}
