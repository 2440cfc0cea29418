#include "script/nav/BotNavMeshZone.h"

#include "core/BotZoneBuilder.h"
#include "core/Canvas.h"
#include "core/Game.h"
#include "core/geom/GeomUtils.h"
#include "core/geom/OutlineComplexity.h"
#include "core/geom/PolyMesh.h"
#include "net/Log.h"
#include "objects/walls/Barrier.h"
#include "objects/zones/Teleporter.h"
#include "script/nav/NavMeshZoneDrawing.h"
#include "script/nav/ZoneRouteSearch.h"

#include <algorithm>
#include <cmath>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(BotNavMeshZone, GameGroupMask, 0)

std::vector<BotNavMeshZone *> gBotNavMeshZones;

namespace {

// The server game reaches the build through the seam of core/; the builder installs itself when
// this library is part of the program.
class NavMeshZoneBuilder : public BotZoneBuilder {
public:
   NavMeshZoneBuilder() { setBotZoneBuilder(this); }
   ~NavMeshZoneBuilder() override
   {
      if(getBotZoneBuilder() == this)
         setBotZoneBuilder(nullptr);
   }
   bool buildZones(Game *serverGame, GridDatabase *zoneDatabase, bool notDedicated) override
   {
      return BotNavMeshZone::buildZones(serverGame, zoneDatabase, notDedicated);
   }
};

NavMeshZoneBuilder gNavMeshZoneBuilder;

// Polygon slots and edges are numbered in 16 bits, 0xFFFF meaning none.
const S32 MaxIndexed = 0xFFFE;

const std::vector<Point> NoPoints;

// Frees a table taken through the mesh builder's hooks when it goes out of scope.
struct HookTable {
   U16 *data = nullptr;
   explicit HookTable(size_t entries) : data((U16 *)polyMeshAlloc(sizeof(U16) * std::max<size_t>(entries, 1), 1)) {}
   ~HookTable() { polyMeshFree(data); }
   HookTable(const HookTable &) = delete;
   HookTable &operator=(const HookTable &) = delete;
};

// The used corners of a polygon slot and the vertex that follows corner j.
S32 usedCorners(const U16 *poly, S32 nvp)
{
   S32 n = 0;
   while(n < nvp && poly[n] != PolyMesh::NoIndex)
      n++;
   return n;
}

// Edges (P, Q) with P < Q over the used corners of every polygon: the entries of the
// connectivity's edge table.
S32 countMeshEdges(const PolyMesh &mesh)
{
   S32 edges = 0;
   for(S32 i = 0; i < mesh.npolys; i++) {
      const U16 *t = &mesh.polys[i * mesh.nvp];
      S32 n = usedCorners(t, mesh.nvp);
      for(S32 j = 0; j < n; j++)
         if(t[j] < t[(j + 1) % n])
            edges++;
   }
   return edges;
}

// The mesh can become zones: its slots and edges fit 16-bit numbers and its polygons the zones
// left below the limit.
bool meshFitsZones(const PolyMesh &mesh, const GridDatabase *zoneDatabase)
{
   if(mesh.npolys > MaxIndexed)
      return false;
   S32 polygons = 0;
   for(S32 i = 0; i < mesh.npolys; i++)
      if(mesh.polys[i * mesh.nvp] != PolyMesh::NoIndex)
         polygons++;
   if(zoneDatabase->getObjectCount() + polygons > BotNavMeshZone::MaxZones)
      return false;
   return countMeshEdges(mesh) <= MaxIndexed;
}

// A new zone of the points, added to the game's zone database with the next id.
void addZone(Game *game, GridDatabase *zoneDatabase, const std::vector<Point> &points, bool notDedicated)
{
   BotNavMeshZone *zone = new BotNavMeshZone(U16(zoneDatabase->getObjectCount()));
   if(!notDedicated)
      zone->getGeometry()->disableTriangulation();
   for(const Point &p : points)
      zone->getGeometry()->addVert(p, true);
   zone->onPointsChanged();
   zone->addToGame(game, zoneDatabase);
}

NeighboringZone makeRecord(const Point &start, const Point &end, const Point &borderCenter, const BotNavMeshZone *from,
                           const BotNavMeshZone *to)
{
   NeighboringZone record;
   record.borderStart = start;
   record.borderEnd = end;
   record.zoneID = to->getZoneId();
   record.borderCenter = borderCenter;
   record.center = to->getCenter();
   record.distTo = from->getCenter().distanceTo(borderCenter);
   return record;
}

}  // namespace

// ---- the zone ------------------------------------------------------------------------------------

BotNavMeshZone::BotNavMeshZone(U16 zoneId) : mZoneId(zoneId)
{
   setObjectTypeNumber(BotNavMeshZoneType);
   setNewGeometry(GeomPolygon);
}

BotNavMeshZone::~BotNavMeshZone()
{
   if(mZoneId < gBotNavMeshZones.size() && gBotNavMeshZones[mZoneId] == this)
      gBotNavMeshZones[mZoneId] = nullptr;
}

const std::vector<Point> &BotNavMeshZone::getOutline() const
{
   const std::vector<Point> *outline = getGeometry() ? getGeometry()->getOutline() : nullptr;
   return outline ? *outline : NoPoints;
}

S32 BotNavMeshZone::getNeighborIndex(U16 zoneId) const
{
   for(size_t i = 0; i < mNeighbors.size(); i++)
      if(mNeighbors[i].zoneID == zoneId)
         return S32(i);
   return -1;
}

U32 BotNavMeshZone::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)connection, (void)updateMask, (void)stream, (void)update;
   return 0;
}

void BotNavMeshZone::render(S32 layerIndex)
{
   Canvas *canvas = getCanvas();
   if(layerIndex == 0) {
      const std::vector<Point> *fill = getGeometry()->getFill();
      canvas->paint(NavMeshZoneDrawing{getCentroid(), getOutline(), fill ? *fill : NoPoints, S32(mZoneId)});
   }
   else if(layerIndex == 1) {
      NavMeshBordersDrawing borders;
      borders.borders.reserve(mNeighbors.size() * 2);
      for(const NeighboringZone &neighbor : mNeighbors) {
         borders.borders.push_back(neighbor.borderStart);
         borders.borders.push_back(neighbor.borderEnd);
      }
      canvas->paint(borders);
   }
}

bool BotNavMeshZone::collide(GameObject *other)
{
   if(other && other->getObjectTypeNumber() == RobotType)
      if(NavZoneTraveller *robot = dynamic_cast<NavZoneTraveller *>(other))
         robot->setCurrentZone(mZoneId);
   return false;
}

bool BotNavMeshZone::getCollisionPoly(std::vector<Point> &polyPoints) const
{
   const std::vector<Point> &outline = getOutline();
   polyPoints.insert(polyPoints.end(), outline.begin(), outline.end());
   return true;
}

void BotNavMeshZone::addToGame(Game *game, GridDatabase *zoneDatabase)
{
   setGame(game);
   setExtent(calcExtents());
   if(zoneDatabase)
      addToDatabase(zoneDatabase);
}

bool BotNavMeshZone::processArguments(S32 argc, const char **argv, Game *game)
{
   (void)argc, (void)argv, (void)game;
   logMessage(LogLevelError,
              "BotNavMeshZones are now created automatically -- remove them from your level files to improve "
              "performance.");
   return false;
}

// ---- building ------------------------------------------------------------------------------------

bool BotNavMeshZone::buildZones(Game *game, GridDatabase *zoneDatabase, bool notDedicated)
{
   if(!game || !zoneDatabase)
      return false;

   // The list first describes the zone database as it is (emptied with the last level), so that
   // a build that fails leaves no entry of the last level's zones behind.
   refreshZoneList(zoneDatabase);

   // 1. The bounds, in whole units
   Rect bounds = game->getWorldExtents();
   bounds.expandToInt(Point(LevelMargin, LevelMargin));
   if(bounds.getHeight() >= MaxLevelDimension || bounds.getWidth() >= MaxLevelDimension) {
      logMessage(LogLevelError, "Level too big for zone generation! (max dimension, after gridSize expansion, is %d)",
                 MaxLevelDimension);
      return false;
   }

   // 2. The obstacles within the bounds
   GridDatabase *gameDatabase = game->getGameObjDatabase();
   Vector<DatabaseObject *> found;
   gameDatabase->findObjects(isWallType, found, bounds);
   std::vector<Barrier *> barriers;
   for(DatabaseObject *object : found)
      if(Barrier *barrier = dynamic_cast<Barrier *>(object))
         barriers.push_back(barrier);
   Vector<DatabaseObject *> turrets, projectors;
   gameDatabase->findObjects(TurretType, turrets, bounds);
   gameDatabase->findObjects(ForceFieldProjectorType, projectors, bounds);

   // 3. Their outlines, united
   std::vector<std::vector<Point>> outlines;
   outlines.reserve(barriers.size() + turrets.size() + projectors.size());
   for(Barrier *barrier : barriers)
      outlines.push_back(barrier->getBufferForBotZone());
   for(const Vector<DatabaseObject *> *list : {&turrets, &projectors})
      for(DatabaseObject *object : *list) {
         std::vector<Point> outline;
         object->getCollisionPoly(outline);
         outlines.push_back(outline);
      }
   // The polygon library reports the union of nothing as a failure; a level without obstacles
   // simply has none. Obstacles past the limits of a union are not united at all (a server
   // refuses such a level as it loads; this holds for any other caller).
   OutlineComplexity complexity(outlines);
   if(!complexity.isWithinLimits()) {
      logMessage(LogLevelError, "No zones for the robots: %s", complexity.describeExcess().c_str());
      return false;
   }
   std::vector<std::vector<Point>> united;
   if(!outlines.empty() && !mergePolygons(outlines, united))
      return false;

   // 4. One point inside each obstacle
   std::vector<F32> holeMarkers;
   holeMarkers.reserve(outlines.size() * 2);
   auto mark = [&holeMarkers](const Point &p) {
      holeMarkers.push_back(p.x);
      holeMarkers.push_back(p.y);
   };
   for(Barrier *barrier : barriers) {
      const std::vector<Point> &fill = barrier->getFill();
      if(barrier->isSolid() && fill.size() >= 3)
         mark(Point((fill[0].x + fill[1].x + fill[2].x) * 0.33333334f,
                    (fill[0].y + fill[1].y + fill[2].y) * 0.33333334f));
      else
         mark(barrier->getExtent().getCenter());
   }
   for(const Vector<DatabaseObject *> *list : {&turrets, &projectors})
      for(DatabaseObject *object : *list)
         mark(object->getExtent().getCenter());

   // 5. The open space as triangles
   TriangleData triangles;
   if(!triangulateRegion(united, bounds, holeMarkers, triangles))
      return false;

   // 6. The triangles merged into convex polygons, in mesh coordinates (world + offset)
   PolyMesh mesh;
   mesh.offsetX = -S32(floor(bounds.min.x + 0.5));
   mesh.offsetY = -S32(floor(bounds.min.y + 0.5));
   bool meshBuilt = bounds.getWidth() < MaxLevelDimension && bounds.getHeight() < MaxLevelDimension &&
      mergeTrianglesIntoPolygons(mesh, triangles);

   // 7.
   refreshZoneList(zoneDatabase);

   // 8. A zone a polygon, joined along the polygons' shared edges. A mesh whose slots or edges
   // would not fit 16-bit numbers, or with more polygons than zones are allowed, is not used:
   // its indices would wrap, or part of it would have no zones to join.
   if(meshBuilt && meshFitsZones(mesh, zoneDatabase)) {
      std::vector<U16> polyZones(mesh.npolys, NoZone);
      std::vector<Point> corners;
      bool added = false;
      for(S32 i = 0; i < mesh.npolys; i++) {
         const U16 *poly = &mesh.polys[i * mesh.nvp];
         corners.clear();
         for(S32 j = 0; j < mesh.nvp; j++) {
            U16 vertex = poly[j];
            if(vertex == PolyMesh::NoIndex || mesh.verts[vertex * 2] == 0xFFFF)
               break;
            corners.push_back(
               Point(F32(mesh.verts[vertex * 2] - mesh.offsetX), F32(mesh.verts[vertex * 2 + 1] - mesh.offsetY)));
         }
         if(corners.empty() || zoneDatabase->getObjectCount() >= MaxZones)
            continue;
         polyZones[i] = U16(zoneDatabase->getObjectCount());
         addZone(game, zoneDatabase, corners, notDedicated);
         added = true;
      }
      if(added)
         refreshZoneList(zoneDatabase);
      if(!gBotNavMeshZones.empty())
         buildZoneConnectivity(mesh, polyZones);
      linkTeleporters(game, zoneDatabase);
      return true;
   }

   // 9. Otherwise a zone a triangle, joined where their outlines share a border
   logMessage(LogLevelError, "There were problems with bot nav zone creation -- please report this level to the devs!");
   const S32 pointCount = S32(triangles.pointList.size() / 2);
   const S32 triangleCount = std::min(triangles.triangleCount, S32(triangles.triangleList.size() / 3));
   std::vector<Point> corners;
   for(S32 i = 0; i < triangleCount && zoneDatabase->getObjectCount() < MaxZones; i++) {
      corners.clear();
      for(S32 k = 0; k < 3; k++) {
         S32 index = triangles.triangleList[i * 3 + k];
         if(index >= 0 && index < pointCount)
            corners.push_back(Point(triangles.pointList[index * 2], triangles.pointList[index * 2 + 1]));
      }
      if(corners.size() == 3)
         addZone(game, zoneDatabase, corners, notDedicated);
   }
   refreshZoneList(zoneDatabase);
   linkNeighboursByGeometry(game, zoneDatabase);
   return true;
}

void BotNavMeshZone::refreshZoneList(GridDatabase *zoneDatabase)
{
   S32 count = zoneDatabase ? zoneDatabase->getObjectCount() : 0;
   gBotNavMeshZones.assign(count, nullptr);
   for(S32 i = 0; i < count; i++)
      gBotNavMeshZones[i] = dynamic_cast<BotNavMeshZone *>(zoneDatabase->getObjectByIndex(i));
}

bool BotNavMeshZone::buildZoneConnectivity(const PolyMesh &mesh, const std::vector<U16> &polyZones)
{
   const S32 nvp = mesh.nvp;
   if(mesh.npolys > MaxIndexed || mesh.nverts < 0 || nvp <= 0)
      return false;
   const size_t cornerSlots = size_t(mesh.npolys) * nvp;

   // 1. The vertices' edge chains (the first edge of each vertex, then the next edge of each
   // edge) and the edges: two vertices, two polygons.
   HookTable chain(size_t(mesh.nverts) + cornerSlots);
   HookTable edgeTable(cornerSlots * 4);
   if(!chain.data || !edgeTable.data)
      return false;
   U16 *firstEdge = chain.data;
   U16 *nextEdge = chain.data + mesh.nverts;
   U16 *edges = edgeTable.data;

   // 2.
   for(S32 v = 0; v < mesh.nverts; v++)
      firstEdge[v] = PolyMesh::NoIndex;

   // 3. Every edge once, from the polygon that runs it from the lower vertex to the higher
   S32 edgeCount = 0;
   for(S32 i = 0; i < mesh.npolys; i++) {
      const U16 *t = &mesh.polys[i * nvp];
      S32 n = usedCorners(t, nvp);
      for(S32 j = 0; j < n; j++) {
         U16 p = t[j], q = t[(j + 1) % n];
         if(p >= q)
            continue;
         if(edgeCount >= MaxIndexed || p >= mesh.nverts)
            return false;
         U16 *edge = &edges[edgeCount * 4];
         edge[0] = p;
         edge[1] = q;
         edge[2] = U16(i);
         edge[3] = U16(i);
         nextEdge[edgeCount] = firstEdge[p];
         firstEdge[p] = U16(edgeCount);
         edgeCount++;
      }
   }

   // 4. The polygon that runs it the other way is its second polygon
   for(S32 i = 0; i < mesh.npolys; i++) {
      const U16 *t = &mesh.polys[i * nvp];
      S32 n = usedCorners(t, nvp);
      for(S32 j = 0; j < n; j++) {
         U16 p = t[j], q = t[(j + 1) % n];
         if(p <= q || q >= mesh.nverts)
            continue;
         for(U16 e = firstEdge[q]; e != PolyMesh::NoIndex; e = nextEdge[e]) {
            U16 *edge = &edges[e * 4];
            if(edge[1] == p && edge[2] == edge[3]) {
               edge[3] = U16(i);
               break;
            }
         }
      }
   }

   // 5. A record each way for each edge of two polygons that both have zones
   for(S32 e = 0; e < edgeCount; e++) {
      const U16 *edge = &edges[e * 4];
      if(edge[2] == edge[3])
         continue;
      BotNavMeshZone *first = edge[2] < polyZones.size() ? getZone(polyZones[edge[2]]) : nullptr;
      BotNavMeshZone *second = edge[3] < polyZones.size() ? getZone(polyZones[edge[3]]) : nullptr;
      if(!first || !second)
         continue;
      Point start(F32(mesh.verts[edge[0] * 2] - mesh.offsetX), F32(mesh.verts[edge[0] * 2 + 1] - mesh.offsetY));
      Point end(F32(mesh.verts[edge[1] * 2] - mesh.offsetX), F32(mesh.verts[edge[1] * 2 + 1] - mesh.offsetY));
      Point borderCenter = (start + end) * 0.5f;
      first->addNeighbor(makeRecord(start, end, borderCenter, first, second));
      second->addNeighbor(makeRecord(start, end, borderCenter, second, first));
   }
   return true;
}

void BotNavMeshZone::linkNeighboursByGeometry(Game *game, GridDatabase *zoneDatabase)
{
   // Every pair i < j whose boxes overlap or touch, in that order (i ascending, then j), found by
   // a sweep over the boxes sorted by their left side rather than by testing every pair.
   const S32 count = S32(gBotNavMeshZones.size());
   std::vector<S32> byLeft;
   byLeft.reserve(count);
   for(S32 i = 0; i < count; i++)
      if(gBotNavMeshZones[i])
         byLeft.push_back(i);
   std::stable_sort(byLeft.begin(), byLeft.end(), [](S32 a, S32 b) {
      return gBotNavMeshZones[a]->getExtent().min.x < gBotNavMeshZones[b]->getExtent().min.x;
   });

   const F32 slack = 0.001f;
   std::vector<std::pair<S32, S32>> pairs;
   for(size_t k = 0; k < byLeft.size(); k++) {
      const Rect &a = gBotNavMeshZones[byLeft[k]]->getExtent();
      for(size_t l = k + 1; l < byLeft.size(); l++) {
         const Rect &b = gBotNavMeshZones[byLeft[l]]->getExtent();
         if(b.min.x > a.max.x + slack)
            break;
         if(a.intersectsOrBorders(b))
            pairs.push_back(std::minmax(byLeft[k], byLeft[l]));
      }
   }
   std::sort(pairs.begin(), pairs.end());

   for(const std::pair<S32, S32> &pair : pairs) {
      BotNavMeshZone *zoneI = gBotNavMeshZones[pair.first];
      BotNavMeshZone *zoneJ = gBotNavMeshZones[pair.second];
      Point start, end;
      if(!polygonsShareEdge(zoneJ->getOutline(), zoneI->getOutline(), start, end))
         continue;
      Point borderCenter = Rect(start, end).getCenter();
      zoneI->addNeighbor(makeRecord(start, end, borderCenter, zoneI, zoneJ));
      zoneJ->addNeighbor(makeRecord(start, end, borderCenter, zoneJ, zoneI));
   }

   linkTeleporters(game, zoneDatabase);
}

void BotNavMeshZone::linkTeleporters(Game *game, GridDatabase *zoneDatabase)
{
   if(!game || !zoneDatabase)
      return;
   Vector<DatabaseObject *> found;
   game->getGameObjDatabase()->findObjects(TeleportType, found);
   for(DatabaseObject *object : found) {
      Teleporter *teleporter = dynamic_cast<Teleporter *>(object);
      if(!teleporter)
         continue;
      Point entry = teleporter->getVert(0);
      BotNavMeshZone *from = findZoneContaining(entry, zoneDatabase);
      if(!from)
         continue;
      for(const Point &dest : teleporter->getDestinations()) {
         BotNavMeshZone *to = findZoneContaining(dest, zoneDatabase);
         if(!to || to == from)
            continue;
         NeighboringZone link;
         link.borderStart = entry;
         link.borderEnd = dest;
         link.zoneID = to->getZoneId();
         link.borderCenter = entry;
         link.center = entry;
         link.distTo = 0;
         from->addNeighbor(link);
      }
   }
}

// ---- looking zones up ----------------------------------------------------------------------------

U16 BotNavMeshZone::findZoneIndexContaining(const Point &p, GridDatabase *zoneDatabase)
{
   if(!zoneDatabase)
      return NoZone;
   Vector<DatabaseObject *> found;
   zoneDatabase->findObjects(BotNavMeshZoneType, found, Rect(p.x - 0.1f, p.y - 0.1f, p.x + 0.1f, p.y + 0.1f));
   for(DatabaseObject *object : found)
      if(BotNavMeshZone *zone = dynamic_cast<BotNavMeshZone *>(object))
         if(zone->getExtent().contains(p) && polygonContainsPoint(zone->getOutline(), p))
            return zone->getZoneId();
   return NoZone;
}

BotNavMeshZone *BotNavMeshZone::findZoneContaining(const Point &p, GridDatabase *zoneDatabase)
{
   if(!zoneDatabase)
      return nullptr;
   Vector<DatabaseObject *> found;
   zoneDatabase->findObjects(BotNavMeshZoneType, found, Rect(p, 0.01f));
   BotNavMeshZone *first = nullptr;
   for(DatabaseObject *object : found)
      if(BotNavMeshZone *zone = dynamic_cast<BotNavMeshZone *>(object)) {
         if(polygonContainsPoint(zone->getOutline(), p))
            return zone;
         if(!first)
            first = zone;
      }
   return first;
}

U16 BotNavMeshZone::findNearestZone(Game *game, GridDatabase *zoneDatabase, const Point &p)
{
   if(!game || !zoneDatabase)
      return NoZone;

   Vector<DatabaseObject *> found;
   zoneDatabase->findObjects(BotNavMeshZoneType, found, Rect(p, 98));
   for(DatabaseObject *object : found)
      if(BotNavMeshZone *zone = dynamic_cast<BotNavMeshZone *>(object))
         if(game->getGameObjDatabase()->pointCanSeePoint(p, zone->getCenter()))
            return zone->getZoneId();

   F32 collisionTime;
   Point normal;
   DatabaseObject *hit = zoneDatabase->findObjectLOS(BotNavMeshZoneType, 0, true, p,
                                                     game->getWorldExtents().getCenter(), collisionTime, normal);
   if(BotNavMeshZone *zone = dynamic_cast<BotNavMeshZone *>(hit))
      return zone->getZoneId();
   return NoZone;
}

BotNavMeshZone *BotNavMeshZone::getZone(S32 zoneId)
{
   return zoneId >= 0 && zoneId < S32(gBotNavMeshZones.size()) ? gBotNavMeshZones[zoneId] : nullptr;
}

Vector<Point> BotNavMeshZone::findRoute(const std::vector<BotNavMeshZone *> &zones, S32 startZone, S32 targetZone,
                                        const Point &target)
{
   return ZoneRouteSearch::findRoute(zones, startZone, targetZone, target);
}

}  // namespace Orv
