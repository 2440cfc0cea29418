// The robots' navigation zones: convex polygons of 3 to 6 corners that together cover the space
// of a level where a ship can fly, with the borders each shares with its neighbours and one-way
// links through teleporters. A server builds them for every level it loads (buildZones, which it
// reaches through core/BotZoneBuilder.h) into its zone database (ServerGame::getBotZoneDatabase),
// apart from the game objects; the list gBotNavMeshZones holds each zone at the position of its
// id. Robots ask which zone holds a point
// and search routes through the zones (findRoute, script/nav/ZoneRouteSearch).
//
// The build: the level's bounds grown by 30 units (at most 65534 wide and high, since the mesh
// has 16-bit coordinates), minus the bot-zone buffer of every Barrier and the outline of every
// turret and force-field projector, is triangulated and merged into convex polygons
// (core/geom/PolyMesh); each polygon becomes a zone, and the edges the polygons share become the
// neighbour records. When the mesh cannot be built or represented (more than 65534 polygon slots
// or shared edges, or more polygons than the 10000 zones allowed) the triangles themselves become
// zones, linked by their shared borders found geometrically, as far as the zone limit allows.
#pragma once

#include "core/BasicTypes.h"
#include "core/GameObject.h"
#include "core/geom/Point.h"
#include "script/nav/NeighboringZone.h"

#include <vector>

namespace Orv {

class Game;
struct PolyMesh;

/// What a robot keeps of the zones: the zone it is in, which a zone writes when the robot
/// touches it. The robot class implements it.
class NavZoneTraveller {
public:
   virtual ~NavZoneTraveller() = default;
   virtual void setCurrentZone(U16 zoneId) = 0;
};

class BotNavMeshZone : public GameObject {
   typedef GameObject Parent;

public:
   static constexpr U16 NoZone = 0xFFFF;
   static constexpr S32 MaxZones = 10000;
   /// The bounds grown by the margin must stay below this in width and height.
   static constexpr S32 MaxLevelDimension = 65535;
   static constexpr F32 LevelMargin = 30;

   /// Object type 64, an empty polygon, no neighbours. The network registry makes NoZone.
   explicit BotNavMeshZone(U16 zoneId = NoZone);
   /// Leaves its place in gBotNavMeshZones empty, so the list never names a deleted zone.
   ~BotNavMeshZone() override;

   U16 getZoneId() const { return mZoneId; }
   /// The centre of the outline's bounding box (not the centroid): routes and costs use it.
   Point getCenter() const { return getExtent().getCenter(); }
   const std::vector<Point> &getOutline() const;
   const std::vector<NeighboringZone> &getNeighbors() const { return mNeighbors; }
   void addNeighbor(const NeighboringZone &neighbor) { mNeighbors.push_back(neighbor); }
   /// The first record leading to the zone, or -1.
   S32 getNeighborIndex(U16 zoneId) const;

   // ---- game object -----------------------------------------------------------------------------
   /// Zones are never sent: nothing is written.
   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream,
                   Wexor::GhostUpdate &update) override;
   S32 getDrawOrder() override { return -2; }
   /// Layer 0 the zone, layer 1 its borders, other layers nothing.
   void render(S32 layerIndex) override;
   using GameObject::render;
   /// A robot touching the zone learns it is in it; nothing collides with a zone.
   bool collide(GameObject *other) override;
   bool getCollisionPoly(std::vector<Point> &polyPoints) const override;
   /// Sets the game, refreshes the extent and adds the zone to the database, which is the game's
   /// zone database (never its object database).
   void addToGame(Game *game, GridDatabase *zoneDatabase) override;
   /// Zones are no longer read from levels: logs that the line should go, and refuses it.
   bool processArguments(S32 argc, const char **argv, Game *game) override;

   // ---- building ----------------------------------------------------------------------------------
   /// Builds the zones of the game's loaded level into its zone database (see the file comment);
   /// on a dedicated server (notDedicated false) the zones compute no fill, centroid or label
   /// angle. False when the level is too big or the wall union or the triangulation fails.
   static bool buildZones(Game *game, GridDatabase *zoneDatabase, bool notDedicated);
   /// The list := one entry per object of the zone database, the zone at the position of its
   /// index (empty where that object is no zone).
   static void refreshZoneList(GridDatabase *zoneDatabase);
   /// The neighbour records of the polygons' shared edges. polyZones holds the zone id of each
   /// polygon slot (NoZone for a slot without one, which is skipped). False (no records) when
   /// its tables cannot be allocated through the mesh builder's hooks, or when the slots or the
   /// edges do not fit 16-bit numbers.
   static bool buildZoneConnectivity(const PolyMesh &mesh, const std::vector<U16> &polyZones);
   /// The neighbour records of every pair of zones of the list whose outlines share a border,
   /// then linkTeleporters.
   static void linkNeighboursByGeometry(Game *game, GridDatabase *zoneDatabase);
   /// A one-way record from the zone of each teleporter's entry to the zone of each of its
   /// destinations (when the two differ).
   static void linkTeleporters(Game *game, GridDatabase *zoneDatabase);

   // ---- looking zones up ----------------------------------------------------------------------
   /// The id of the first zone (database order) whose box and outline hold the point; NoZone.
   static U16 findZoneIndexContaining(const Point &p, GridDatabase *zoneDatabase);
   /// The first zone near the point whose outline holds it, else the first zone near it at all
   /// (its box overlaps the 0.01 square around the point), else null.
   static BotNavMeshZone *findZoneContaining(const Point &p, GridDatabase *zoneDatabase);
   /// For a point in no zone: the first zone overlapping the 98 by 98 box around it whose centre
   /// the point can see past the walls, else the first zone a ray from the point toward the
   /// centre of the world extents meets; NoZone when neither finds one.
   static U16 findNearestZone(Game *game, GridDatabase *zoneDatabase, const Point &p);
   /// The zone of that id in gBotNavMeshZones, or null.
   static BotNavMeshZone *getZone(S32 zoneId);

   /// The route from the start zone to the target zone for the target point (ZoneRouteSearch):
   /// target point first, then the zone centres and border centres back to the start zone's
   /// centre, which ends the list twice; empty when the target cannot be reached.
   static Vector<Point> findRoute(const std::vector<BotNavMeshZone *> &zones, S32 startZone, S32 targetZone,
                                  const Point &target);

   WEXOR_DECLARE_CLASS(BotNavMeshZone)

private:
   U16 mZoneId;
   std::vector<NeighboringZone> mNeighbors;
};

/// Every zone of the current server game at the position of its id (refreshZoneList).
extern std::vector<BotNavMeshZone *> gBotNavMeshZones;

}  // namespace Orv
