// The route search over hand-built zone graphs: the exact waypoint list of a route, a route that
// starts in its target zone, targets that cannot be reached (and the searches after them),
// teleporter links one way, the clearing of the visit marks at the 32768th search, whole-number
// costs of improved paths and the order of ties.
#include "script/nav/BotNavMeshZone.h"
#include "script/nav/ZoneRouteSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Orv;

namespace {

/// Zones made by hand: squares of side 100 centred where asked, joined as the test says.
class Graph {
public:
   /// A zone with the next id, centred on the point.
   S32 add(const Point &centre)
   {
      S32 id = S32(mZones.size());
      auto zone = std::make_unique<BotNavMeshZone>(U16(id));
      for(const Point &corner : {Point(-50, -50), Point(50, -50), Point(50, 50), Point(-50, 50)})
         zone->getGeometry()->addVert(centre + corner);
      zone->addToGame(nullptr, nullptr);
      list.push_back(zone.get());
      mZones.push_back(std::move(zone));
      return id;
   }

   /// The border from a to b and back, with its middle at the point; both records cost the
   /// distance from their zone's centre unless a cost is given.
   void join(S32 a, S32 b, const Point &middle, F32 costAB = -1, F32 costBA = -1)
   {
      link(a, b, middle, costAB);
      link(b, a, middle, costBA);
   }

   /// A one-way record from a to b through the point (a teleporter link when the cost is 0).
   void link(S32 a, S32 b, const Point &through, F32 cost = -1)
   {
      NeighboringZone record;
      record.borderStart = through;
      record.borderEnd = through;
      record.zoneID = U16(b);
      record.borderCenter = through;
      record.center = list[b]->getCenter();
      record.distTo = cost >= 0 ? cost : list[a]->getCenter().distanceTo(through);
      list[a]->addNeighbor(record);
   }

   Point centre(S32 id) const { return list[id]->getCenter(); }

   Vector<Point> route(S32 from, S32 to, const Point &target) const
   {
      return BotNavMeshZone::findRoute(list, from, to, target);
   }

   std::vector<BotNavMeshZone *> list;

private:
   std::vector<std::unique_ptr<BotNavMeshZone>> mZones;
};

std::vector<Point> points(const Vector<Point> &route)
{
   return std::vector<Point>(route.begin(), route.end());
}

}  // namespace

TEST(RouteSearch, ARouteListsTargetCentresAndBordersBackToTheStartTwice)
{
   Graph g;
   S32 a = g.add(Point(0, 0)), b = g.add(Point(100, 0)), c = g.add(Point(200, 0));
   g.join(a, b, Point(50, 10));
   g.join(b, c, Point(150, -10));
   Point target(220, 30);
   EXPECT_EQ(
      points(g.route(a, c, target)),
      (std::vector<Point>{target, g.centre(c), Point(150, -10), g.centre(b), Point(50, 10), g.centre(a), g.centre(a)}));
   EXPECT_EQ(points(g.route(c, a, Point(1, 2))),
             (std::vector<Point>{Point(1, 2), g.centre(a), Point(50, 10), g.centre(b), Point(150, -10), g.centre(c),
                                 g.centre(c)}));
}

TEST(RouteSearch, StartingInTheTargetZone)
{
   Graph g;
   S32 a = g.add(Point(0, 0));
   g.add(Point(100, 0));
   g.join(0, 1, Point(50, 0));
   EXPECT_EQ(points(g.route(a, a, Point(7, 8))), (std::vector<Point>{Point(7, 8), g.centre(a), g.centre(a)}));
}

TEST(RouteSearch, UnreachableTargetsAndBadIdsGiveNoRouteAndLaterSearchesStillWork)
{
   Graph g;
   S32 a = g.add(Point(0, 0)), b = g.add(Point(100, 0)), island = g.add(Point(500, 500));
   g.join(a, b, Point(50, 0));
   for(int round = 0; round < 3; round++) {
      SCOPED_TRACE(round);
      EXPECT_TRUE(g.route(a, island, Point(500, 500)).empty());
      EXPECT_TRUE(g.route(island, b, Point(100, 0)).empty());
      EXPECT_EQ(g.route(a, b, Point(100, 0)).size(), 5u);
      EXPECT_EQ(g.route(b, a, Point(0, 0)).size(), 5u);
   }
   EXPECT_TRUE(g.route(-1, a, Point()).empty());
   EXPECT_TRUE(g.route(a, 3, Point()).empty());
   EXPECT_TRUE(g.route(a, 0xFFFF, Point()).empty());
}

TEST(RouteSearch, TeleporterLinksLeadOneWay)
{
   Graph g;
   S32 a = g.add(Point(0, 0)), b = g.add(Point(1000, 0));
   Point entry(20, 20);
   g.link(a, b, entry, 0);
   EXPECT_EQ(points(g.route(a, b, Point(1000, 5))),
             (std::vector<Point>{Point(1000, 5), g.centre(b), entry, g.centre(a), g.centre(a)}));
   EXPECT_TRUE(g.route(b, a, Point(0, 5)).empty());
}

TEST(RouteSearch, TheShorterWayIsTaken)
{
   // a - b - d is shorter than a - c - d.
   Graph g;
   S32 a = g.add(Point(0, 0)), b = g.add(Point(100, 0)), c = g.add(Point(0, 100)), d = g.add(Point(200, 0));
   S32 e = g.add(Point(200, 100));
   g.join(a, b, Point(50, 0));
   g.join(b, d, Point(150, 0));
   g.join(a, c, Point(0, 50));
   g.join(c, e, Point(100, 100));
   g.join(e, d, Point(200, 50));
   std::vector<Point> route = points(g.route(a, d, Point(200, 0)));
   ASSERT_EQ(route.size(), 7u);
   EXPECT_EQ(route[3], g.centre(b));
}

TEST(RouteSearch, TheMarksAreClearedAtThe32768thSearch)
{
   // Searches alternate between two parts of the graph, so most zones keep marks from searches
   // long past; every route stays right across the clearing.
   Graph g;
   S32 a = g.add(Point(0, 0)), b = g.add(Point(100, 0)), c = g.add(Point(200, 0));
   S32 x = g.add(Point(0, 500)), y = g.add(Point(100, 500));
   g.join(a, b, Point(50, 0));
   g.join(b, c, Point(150, 0));
   g.join(x, y, Point(50, 500));

   // Bring the counter to 0xFFFE, whatever searches ran before: each search adds 2.
   for(int i = 0; ZoneRouteSearch::getGeneration() != 0xFFFE; i++)
      if(i % 2)
         ASSERT_EQ(g.route(a, c, Point(200, 0)).size(), 7u);
      else
         ASSERT_EQ(g.route(x, y, Point(100, 500)).size(), 5u);

   // The next search clears the marks first and starts the counter again; a whole cycle later
   // (32767 searches) the same happens again, and never in between.
   for(int cycle = 0; cycle < 2; cycle++) {
      SCOPED_TRACE(cycle);
      ASSERT_EQ(g.route(a, c, Point(200, 0)).size(), 7u);
      EXPECT_EQ(ZoneRouteSearch::getGeneration(), 2);
      for(int i = 1; i < 32767; i++) {
         ASSERT_EQ(ZoneRouteSearch::getGeneration(), 2 * i);
         if(i % 3 == 0)
            ASSERT_TRUE(g.route(a, y, Point()).empty()) << i;
         else if(i % 3 == 1)
            ASSERT_EQ(g.route(x, y, Point(100, 500)).size(), 5u) << i;
         else
            ASSERT_EQ(g.route(c, a, Point(0, 0)).size(), 7u) << i;
      }
      EXPECT_EQ(ZoneRouteSearch::getGeneration(), 0xFFFE);
   }
}

TEST(RouteSearch, AnImprovedCostIsAWholeNumber)
{
   // s reaches z directly for 200, and through y for 50.3 + 50.4: the zone already open gets
   // the cheaper cost cut to 100, and the route goes through y.
   Graph g;
   S32 s = g.add(Point(0, 0)), y = g.add(Point(100, 0)), z = g.add(Point(200, 0)), t = g.add(Point(300, 0));
   g.link(s, z, Point(10, 10), 200);
   g.link(s, y, Point(20, 20), 50.3f);
   g.link(y, z, Point(30, 30), 50.4f);
   g.link(z, t, Point(40, 40), 1);
   std::vector<Point> route = points(g.route(s, t, Point(300, 0)));
   EXPECT_EQ(ZoneRouteSearch::getCostSoFar(z), 100);
   EXPECT_EQ(ZoneRouteSearch::getCostSoFar(y), 50.3f) << "a new zone keeps its cost as it is";
   EXPECT_EQ(route,
             (std::vector<Point>{Point(300, 0), g.centre(t), Point(40, 40), g.centre(z), Point(30, 30), g.centre(y),
                                 Point(20, 20), g.centre(s), g.centre(s)}));
}

TEST(RouteSearch, TiesGoToTheNewerEntry)
{
   // From s, a and b are equally far and equally close to t: b, added after a, rises past it
   // and is expanded first, so the route runs through b.
   Graph g;
   S32 s = g.add(Point(0, 0)), a = g.add(Point(100, 100)), b = g.add(Point(100, -100)), t = g.add(Point(200, 0));
   g.join(s, a, Point(50, 50));
   g.join(s, b, Point(50, -50));
   g.join(a, t, Point(150, 50));
   g.join(b, t, Point(150, -50));
   std::vector<Point> route = points(g.route(s, t, Point(200, 0)));
   ASSERT_EQ(route.size(), 7u);
   EXPECT_EQ(route[3], g.centre(b));
   (void)a;
}
