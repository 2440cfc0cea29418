#include "core/GridDatabase.h"
#include "core/geom/GeomUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

using namespace Orv;

namespace {

// An object with a collision polygon (its extent's box, or a given outline) or a circle.
struct TestObject : DatabaseObject {
   enum Shape { None, Box, Circle } shape;
   std::vector<Point> outline;
   Point centre;
   F32 radius = 0;
   bool collides = true;

   explicit TestObject(U8 type, Shape s = Box) : shape(s) { setObjectTypeNumber(type); }

   bool getCollisionPoly(std::vector<Point> &poly) const override
   {
      if(shape != Box)
         return false;
      if(!outline.empty()) {
         poly = outline;
         return true;
      }
      const Rect &r = getExtent();
      poly = {r.min, Point(r.max.x, r.min.y), r.max, Point(r.min.x, r.max.y)};
      return true;
   }
   bool getCollisionCircle(U32, Point &c, F32 &r) const override
   {
      if(shape != Circle)
         return false;
      c = centre;
      r = radius;
      return true;
   }
   bool isCollisionEnabled() const override { return collides; }
};

struct NotStored : DatabaseObject {
   bool isDatabasable() const override { return false; }
};

std::vector<DatabaseObject *> toStd(const Vector<DatabaseObject *> &v)
{
   return std::vector<DatabaseObject *>(v.begin(), v.end());
}

bool isTypeOneOrTwo(U8 t)
{
   return t == 1 || t == 2;
}

bool anyType(U8)
{
   return true;
}

// Number of bucket entries an extent takes: its clipped cell range.
U32 cellsOf(const Rect &r)
{
   S32 x0 = GridDatabase::cellOf(r.min.x), x1 = GridDatabase::cellOf(r.max.x);
   S32 y0 = GridDatabase::cellOf(r.min.y), y1 = GridDatabase::cellOf(r.max.y);
   const U32 row = U32(GridDatabase::BucketRowCount);
   U32 nx = (U32)(x1 - x0) >= row ? row : (U32)(x1 - x0) + 1;
   U32 ny = (U32)(y1 - y0) >= row ? row : (U32)(y1 - y0) + 1;
   return nx * ny;
}

}  // namespace

TEST(GridDatabase, CellOfTruncatesThenShifts)
{
   struct Case {
      F32 v;
      S32 cell;
   } cases[] = {
      {0, 0},     {255.99f, 0},     {256, 1},           {-0.99f, 0},         {-1, -1}, {-256, -1}, {-257, -2},
      {4196, 16}, {1e20f, 8388607}, {-1e20f, -8388608}, {INFINITY, 8388607}, {NAN, 0},
   };
   for(const Case &c : cases)
      EXPECT_EQ(GridDatabase::cellOf(c.v), c.cell) << c.v;

   // Extents far outside any level (or not numbers at all) are stored and found like others.
   GridDatabase db;
   U32 before = GridDatabase::getEntryCount();
   TestObject far(1), huge(1), odd(1);
   far.addToDatabase(&db, Rect(1e30f, 1e30f, 1e30f + 1, 1e30f + 1));
   huge.addToDatabase(&db, Rect(-INFINITY, -1e38f, INFINITY, 1e38f));
   odd.addToDatabase(&db, Rect(NAN, NAN, NAN, NAN));
   EXPECT_EQ(GridDatabase::getEntryCount() - before, 1u + 128u * 128u + 1u);
   Vector<DatabaseObject *> found;
   db.findObjects((U8)1, found, Rect(-1e31f, -1e31f, 1e31f, 1e31f));
   EXPECT_EQ(found.size(), 2u);  // the NaN extent overlaps nothing
   far.removeFromDatabase();
   huge.removeFromDatabase();
   odd.removeFromDatabase();
   EXPECT_EQ(GridDatabase::getEntryCount(), before);
}

TEST(GridDatabase, TouchingIsNotOverlapping)
{
   GridDatabase db;
   TestObject o(1);
   o.addToDatabase(&db, Rect(10, 10, 20, 20));
   Vector<DatabaseObject *> found;
   db.findObjects((U8)1, found, Rect(15, 15, 30, 30));
   EXPECT_EQ(toStd(found), std::vector<DatabaseObject *>{&o});
   found.clear();
   db.findObjects((U8)1, found, Rect(20, 20, 30, 30));
   EXPECT_TRUE(found.empty());
   db.findObjects((U8)2, found, Rect(15, 15, 30, 30));  // wrong type
   EXPECT_TRUE(found.empty());
}

TEST(GridDatabase, WideObjectIsEnteredOncePerBucketAndFoundOnce)
{
   GridDatabase db;
   U32 before = GridDatabase::getEntryCount();
   TestObject o(1);
   o.addToDatabase(&db, Rect(0, 10, 5000, 20));
   EXPECT_EQ(GridDatabase::getEntryCount() - before, 20u);  // one row, the 20 columns it covers
   for(F32 x = 5; x < 5000; x += 333) {
      Vector<DatabaseObject *> found;
      db.findObjects(anyType, found, Rect(x, 0, x + 4000, 30));
      EXPECT_EQ(found.size(), 1u) << x;
   }
   o.removeFromDatabase();
   EXPECT_EQ(GridDatabase::getEntryCount(), before);
}

TEST(GridDatabase, WrappedBucketsAreFilteredByExtent)
{
   GridDatabase db;
   TestObject a(1), b(1);
   a.addToDatabase(&db, Rect(100, 100, 110, 110));
   b.addToDatabase(&db, Rect(32868, 100, 32878, 110));  // same bucket, 32768 units on
   Vector<DatabaseObject *> found;
   db.findObjects((U8)1, found, Rect(90, 90, 120, 120));
   EXPECT_EQ(toStd(found), std::vector<DatabaseObject *>{&a});
}

TEST(GridDatabase, AddingTwiceOrToASecondDatabaseChangesNothing)
{
   GridDatabase db1, db2;
   TestObject o(1);
   o.addToDatabase(&db1, Rect(0, 0, 10, 10));
   U32 entries = GridDatabase::getEntryCount();
   o.addToDatabase(&db1, Rect(500, 500, 600, 600));
   db1.addToDatabase(&o, Rect(500, 500, 600, 600));
   db2.addToDatabase(&o, Rect(0, 0, 10, 10));
   o.addToDatabase(&db2);
   EXPECT_EQ(GridDatabase::getEntryCount(), entries);
   EXPECT_EQ(db1.getObjectCount(), 1);
   EXPECT_EQ(db2.getObjectCount(), 0);
   EXPECT_EQ(o.getDatabase(), &db1);
   EXPECT_EQ(o.getExtent(), Rect(0, 0, 10, 10));
   db2.removeFromDatabase(&o, o.getExtent());  // not its database: ignored
   EXPECT_EQ(o.getDatabase(), &db1);

   NotStored n;
   n.addToDatabase(&db1, Rect(0, 0, 1, 1));
   EXPECT_EQ(db1.getObjectCount(), 1);
   EXPECT_EQ(n.getDatabase(), nullptr);
}

TEST(GridDatabase, RemovalOrderOfTheObjectList)
{
   GridDatabase db;
   TestObject a(1), b(1), c(1), d(1);
   for(TestObject *o : {&a, &b, &c, &d})
      o->addToDatabase(&db, Rect(0, 0, 1, 1));
   d.removeFromDatabase();  // the last: the others keep their order
   EXPECT_EQ(db.getObjectByIndex(0), &a);
   EXPECT_EQ(db.getObjectByIndex(1), &b);
   EXPECT_EQ(db.getObjectByIndex(2), &c);
   a.removeFromDatabase();  // an earlier one: the last moves into its place
   EXPECT_EQ(db.getObjectByIndex(0), &c);
   EXPECT_EQ(db.getObjectByIndex(1), &b);
   EXPECT_EQ(db.getObjectByIndex(-1), nullptr);
   EXPECT_EQ(db.getObjectByIndex(2), nullptr);
   EXPECT_EQ(db.getObjectCount(), 2);
}

TEST(GridDatabase, ListQueriesAndExtents)
{
   GridDatabase db;
   EXPECT_EQ(db.computeExtents(), Rect());
   TestObject untyped(0);
   untyped.addToDatabase(&db, Rect(-50, -50, -40, -40));
   EXPECT_EQ(db.computeExtents(), Rect());  // only unset types
   TestObject a(1), b(2), c(3);
   a.addToDatabase(&db, Rect(0, 0, 10, 10));
   b.addToDatabase(&db, Rect(100, 5, 110, 300));
   c.addToDatabase(&db, Rect(-5, 0, 1, 1));
   EXPECT_EQ(db.computeExtents(), Rect(-50, -50, 110, 300));
   EXPECT_TRUE(db.hasObjectOfType(2));
   EXPECT_FALSE(db.hasObjectOfType(9));

   Vector<DatabaseObject *> all;
   all.push_back(&a);  // replaced, not appended
   db.findObjects(all);
   EXPECT_EQ(toStd(all), (std::vector<DatabaseObject *>{&untyped, &a, &b, &c}));
   Vector<DatabaseObject *> some;
   db.findObjects(isTypeOneOrTwo, some);
   EXPECT_EQ(toStd(some), (std::vector<DatabaseObject *>{&a, &b}));
   db.findObjects((U8)3, some);  // appends
   EXPECT_EQ(toStd(some), (std::vector<DatabaseObject *>{&a, &b, &c}));

   // The types follow a change of type, a removal and a clearing; an area query for a type
   // finds what the change brought.
   b.setObjectTypeNumber(9);
   EXPECT_FALSE(db.hasObjectOfType(2));
   EXPECT_TRUE(db.hasObjectOfType(9));
   Vector<DatabaseObject *> near;
   db.findObjects((U8)9, near, Rect(90, 0, 120, 50));
   EXPECT_EQ(toStd(near), std::vector<DatabaseObject *>{&b});
   TestObject d(9);
   d.addToDatabase(&db, Rect(0, 0, 1, 1));
   b.removeFromDatabase();
   EXPECT_TRUE(db.hasObjectOfType(9));
   d.setObjectTypeNumber(2);
   EXPECT_FALSE(db.hasObjectOfType(9));
   near.clear();
   db.findObjects((U8)9, near, Rect(-1000, -1000, 1000, 1000));
   EXPECT_TRUE(near.empty());
   b.setObjectTypeNumber(9);  // outside the database: counts nothing
   EXPECT_FALSE(db.hasObjectOfType(9));
   EXPECT_TRUE(db.hasObjectOfType(2));
   db.removeEverythingFromDatabase();
   EXPECT_FALSE(db.hasObjectOfType(1));
   EXPECT_FALSE(db.hasObjectOfType(2));
   EXPECT_FALSE(db.hasObjectOfType(0));
}

// Collision searches take the candidates in the order found, so that order is part of what the
// game plays: buckets in cell order, and within a bucket the most recently entered first. An
// object re-entered across a cell boundary is entered anew in every bucket it then covers; a
// change within its cells or of its type leaves its place, and a removal keeps the others'.
TEST(GridDatabase, ResultsComeNewestFirstWithinACellAndInCellOrder)
{
   GridDatabase db;
   TestObject a(1), b(1), c(1), d(1), wide(1);
   a.addToDatabase(&db, Rect(10, 10, 20, 20));
   b.addToDatabase(&db, Rect(30, 10, 40, 20));
   c.addToDatabase(&db, Rect(50, 10, 60, 20));
   d.addToDatabase(&db, Rect(300, 10, 310, 20));  // the next column of cells
   wide.addToDatabase(&db, Rect(100, 10, 400, 20));
   const Rect all(0, 0, 500, 100);
   auto query = [&] {
      Vector<DatabaseObject *> found;
      db.findObjects((U8)1, found, all);
      return toStd(found);
   };
   using List = std::vector<DatabaseObject *>;
   EXPECT_EQ(query(), (List{&wide, &c, &b, &a, &d}));

   a.setExtent(Rect(12, 12, 22, 22));  // same cell: keeps its place
   b.setObjectTypeNumber(1);
   EXPECT_EQ(query(), (List{&wide, &c, &b, &a, &d}));

   a.setExtent(Rect(250, 10, 260, 20));  // now two cells: newest in both
   EXPECT_EQ(query(), (List{&a, &wide, &c, &b, &d}));
   a.setExtent(Rect(10, 10, 20, 20));  // back: newest in the first cell, gone from the second
   EXPECT_EQ(query(), (List{&a, &wide, &c, &b, &d}));

   c.removeFromDatabase();
   EXPECT_EQ(query(), (List{&a, &wide, &b, &d}));
   wide.setExtent(Rect(100, 10, 200, 20));  // leaves the second column: entered anew in the first
   EXPECT_EQ(query(), (List{&wide, &a, &b, &d}));
   TestObject e(1);
   e.addToDatabase(&db, Rect(0, 0, 5, 5));
   EXPECT_EQ(query(), (List{&e, &wide, &a, &b, &d}));
}

TEST(GridDatabase, ExtentChangesRebucketOnlyAcrossCells)
{
   GridDatabase db;
   TestObject o(1);
   o.addToDatabase(&db, Rect(10, 10, 20, 20));
   U32 entries = GridDatabase::getEntryCount();
   o.setExtent(Rect(30, 30, 40, 40));  // same cell
   EXPECT_EQ(o.getExtent(), Rect(30, 30, 40, 40));
   o.setExtent(Rect(250, 250, 300, 300));  // now 2 x 2 cells
   EXPECT_EQ(GridDatabase::getEntryCount(), entries + 3);
   Vector<DatabaseObject *> found;
   db.findObjects((U8)1, found, Rect(280, 280, 290, 290));
   EXPECT_EQ(found.size(), 1u);
   found.clear();
   db.findObjects((U8)1, found, Rect(10, 10, 20, 20));
   EXPECT_TRUE(found.empty());

   TestObject loose(1);
   loose.setExtent(Rect(1, 2, 3, 4));  // outside any database: just stored
   EXPECT_EQ(loose.getExtent(), Rect(1, 2, 3, 4));
}

TEST(GridDatabase, DestructionLeavesNoStaleEntries)
{
   GridDatabase db;
   U32 before = GridDatabase::getEntryCount();
   {
      TestObject o(1);
      o.addToDatabase(&db, Rect(0, 0, 600, 600));
   }
   EXPECT_EQ(GridDatabase::getEntryCount(), before);
   EXPECT_EQ(db.getObjectCount(), 0);
   Vector<DatabaseObject *> found;
   db.findObjects(anyType, found, Rect(0, 0, 1000, 1000));
   EXPECT_TRUE(found.empty());

   TestObject survivor(1);
   {
      GridDatabase inner;
      survivor.addToDatabase(&inner, Rect(0, 0, 1, 1));
   }
   EXPECT_EQ(survivor.getDatabase(), nullptr);

   TestObject a(1), b(1);
   a.addToDatabase(&db, Rect(0, 0, 1, 1));
   b.addToDatabase(&db, Rect(0, 0, 1000, 1));
   db.removeEverythingFromDatabase();
   EXPECT_EQ(a.getDatabase(), nullptr);
   EXPECT_EQ(b.getDatabase(), nullptr);
   EXPECT_EQ(GridDatabase::getEntryCount(), before);

   TestObject copy(b);
   EXPECT_EQ(copy.getDatabase(), nullptr);
   EXPECT_EQ(copy.getExtent(), b.getExtent());
}

TEST(GridDatabase, LineOfSightAgainstCirclesAndPolygons)
{
   GridDatabase db;
   TestObject circle(5, TestObject::Circle);
   circle.centre = Point(100, 100);
   circle.radius = 10;
   circle.addToDatabase(&db, Rect(90, 90, 110, 110));

   F32 t;
   Point n(3, 3);
   // From inside the circle: time 0, normal from the centre toward the start.
   EXPECT_EQ(db.findObjectLOS((U8)5, 0, true, Point(104, 97), Point(200, 200), t, n), &circle);
   EXPECT_EQ(t, 0);
   EXPECT_NEAR(n.x, 0.8f, 1e-6);
   EXPECT_NEAR(n.y, -0.6f, 1e-6);

   // From outside: the surface at x = 90.
   EXPECT_EQ(db.findObjectLOS((U8)5, 0, true, Point(50, 100), Point(150, 101), t, n), &circle);
   EXPECT_NEAR(t, 0.4f, 1e-3);
   EXPECT_NEAR(n.x, -1, 1e-3);

   TestObject wall(2);
   wall.addToDatabase(&db, Rect(200, 0, 220, 300));
   // From inside a polygon only its edges count.
   EXPECT_EQ(db.findObjectLOS((U8)2, 0, true, Point(210, 50), Point(300, 50), t, n), &wall);
   EXPECT_NEAR(t, 10.0f / 90, 1e-6);
   EXPECT_EQ(n, Point(1, 0));

   // Nearest of two
   EXPECT_EQ(db.findObjectLOS(anyType, 0, true, Point(0, 100), Point(300, 100), t, n), &circle);

   // Nothing in the way: time 100, normal untouched
   n = Point(3, 3);
   EXPECT_EQ(db.findObjectLOS(anyType, 0, true, Point(0, 500), Point(300, 500), t, n), nullptr);
   EXPECT_EQ(t, 100);
   EXPECT_EQ(n, Point(3, 3));

   // Collision switched off
   wall.collides = false;
   EXPECT_EQ(db.findObjectLOS((U8)2, 0, true, Point(150, 50), Point(300, 50), t, n), nullptr);
   wall.collides = true;

   // Walls block sight; other kinds do not.
   EXPECT_FALSE(db.pointCanSeePoint(Point(150, 50), Point(300, 50)));
   EXPECT_TRUE(db.pointCanSeePoint(Point(0, 100), Point(150, 100)));
}

// An object whose polygon query answers true with no points is tested by its circle.
TEST(GridDatabase, LineOfSightAsksTheCircleWhenThePolygonIsEmpty)
{
   struct EmptyPolyCircle : DatabaseObject {
      EmptyPolyCircle() { setObjectTypeNumber(5); }
      bool getCollisionPoly(std::vector<Point> &) const override { return true; }
      bool getCollisionCircle(U32, Point &c, F32 &r) const override
      {
         c = Point(100, 100);
         r = 10;
         return true;
      }
   };

   GridDatabase db;
   EmptyPolyCircle o;
   o.addToDatabase(&db, Rect(90, 90, 110, 110));
   F32 t = -1;
   Point n;
   EXPECT_EQ(db.findObjectLOS((U8)5, 0, true, Point(50, 100), Point(150, 100), t, n), &o);
   EXPECT_NEAR(t, 0.4f, 1e-5);
   EXPECT_NEAR(n.x, -1, 1e-5);
   EXPECT_NEAR(n.y, 0, 1e-5);
}

// Random adds, moves and removes, with area and ray queries checked against a brute-force scan
// of every live object. Coordinates run beyond the grid's 32768-unit wrap and below zero.
TEST(GridDatabase, RandomizedAgainstBruteForce)
{
   std::mt19937 rng(20261221);
   auto uni = [&](F32 lo, F32 hi) { return std::uniform_real_distribution<F32>(lo, hi)(rng); };
   // A random point, y drawn first: the order in which function arguments are evaluated differs
   // between compilers (and with it the whole scenario); this is the order g++ took.
   auto randomPoint = [&](F32 lo, F32 hi) {
      F32 y = uni(lo, hi);
      F32 x = uni(lo, hi);
      return Point(x, y);
   };
   auto pick = [&](S32 n) { return std::uniform_int_distribution<S32>(0, n - 1)(rng); };

   auto randomExtent = [&]() {
      F32 x = uni(-20000, 20000), y = uni(-20000, 20000);
      F32 w, h;
      switch(pick(4)) {
         case 0:
            w = uni(0, 5);
            h = uni(0, 5);
            break;  // tiny
         case 1:
            w = uni(0, 600);
            h = uni(0, 600);
            break;  // a few cells
         case 2:
            w = uni(3000, 9000);
            h = uni(0, 50);
            break;  // beyond the wrap
         default:
            w = uni(0, 300);
            h = uni(4000, 6000);
            break;
      }
      return Rect(x, y, x + w, y + h);
   };

   GridDatabase db;
   U32 baseEntries = GridDatabase::getEntryCount();
   std::vector<std::unique_ptr<TestObject>> pool;
   std::set<TestObject *> live;

   auto makeObject = [&]() {
      U8 type = (U8)(1 + pick(3));
      bool circle = pick(3) == 0;
      auto o = std::make_unique<TestObject>(type, circle ? TestObject::Circle : TestObject::Box);
      Rect r = randomExtent();
      if(circle) {
         o->centre = r.getCenter();
         o->radius = std::min(r.getWidth(), r.getHeight()) / 2;
      }
      o->addToDatabase(&db, r);
      live.insert(o.get());
      pool.push_back(std::move(o));
   };

   for(int i = 0; i < 400; i++)
      makeObject();

   S32 areaHits = 0, rayHits = 0, circleHits = 0;

   for(int step = 0; step < 3000; step++) {
      S32 op = pick(10);
      if(op == 0)
         makeObject();
      else if(op == 1 && !live.empty()) {
         auto it = live.begin();
         std::advance(it, pick((S32)live.size()));
         (*it)->removeFromDatabase();
         live.erase(it);
      }
      else if(op <= 3 && !live.empty()) {
         auto it = live.begin();
         std::advance(it, pick((S32)live.size()));
         TestObject *o = *it;
         Rect r = o->getExtent();
         Point d = pick(2) ? randomPoint(-30, 30) : randomPoint(-9000, 9000);
         Rect moved(r.min + d, r.max + d);
         o->centre += d;
         o->setExtent(moved);
      }
      else if(op <= 7) {
         // Area query
         Rect q = randomExtent();
         bool byTest = pick(2);
         U8 type = (U8)(1 + pick(3));
         Vector<DatabaseObject *> found;
         if(byTest)
            db.findObjects(isTypeOneOrTwo, found, q);
         else
            db.findObjects(type, found, q);

         std::multiset<DatabaseObject *> got(found.begin(), found.end());
         std::set<DatabaseObject *> expected;
         for(TestObject *o : live) {
            bool typeOk = byTest ? isTypeOneOrTwo(o->getObjectTypeNumber()) : o->getObjectTypeNumber() == type;
            if(typeOk && q.intersects(o->getExtent()))
               expected.insert(o);
         }
         ASSERT_EQ(got.size(), found.size());
         for(DatabaseObject *o : got)
            ASSERT_EQ(got.count(o), 1u) << "found twice at step " << step;
         ASSERT_EQ(std::set<DatabaseObject *>(got.begin(), got.end()), expected) << "step " << step;
         areaHits += !expected.empty();
      }
      else {
         // Ray query
         Point a = randomPoint(-20000, 20000);
         Point b = a + randomPoint(-6000, 6000);
         F32 t = -1;
         Point n;
         DatabaseObject *hit = db.findObjectLOS(anyType, 0, true, a, b, t, n);

         F32 bestT = 100;
         std::vector<std::pair<F32, DatabaseObject *>> hits;
         Rect span(a, b);
         for(TestObject *o : live) {
            if(!span.intersects(o->getExtent()))
               continue;
            std::vector<Point> poly;
            F32 ot;
            Point on;
            if(o->getCollisionPoly(poly)) {
               if(segmentIntersectsPolygon(poly, a, b, true, ot, on))
                  hits.push_back({ot, o});
            }
            else {
               Point off = a - o->centre;
               Point d = b - a;
               if(off.len() <= o->radius)
                  hits.push_back({0, o});
               else if(findLowestRootInInterval(d.dot(d), 2 * off.dot(d), off.dot(off) - o->radius * o->radius, 1, ot))
                  hits.push_back({ot, o});
            }
         }
         for(auto &h : hits)
            bestT = std::min(bestT, h.first);
         if(hits.empty()) {
            ASSERT_EQ(hit, nullptr) << "step " << step;
            ASSERT_EQ(t, 100);
         }
         else {
            ASSERT_NE(hit, nullptr) << "step " << step;
            ASSERT_EQ(t, bestT) << "step " << step;
            bool hitIsBest = false;
            for(auto &h : hits)
               if(h.second == hit && h.first == bestT)
                  hitIsBest = true;
            ASSERT_TRUE(hitIsBest);
            rayHits++;
            circleHits += static_cast<TestObject *>(hit)->shape == TestObject::Circle;
            ASSERT_NEAR(n.len(), 1, 1e-4);
         }
      }

      // The bucket entries match the live objects' cell ranges exactly.
      if(step % 100 == 0) {
         U32 cells = 0;
         for(TestObject *o : live)
            cells += cellsOf(o->getExtent());
         ASSERT_EQ(GridDatabase::getEntryCount() - baseEntries, cells);
         ASSERT_EQ(db.getObjectCount(), (S32)live.size());
      }
   }
   // The scenario really exercises both kinds of query.
   EXPECT_GT(areaHits, 100);
   EXPECT_GT(rayHits, 50);
   EXPECT_GT(circleHits, 5);
}

// A plain model of the grid's buckets for the tests that compare query order: per key (a cell,
// or a bucket where cells wrap), the objects entered there, oldest first. A query is expected to
// give each key of the box in order, newest first in each, every object once at its first hit.
using BucketKey = std::pair<S32, S32>;
/// The cells of the box, column by column: a query's keys where no cell wraps.
static std::vector<BucketKey> cellKeysOf(const Rect &r)
{
   std::vector<BucketKey> cells;
   for(S32 x = GridDatabase::cellOf(r.min.x); x <= GridDatabase::cellOf(r.max.x); x++)
      for(S32 y = GridDatabase::cellOf(r.min.y); y <= GridDatabase::cellOf(r.max.y); y++)
         cells.push_back({x, y});
   return cells;
}
struct BucketModel {
   explicit BucketModel(std::function<std::vector<BucketKey>(const Rect &)> keys) : keysOf(std::move(keys)) {}

   std::function<std::vector<BucketKey>(const Rect &)> keysOf;
   std::map<BucketKey, std::vector<TestObject *>> lists;
   std::vector<std::unique_ptr<TestObject>> pool;
   std::vector<TestObject *> live;

   void enter(TestObject *o, const Rect &r)
   {
      for(const BucketKey &key : keysOf(r))
         lists[key].push_back(o);
   }
   void leave(TestObject *o, const Rect &r)
   {
      for(const BucketKey &key : keysOf(r)) {
         auto &list = lists[key];
         list.erase(std::find(list.begin(), list.end(), o));
      }
   }
   void add(GridDatabase &db, U8 type, const Rect &r)
   {
      pool.push_back(std::make_unique<TestObject>(type));
      TestObject *o = pool.back().get();
      o->addToDatabase(&db, r);
      enter(o, r);
      live.push_back(o);
   }
   void remove(TestObject *o)
   {
      leave(o, o->getExtent());
      o->removeFromDatabase();
      live.erase(std::find(live.begin(), live.end(), o));
   }
   /// Moves the object, entering it anew where its keys change (as the database does when its cells do).
   void move(TestObject *o, const Rect &moved, bool keysChange)
   {
      if(keysChange) {
         leave(o, o->getExtent());
         enter(o, moved);
      }
      o->setExtent(moved);
   }
   /// Queries the database by a test (kind 0), of a type (1) or of every other type (2) and
   /// returns what it found beside what the model expects.
   std::pair<std::vector<DatabaseObject *>, std::vector<DatabaseObject *>>
   query(GridDatabase &db, const Rect &q, S32 kind, U8 type, TestFunc test = isTypeOneOrTwo)
   {
      auto matches = [&](U8 t) { return kind == 0 ? test(t) : kind == 1 ? t == type : t != type; };
      Vector<DatabaseObject *> found;
      if(kind == 0)
         db.findObjects(test, found, q);
      else if(kind == 1)
         db.findObjects(type, found, q);
      else
         db.findObjectsNotOfType(type, found, q);
      std::vector<DatabaseObject *> expected;
      for(const BucketKey &key : keysOf(q)) {
         const auto &list = lists[key];
         for(auto it = list.rbegin(); it != list.rend(); ++it)
            if(matches((*it)->getObjectTypeNumber()) && q.intersects((*it)->getExtent()) &&
               std::find(expected.begin(), expected.end(), *it) == expected.end())
               expected.push_back(*it);
      }
      return {toStd(found), expected};
   }
};

// Crowded cells, as packed ships make them: objects that move a little inside their cells while
// others before them in the same buckets leave, change type or cross into other cells. Every
// query (by a test, of a type, of every type but one) must give exactly what a plain model of the
// buckets gives (cell order; newest first in a cell; an object that changes cells entered anew in
// each), so that collision searches, which take the last of equally early hits, keep their
// results; and the list of all objects keeps each one's current type beside it.
TEST(GridDatabase, CrowdedCellsAgreeWithAModelOfTheBuckets)
{
   std::mt19937 rng(4545);
   auto uni = [&](F32 lo, F32 hi) { return std::uniform_real_distribution<F32>(lo, hi)(rng); };
   auto pick = [&](S32 n) { return std::uniform_int_distribution<S32>(0, n - 1)(rng); };
   const F32 side = 1024;  // 4 x 4 cells
   auto randomExtent = [&] {
      F32 x = uni(0, side - 320), y = uni(0, side - 320);
      F32 w = pick(4) ? uni(0, 60) : uni(0, 300);
      F32 h = pick(4) ? uni(0, 60) : uni(0, 300);
      return Rect(x, y, x + w, y + h);
   };

   GridDatabase db;
   BucketModel model(cellKeysOf);  // per cell
   auto add = [&] {
      const U8 type = U8(1 + pick(3));
      model.add(db, type, randomExtent());
   };
   std::vector<TestObject *> &live = model.live;
   for(int i = 0; i < 300; i++)
      add();

   S32 compared = 0;
   for(int step = 0; step < 4000; step++) {
      const S32 op = pick(20);
      TestObject *o = live.empty() ? nullptr : live[size_t(pick(S32(live.size())))];
      if(op == 0 || !o)
         add();
      else if(op == 1)
         model.remove(o);
      else if(op == 2)
         o->setObjectTypeNumber(U8(1 + pick(3)));
      else if(op <= 12) {
         Rect old = o->getExtent();
         Point d = pick(8) ? Point(uni(-4, 4), uni(-4, 4)) : Point(uni(-300, 300), uni(-300, 300));
         Rect moved(old.min + d, old.max + d);
         if(moved.min.x < 0 || moved.min.y < 0 || moved.max.x >= side || moved.max.y >= side)
            continue;
         model.move(o, moved, cellKeysOf(moved) != cellKeysOf(old));
      }
      else {
         Rect q = randomExtent();
         const S32 kind = pick(3);  // by a test, of a type, of any other type
         const U8 type = U8(1 + pick(3));
         auto [found, expected] = model.query(db, q, kind, type);
         ASSERT_EQ(found, expected) << "step " << step;
         compared += expected.size() > 5;
      }
      // The list of all objects holds the live ones, each with its current type beside it.
      ASSERT_EQ(db.getObjectCount(), S32(live.size())) << "step " << step;
      for(S32 i = 0; i < db.getObjectCount(); i++)
         ASSERT_EQ(db.getObjectTypeByIndex(i), db.getObjectByIndex(i)->getObjectTypeNumber()) << "step " << step;
   }
   EXPECT_GT(compared, 200);  // crowded queries, not empty ones
}

// The same order across the wrap: objects far apart whose cells share buckets (centres 32768
// units apart), objects wide enough to span half the table or all of it, and extents whose
// corners were given the wrong way round (left as they are, since a database takes any box).
// A query must give what a plain model of the walk gives: each cell of the query's clipped
// range in order, its bucket newest first, every object once at its first hit.
TEST(GridDatabase, FarWideAndReversedObjectsKeepTheWalksOrderAcrossTheWrap)
{
   std::mt19937 rng(32768);
   auto uni = [&](F32 lo, F32 hi) { return std::uniform_real_distribution<F32>(lo, hi)(rng); };
   auto pick = [&](S32 n) { return std::uniform_int_distribution<S32>(0, n - 1)(rng); };
   const S32 rowCount = GridDatabase::BucketRowCount;
   const F32 wrap = F32(rowCount << GridDatabase::BucketWidthBitShift);  // 32768
   auto randomExtent = [&] {
      // Near one of two spots, give or take a wrap or two, so that far cells share buckets.
      const Point spot = pick(2) ? Point(-300, 900) : Point(20000, -7000);
      const F32 x = spot.x + F32(pick(5) - 2) * wrap + uni(-150, 150);
      const F32 y = spot.y + F32(pick(3) - 1) * wrap + uni(-150, 150);
      F32 w = uni(0, 120), h = uni(0, 120);
      switch(pick(8)) {
         case 0:
            w = uni(10000, 40000);  // 40 to 160 cells: up to the whole table and beyond
            break;
         case 1: h = uni(10000, 40000); break;
         case 2:
            w = uni(0, 700);
            h = uni(0, 700);
            break;
         default: break;
      }
      Rect r(x, y, x + w, y + h);
      if(pick(10) == 0)
         std::swap(r.min.x, r.max.x);  // reversed, within a cell or across cells
      if(pick(10) == 0)
         std::swap(r.min.y, r.max.y);
      return r;
   };
   struct Cells {
      S32 minX, minY, maxX, maxY;
   };
   auto clippedCells = [&](const Rect &r) {
      Cells c{GridDatabase::cellOf(r.min.x), GridDatabase::cellOf(r.min.y), GridDatabase::cellOf(r.max.x),
              GridDatabase::cellOf(r.max.y)};
      if(U32(c.maxX - c.minX) >= U32(rowCount))
         c.maxX = c.minX + rowCount - 1;
      if(U32(c.maxY - c.minY) >= U32(rowCount))
         c.maxY = c.minY + rowCount - 1;
      return c;
   };
   auto bucketsOf = [&](const Rect &r) {
      std::vector<std::pair<S32, S32>> buckets;
      Cells c = clippedCells(r);
      for(S32 x = c.minX; x <= c.maxX; x++)
         for(S32 y = c.minY; y <= c.maxY; y++)
            buckets.push_back({x & (rowCount - 1), y & (rowCount - 1)});
      return buckets;
   };
   auto sameCells = [&](const Rect &a, const Rect &b) {
      return GridDatabase::cellOf(a.min.x) == GridDatabase::cellOf(b.min.x) &&
         GridDatabase::cellOf(a.min.y) == GridDatabase::cellOf(b.min.y) &&
         GridDatabase::cellOf(a.max.x) == GridDatabase::cellOf(b.max.x) &&
         GridDatabase::cellOf(a.max.y) == GridDatabase::cellOf(b.max.y);
   };

   GridDatabase db;
   BucketModel model(bucketsOf);  // per bucket
   auto add = [&] {
      const U8 type = U8(1 + pick(3));
      model.add(db, type, randomExtent());
   };
   std::vector<TestObject *> &live = model.live;
   for(int i = 0; i < 250; i++)
      add();

   S32 compared = 0;
   for(int step = 0; step < 3000; step++) {
      const S32 op = pick(20);
      TestObject *o = live.empty() ? nullptr : live[size_t(pick(S32(live.size())))];
      if(op == 0 || !o)
         add();
      else if(op == 1)
         model.remove(o);
      else if(op == 2)
         o->setObjectTypeNumber(U8(1 + pick(3)));
      else if(op <= 10) {
         // A small step (mostly within its cells, changing only its lanes) or a new place.
         Rect old = o->getExtent();
         Rect moved = old;
         if(pick(4)) {
            Point d(uni(-40, 40), uni(-40, 40));
            moved.min += d;
            moved.max += d;
         }
         else
            moved = randomExtent();
         model.move(o, moved, !sameCells(moved, old));
      }
      else {
         Rect q = randomExtent();
         const S32 kind = pick(3);  // by a test, of a type, of any other type
         const U8 type = U8(1 + pick(3));
         auto [found, expected] = model.query(db, q, kind, type);
         ASSERT_EQ(found, expected) << "step " << step;
         compared += expected.size() >= 3;
      }
   }
   EXPECT_GT(compared, 100);  // queries that found several, not only empty ones
}

bool isTypeTwo(U8 t)
{
   return t == 2;
}

bool isTypeTwoOrFour(U8 t)
{
   return t == 2 || t == 4;
}

bool isTypeFour(U8 t)
{
   return t == 4;
}

// Wall pieces (type 2) form a layer of their own, which a query passes over when it cannot find
// one, and a query of their type alone passes over the rest. Objects change between the layers
// (and keep their places in each bucket's order), the only objects of type 4 come and go, and
// every query, by a test, of a type or of every type but one, must give what the plain model of
// the buckets gives.
TEST(GridDatabase, QueriesPassOverOnlyTheLayersWhereNothingCanPass)
{
   std::mt19937 rng(2024);
   auto uni = [&](F32 lo, F32 hi) { return std::uniform_real_distribution<F32>(lo, hi)(rng); };
   auto pick = [&](S32 n) { return std::uniform_int_distribution<S32>(0, n - 1)(rng); };
   const F32 side = 768;  // 3 x 3 cells
   auto randomExtent = [&] {
      F32 x = uni(0, side - 200), y = uni(0, side - 200);
      return Rect(x, y, x + uni(0, 200), y + uni(0, 200));
   };
   const TestFunc tests[] = {isTypeTwo, isTypeTwoOrFour, isTypeFour, isTypeOneOrTwo, anyType};
   const U8 types[] = {1, 2, 4};

   GridDatabase db;
   BucketModel model(cellKeysOf);
   std::vector<TestObject *> &live = model.live;
   // Each query kind once before anything is stored, then with walls only, then with the rest.
   auto compareAll = [&](const char *when) {
      SCOPED_TRACE(when);
      const Rect q(0, 0, side, side);
      for(TestFunc test : tests)
         EXPECT_EQ(model.query(db, q, 0, 0, test).first, model.query(db, q, 0, 0, test).second);
      for(U8 type : types)
         for(S32 kind = 1; kind <= 2; kind++) {
            auto [found, expected] = model.query(db, q, kind, type);
            EXPECT_EQ(found, expected) << "kind " << kind << " type " << int(type);
         }
   };
   compareAll("empty");
   for(int i = 0; i < 40; i++)
      model.add(db, 2, randomExtent());
   compareAll("walls only");
   for(int i = 0; i < 80; i++)
      model.add(db, 1, randomExtent());
   compareAll("walls and others");

   S32 withFour = 0, withoutFour = 0, crossed = 0;
   for(int step = 0; step < 3000; step++) {
      const S32 op = pick(16);
      TestObject *o = live.empty() ? nullptr : live[size_t(pick(S32(live.size())))];
      const S32 fours =
         S32(std::count_if(live.begin(), live.end(), [](TestObject *l) { return l->getObjectTypeNumber() == 4; }));
      if(op == 0 || !o)
         model.add(db, types[pick(2)], randomExtent());
      else if(op == 1 && fours == 0)
         model.add(db, 4, randomExtent());  // the only one of its type
      else if(op == 1) {
         // The type goes again: its last object leaves or changes layer or type.
         TestObject *four =
            *std::find_if(live.begin(), live.end(), [](TestObject *l) { return l->getObjectTypeNumber() == 4; });
         if(pick(3) == 0)
            model.remove(four);
         else {
            const U8 type = types[pick(2)];
            crossed += type == 2;
            four->setObjectTypeNumber(type);
         }
      }
      else if(op == 2)
         model.remove(o);
      else if(op <= 4) {
         const U8 type = o->getObjectTypeNumber() == 4 ? 4 : types[pick(2)];
         crossed += (o->getObjectTypeNumber() == 2) != (type == 2);
         o->setObjectTypeNumber(type);
      }
      else if(op <= 9) {
         Rect old = o->getExtent();
         Point d = pick(4) ? Point(uni(-8, 8), uni(-8, 8)) : Point(uni(-200, 200), uni(-200, 200));
         Rect moved(old.min + d, old.max + d);
         if(moved.min.x < 0 || moved.min.y < 0 || moved.max.x >= side || moved.max.y >= side)
            continue;
         model.move(o, moved, cellKeysOf(moved) != cellKeysOf(old));
      }
      else {
         const Rect q = randomExtent();
         const S32 kind = pick(3);
         const U8 type = types[pick(3)];
         const TestFunc test = tests[pick(5)];
         auto [found, expected] = model.query(db, q, kind, type, test);
         ASSERT_EQ(found, expected) << "step " << step << " kind " << kind;
         (fours ? withFour : withoutFour)++;
      }
   }
   compareAll("at the end");
   // The other layer holding objects of one type only, then none.
   for(size_t i = live.size(); i-- > 0;)
      if(live[i]->getObjectTypeNumber() != 2)
         model.remove(live[i]);
   model.add(db, 4, randomExtent());
   model.add(db, 4, randomExtent());
   compareAll("walls and fours");
   model.remove(live.back());
   live.back()->setObjectTypeNumber(2);
   compareAll("walls only again");
   // Both states of the type that comes and goes were queried, and entries crossed layers.
   EXPECT_GT(withFour, 100);
   EXPECT_GT(withoutFour, 100);
   EXPECT_GT(crossed, 100);
}

// A bucket too big for its entries' links (more than 65535 entries) is walked whole, and gets its
// links again when it shrinks below that: queries of one layer give what a plain walk gives
// before, while and after.
TEST(GridDatabase, ABucketTooBigForItsLinksIsWalkedWhole)
{
   BucketModel model([](const Rect &) { return std::vector<BucketKey>{{0, 0}}; });  // all in cell (0, 0)
   GridDatabase db;  // emptied at once before the objects go (one by one would take long)
   std::vector<TestObject *> &live = model.live;
   auto compare = [&](const char *when) {
      SCOPED_TRACE(when);
      const Rect q(98.5f, 98.5f, 103, 103);  // a few of them (the walk still passes them all)
      for(TestFunc test : {isTypeTwo, isTypeOneOrTwo})
         EXPECT_EQ(model.query(db, q, 0, 0, test).first, model.query(db, q, 0, 0, test).second);
      for(S32 kind = 1; kind <= 2; kind++) {
         auto [found, expected] = model.query(db, q, kind, 2);
         EXPECT_EQ(found, expected) << "kind " << kind;
      }
   };
   const S32 limit = 0xFFFF;
   for(S32 i = 0; i < limit - 2; i++) {
      const F32 x = F32(i % 250), y = F32(i / 250 % 250);
      model.add(db, i % 7 == 0 ? 2 : 1, Rect(x, y, x + 1, y + 1));
   }
   compare("just below the size");
   for(S32 i = 0; i < 6; i++)
      model.add(db, i % 2 ? 2 : 1, Rect(100.5f, 100.5f, 101, 101));
   compare("above it");
   live[size_t(250 * 100 + 100)]->setObjectTypeNumber(2);  // changes layer in the big bucket
   compare("above it, after a change of layer");
   for(S32 i = 0; i < 6; i++)
      model.remove(live.back());  // the newest: the bucket shrinks below the size
   compare("below it again");
   live[size_t(250 * 101 + 101)]->setObjectTypeNumber(1);
   model.remove(live[size_t(250 * 100 + 101)]);
   compare("below it, after changes");
}

// Dense buckets as a crowd of ships makes them: the level's wall pieces entered first, then many
// movers above them, some spanning one cell, some several (more than the four buckets whose places
// an object keeps), which step within their cells, cross into the next cell, leave from the middle
// of their buckets, come back and change type (to a wall piece and back). After every change each
// kind of query gives what the plain model of the buckets gives, and the live entries are those
// of the model. Emptied at once and filled with a few, the buckets give only the new ones.
TEST(GridDatabase, DenseBucketsOfMoversAboveWallsAgreeWithTheModel)
{
   struct Case {
      const char *name;
      S32 walls, movers;
      F32 bigSide;  // the side of the movers that span several cells
   };
   const Case cases[] = {
      {"no walls", 0, 160, 300},
      {"walls below movers", 60, 160, 300},
      {"walls below wide movers", 60, 120, 700},  // up to 4 x 4 cells
      {"few walls, many movers", 5, 400, 520},
   };
   const TestFunc tests[] = {isTypeTwo, isTypeOneOrTwo, anyType};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      std::mt19937 rng(U32(c.walls * 1000 + c.movers));
      auto uni = [&](F32 lo, F32 hi) { return std::uniform_real_distribution<F32>(lo, hi)(rng); };
      auto pick = [&](S32 n) { return std::uniform_int_distribution<S32>(0, n - 1)(rng); };
      const F32 side = 1024;  // 4 x 4 cells, most movers in the middle four
      auto moverExtent = [&] {
         const F32 size = pick(4) ? uni(5, 50) : uni(50, c.bigSide);
         const F32 x = uni(200, 560), y = uni(200, 560);
         return Rect(x, y, std::min(x + size, side - 1), std::min(y + size, side - 1));
      };
      GridDatabase db;
      BucketModel model(cellKeysOf);
      std::vector<TestObject *> &live = model.live;
      const U32 entriesBefore = GridDatabase::getEntryCount();
      auto modelEntries = [&] {
         size_t n = 0;
         for(const auto &[key, list] : model.lists)
            n += list.size();
         return U32(n);
      };
      for(S32 i = 0; i < c.walls; i++) {
         const F32 x = uni(0, side - 300), y = uni(0, side - 300);
         model.add(db, 2, Rect(x, y, x + uni(1, 300), y + uni(1, 300)));
      }
      for(S32 i = 0; i < c.movers; i++)
         model.add(db, U8(pick(2) ? 1 : 3), moverExtent());

      S32 compared = 0, crossed = 0, left = 0;
      for(S32 step = 0; step < 2500; step++) {
         const S32 op = pick(24);
         // Mostly a mover (one entered after the walls), anywhere in its buckets; now and then any.
         TestObject *o = nullptr;
         const S32 movers = S32(live.size()) - c.walls;
         if(movers > 0 && pick(8))
            o = live[size_t(c.walls + pick(movers))];
         else if(!live.empty())
            o = live[size_t(pick(S32(live.size())))];
         if(!o || op == 0)
            model.add(db, U8(pick(2) ? 1 : 3), moverExtent());
         else if(op <= 2) {
            model.remove(o);
            left++;
         }
         else if(op == 3)
            o->setObjectTypeNumber(o->getObjectTypeNumber() == 2 ? 1 : U8(pick(3) ? 3 : 2));
         else if(op <= 15) {
            const Rect old = o->getExtent();
            // Mostly a step; now and then one that crosses the nearest cell boundary.
            Point d(uni(-3, 3), uni(-3, 3));
            if(pick(3) == 0) {
               const F32 toEdge = 256 - std::fmod(old.max.x, 256.0f) + 0.5f;
               d.x = pick(2) ? toEdge : -(std::fmod(old.min.x, 256.0f) + 0.5f);
            }
            Rect moved(old.min + d, old.max + d);
            if(moved.min.x < 0 || moved.min.y < 0 || moved.max.x >= side || moved.max.y >= side)
               continue;
            const bool cellsChange = cellKeysOf(moved) != cellKeysOf(old);
            crossed += cellsChange;
            model.move(o, moved, cellsChange);
         }
         else {
            const Rect q = pick(3) ? moverExtent() : Rect(0, 0, side, side);
            const S32 kind = pick(3);
            const U8 type = U8(1 + pick(3));
            auto [found, expected] = model.query(db, q, kind, type, tests[pick(3)]);
            ASSERT_EQ(found, expected) << "step " << step << " kind " << kind;
            compared += expected.size() > 10;
         }
         ASSERT_EQ(GridDatabase::getEntryCount() - entriesBefore, modelEntries()) << "step " << step;
      }
      EXPECT_GT(compared, 100);
      EXPECT_GT(crossed, 300);
      EXPECT_GT(left, 100);

      // Emptied at once, then a few again where many were: only those are found.
      db.removeEverythingFromDatabase();
      model.lists.clear();
      live.clear();
      for(S32 i = 0; i < 3; i++)
         model.add(db, 1, Rect(300 + F32(i), 300, 310 + F32(i), 310));
      for(TestFunc test : tests) {
         auto [found, expected] = model.query(db, Rect(0, 0, side, side), 0, 0, test);
         EXPECT_EQ(found, expected);
      }
   }
}

namespace {

U32 bitsOf(F32 v)
{
   U32 bits;
   std::memcpy(&bits, &v, sizeof bits);
   return bits;
}

// The line of sight done plainly: the area query's objects for the ray's box, in the order it
// gives them, each tested in turn, the first of the earliest hits kept.
DatabaseObject *plainLineOfSight(const Vector<DatabaseObject *> &candidates, bool polygonFormat, const Point &a,
                                 const Point &b, F32 &time, Point &normal)
{
   time = 100;
   DatabaseObject *best = nullptr;
   Point bestNormal;
   const Point d = b - a;
   for(DatabaseObject *object : candidates) {
      if(!object->isCollisionEnabled())
         continue;
      std::vector<Point> poly;
      Point centre;
      F32 radius, t;
      Point n;
      if(object->getCollisionPoly(poly) && !poly.empty()) {
         if(!segmentIntersectsPolygon(poly, a, b, polygonFormat, t, n))
            continue;
      }
      else if(object->getCollisionCircle(0, centre, radius)) {
         const Point off = a - centre;
         if(off.len() <= radius)
            t = 0;
         else if(!findLowestRootInInterval(d.dot(d), 2 * off.dot(d), off.dot(off) - radius * radius, 1, t))
            continue;
         n = a + d * t - centre;
      }
      else
         continue;
      if(t < time) {
         time = t;
         best = object;
         bestNormal = n;
      }
   }
   if(best) {
      bestNormal.normalize();
      normal = bestNormal;
   }
   return best;
}

bool isTypeOneOrThree(U8 t)
{
   return t == 1 || t == 3;
}

}  // namespace

// Crowds of objects in a few cells (most of them points no ray can hit, as bullets are), boxes
// and outlines spanning several cells, shared circles and edges (ties), with rays along edges,
// of no length and at coordinates far beyond the grid's wrap: the line of sight gives exactly
// what testing the area query's objects in its order gives, bit for bit, and its hit is the
// earliest of every object whose extent the ray's box overlaps.
TEST(GridDatabase, LineOfSightAgreesWithAPlainScanOfTheAreaQuery)
{
   struct Scene {
      const char *name;
      F32 origin;  // where the crowd lies
      F32 spread;  // how far it reaches
   } scenes[] = {
      {"near the origin", 0, 700}, {"across the wrap", 32768 - 300, 700},   {"below zero", -5000, 600},
      {"far out", 3e6f, 1500},     {"beyond the 32-bit cells", 3e9f, 8000},
   };
   for(const Scene &scene : scenes) {
      SCOPED_TRACE(scene.name);
      std::mt19937 rng(4511);
      auto uni = [&](F32 lo, F32 hi) { return std::uniform_real_distribution<F32>(lo, hi)(rng); };
      auto pick = [&](S32 n) { return std::uniform_int_distribution<S32>(0, n - 1)(rng); };
      // Coordinates on a coarse lattice now and then, so that edges, centres and rays coincide.
      auto coord = [&](F32 lo, F32 hi) {
         F32 v = uni(lo, hi);
         return pick(3) == 0 ? scene.origin + std::round((v - scene.origin) / 16) * 16 : v;
      };
      const F32 lo = scene.origin - scene.spread, hi = scene.origin + scene.spread;

      GridDatabase db;
      std::vector<std::unique_ptr<TestObject>> pool;
      std::vector<TestObject *> live;
      auto add = [&]() {
         const S32 kind = pick(10);
         const U8 type = U8(1 + pick(3));
         Point p(coord(lo, hi), coord(lo, hi));
         std::unique_ptr<TestObject> o;
         Rect extent;
         if(kind < 5) {  // a point with no shape
            o = std::make_unique<TestObject>(type, TestObject::None);
            extent = Rect(p, p);
         }
         else if(kind < 8) {  // a circle, some sharing a centre and radius with the last one
            o = std::make_unique<TestObject>(type, TestObject::Circle);
            if(pick(3) == 0 && !live.empty() && live.back()->shape == TestObject::Circle) {
               o->centre = live.back()->centre;
               o->radius = live.back()->radius;
            }
            else {
               o->centre = p;
               o->radius = pick(2) ? 24 : uni(1, 300);
            }
            extent = Rect(o->centre - Point(o->radius, o->radius), o->centre + Point(o->radius, o->radius));
         }
         else {  // a box, or a triangle, over one cell or several
            o = std::make_unique<TestObject>(type, TestObject::Box);
            const F32 w = pick(2) ? 16 * F32(1 + pick(4)) : uni(0, 900), h = pick(2) ? 16 : uni(0, 900);
            extent = Rect(p, p + Point(w, h));
            if(pick(2))
               o->outline = {p, p + Point(w, 0), p + Point(w / 2, h)};
         }
         o->collides = pick(12) != 0;
         o->addToDatabase(&db, extent);
         live.push_back(o.get());
         pool.push_back(std::move(o));
      };
      for(int i = 0; i < 600; i++)
         add();

      S32 hits = 0, ties = 0;
      for(int step = 0; step < 4000; step++) {
         if(step % 8 == 0 && !live.empty()) {  // moves and removals reorder the buckets
            const S32 at = pick(S32(live.size()));
            TestObject *o = live[at];
            if(pick(3) == 0) {
               o->removeFromDatabase();
               live.erase(live.begin() + at);
               add();
            }
            else {
               const Point by(uni(-300, 300), uni(-300, 300));
               o->centre += by;
               o->outline.clear();
               o->setExtent(Rect(o->getExtent().min + by, o->getExtent().max + by));
            }
         }

         Point a(coord(lo, hi), coord(lo, hi)), b;
         switch(pick(6)) {
            case 0:
               b = a;  // no length
               break;
            case 1:
               b = Point(coord(lo, hi), a.y);  // level: along the lattice's edges now and then
               break;
            case 2: b = Point(a.x, coord(lo, hi)); break;
            case 3:
               b = a + Point(uni(-20, 20), uni(-20, 20));  // a bullet's step
               break;
            default: b = Point(coord(lo, hi), coord(lo, hi)); break;
         }
         const bool polygonFormat = pick(4) != 0;
         const S32 query = pick(3);  // every type, two types by a test, one type
         const U8 type = U8(1 + pick(3));

         F32 t = -1;
         Point n(7, 7);
         Vector<DatabaseObject *> candidates;
         DatabaseObject *hit;
         if(query == 0) {
            hit = db.findObjectLOS(anyType, 0, polygonFormat, a, b, t, n);
            db.findObjects(anyType, candidates, Rect(a, b));
         }
         else if(query == 1) {
            hit = db.findObjectLOS(isTypeOneOrThree, 0, polygonFormat, a, b, t, n);
            db.findObjects(isTypeOneOrThree, candidates, Rect(a, b));
         }
         else {
            hit = db.findObjectLOS(type, 0, polygonFormat, a, b, t, n);
            db.findObjects(type, candidates, Rect(a, b));
         }
         F32 plainT = -1;
         Point plainN(7, 7);
         DatabaseObject *plainHit = plainLineOfSight(candidates, polygonFormat, a, b, plainT, plainN);
         ASSERT_EQ(hit, plainHit) << "step " << step;
         ASSERT_EQ(bitsOf(t), bitsOf(plainT)) << "step " << step;
         ASSERT_EQ(bitsOf(n.x), bitsOf(plainN.x)) << "step " << step;
         ASSERT_EQ(bitsOf(n.y), bitsOf(plainN.y)) << "step " << step;

         // Every stored object whose extent the ray's box overlaps, each alone: none earlier.
         S32 atBest = 0;
         for(TestObject *o : live) {
            const bool passes = query == 0 ? true
               : query == 1                ? isTypeOneOrThree(o->getObjectTypeNumber())
                                           : o->getObjectTypeNumber() == type;
            if(!passes || !Rect(a, b).intersects(o->getExtent()))
               continue;
            Vector<DatabaseObject *> alone;
            alone.push_back(o);
            F32 ot;
            Point on;
            if(plainLineOfSight(alone, polygonFormat, a, b, ot, on)) {
               ASSERT_GE(ot, t) << "step " << step;
               atBest += ot == t;
            }
         }
         hits += hit != nullptr;
         ties += atBest > 1;
      }
      // The scenes really meet objects, and objects at the same time.
      EXPECT_GT(hits, 400);
      EXPECT_GT(ties, 10);
   }
}
