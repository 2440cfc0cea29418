// Robots finding their way and aiming on a level of two rooms joined by a gap: straight paths,
// waypoints with the flight plan and the shared route cache, zone queries, object searches and
// firing solutions.
#include "RobotWorld.h"

#include "script/LuaShip.h"
#include "script/nav/BotNavMeshZone.h"
#include "script/nav/ZoneRouteSearch.h"
#include "script/robots/RobotNavigator.h"

#include "objects/engineered/Turret.h"
#include "objects/ship/Ship.h"
#include "support/RecordedGame.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using namespace Orv::RobotTest;

namespace {

// Room A (x < 1000) and room B (x > 1000) of a 2000 by 1000 box; the wall between them leaves a
// gap from y = 600 to y = 1000.
const char *const TwoRooms = "GameType 10 8\nGridSize 100\nTeam Blue 0 0 1\n"
                             "BarrierMaker 20 0 0 20 0 20 10 0 10 0 0\n"
                             "BarrierMaker 20 10 0 10 6\n"
                             "Spawn 0 3 2\n"
                             "Robot 0 scout\nRobot 0 scout\n";

const Point InRoomA(300, 200);
const Point FarInRoomB(1700, 200);

// A ship whose cloak can be switched on by the test.
class TestShip : public Ship {
public:
   TestShip(S32 team, const Point &pos) : Ship(nullptr, team, pos, false) {}
   void cloak() { mModulePrimaryActive[S32(ShipModule::ModuleCloak)] = true; }
};

class Navigation : public ::testing::Test {
protected:
   void SetUp() override
   {
      world.writeBot("scout.bot", "function getName() return 'Scout' end\n");
      world.writeLevel("rooms.level", TwoRooms);
      world.start({"rooms.level"});
      ASSERT_EQ(Robot::robots.size(), 2u);
      ASSERT_GT(world.server->getBotZoneDatabase()->getObjectCount(), 1);
      first = world.robot(0);
      second = world.robot(1);
      first->spawnAt(InRoomA);
      second->spawnAt(InRoomA + Point(60, 0));
   }

   /// The point a robot's getWaypoint gives for the target, or "nil".
   static std::string waypoint(Robot *robot, const Point &target)
   {
      return evalIn(robot,
                    "local p = bot:getWaypoint(" + std::to_string(target.x) + ", " + std::to_string(target.y) +
                       "); return p and (p.x .. ',' .. p.y) or nil");
   }
   static std::string text(const Point &p)
   {
      char buffer[64];
      snprintf(buffer, sizeof(buffer), "%g,%g", p.x, p.y);
      return buffer;
   }
   TestShip *addShip(S32 team, const Point &pos)
   {
      TestShip *ship = new TestShip(team, pos);
      ship->addToGame(world.server.get(), world.server->getGameObjDatabase());
      return ship;
   }

   RobotWorld world;
   Robot *first = nullptr;
   Robot *second = nullptr;
};

}  // namespace

TEST_F(Navigation, StraightPathsAreBlockedByWallsOnly)
{
   struct Case {
      Point to;
      bool clear;
   } cases[] = {
      {Point(800, 300), true},  {FarInRoomB, false},  // through the wall between the rooms
      {Point(300, 995), false},                       // into the outer wall
      {Point(300, 960), true},                        // the circle stops short of it
      {InRoomA, true},                                // where it is
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(text(c.to));
      EXPECT_EQ(RobotNavigator::canSeePoint(first, true, c.to), c.clear);
      EXPECT_EQ(evalIn(first, "return bot:hasLosPt(" + std::to_string(c.to.x) + ", " + std::to_string(c.to.y) + ")"),
                c.clear ? "true" : "false");
   }
}

// A robot's sight (hasLosPt) is blocked by walls and by obstacles such as turrets, its way
// (getWaypoint's walls-only test) by walls alone: with walls only on the level and with a turret
// beside them, which searches the database for two of the obstacle kinds at once.
TEST_F(Navigation, SightIsBlockedByTurretsAndWaysOnlyByWalls)
{
   auto hasLos = [&](const Point &p) {
      return evalIn(first, "return bot:hasLosPt(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
   };
   const Point pastTurret = InRoomA + Point(150, 0), aside = InRoomA + Point(0, 300);
   EXPECT_EQ(hasLos(pastTurret), "true");
   EXPECT_EQ(hasLos(FarInRoomB), "false");

   Turret *turret = new Turret(0, InRoomA + Point(75, 0), Point(0, 1));
   turret->addToGame(world.server.get(), world.server->getGameObjDatabase());
   ASSERT_TRUE(world.server->getGameObjDatabase()->hasObjectOfType(TurretType));
   struct Case {
      Point to;
      bool seen, walkable;
   } cases[] = {
      {pastTurret, false, true},   // the turret stands in the way
      {aside, true, true},         // nothing between
      {FarInRoomB, false, false},  // the wall between the rooms
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(text(c.to));
      EXPECT_EQ(hasLos(c.to), c.seen ? "true" : "false");
      EXPECT_EQ(RobotNavigator::canSeePoint(first, false, c.to), c.seen);
      EXPECT_EQ(RobotNavigator::canSeePoint(first, true, c.to), c.walkable);
   }
}

TEST_F(Navigation, AVisibleTargetIsFlownToStraightAndEmptiesThePlan)
{
   ASSERT_NE(waypoint(first, FarInRoomB), "nil");
   ASSERT_FALSE(first->getFlightPlan().empty());
   EXPECT_EQ(waypoint(first, Point(800, 300)), "800,300");
   EXPECT_TRUE(first->getFlightPlan().empty());
}

TEST_F(Navigation, TheFarRoomIsReachedThroughTheGapAndRobotsShareTheRoute)
{
   U16 before = ZoneRouteSearch::getGeneration();
   std::string next = waypoint(first, FarInRoomB);
   ASSERT_NE(next, "nil");
   EXPECT_EQ(U16(ZoneRouteSearch::getGeneration() - before), 2) << "one search";
   std::vector<Point> plan = first->getFlightPlan();
   ASSERT_GE(plan.size(), 3u);
   EXPECT_EQ(plan.front(), FarInRoomB) << "the destination first";
   EXPECT_EQ(next, text(plan.back())) << "the next waypoint last";
   EXPECT_EQ(first->getTargetZone(), RobotNavigator::findZoneFor(world.server.get(), FarInRoomB));
   // The route passes the gap: some waypoint lies between the rooms' wall and the outer wall.
   bool throughGap = false;
   for(const Point &p : plan)
      throughGap = throughGap || (std::fabs(p.x - 1000) < 200 && p.y > 600);
   EXPECT_TRUE(throughGap);

   GameRules *gameType = world.server->getGameType();
   EXPECT_EQ(RobotRouteCache::size(gameType), 1u);
   U16 cached = ZoneRouteSearch::getGeneration();
   std::string secondNext = waypoint(second, FarInRoomB + Point(0, 100));
   ASSERT_NE(secondNext, "nil");
   EXPECT_EQ(ZoneRouteSearch::getGeneration(), cached) << "the cached route, no new search";
   EXPECT_EQ(second->getFlightPlan().front(), FarInRoomB + Point(0, 100)) << "its own destination";
   EXPECT_EQ(RobotRouteCache::size(gameType), 1u);

   // Asked again for a target in the same zone: the destination is replaced and the farthest
   // waypoint in sight is next; no search.
   std::string again = waypoint(first, FarInRoomB + Point(50, 0));
   EXPECT_EQ(ZoneRouteSearch::getGeneration(), cached);
   EXPECT_EQ(first->getFlightPlan().front(), FarInRoomB + Point(50, 0));
   Point farthest = first->getFlightPlan().back();
   EXPECT_EQ(again, text(farthest));
   EXPECT_TRUE(RobotNavigator::canSeePoint(first, true, farthest));
}

TEST_F(Navigation, ARobotFliesToTheFarRoomByItsWaypoints)
{
   world.writeBot("traveller.bot",
                  "function getName() return 'Traveller' end\n"
                  "function getMove() local p = bot:getWaypoint(1700, 200); "
                  "if p then bot:setThrustToPt(p) end end\n");
   Robot *traveller = world.addRobot({"0", "traveller"});
   ASSERT_NE(traveller, nullptr);
   ASSERT_TRUE(traveller->spawnAt(InRoomA));
   world.run(20000);
   EXPECT_LT((traveller->getActualPos() - FarInRoomB).len(), 60) << text(traveller->getActualPos());
}

TEST_F(Navigation, ZoneQueriesAnswerByZoneId)
{
   GridDatabase *zones = world.server->getBotZoneDatabase();
   EXPECT_EQ(evalIn(first, "return bot:getZoneCount()"), std::to_string(zones->getObjectCount()));
   U16 zone = BotNavMeshZone::findZoneIndexContaining(InRoomA, zones);
   ASSERT_NE(zone, BotNavMeshZone::NoZone);
   EXPECT_EQ(evalIn(first, "return bot:getCurrentZone()"), std::to_string(zone));
   EXPECT_EQ(first->getCurrentZone(), zone);
   BotNavMeshZone *here = BotNavMeshZone::getZone(zone);
   EXPECT_EQ(evalIn(first, "local c = bot:getZoneCenter(" + std::to_string(zone) + "); return c.x .. ',' .. c.y"),
             text(here->getCenter()));
   ASSERT_FALSE(here->getNeighbors().empty());
   const NeighboringZone &border = here->getNeighbors()[0];
   EXPECT_EQ(evalIn(first,
                    "local g = bot:getGatewayFromZoneToZone(" + std::to_string(zone) + ", " +
                       std::to_string(border.zoneID) + "); return g.x .. ',' .. g.y"),
             text((border.borderStart + border.borderEnd) * 0.5f));
   EXPECT_EQ(evalIn(first, "return bot:getZoneCenter(60000)"), "nil");
   EXPECT_EQ(evalIn(first, "return bot:getGatewayFromZoneToZone(60000, 0)"), "nil");
   EXPECT_EQ(
      evalIn(first, "return bot:getGatewayFromZoneToZone(" + std::to_string(zone) + ", " + std::to_string(zone) + ")"),
      "nil");
   EXPECT_EQ(evalIn(first, "return #bot:findGlobalItems(BotNavMeshZoneType)"), "0")
      << "zones have no script class: found but not pushed";
}

TEST_F(Navigation, SearchesNeverHoldTheCallerNorHiddenOrDeadShips)
{
   TestShip *visible = addShip(0, Point(500, 300));
   TestShip *cloaked = addShip(0, Point(520, 300));
   cloaked->cloak();
   TestShip *dead = addShip(0, Point(540, 300));
   dead->kill();

   EXPECT_EQ(evalIn(first, "return #bot:findItems(ShipType, RobotType)"), "2")
      << "the visible ship and the other robot";
   EXPECT_EQ(evalIn(first,
                    "for _, s in ipairs(bot:findItems(ShipType, RobotType)) do "
                    "if s:getLoc().x == bot:getLoc().x and s:getLoc().y == bot:getLoc().y then return 'self' end end "
                    "return 'fine'"),
             "fine");
   EXPECT_EQ(evalIn(first, "return bot:findItems(ShipType, RobotType)[1]:getClassID()"), "1")
      << "in the order of the types";
   EXPECT_EQ(evalIn(first, "return #bot:findItems(RobotType, 'x', ShipType)"), "1") << "leading numbers only";
   (void)visible;
}

// A level-wide search lists the objects of each type in the order of the database's list of all
// objects, whose order changes as objects leave (the last one takes the place), wait on the delete
// list (a type of their own) or change type; ships that join later come at its end.
TEST_F(Navigation, GlobalSearchesListEachTypeInTheDatabasesOrder)
{
   std::vector<TestShip *> ships;
   for(int i = 0; i < 8; i++)
      ships.push_back(addShip(0, Point(100 + 50 * i, 800)));
   ships[1]->destroySelf();
   ships[4]->deleteObject();
   ships[6]->setObjectTypeNumber(RobotType);
   ships[3]->cloak();
   addShip(0, Point(100, 900));
   addShip(0, Point(150, 900))->kill();
   addShip(0, Point(200, 900));

   GridDatabase *database = world.server->getGameObjDatabase();
   std::string expected;
   for(U8 type : {U8(ShipType), U8(RobotType)}) {
      Vector<DatabaseObject *> objects;
      database->findObjects(type, objects);
      for(DatabaseObject *object : objects) {
         Ship *ship = object->asGameObject() ? object->asGameObject()->asShip() : nullptr;
         if(ship && ship != first && ship->isVisible() && !ship->hasExploded())
            expected += (expected.empty() ? "" : " ") + text(ship->getActualPos());
      }
   }
   ASSERT_NE(expected.find(text(Point(200, 900))), std::string::npos);
   EXPECT_EQ(evalIn(first,
                    "local t = {} for _, s in ipairs(bot:findGlobalItems(ShipType, RobotType)) do "
                    "local p = s:getLoc() t[#t + 1] = p.x .. ',' .. p.y end return table.concat(t, ' ')"),
             expected);
}

TEST_F(Navigation, FiringSolutionsLeadTheTargetAndGiveUpWhenItCannotBeHit)
{
   lua_State *L = first->getInterpreter();
   auto solutionFor = [&](Ship *target) {
      LuaShip::push(L, target);
      lua_setglobal(L, "target");
      return evalIn(first, "return bot:getFiringSolution(ShipType, target)");
   };

   TestShip *still = addShip(0, InRoomA + Point(300, 0));
   EXPECT_NEAR(std::stod(solutionFor(still)), 0, 1e-5) << "straight at a target at rest";

   TestShip *crossing = addShip(0, InRoomA + Point(0, 300));
   crossing->setActualVel(Point(200, 0));
   F64 lead = std::stod(solutionFor(crossing));
   EXPECT_GT(lead, 0.2) << "ahead of a target crossing the line of fire";
   EXPECT_LT(lead, M_PI / 2);

   TestShip *fleeing = addShip(0, InRoomA + Point(200, 200));
   fleeing->setActualVel(Point(700, 700));  // faster than the Phaser's 600 units a second
   EXPECT_EQ(solutionFor(fleeing), "nil");

   TestShip *hidden = addShip(0, InRoomA + Point(-100, 300));
   hidden->cloak();
   EXPECT_EQ(solutionFor(hidden), "nil");

   TestShip *behindWall = addShip(0, FarInRoomB);
   EXPECT_EQ(solutionFor(behindWall), "nil");

   TestShip *tooFar = addShip(0, InRoomA + Point(650, 700));
   EXPECT_EQ(solutionFor(tooFar), "nil") << "beyond the Phaser's range of 600 units";

   LuaShip::push(L, still);
   lua_setglobal(L, "target");
   EXPECT_NEAR(std::stod(evalIn(first, "return bot:getInterceptCourse(ShipType, target)")), 0, 1e-5);
   EXPECT_EQ(evalIn(first, "return bot:getFiringSolution(ShipType, Ship())"), "nil") << "a ship value with no ship";
}

TEST_F(Navigation, APointOutsideEveryZoneUsesTheZoneTheRayMeets)
{
   // Left of the level: no zone holds it or lies near it; the ray toward the level's centre meets
   // the zone of the margin outside the outer wall, which no route from inside reaches.
   Point outside(-100, 500);
   GridDatabase *zones = world.server->getBotZoneDatabase();
   ASSERT_EQ(BotNavMeshZone::findZoneIndexContaining(outside, zones), BotNavMeshZone::NoZone);
   U16 zone = RobotNavigator::findZoneFor(world.server.get(), outside);
   ASSERT_NE(zone, BotNavMeshZone::NoZone);
   EXPECT_LT(BotNavMeshZone::getZone(zone)->getCenter().x, 0);
   EXPECT_EQ(waypoint(first, outside), "nil") << "no route";
   EXPECT_TRUE(first->getFlightPlan().empty());
   EXPECT_NE(waypoint(first, FarInRoomB), "nil") << "the next request still finds its way";
}

TEST_F(Navigation, TheServersRobotDrawsItsFlightPlan)
{
   TestSupport::RecordedGame presentation;
   presentation.installOn(world.server.get());
   first->render(1);
   EXPECT_TRUE(presentation.calls.empty()) << "no plan, nothing drawn";
   ASSERT_NE(waypoint(first, FarInRoomB), "nil");
   size_t waypoints = first->getFlightPlan().size();
   first->render(0);
   EXPECT_TRUE(presentation.calls.empty()) << "only on layer 1";
   first->render(1);
   ASSERT_EQ(presentation.calls.size(), 2u);
   EXPECT_EQ(presentation.calls[0].rfind("color ", 0), 0u);
   EXPECT_EQ(presentation.calls[1],
             "points " + std::to_string(waypoints + 1) + " mode " + std::to_string(int(DrawMode::LineStrip)))
      << "from the ship through every waypoint";
   world.server->setCanvas(nullptr);
   world.server->setSoundSink(nullptr);
   world.server->setEffects(nullptr);
}
