#include "script/robots/RobotNavigator.h"

#include "script/nav/BotNavMeshZone.h"
#include "script/robots/Robot.h"

#include "core/Game.h"
#include "core/GameRules.h"
#include "core/GridDatabase.h"
#include "core/MoveObject.h"
#include "core/ObjectTypes.h"
#include "core/geom/GeomUtils.h"
#include "multiplayer/ServerGame.h"
#include "objects/ship/Ship.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace Orv {

using namespace Wexor;

namespace {

// A set of type numbers that line of sight asks of every object in a long path's box: one read of
// a table for the test, and the list of its types, so that a search can ask the database which of
// them it holds.
struct TypeSet {
   std::array<bool, 256> table{};
   std::array<U8, 8> types{};
   size_t count = 0;

   constexpr TypeSet(std::initializer_list<ObjectTypeNumber> list)
   {
      for(ObjectTypeNumber type : list) {
         table[type] = true;
         types[count++] = U8(type);
      }
   }
};

constexpr TypeSet NavWallTypes{BarrierType, PolyWallType, WallItemType, WallEdgeType, WallSegmentType};
constexpr TypeSet NavObstacleTypes{BarrierType,  ForceFieldType, TurretType, ForceFieldProjectorType,
                                   PolyWallType, CoreType};
constexpr TypeSet NavWallOrForceFieldTypes{BarrierType, ForceFieldType, PolyWallType};

bool isNavWallType(U8 type)
{
   return NavWallTypes.table[type];
}

bool isNavObstacleType(U8 type)
{
   return NavObstacleTypes.table[type];
}

bool isNavWallOrForceFieldType(U8 type)
{
   return NavWallOrForceFieldTypes.table[type];
}

// How a search for the objects of a set is made in a database. Every entry of a bucket carries
// its object's type and the database counts its objects by type, so when it holds objects of
// only one type of the set, a search for that type walks the same entries and finds the same
// objects in the same order as one that calls the set's test for every entry, comparing a number
// instead; when it holds none, nothing is found.
struct SetSearch {
   enum class Kind { None, OneType, Test } kind;
   U8 type;  // for OneType
};

SetSearch setSearch(const GridDatabase *database, const TypeSet &set)
{
   SetSearch search{SetSearch::Kind::None, 0};
   for(size_t i = 0; i < set.count; i++)
      if(database->hasObjectOfType(set.types[i])) {
         if(search.kind == SetSearch::Kind::OneType)
            return {SetSearch::Kind::Test, 0};
         search = {SetSearch::Kind::OneType, set.types[i]};
      }
   return search;
}

bool isShipOrRobot(U8 type)
{
   return type == ShipType || type == RobotType;
}

Point positionOf(GameObject *object)
{
   if(MoveObject *moving = object->asMoveObject())
      return moving->getActualPos();
   return object->getPos();
}

Point velocityOf(GameObject *object)
{
   if(MoveObject *moving = object->asMoveObject())
      return moving->getActualVel();
   return object->getVel();
}

Rect boundsOf(const std::vector<Point> &points)
{
   Rect box(points[0], points[0]);
   for(const Point &p : points)
      box.unionPoint(p);
   return box;
}

// The route cache of the running game type.
struct RouteCacheState {
   SafePtr<GameRules> owner;
   std::map<RobotRouteCache::Key, std::vector<Point>> routes;
};

RouteCacheState &routeCache(GameRules *gameType)
{
   static RouteCacheState state;
   if(state.owner.getPointer() != gameType) {
      state.routes.clear();
      state.owner = gameType;
   }
   return state;
}

}  // namespace

// ---- straight paths ----------------------------------------------------------------------------

bool RobotNavigator::canSeePoint(Robot *robot, bool wallsOnly, const Point &point)
{
   Game *game = robot ? robot->getGame() : nullptr;
   if(!game)
      return false;
   Point start = robot->getActualPos();
   F32 radius = robot->getRadius();
   Point along = point - start;
   // Lists of this thread kept for their room: nothing here runs a script or searches again.
   thread_local std::vector<Point> swept;
   thread_local Vector<DatabaseObject *> found;
   thread_local std::vector<Point> polygon;
   if(along.len() == 0) {
      // Nowhere to go: the circle's own square.
      swept = {start + Point(-radius, -radius), start + Point(radius, -radius), start + Point(radius, radius),
               start + Point(-radius, radius)};
   }
   else {
      Point normal(-along.y, along.x);
      normal.normalize(radius);
      swept = {start + normal, start - normal, point - normal, point + normal};
   }

   found.clear();
   GridDatabase *database = game->getGameObjDatabase();
   SetSearch search = setSearch(database, wallsOnly ? NavWallTypes : NavObstacleTypes);
   if(search.kind == SetSearch::Kind::None)
      return true;
   if(search.kind == SetSearch::Kind::OneType)
      database->findObjects(search.type, found, boundsOf(swept));
   else
      database->findObjects(wallsOnly ? &isNavWallType : &isNavObstacleType, found, boundsOf(swept));
   for(DatabaseObject *object : found) {
      const std::vector<Point> *points = collisionPolyOf(object, polygon);
      if(points && !points->empty() && polygonsIntersect(swept, *points))
         return false;
   }
   return true;
}

// ---- zones -------------------------------------------------------------------------------------

GridDatabase *RobotNavigator::getZoneDatabase(Game *game)
{
   ServerGame *server = dynamic_cast<ServerGame *>(game);
   return server ? server->getBotZoneDatabase() : nullptr;
}

U16 RobotNavigator::findZoneFor(Game *game, const Point &point)
{
   GridDatabase *zones = getZoneDatabase(game);
   if(!zones)
      return BotNavMeshZone::NoZone;
   U16 zone = BotNavMeshZone::findZoneIndexContaining(point, zones);
   if(zone == BotNavMeshZone::NoZone)
      zone = BotNavMeshZone::findNearestZone(game, zones, point);
   return zone;
}

bool RobotNavigator::getWaypoint(Robot *robot, const Point &target, Point &waypoint)
{
   Game *game = robot ? robot->getGame() : nullptr;
   GridDatabase *zones = getZoneDatabase(game);
   if(!zones)
      return false;
   std::vector<Point> &plan = robot->getFlightPlan();

   // 1. In sight: straight there.
   if(canSeePoint(robot, true, target)) {
      plan.clear();
      waypoint = target;
      return true;
   }

   // 2. The target's zone.
   U16 targetZone = findZoneFor(game, target);
   if(targetZone == BotNavMeshZone::NoZone)
      return false;

   // 3. The same plan: the new destination, and the farthest waypoint in sight. When none is in
   // sight the plan is recomputed. The destination itself (plan[0]) is out of sight (1.), and
   // nothing since has moved the robot or changed what blocks sight, so it is not tested again.
   if(!plan.empty() && targetZone == robot->getTargetZone()) {
      plan[0] = target;
      bool dropped = false;
      Point last;
      while(plan.size() > 1 && canSeePoint(robot, true, plan.back())) {
         last = plan.back();
         plan.pop_back();
         dropped = true;
      }
      if(dropped) {
         plan.push_back(last);
         waypoint = last;
         return true;
      }
   }

   // 4. A new plan from the robot's zone.
   plan.clear();
   Point pos = robot->getActualPos();
   U16 currentZone = BotNavMeshZone::findZoneIndexContaining(pos, zones);
   if(currentZone != BotNavMeshZone::NoZone)
      robot->setCurrentZone(currentZone);
   else
      currentZone = BotNavMeshZone::findNearestZone(game, zones, pos);
   if(currentZone == BotNavMeshZone::NoZone)
      return false;

   // 5. Already in the target's zone, the target out of sight (1.).
   if(currentZone == targetZone) {
      plan.push_back(target);
      BotNavMeshZone *zone = BotNavMeshZone::getZone(currentZone);
      if(!zone)
         return false;
      plan.push_back(zone->getCenter());
      waypoint = plan.back();
      return true;
   }

   // 6. The route between the two zones, shared through the game type's cache.
   robot->setTargetZone(targetZone);
   GameRules *gameType = game->getGameType();
   const std::vector<Point> *route = RobotRouteCache::find(gameType, currentZone, targetZone);
   if(!route) {
      Vector<Point> found = BotNavMeshZone::findRoute(gBotNavMeshZones, currentZone, targetZone, target);
      route =
         &RobotRouteCache::store(gameType, currentZone, targetZone, std::vector<Point>(found.begin(), found.end()));
   }
   plan = *route;
   if(plan.empty())
      return false;
   // The cached route ends at the target of whoever asked first: this robot flies to its own.
   plan[0] = target;
   waypoint = plan.back();
   return true;
}

// ---- searching -----------------------------------------------------------------------------------

void RobotNavigator::findItems(Robot *robot, const std::vector<U8> &types, bool global,
                               std::vector<GameObject *> &found)
{
   found.clear();
   Game *game = robot ? robot->getGame() : nullptr;
   if(!game)
      return;
   Point pos = robot->getActualPos();
   Point visible = robot->computePlayerVisArea();
   Rect box(pos - visible, pos + visible);
   GridDatabase *zones = nullptr;  // looked up for the first zone type asked
   bool zonesLookedUp = false;

   thread_local Vector<DatabaseObject *> objects;  // kept for its room: no script runs below
   for(U8 type : types) {
      if(type == BotNavMeshZoneType && !zonesLookedUp) {
         zones = getZoneDatabase(game);
         zonesLookedUp = true;
      }
      GridDatabase *database = type == BotNavMeshZoneType ? zones : game->getGameObjDatabase();
      // A database that holds nothing of the type finds nothing: no walk.
      if(!database || !database->hasObjectOfType(type))
         continue;
      // Every object a search by type finds has that type, so whether it is a ship is asked once.
      const bool ships = isShipOrRobot(type);
      objects.clear();
      if(global)
         database->findObjects(type, objects);
      else
         database->findObjects(type, objects, box);
      if(!ships) {
         for(DatabaseObject *object : objects)
            if(GameObject *gameObject = object->asGameObject())
               found.push_back(gameObject);
         continue;
      }
      for(DatabaseObject *object : objects) {
         GameObject *gameObject = object->asGameObject();
         Ship *ship = gameObject ? gameObject->asShip() : nullptr;
         if(ship && ship != robot && ship->isVisible() && !ship->hasExploded())
            found.push_back(gameObject);
      }
   }
}

// ---- aiming ------------------------------------------------------------------------------------

bool RobotNavigator::calcIntercept(Robot *robot, GameObject *target, F32 speed, F32 lifetimeMs, F32 &angle)
{
   Game *game = robot ? robot->getGame() : nullptr;
   if(!game || !target)
      return false;
   Point targetPos = positionOf(target);
   Point pos = robot->getActualPos();
   Point start = pos;
   Point toward = targetPos - pos;
   if(toward.len() > 0) {
      toward.normalize(robot->getRadius() * 1.2f);
      start = pos + toward;
   }

   bool targetIsShip = isShipOrRobot(target->getObjectTypeNumber());
   if(targetIsShip) {
      Ship *ship = target->asShip();
      if(!ship || !ship->isVisible() || ship->hasExploded())
         return false;
   }

   Point d = targetPos - start;
   Point v = velocityOf(target);
   F32 t;
   if(!findLowestRootInInterval(v.dot(v) - speed * speed, 2 * d.dot(v), d.dot(d), lifetimeMs * 0.001f, t))
      return false;
   Point aim = targetPos + v * t;

   F32 collisionTime;
   Point normal;
   GridDatabase *database = game->getGameObjDatabase();
   SetSearch search = setSearch(database, targetIsShip ? NavWallTypes : NavWallOrForceFieldTypes);
   if(search.kind == SetSearch::Kind::OneType) {
      if(database->findObjectLOS(search.type, MoveObject::ActualState, true, start, targetPos, collisionTime, normal))
         return false;
   }
   else if(search.kind == SetSearch::Kind::Test &&
           database->findObjectLOS(targetIsShip ? &isNavWallType : &isNavWallOrForceFieldType, MoveObject::ActualState,
                                   true, start, targetPos, collisionTime, normal))
      return false;

   angle = std::atan2(aim.y - start.y, aim.x - start.x);
   return true;
}

// ---- the route cache -----------------------------------------------------------------------------

const std::vector<Point> *RobotRouteCache::find(GameRules *gameType, U16 startZone, U16 targetZone)
{
   RouteCacheState &state = routeCache(gameType);
   auto it = state.routes.find(Key(startZone, targetZone));
   return it == state.routes.end() ? nullptr : &it->second;
}

const std::vector<Point> &RobotRouteCache::store(GameRules *gameType, U16 startZone, U16 targetZone,
                                                 const std::vector<Point> &route)
{
   RouteCacheState &state = routeCache(gameType);
   std::vector<Point> &slot = state.routes[Key(startZone, targetZone)];
   slot = route;
   return slot;
}

size_t RobotRouteCache::size(GameRules *gameType)
{
   return routeCache(gameType).routes.size();
}

void RobotRouteCache::clear()
{
   routeCache(nullptr).routes.clear();
}

}  // namespace Orv
