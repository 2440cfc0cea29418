// Walls: line and polygon wall lines, wall records and the Barriers they build, the extended end
// points, invalid barriers, the outline of all walls against an independent polygon library, and
// the wall records as a client receives them.
#include "objects/LevelItemsTestGame.h"

#include "core/geom/GeomUtils.h"
#include "net/BitStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace Orv;
using namespace Wexor;

namespace {

class WallsTest : public ::testing::Test {
protected:
   GameSettings settings;
   LevelItemsTestGame server{&settings, true, false};

   std::vector<Barrier *> barriers() { return objectsOfType<Barrier>(server.getGameObjDatabase(), BarrierType); }
   void load(const std::string &lines) { server.parseLevelLines("GameType\nGridSize 10\n" + lines, server.getGameObjDatabase(), false, "walls"); }
};

void expectNear(const Point &a, const Point &b, const char *what)
{
   SCOPED_TRACE(what);
   EXPECT_NEAR(a.x, b.x, 0.001);
   EXPECT_NEAR(a.y, b.y, 0.001);
}

}  // namespace

TEST(WallEndPoints, StraightRightAngledAndClosedLines)
{
   // A straight continuation adds nothing.
   std::vector<Point> ends = constructBarrierEndPoints({Point(0, 0), Point(100, 0), Point(200, 0)}, 50);
   ASSERT_EQ(ends.size(), 4u);
   expectNear(ends[0], Point(0, 0), "start");
   expectNear(ends[1], Point(100, 0), "corner, first segment");
   expectNear(ends[2], Point(100, 0), "corner, second segment");
   expectNear(ends[3], Point(200, 0), "end");

   // A right angle at width 50 extends both ends meeting at the corner by 24.99.
   ends = constructBarrierEndPoints({Point(0, 0), Point(100, 0), Point(100, 100)}, 50);
   ASSERT_EQ(ends.size(), 4u);
   expectNear(ends[0], Point(0, 0), "open start");
   expectNear(ends[1], Point(124.99f, 0), "first segment at the corner");
   expectNear(ends[2], Point(100, -24.99f), "second segment at the corner");
   expectNear(ends[3], Point(100, 100), "open end");

   // A closed square: the first and last segments meet at the shared corner too.
   ends = constructBarrierEndPoints({Point(0, 0), Point(100, 0), Point(100, 100), Point(0, 100), Point(0, 0)}, 50);
   ASSERT_EQ(ends.size(), 8u);
   expectNear(ends[0], Point(-24.99f, 0), "first segment reaches back");
   expectNear(ends[7], Point(0, -24.99f), "last segment reaches on");

   EXPECT_TRUE(constructBarrierEndPoints({Point(3, 4)}, 50).empty());
}

TEST_F(WallsTest, StraightLineWallGivesTwoSegmentBarriers)
{
   load("BarrierMaker 40 0 0 10 0 20 0 20 0\n");   // the repeated point is dropped
   std::vector<Barrier *> walls = barriers();
   ASSERT_EQ(walls.size(), 2u);
   std::sort(walls.begin(), walls.end(),
             [](Barrier *a, Barrier *b) { return a->getPoints()[0].x < b->getPoints()[0].x; });
   for(S32 i = 0; i < 2; i++) {
      SCOPED_TRACE(i);
      Barrier *barrier = walls[i];
      EXPECT_FALSE(barrier->isSolid());
      EXPECT_EQ(barrier->getWidth(), 40);
      // Not extended: each runs exactly from one point of the line to the next.
      EXPECT_EQ(barrier->getPoints()[0], Point(F32(100 * i), 0));
      EXPECT_EQ(barrier->getPoints()[1], Point(F32(100 * i + 100), 0));
      // The fill and collision polygon are the segment's rectangle; the extent grows by w/2 + 1.
      std::vector<Point> poly;
      EXPECT_TRUE(barrier->getCollisionPoly(poly));
      ASSERT_EQ(poly.size(), 4u);
      expectNear(poly[0], Point(F32(100 * i), -20), "corner 0");
      expectNear(poly[2], Point(F32(100 * i + 100), 20), "corner 2");
      EXPECT_EQ(barrier->getExtent(), Rect(Point(F32(100 * i) - 21, -21), Point(F32(100 * i + 100) + 21, 21)));
   }
   EXPECT_EQ(server.wallRecords.size(), 1u);
}

TEST_F(WallsTest, BentLineWallGivesOneBarrierPerSegment)
{
   load("BarrierMaker 50 0 0 10 0 10 10\n");
   ASSERT_EQ(barriers().size(), 2u);
   for(Barrier *barrier : barriers()) {
      EXPECT_EQ(barrier->getPoints().size(), 2u);
      EXPECT_EQ(barrier->getBufferForBotZone().size(), 8u);
   }
}

TEST_F(WallsTest, PolygonWallsWithRepeatedPointOrOldKeywordMatchThePlainOne)
{
   CapturedLog log(LogLevelError);
   load("PolyWall 0 0 10 0 10 10\n"
        "PolyWall 0 20 10 20 10 30 0 20\n"
        "BarrierMakerS 35 0 40 10 40 10 50\n");
   std::vector<Barrier *> walls = barriers();
   ASSERT_EQ(walls.size(), 3u);
   for(Barrier *barrier : walls) {
      EXPECT_TRUE(barrier->isSolid());
      ASSERT_EQ(barrier->getPoints().size(), 3u);
      EXPECT_EQ(barrier->getFill().size(), 3u);
      EXPECT_FALSE(isWoundClockwise(barrier->getPoints()));
   }
   // The same triangle three times, shifted by 200 each time.
   std::vector<F32> ys;
   for(Barrier *barrier : walls)
      ys.push_back(barrier->getExtent().min.y);
   std::sort(ys.begin(), ys.end());
   EXPECT_EQ(ys, (std::vector<F32>{0, 200, 400}));
   for(Barrier *barrier : walls)
      EXPECT_EQ(barrier->getExtent().getWidth(), 100);
   EXPECT_EQ(log.count("BarrierMakerS has been deprecated.  Please use PolyWall instead."), 1);
}

TEST_F(WallsTest, ShortLinesAreRefused)
{
   CapturedLog log(LogLevelError | LogWarning);
   load("BarrierMaker 50 0 0 1\nPolyWall 0 0 1 0 1\n");
   EXPECT_TRUE(barriers().empty());
   EXPECT_TRUE(server.wallRecords.empty());
}

TEST(WallWidth, ClampedIntoItsRange)
{
   struct Case {
      S32 given, stored;
   } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {50, 50}, {2500, 2500}, {3000, 2500}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.given);
      WallItem wall;
      wall.setWidth(c.given);
      EXPECT_EQ(wall.getWidth(), c.stored);
   }
}

TEST(BarrierConstruction, InvalidBarriersAreLoggedAndLeftOut)
{
   CapturedLog log(LogWarning);
   Barrier single({Point(1, 1)}, 10, false);
   EXPECT_FALSE(single.isValid());
   EXPECT_TRUE(log.has("Invalid barrier detected (has only one point).  Disregarding..."));

   Barrier flat({Point(0, 0), Point(10, 0)}, 1, true);   // a polygon with no area
   EXPECT_FALSE(flat.isValid());
   EXPECT_TRUE(log.has("Invalid barrier detected (polywall with invalid geometry).  Disregarding..."));

   // A record whose polygon cannot be filled builds nothing.
   WallRec record({0, 0, 10, 0, 20, 0}, 1, true);
   EXPECT_TRUE(record.makeBarriers().empty());

   // A zero-width segment (only a record from the wire can carry one) has no fill and no corners.
   Barrier thin({Point(0, 0), Point(10, 0)}, 0, false);
   EXPECT_TRUE(thin.isValid());
   EXPECT_TRUE(thin.getFill().empty());
   std::vector<Point> poly;
   thin.getCollisionPoly(poly);
   EXPECT_TRUE(poly.empty());

   // Equal end points are pulled apart by half a unit.
   Barrier dot({Point(5, 5), Point(5, 5)}, 10, false);
   EXPECT_EQ(dot.getPoints()[1], Point(5, 5.5f));
   EXPECT_EQ(dot.getFill().size(), 4u);
}

// The walls a client receives: the record's three values travel as the remote call's argument
// forms (a list of floats, a float, a flag) and build the same barriers on the client.
TEST_F(WallsTest, RecordsSentToAClientBuildTheSameBarriers)
{
   load("BarrierMaker 30 0 0 30 0 30 30 0 30\nPolyWall 50 50 60 50 55 60\n");
   ASSERT_EQ(server.wallRecords.size(), 2u);

   LevelItemsTestGame client(&settings, false, false);
   for(const WallRec &record : server.wallRecords) {
      BitStream stream;
      stream.writeInt(U32(record.verts.size()), 32);
      for(F32 v : record.verts)
         stream.write(v);
      stream.write(record.width);
      stream.write(record.solid);

      stream.setBitPosition(0);
      U32 count = stream.readInt(32);
      std::vector<F32> verts;
      for(U32 i = 0; i < count && stream.isValid(); i++)
         verts.push_back(readFiniteFloat(&stream));
      F32 width = readFiniteFloat(&stream);
      bool solid = stream.readFlag();
      ASSERT_TRUE(stream.isValid());
      WallRec(verts, width, solid).constructWalls(&client);
   }

   std::vector<Barrier *> mine = barriers();
   std::vector<Barrier *> theirs = objectsOfType<Barrier>(client.getGameObjDatabase(), BarrierType);
   ASSERT_EQ(mine.size(), 4u);
   ASSERT_EQ(theirs.size(), mine.size());
   for(size_t i = 0; i < mine.size(); i++) {
      EXPECT_EQ(theirs[i]->getPoints(), mine[i]->getPoints());
      EXPECT_EQ(theirs[i]->getFill(), mine[i]->getFill());
      EXPECT_EQ(theirs[i]->getExtent(), mine[i]->getExtent());
   }

   // And the client's outline matches the server's.
   Barrier::rebuildEdgeList(&server);
   std::vector<Point> serverEdges = Barrier::getWallEdgePoints();
   Barrier::rebuildEdgeList(&client);
   EXPECT_EQ(Barrier::getWallEdgePoints(), serverEdges);
   EXPECT_FALSE(serverEdges.empty());
}

TEST_F(WallsTest, NonFiniteWallValuesFromAPeerMarkTheStreamBad)
{
   BitStream stream;
   stream.write(std::nanf(""));
   stream.setBitPosition(0);
   EXPECT_EQ(readFiniteFloat(&stream), 0);
   EXPECT_FALSE(stream.isValid());
}

// The outline of overlapping walls equals their union as an independent polygon library computes
// it: the same total length and the same corner points.
TEST_F(WallsTest, EdgeListOfOverlappingWallsIsTheirUnion)
{
   if(system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0)
      GTEST_SKIP() << "python3-shapely is not installed";

   load("BarrierMaker 40 0 0 40 0 40 30\n"
        "BarrierMaker 30 20 -10 20 20\n"
        "PolyWall 35 25 60 25 60 50 35 50\n"
        "PolyWall 100 100 110 100 105 110\n");
   Barrier::rebuildEdgeList(&server);
   const std::vector<Point> &edges = Barrier::getWallEdgePoints();
   ASSERT_FALSE(edges.empty());
   ASSERT_EQ(edges.size() % 2, 0u);

   std::string input = "/tmp/plaxor_walls_" + std::to_string(getpid()) + ".txt";
   {
      std::ofstream out(input);
      for(Barrier *barrier : barriers()) {
         std::vector<Point> poly;
         barrier->getCollisionPoly(poly);
         for(const Point &p : poly)
            out << p.x << " " << p.y << " ";
         out << "\n";
      }
   }
   std::string script =
      "import sys\n"
      "from shapely.geometry import Polygon\n"
      "from shapely.ops import unary_union\n"
      "polys=[]\n"
      "for line in open(sys.argv[1]):\n"
      "  v=[float(x) for x in line.split()]\n"
      "  polys.append(Polygon(list(zip(v[0::2],v[1::2]))))\n"
      "u=unary_union(polys)\n"
      "print('%.3f' % u.boundary.length)\n"
      "geoms=getattr(u,'geoms',[u])\n"
      "pts=set()\n"
      "for g in geoms:\n"
      "  for ring in [g.exterior]+list(g.interiors):\n"
      "    for x,y in ring.coords: pts.add('%.1f %.1f' % (x,y))\n"
      "for p in sorted(pts): print(p)\n";
   std::string command = "/usr/bin/python3 -c \"" + script + "\" " + input;
   FILE *pipe = popen(command.c_str(), "r");
   ASSERT_NE(pipe, nullptr);
   std::string output;
   char buffer[256];
   while(fgets(buffer, sizeof buffer, pipe))
      output += buffer;
   ASSERT_EQ(pclose(pipe), 0) << output;
   remove(input.c_str());

   std::istringstream lines(output);
   double expectedLength = 0;
   lines >> expectedLength;
   std::set<std::string> expectedCorners;
   std::string line;
   std::getline(lines, line);
   while(std::getline(lines, line))
      if(!line.empty())
         expectedCorners.insert(line);

   double length = 0;
   std::set<std::string> corners;
   char text[64];
   for(size_t i = 0; i < edges.size(); i += 2) {
      length += (edges[i + 1] - edges[i]).len();
      for(const Point &p : {edges[i], edges[i + 1]}) {
         snprintf(text, sizeof text, "%.1f %.1f", p.x + 0.0, p.y + 0.0);
         corners.insert(text);
      }
   }
   EXPECT_NEAR(length, expectedLength, 0.5);
   EXPECT_EQ(corners, expectedCorners);
}
