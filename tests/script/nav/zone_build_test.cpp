// Navigation zones built for levels: on an arena with walls of both kinds every zone is convex
// with 3 to 6 corners, the zones cover the bounds minus the walls' buffers, and the neighbour
// records are mirrored along borders both zones have; levels at the size limit; teleporter links;
// the fallback to single triangles when the mesh cannot be used (out of memory, or more polygons
// than zones) and the zones left without borders when the connectivity tables cannot be had;
// zone lookups and the nearest zone of a point in none; level lines, drawing and robots.
#include "support/ObjectFixture.h"

#include "core/BotZoneBuilder.h"
#include "core/geom/GeomUtils.h"
#include "core/geom/PolyMesh.h"
#include "objects/walls/Barrier.h"
#include "objects/zones/Teleporter.h"
#include "script/nav/BotNavMeshZone.h"
#include "script/nav/NavMeshZoneDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

/// A server game with a zone database, as the server game has one.
class NavGame : public FixtureGame {
public:
   explicit NavGame(GameSettings *settings) : FixtureGame(settings, true) {}
   ~NavGame() override { clearZones(); }

   /// As the server game does when it leaves a level.
   void clearZones()
   {
      while(zoneDatabase.getObjectCount() > 0) {
         DatabaseObject *zone = zoneDatabase.getObjectByIndex(zoneDatabase.getObjectCount() - 1);
         zone->removeFromDatabase();
         destroyObject(dynamic_cast<GameObject *>(zone));
      }
   }

   GridDatabase zoneDatabase;
};

std::vector<F32> flatten(const std::vector<Point> &points)
{
   std::vector<F32> out;
   for(const Point &p : points) {
      out.push_back(p.x);
      out.push_back(p.y);
   }
   return out;
}

std::vector<Point> box(F32 x1, F32 y1, F32 x2, F32 y2)
{
   return {Point(x1, y1), Point(x2, y1), Point(x2, y2), Point(x1, y2)};
}

/// A teleporter link: its waypoint is its start (a border's is the border's middle).
bool isLink(const NeighboringZone &record)
{
   return record.borderCenter == record.borderStart && record.center == record.borderStart;
}

/// No corner lies more than the slack inside the line from its predecessor to its successor.
bool isConvex(const std::vector<Point> &poly, F32 slack = 0)
{
   for(size_t i = 0; i < poly.size(); i++) {
      const Point &a = poly[i], &b = poly[(i + 1) % poly.size()], &c = poly[(i + 2) % poly.size()];
      F64 cross = F64(c.x - a.x) * (b.y - a.y) - F64(b.x - a.x) * (c.y - a.y);
      if(cross > 1e-3 + slack * a.distanceTo(c))
         return false;
   }
   return true;
}

/// The point lies on an edge of the outline (within a unit).
bool onOutline(const std::vector<Point> &outline, const Point &p)
{
   for(size_t i = 0; i < outline.size(); i++)
      if(isPointNearSegment(outline[i], p, outline[(i + 1) % outline.size()]))
         return true;
   return false;
}

/// Every border record (not a teleporter link) has its mirror in the neighbour, both ends of the border lie on both
/// outlines, and centre and distance are the record's own zone's.
void expectMirroredBorders(const std::vector<BotNavMeshZone *> &zones)
{
   for(BotNavMeshZone *zone : zones)
      for(const NeighboringZone &record : zone->getNeighbors()) {
         if(isLink(record))
            continue;
         SCOPED_TRACE("zone " + std::to_string(zone->getZoneId()) + " to " + std::to_string(record.zoneID));
         BotNavMeshZone *other = BotNavMeshZone::getZone(record.zoneID);
         ASSERT_NE(other, nullptr);
         EXPECT_NE(other, zone);
         EXPECT_EQ(record.center, other->getCenter());
         EXPECT_NEAR(record.distTo, zone->getCenter().distanceTo(record.borderCenter), 0.01);
         EXPECT_TRUE(onOutline(zone->getOutline(), record.borderStart) &&
                     onOutline(zone->getOutline(), record.borderEnd));
         EXPECT_TRUE(onOutline(other->getOutline(), record.borderStart) &&
                     onOutline(other->getOutline(), record.borderEnd));
         int mirrors = 0;
         for(const NeighboringZone &back : other->getNeighbors())
            if(back.zoneID == zone->getZoneId() && back.borderStart == record.borderStart &&
               back.borderEnd == record.borderEnd && back.borderCenter == record.borderCenter)
               mirrors++;
         EXPECT_EQ(mirrors, 1);
      }
}

F32 zoneArea(const std::vector<BotNavMeshZone *> &zones)
{
   F64 area = 0;
   for(BotNavMeshZone *zone : zones)
      area += fabs(polygonArea(zone->getOutline()));
   return F32(area);
}

class ZoneBuildTest : public ::testing::Test {
protected:
   void SetUp() override { game.installRules(); }

   void addPolyWall(const std::vector<Point> &points) { WallRec(flatten(points), 1, true).constructWalls(&game); }
   void addLineWall(const std::vector<Point> &points, F32 width)
   {
      WallRec(flatten(points), width, false).constructWalls(&game);
   }
   /// A teleporter; its extent (what the level's extents see) is the square of 150 around the
   /// entry unless given.
   Teleporter *addTeleporter(const Point &entry, const std::vector<Point> &dests, const Rect *extent = nullptr)
   {
      Teleporter *teleporter = new Teleporter;
      teleporter->setVert(0, entry);
      teleporter->setVert(1, dests.front());
      for(const Point &dest : dests)
         teleporter->addDest(dest);
      teleporter->setExtent(extent ? *extent : Rect(entry, 150));
      return game.add(teleporter);
   }

   /// The arena: a closed line wall around (0, 0)-(2000, 2000), a square polygon wall, a
   /// straight and a diagonal line wall and a triangle.
   void buildArenaWalls()
   {
      addLineWall({Point(0, 0), Point(2000, 0), Point(2000, 2000), Point(0, 2000), Point(0, 0)}, 50);
      addPolyWall(box(500, 500, 800, 800));
      addLineWall({Point(1200, 300), Point(1200, 1500)}, 40);
      addLineWall({Point(300, 1300), Point(900, 1800)}, 30);
      addPolyWall({Point(1500, 1600), Point(1800, 1700), Point(1550, 1850)});
   }

   bool build(bool notDedicated = true)
   {
      game.computeWorldObjectExtents();
      return BotNavMeshZone::buildZones(&game, &game.zoneDatabase, notDedicated);
   }

   std::vector<BotNavMeshZone *> zones() const
   {
      std::vector<BotNavMeshZone *> list;
      for(BotNavMeshZone *zone : gBotNavMeshZones)
         if(zone)
            list.push_back(zone);
      return list;
   }

   /// The bounds the build uses.
   Rect bounds() const
   {
      Rect r = game.getWorldExtents();
      r.expandToInt(Point(30, 30));
      return r;
   }

   /// Area of the union of every barrier's bot-zone buffer.
   F32 obstacleArea()
   {
      std::vector<std::vector<Point>> buffers, united;
      for(Barrier *barrier : game.objectsOf<Barrier>())
         buffers.push_back(barrier->getBufferForBotZone());
      EXPECT_TRUE(mergePolygons(buffers, united));
      F64 area = 0;
      for(const std::vector<Point> &poly : united)
         area += polygonArea(poly);
      return F32(fabs(area));
   }

   /// Every zone convex with 3 to 6 corners and at the place of its id, the zones together as
   /// large as the bounds minus the obstacles' buffers (within 1 %), the borders mirrored. The
   /// mesh rounds corners to whole units: with a slack, a corner may lie that far inside the
   /// line of its neighbours and a sliver may have become a zone of no area.
   void expectSoundZones(bool withFill, F32 roundingSlack = 0)
   {
      std::vector<BotNavMeshZone *> list = zones();
      ASSERT_GT(list.size(), 10u);
      EXPECT_EQ(gBotNavMeshZones.size(), size_t(game.zoneDatabase.getObjectCount()));
      for(size_t i = 0; i < gBotNavMeshZones.size(); i++) {
         SCOPED_TRACE("zone " + std::to_string(i));
         BotNavMeshZone *zone = gBotNavMeshZones[i];
         ASSERT_NE(zone, nullptr);
         EXPECT_EQ(zone->getZoneId(), i);
         EXPECT_EQ(zone->getObjectTypeNumber(), BotNavMeshZoneType);
         EXPECT_GE(zone->getOutline().size(), 3u);
         EXPECT_LE(zone->getOutline().size(), 6u);
         EXPECT_TRUE(isConvex(zone->getOutline(), roundingSlack));
         if(roundingSlack == 0) {
            EXPECT_GT(polygonArea(zone->getOutline()), 0);
         }
         else {
            EXPECT_GE(polygonArea(zone->getOutline()), 0);
         }
         EXPECT_EQ(zone->getCenter(), zone->getExtent().getCenter());
         if(polygonArea(zone->getOutline()) > 0) {
            EXPECT_EQ(zone->getGeometry()->getFill()->empty(), !withFill);
         }
      }

      Rect b = bounds();
      F32 expected = b.getWidth() * b.getHeight() - obstacleArea();
      EXPECT_NEAR(zoneArea(list), expected, expected * 0.01f);

      expectMirroredBorders(list);
   }

   GameSettings settings;
   NavGame game{&settings};
};

// Allocation hooks of the mesh builder that fail on request.
S32 gAllocCalls = 0;
S32 gFailCall = -1;  // the call number that fails (-1: none)
S32 gFailHint = -1;  // every call with this hint fails (-1: none)
void *failingAlloc(size_t size, S32 hint)
{
   S32 call = gAllocCalls++;
   if(call == gFailCall || hint == gFailHint)
      return nullptr;
   return malloc(size);
}

struct FailingAllocator {
   FailingAllocator(S32 failCall, S32 failHint)
   {
      gAllocCalls = 0;
      gFailCall = failCall;
      gFailHint = failHint;
      polyMeshSetAllocator(failingAlloc, nullptr);
   }
   ~FailingAllocator() { polyMeshSetAllocator(nullptr, nullptr); }
};

/// A robot as the zones see it: something of the robot type that keeps its current zone.
class FixtureTraveller : public FixtureCarriable, public NavZoneTraveller {
public:
   FixtureTraveller() : FixtureCarriable(RobotType) {}
   void setCurrentZone(U16 zoneId) override { currentZone = zoneId; }
   U16 currentZone = BotNavMeshZone::NoZone;
};

}  // namespace

TEST_F(ZoneBuildTest, ArenaZonesAreConvexCoverTheOpenSpaceAndMirrorTheirBorders)
{
   buildArenaWalls();
   ASSERT_TRUE(build());

   expectSoundZones(true);

   // Open space has a zone, the middle of a wall none, and the open space inside the arena is
   // one connected region.
   U16 inside = BotNavMeshZone::findZoneIndexContaining(Point(100, 100), &game.zoneDatabase);
   U16 farCorner = BotNavMeshZone::findZoneIndexContaining(Point(1900, 1900), &game.zoneDatabase);
   U16 behindWall = BotNavMeshZone::findZoneIndexContaining(Point(1300, 900), &game.zoneDatabase);
   ASSERT_NE(inside, BotNavMeshZone::NoZone);
   ASSERT_NE(farCorner, BotNavMeshZone::NoZone);
   ASSERT_NE(behindWall, BotNavMeshZone::NoZone);
   EXPECT_EQ(BotNavMeshZone::findZoneIndexContaining(Point(650, 650), &game.zoneDatabase), BotNavMeshZone::NoZone);
   EXPECT_EQ(BotNavMeshZone::findZoneIndexContaining(Point(1200, 900), &game.zoneDatabase), BotNavMeshZone::NoZone);
   for(U16 target : {farCorner, behindWall}) {
      Vector<Point> route = BotNavMeshZone::findRoute(gBotNavMeshZones, inside, target, Point(1900, 1900));
      EXPECT_GE(route.size(), 3u);
   }
   // Outside the arena wall lies open space too, but no way leads there from inside.
   U16 outside = BotNavMeshZone::findZoneIndexContaining(Point(-65, 1000), &game.zoneDatabase);
   ASSERT_NE(outside, BotNavMeshZone::NoZone);
   EXPECT_EQ(BotNavMeshZone::findRoute(gBotNavMeshZones, inside, outside, Point(-65, 1000)).size(), 0u);
}

TEST_F(ZoneBuildTest, MazesFieldsAndTouchingBlocksGiveSoundZones)
{
   enum Level { Maze, PostField, TouchingBlocks };
   for(Level level : {Maze, PostField, TouchingBlocks})
      for(bool notDedicated : {false, true}) {
         SCOPED_TRACE("level " + std::to_string(int(level)) + (notDedicated ? " hosted" : " dedicated"));
         game.deleteAllWalls();
         game.clearZones();
         std::mt19937 random(int(level) + 1);
         switch(level) {
            case Maze:  // 300 walls along the edges of a grid, crossing and overlapping
               for(int k = 0; k < 300; k++) {
                  Point a(F32(random() % 20 * 200), F32(random() % 15 * 200));
                  addLineWall({a, random() % 2 ? a + Point(200, 0) : a + Point(0, 400)}, F32(10 + random() % 40));
               }
               break;
            case PostField:
               for(int i = 0; i < 20; i++)
                  for(int j = 0; j < 20; j++)
                     addLineWall({Point(i * 120.f, j * 120.f), Point(i * 120.f + 20, j * 120.f + 7)}, 8);
               break;
            case TouchingBlocks:  // polygon walls sharing edges and corners
               for(int i = 0; i < 8; i++)
                  for(int j = 0; j < 8; j++)
                     if((i + j) % 3)
                        addPolyWall(box(i * 100.f, j * 100.f, i * 100.f + 100, j * 100.f + 100));
               addPolyWall({Point(1000, 0), Point(1300, 0), Point(1150, 400)});
               break;
         }
         ASSERT_TRUE(build(notDedicated));
         expectSoundZones(notDedicated, level == Maze ? 1.0f : 0.0f);
      }
}

TEST_F(ZoneBuildTest, EveryOpenPointOfTheArenaLiesInTheZoneItIsGiven)
{
   buildArenaWalls();
   ASSERT_TRUE(build(false));
   for(BotNavMeshZone *zone : zones())
      EXPECT_TRUE(zone->getGeometry()->getFill()->empty()) << "a dedicated server computes no fill";

   int inWalls = 0, inZones = 0;
   for(F32 x = -60; x <= 2060; x += 37)
      for(F32 y = -60; y <= 2060; y += 41) {
         Point p(x, y);
         U16 id = BotNavMeshZone::findZoneIndexContaining(p, &game.zoneDatabase);
         if(id == BotNavMeshZone::NoZone) {
            inWalls++;
            continue;
         }
         inZones++;
         BotNavMeshZone *zone = BotNavMeshZone::getZone(id);
         ASSERT_NE(zone, nullptr);
         EXPECT_TRUE(polygonContainsPoint(zone->getOutline(), p));
         EXPECT_EQ(BotNavMeshZone::findZoneContaining(p, &game.zoneDatabase), zone) << p.toString();
      }
   EXPECT_GT(inZones, inWalls);
   EXPECT_GT(inWalls, 0);
}

TEST_F(ZoneBuildTest, AnEmptyLevelIsOneZone)
{
   game.add(FixtureZone::makeBox(Point(0, 0), Point(1000, 500), LoadoutZoneType, 0));
   ASSERT_TRUE(build());
   std::vector<BotNavMeshZone *> list = zones();
   ASSERT_EQ(list.size(), 1u);
   EXPECT_EQ(list[0]->getOutline().size(), 4u);
   EXPECT_TRUE(list[0]->getNeighbors().empty());
   EXPECT_EQ(list[0]->getExtent(), Rect(-30, -30, 1030, 530));
   Vector<Point> route = BotNavMeshZone::findRoute(gBotNavMeshZones, 0, 0, Point(10, 10));
   ASSERT_EQ(route.size(), 3u);
   EXPECT_EQ(route[0], Point(10, 10));
   EXPECT_EQ(route[1], Point(500, 250));
   EXPECT_EQ(route[2], Point(500, 250));
}

TEST_F(ZoneBuildTest, LevelsAtTheSizeLimit)
{
   // Walls 10 units square at both ends of the level: the extents reach from the first wall's
   // left to the second wall's right; grown by 30 a side they are 65535 or 65534 wide.
   struct Case {
      F32 rightEdge;
      F32 topEdge;
      bool builds;
   };
   const Case cases[] = {
      {65475, 10, false},
      {65474, 10, true},
      {10, 65475, false},
      {10, 65474, true},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE("right " + std::to_string(c.rightEdge) + " top " + std::to_string(c.topEdge));
      GameSettings caseSettings;
      NavGame level(&caseSettings);
      level.installRules();
      WallRec(flatten(box(0, 0, 10, 10)), 1, true).constructWalls(&level);
      WallRec(flatten(box(c.rightEdge - 10, c.topEdge - 10, c.rightEdge, c.topEdge)), 1, true).constructWalls(&level);
      level.computeWorldObjectExtents();

      CapturedLogLines log(LogLevelError);
      EXPECT_EQ(BotNavMeshZone::buildZones(&level, &level.zoneDatabase, false), c.builds);
      int tooBig = 0;
      for(const std::string &line : log.lines)
         tooBig += line == "Level too big for zone generation! (max dimension, after gridSize expansion, is 65535)";
      EXPECT_EQ(tooBig, c.builds ? 0 : 1);
      EXPECT_EQ(level.zoneDatabase.getObjectCount() > 0, c.builds);
      if(c.builds) {
         Rect covered;
         for(S32 i = 0; i < level.zoneDatabase.getObjectCount(); i++)
            covered.unionRect(level.zoneDatabase.getObjectByIndex(i)->getExtent());
         EXPECT_EQ(covered.getWidth() + covered.getHeight(), 65534 + 70) << "the whole level is covered";
      }
   }
}

TEST_F(ZoneBuildTest, TeleportersAddOneWayLinks)
{
   // Two rooms with a solid wall between them.
   addLineWall({Point(0, 0), Point(2000, 0), Point(2000, 1000), Point(0, 1000), Point(0, 0)}, 50);
   addLineWall({Point(1000, 0), Point(1000, 1000)}, 50);
   Point entry(300, 500), exit(1700, 500);
   addTeleporter(entry, {exit});
   addTeleporter(entry + Point(0, 200), {exit + Point(0, 200), Point(200, 200), Point(5000, 5000)});
   ASSERT_TRUE(build());

   GridDatabase *zoneDatabase = &game.zoneDatabase;
   BotNavMeshZone *from = BotNavMeshZone::findZoneContaining(entry, zoneDatabase);
   BotNavMeshZone *to = BotNavMeshZone::findZoneContaining(exit, zoneDatabase);
   ASSERT_NE(from, nullptr);
   ASSERT_NE(to, nullptr);

   // Every link starts in the entry's zone and leads to a destination in another zone; a
   // destination in the entry's own zone or in no zone adds none.
   std::map<std::pair<std::string, std::string>, NeighboringZone> links;
   for(BotNavMeshZone *zone : zones())
      for(const NeighboringZone &record : zone->getNeighbors())
         if(isLink(record)) {
            EXPECT_EQ(record.distTo, 0);
            links[std::make_pair(record.borderStart.toString(), record.borderEnd.toString())] = record;
            EXPECT_EQ(zone, BotNavMeshZone::findZoneContaining(record.borderStart, zoneDatabase));
            EXPECT_EQ(record.borderCenter, record.borderStart);
            EXPECT_EQ(record.center, record.borderStart);
            EXPECT_EQ(BotNavMeshZone::getZone(record.zoneID),
                      BotNavMeshZone::findZoneContaining(record.borderEnd, zoneDatabase));
            EXPECT_NE(record.zoneID, zone->getZoneId());
         }
   Point entry2 = entry + Point(0, 200);
   bool sameZone = BotNavMeshZone::findZoneContaining(entry2, zoneDatabase) ==
      BotNavMeshZone::findZoneContaining(Point(200, 200), zoneDatabase);
   EXPECT_EQ(links.size(), sameZone ? 2u : 3u);
   ASSERT_EQ(links.count(std::make_pair(entry.toString(), exit.toString())), 1u);
   EXPECT_EQ(links[std::make_pair(entry.toString(), exit.toString())].zoneID, to->getZoneId());
   EXPECT_EQ(links.count(std::make_pair(entry2.toString(), (exit + Point(0, 200)).toString())), 1u);
   EXPECT_EQ(links.count(std::make_pair(entry2.toString(), Point(5000, 5000).toString())), 0u);

   // The rooms are joined only through the teleporters, one way.
   Vector<Point> route = BotNavMeshZone::findRoute(gBotNavMeshZones, from->getZoneId(), to->getZoneId(), exit);
   ASSERT_GE(route.size(), 3u);
   bool throughEntry = false;
   for(const Point &p : route)
      throughEntry = throughEntry || p == entry || p == entry + Point(0, 200);
   EXPECT_TRUE(throughEntry);
   EXPECT_EQ(BotNavMeshZone::findRoute(gBotNavMeshZones, to->getZoneId(), from->getZoneId(), entry).size(), 0u);
}

TEST_F(ZoneBuildTest, TwoTeleportersBetweenTheSameZonesAddTwoLinks)
{
   game.add(FixtureZone::makeBox(Point(0, 0), Point(100, 100), LoadoutZoneType, 0));
   addPolyWall(box(400, -500, 500, 600));
   game.add(FixtureZone::makeBox(Point(800, 0), Point(900, 100), LoadoutZoneType, 0));
   addTeleporter(Point(50, 50), {Point(850, 50)});
   addTeleporter(Point(60, 50), {Point(860, 50)});
   Rect inLevel(Point(50, 50), 10);
   addTeleporter(Point(-5000, 0), {Point(850, 50)}, &inLevel);
   ASSERT_TRUE(build());
   BotNavMeshZone *from = BotNavMeshZone::findZoneContaining(Point(50, 50), &game.zoneDatabase);
   BotNavMeshZone *to = BotNavMeshZone::findZoneContaining(Point(850, 50), &game.zoneDatabase);
   ASSERT_TRUE(from && to && from != to);
   int links = 0;
   for(BotNavMeshZone *zone : zones())
      for(const NeighboringZone &record : zone->getNeighbors())
         if(isLink(record)) {
            links++;
            EXPECT_EQ(zone, from);
            EXPECT_EQ(record.zoneID, to->getZoneId());
         }
   EXPECT_EQ(links, 2);
}

TEST_F(ZoneBuildTest, WithoutMemoryForTheMeshTheTrianglesBecomeZones)
{
   buildArenaWalls();
   addTeleporter(Point(100, 100), {Point(1900, 1900)});
   FailingAllocator failing(-1, 0);  // every block of the mesh itself
   CapturedLogLines log(LogLevelError);
   ASSERT_TRUE(build());

   int reports = 0;
   for(const std::string &line : log.lines)
      reports += line == "There were problems with bot nav zone creation -- please report this level to the devs!";
   EXPECT_EQ(reports, 1);

   std::vector<BotNavMeshZone *> list = zones();
   ASSERT_GT(list.size(), 10u);
   int links = 0;
   for(BotNavMeshZone *zone : list) {
      EXPECT_EQ(zone->getOutline().size(), 3u);
      for(const NeighboringZone &record : zone->getNeighbors())
         links += isLink(record);
   }
   EXPECT_EQ(links, 1) << "the teleporter is linked as well";
   Rect b = bounds();
   F32 expected = b.getWidth() * b.getHeight() - obstacleArea();
   EXPECT_NEAR(zoneArea(list), expected, expected * 0.01f);

   // The borders found by geometry join the open space.
   U16 inside = BotNavMeshZone::findZoneIndexContaining(Point(100, 1900), &game.zoneDatabase);
   U16 behindWall = BotNavMeshZone::findZoneIndexContaining(Point(1300, 900), &game.zoneDatabase);
   ASSERT_NE(inside, BotNavMeshZone::NoZone);
   ASSERT_NE(behindWall, BotNavMeshZone::NoZone);
   EXPECT_GE(BotNavMeshZone::findRoute(gBotNavMeshZones, inside, behindWall, Point(1300, 900)).size(), 3u);
}

TEST_F(ZoneBuildTest, FallbackBordersAreMirrored)
{
   buildArenaWalls();
   FailingAllocator failing(-1, 0);
   ASSERT_TRUE(build());
   expectMirroredBorders(zones());
}

TEST_F(ZoneBuildTest, WithoutMemoryForTheBorderTablesTheZonesHaveOnlyTeleporterLinks)
{
   buildArenaWalls();
   addTeleporter(Point(100, 100), {Point(1900, 1900)});
   S32 calls;
   {
      // The allocations of a whole build; the border tables come last.
      FailingAllocator counting(-1, -1);
      ASSERT_TRUE(build());
      calls = gAllocCalls;
      EXPECT_GT(zones().size(), 10u);
      game.clearZones();
   }
   FailingAllocator failing(calls - 1, -1);
   ASSERT_TRUE(build());
   std::vector<BotNavMeshZone *> list = zones();
   ASSERT_GT(list.size(), 10u);
   EXPECT_GE(list[0]->getOutline().size(), 3u);
   int records = 0, links = 0;
   for(BotNavMeshZone *zone : list)
      for(const NeighboringZone &record : zone->getNeighbors()) {
         records++;
         links += isLink(record);
      }
   EXPECT_EQ(records, 1);
   EXPECT_EQ(links, 1);
}

TEST_F(ZoneBuildTest, MorePolygonsThanZonesTakesTheTriangles)
{
   // A field of posts whose open space needs more than 10000 merged polygons: the zones are
   // single triangles, as many as the limit allows, with ids 0 to 9999.
   for(S32 i = 0; i < 56; i++)
      for(S32 j = 0; j < 56; j++) {
         Point p(F32(i * 100), F32(j * 100));
         addLineWall({p, p + Point(8, 3)}, 4);
      }
   CapturedLogLines log(LogLevelError);
   ASSERT_TRUE(build(false));
   EXPECT_EQ(game.zoneDatabase.getObjectCount(), BotNavMeshZone::MaxZones);
   ASSERT_EQ(gBotNavMeshZones.size(), size_t(BotNavMeshZone::MaxZones));
   for(S32 i = 0; i < BotNavMeshZone::MaxZones; i++) {
      ASSERT_NE(gBotNavMeshZones[i], nullptr);
      EXPECT_EQ(gBotNavMeshZones[i]->getZoneId(), i);
      EXPECT_EQ(gBotNavMeshZones[i]->getOutline().size(), 3u);
   }
   EXPECT_EQ(log.lines.size(), 1u);
   expectMirroredBorders(zones());
}

TEST_F(ZoneBuildTest, NearestZoneOfAPointInNone)
{
   // A big block in the middle of an open level.
   addPolyWall(box(0, 0, 400, 400));
   game.add(FixtureZone::makeBox(Point(-1000, -1000), Point(1400, 1400), LoadoutZoneType, 0));
   ASSERT_TRUE(build());
   game.computeWorldObjectExtents();

   // Inside the block no zone is near, and the ray toward the level's centre (200, 200) runs
   // inside the block.
   Point deep(100, 200);
   EXPECT_EQ(BotNavMeshZone::findZoneIndexContaining(deep, &game.zoneDatabase), BotNavMeshZone::NoZone);
   EXPECT_EQ(BotNavMeshZone::findNearestZone(&game, &game.zoneDatabase, deep), BotNavMeshZone::NoZone);

   // Beside the block, within its buffer: a zone within the 98-unit box whose centre it sees.
   Point besideWall(-10, 200);
   EXPECT_EQ(BotNavMeshZone::findZoneIndexContaining(besideWall, &game.zoneDatabase), BotNavMeshZone::NoZone);
   U16 nearest = BotNavMeshZone::findNearestZone(&game, &game.zoneDatabase, besideWall);
   ASSERT_NE(nearest, BotNavMeshZone::NoZone);
   EXPECT_TRUE(BotNavMeshZone::getZone(nearest)->getExtent().intersects(Rect(besideWall, 98)));
   EXPECT_TRUE(game.getGameObjDatabase()->pointCanSeePoint(besideWall, BotNavMeshZone::getZone(nearest)->getCenter()));

   // Outside the level, the first zone the ray toward the centre meets.
   Point outside(-3000, 200);
   U16 hit = BotNavMeshZone::findNearestZone(&game, &game.zoneDatabase, outside);
   ASSERT_NE(hit, BotNavMeshZone::NoZone);
   F32 t;
   Point normal;
   EXPECT_TRUE(
      segmentIntersectsPolygon(BotNavMeshZone::getZone(hit)->getOutline(), outside, Point(200, 200), true, t, normal));
   EXPECT_NEAR(BotNavMeshZone::getZone(hit)->getExtent().min.x, -1030, 0.5);
}

TEST_F(ZoneBuildTest, ZoneLinesInALevelAreDroppedWithAMessageEach)
{
   CapturedLogLines log(LogLevelError);
   game.parseLevelLines("BotNavMeshZone 0 0 10 0 10 10\nBotNavMeshZone 1 1 2 2 3 1\n", game.getGameObjDatabase(), false,
                        "zones.level");
   int messages = 0;
   for(const std::string &line : log.lines)
      messages += line ==
         "BotNavMeshZones are now created automatically -- remove them from your level files to improve "
         "performance.";
   EXPECT_EQ(messages, 2);
   EXPECT_FALSE(game.getGameObjDatabase()->hasObjectOfType(BotNavMeshZoneType));
   EXPECT_EQ(game.zoneDatabase.getObjectCount(), 0);
}

TEST_F(ZoneBuildTest, TheServerReachesTheBuildThroughItsSeam)
{
   addPolyWall(box(0, 0, 100, 100));
   game.computeWorldObjectExtents();
   EXPECT_TRUE(getBotZoneBuilder()->buildZones(&game, &game.zoneDatabase, true));
   EXPECT_GT(game.zoneDatabase.getObjectCount(), 0);
   EXPECT_FALSE(getBotZoneBuilder()->buildZones(&game, nullptr, true));
}

TEST_F(ZoneBuildTest, DeletedZonesLeaveTheListEmpty)
{
   addPolyWall(box(0, 0, 100, 100));
   ASSERT_TRUE(build());
   size_t count = gBotNavMeshZones.size();
   ASSERT_GT(count, 1u);
   game.clearZones();
   ASSERT_EQ(gBotNavMeshZones.size(), count) << "the list is refreshed by the next build";
   for(BotNavMeshZone *zone : gBotNavMeshZones)
      EXPECT_EQ(zone, nullptr);
   EXPECT_EQ(BotNavMeshZone::findRoute(gBotNavMeshZones, 0, 1, Point()).size(), 0u);
   ASSERT_TRUE(build());
   EXPECT_EQ(gBotNavMeshZones.size(), count) << "the same level, the same zones";

   // A build that fails leaves no entry of the last level's zones.
   game.clearZones();
   addPolyWall(box(70000, 0, 70100, 100));
   EXPECT_FALSE(build());
   EXPECT_TRUE(gBotNavMeshZones.empty());
}

TEST_F(ZoneBuildTest, ZonesDrawThemselvesAndTheirBordersAndTellRobotsWhereTheyAre)
{
   addPolyWall(box(0, 0, 100, 100));
   ASSERT_TRUE(build());
   BotNavMeshZone *zone = gBotNavMeshZones[0];
   ASSERT_FALSE(zone->getNeighbors().empty());

   TestSupport::RecordedGame &drawing = game.output;
   drawing.canvas.capture<NavMeshZoneDrawing>();
   drawing.canvas.capture<NavMeshBordersDrawing>();
   zone->render(0);
   zone->render(1);
   zone->render(2);
   EXPECT_EQ(drawing.calls, (std::vector<std::string>{"paint NavMeshZoneDrawing", "paint NavMeshBordersDrawing"}));
   ASSERT_EQ(drawing.canvas.painted<NavMeshZoneDrawing>().size(), 1u);
   const NavMeshZoneDrawing drawn = drawing.canvas.painted<NavMeshZoneDrawing>()[0];
   EXPECT_EQ(drawn.zoneId, 0);
   EXPECT_EQ(drawn.outline, zone->getOutline());
   ASSERT_EQ(drawing.canvas.painted<NavMeshBordersDrawing>().size(), 1u);
   EXPECT_EQ(drawing.canvas.painted<NavMeshBordersDrawing>()[0].borders.size(), zone->getNeighbors().size() * 2)
      << "two end points a border";
   EXPECT_EQ(zone->getDrawOrder(), -2);

   FixtureTraveller robot;
   FixtureCarriable ship(ShipType);
   EXPECT_FALSE(zone->collide(&robot));
   EXPECT_EQ(robot.currentZone, 0);
   EXPECT_FALSE(zone->collide(&ship));

   std::vector<Point> poly;
   EXPECT_TRUE(zone->getCollisionPoly(poly));
   EXPECT_EQ(poly, zone->getOutline());
   Point centre;
   F32 radius;
   EXPECT_FALSE(zone->getCollisionCircle(0, centre, radius));
}
