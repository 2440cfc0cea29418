// How a robot finds its way and aims, on the server inside its script's calls:
//  - canSeePoint: whether the ship's circle, moved straight to a point, touches no obstacle (walls
//    only, or every solid obstacle): the quadrilateral the circle sweeps is tested against the
//    collision polygons of the obstacles near it.
//  - getWaypoint: the next point to fly to on the way to a target, keeping a flight plan in the
//    robot (destination at index 0, next waypoint last) and sharing the routes between zones in a
//    cache of the running game type.
//  - findItems: the objects of some types near the robot (or in the whole level), leaving out the
//    robot itself and ships that are cloaked or dead.
//  - calcIntercept: the direction in which a shot (or the robot) leaving from just in front of the
//    robot meets a moving target within a lifetime.
#pragma once

#include "core/BasicTypes.h"
#include "core/geom/Point.h"

#include <map>
#include <utility>
#include <vector>

namespace Orv {

class Game;
class GameObject;
class GameRules;
class GridDatabase;
class Robot;

class RobotNavigator {
public:
   static bool canSeePoint(Robot *robot, bool wallsOnly, const Point &point);

   /// False (no point) when no route exists.
   static bool getWaypoint(Robot *robot, const Point &target, Point &waypoint);

   /// The zone that holds the point, else the nearest zone; NoZone when there is none.
   static U16 findZoneFor(Game *game, const Point &point);
   /// The server game's zone database, or null for any other game.
   static GridDatabase *getZoneDatabase(Game *game);

   /// The objects of the type numbers, in the order of the types: near the robot (its player's
   /// visible area around it), or over the whole level.
   static void findItems(Robot *robot, const std::vector<U8> &types, bool global, std::vector<GameObject *> &found);

   /// The angle; false when the target cannot be met (cloaked or dead ship, out of reach within the
   /// lifetime, or behind a wall).
   static bool calcIntercept(Robot *robot, GameObject *target, F32 speed, F32 lifetimeMs, F32 &angle);
};

/// The routes between zones of the running game type: (start zone, target zone) -> points in
/// flight-plan order. Emptied whenever the game type it was filled for is gone or replaced.
class RobotRouteCache {
public:
   typedef std::pair<U16, U16> Key;

   /// The cached route for the game type, or null.
   static const std::vector<Point> *find(GameRules *gameType, U16 startZone, U16 targetZone);
   static const std::vector<Point> &store(GameRules *gameType, U16 startZone, U16 targetZone,
                                          const std::vector<Point> &route);
   /// Routes held for the game type (0 for any other).
   static size_t size(GameRules *gameType);
   static void clear();
};

}  // namespace Orv
