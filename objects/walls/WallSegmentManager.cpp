/*
 * Turns the editor's walls into solid polygons (WallSegments) and the outline of their union
 * (WallEdges), held in two databases of the manager's own. A change runs in two stages:
 * onWallGeomChanged replaces one wall's segments, then finishedChangingWalls rebuilds the edges,
 * snaps turrets and projectors to them and recomputes beams. In a batch the second stage is left
 * to the caller. Segments are tied to their wall by its serial id, which selection, deletion and
 * the test for mounted items compare. renderWalls reads the resulting lists and changes none of
 * them.
 */
#include "objects/walls/WallSegmentManager.h"

#include "core/Canvas.h"
#include "core/EditorMarkerDrawing.h"
#include "core/EditorObject.h"
#include "core/EditorScreenState.h"
#include "core/GameSettings.h"
#include "core/ObjectTypes.h"
#include "core/geom/GeomUtils.h"
#include "core/geom/OutlineComplexity.h"
#include "net/Log.h"
#include "objects/walls/Barrier.h"
#include "objects/walls/PolyWall.h"
#include "objects/walls/WallItem.h"
#include "objects/walls/WallMountable.h"

#include <algorithm>

namespace Orv {

namespace {

WallSegmentManagerBase *makeWallSegmentManager()
{
   return new WallSegmentManager;
}

// Every database built with the wall flag from now on owns a manager.
const bool gMakerInstalled = (GridDatabase::setWallSegmentManagerMaker(&makeWallSegmentManager), true);

void findEngineeredItems(GridDatabase *database, Vector<DatabaseObject *> &items)
{
   // A null database leaves the list as it was, so callers then loop over nothing new.
   if(database)
      database->findObjects(isEngineeredType, items);
}

WallMountable *asMountable(DatabaseObject *object)
{
   // Null when the object does not implement WallMountable; callers that loop over found items
   // test for it.
   return dynamic_cast<WallMountable *>(object);
}

Point positionOf(DatabaseObject *object)
{
   PxObject *px = dynamic_cast<PxObject *>(object);
   // An object that is no PxObject counts as standing at the default Point.
   return px ? px->getPos() : Point();
}

/// The union's outline of the polygons as edge point pairs (empty for no polygon).
void outlineOf(const std::vector<std::vector<Point>> &polygons, std::vector<Point> &edgePoints)
{
   // Cleared before the early returns, so a union that is refused or fails leaves an empty outline
   // and not the one of earlier walls.
   edgePoints.clear();
   if(polygons.empty())
      return;
   // Walls past the limits of a union would hold the editor for minutes: their outline is not drawn.
   OutlineComplexity complexity(polygons);
   // For the edges this also means that rebuildEdges creates no WallEdge, so items find nothing in
   // the edge database until the walls are simpler. The segments are not affected and still get
   // drawn filled.
   if(!complexity.isWithinLimits()) {
      Wexor::logMessage(Wexor::LogLevelError, "The walls are not united into an outline: %s",
                        complexity.describeExcess().c_str());
      return;
   }
   std::vector<std::vector<Point>> merged;
   if(mergePolygons(polygons, merged))
      polygonsToEdgeList(merged, edgePoints);
}

}  // namespace

// ---- WallSegment ---------------------------------------------------------------------------------

WallSegment::WallSegment(GridDatabase *segmentDatabase, const Point &start, const Point &end, F32 width, S32 owner)
   : mOwner(owner), mCorners(segmentToQuad(start, end, width))
{
   init(segmentDatabase);
}

WallSegment::WallSegment(GridDatabase *segmentDatabase, const std::vector<Point> &points, S32 owner)
   : mOwner(owner), mCorners(points)
{
   // Brings polygon walls to one winding, whichever way the user drew them. The corners then feed
   // the edge list, the fill and the union in that order.
   if(isWoundClockwise(mCorners))
      std::reverse(mCorners.begin(), mCorners.end());
   init(segmentDatabase);
}

void WallSegment::init(GridDatabase *segmentDatabase)
{
   setObjectTypeNumber(WallSegmentType);
   // Starting from the last corner makes the closing edge come first: corners A, B, C, D give the
   // pairs DA, AB, BC, CD, eight points in all. The guard is needed because back() on an empty
   // vector is undefined.
   if(!mCorners.empty()) {
      Point previous = mCorners.back();
      for(const Point &corner : mCorners) {
         mEdges.push_back(previous);
         mEdges.push_back(corner);
         previous = corner;
      }
   }
   addToDatabase(segmentDatabase, Rect(mCorners));
   triangulatePolygon(mCorners, mFill);
}

WallSegment::~WallSegment()
{
   // The segment takes itself out of its database, so that database must still exist whenever a
   // segment is deleted.
   removeFromDatabase();
}

bool WallSegment::getCollisionPoly(std::vector<Point> &polyPoints) const
{
   // Appends to the caller's list without clearing it, two points per edge, so the result is a
   // list of lines and not a ring of corners.
   polyPoints.insert(polyPoints.end(), mEdges.begin(), mEdges.end());
   return true;
}

void WallSegment::renderFill(Canvas &canvas, const Point &offset) const
{
   // The offset applies to selected segments alone; an unselected one is drawn in place whatever
   // offset is passed.
   if(mSelected && (offset.x != 0 || offset.y != 0))
      canvas.drawOffsetPointVector(offset, mFill, DrawMode::Triangles);
   else
      canvas.drawPointVector(mFill, DrawMode::Triangles);
}

// ---- WallEdge ------------------------------------------------------------------------------------

WallEdge::WallEdge(const Point &start, const Point &end, GridDatabase *edgeDatabase) : mStart(start), mEnd(end)
{
   setObjectTypeNumber(WallEdgeType);
   addToDatabase(edgeDatabase, Rect(start, end));
}

WallEdge::~WallEdge()
{
   removeFromDatabase();
}

bool WallEdge::getCollisionPoly(std::vector<Point> &polyPoints) const
{
   polyPoints.push_back(mStart);
   polyPoints.push_back(mEnd);
   return true;
}

// ---- WallSegmentManager --------------------------------------------------------------------------

WallSegmentManager::WallSegmentManager()
   : mWallSegmentDatabase(new GridDatabase(false)), mWallEdgeDatabase(new GridDatabase(false))
{
}

WallSegmentManager::~WallSegmentManager()
{
   // The order matters: segments and edges remove themselves from their databases in their
   // destructors, so both databases have to outlive them.
   deleteAllSegments();
   deleteAllEdges();
   delete mWallSegmentDatabase;
   delete mWallEdgeDatabase;
}

WallSegmentManager *WallSegmentManager::of(GridDatabase *database)
{
   // Only this file installs a maker, so a database's manager is always one of these.
   return database ? static_cast<WallSegmentManager *>(database->getWallSegmentManager()) : nullptr;
}

void WallSegmentManager::clear()
{
   // The objects go first, while their database entries are still valid. The two point lists are
   // separate copies that the delete helpers do not touch, so they are cleared by hand below.
   deleteAllSegments();
   deleteAllEdges();
   mWallSegmentDatabase->removeEverythingFromDatabase();
   mWallEdgeDatabase->removeEverythingFromDatabase();
   mWallEdgePoints.clear();
   mSelectedWallEdgePoints.clear();
}

void WallSegmentManager::deleteAllSegments()
{
   for(WallSegment *segment : mWallSegments)
      delete segment;
   mWallSegments.clear();
}

void WallSegmentManager::deleteAllEdges()
{
   for(WallEdge *edge : mWallEdges)
      delete edge;
   mWallEdges.clear();
}

void WallSegmentManager::recomputeAllWallGeometry(GridDatabase *editorDatabase)
{
   // The order follows the data: edges are the union of the segments, and the selected outline is
   // the union of those marked selected. Fresh segments start unselected, so the selected outline
   // is empty after this call until setSelected and rebuildSelectedOutline run again.
   buildAllWallSegmentEdgesAndPoints(editorDatabase);
   rebuildEdges();
   rebuildSelectedOutline();
}

void WallSegmentManager::buildAllWallSegmentEdgesAndPoints(GridDatabase *editorDatabase)
{
   // Deleting everything first also clears the items' weak references to their segments. The
   // per-wall calls below therefore find no item mounted on the wall and snap none;
   // snapAllEngineeredItems or finishedChangingWalls does that once the edges exist.
   deleteAllSegments();
   Vector<DatabaseObject *> walls, items;
   editorDatabase->findObjects(isWallType, walls);
   findEngineeredItems(editorDatabase, items);
   for(DatabaseObject *object : walls)
      if(EditorObject *wall = dynamic_cast<EditorObject *>(object))
         buildWallSegmentEdgesAndPoints(editorDatabase, wall, items);
}

void WallSegmentManager::buildWallSegmentEdgesAndPoints(GridDatabase *editorDatabase, EditorObject *wall,
                                                        const Vector<DatabaseObject *> &engineeredItems)
{
   (void)editorDatabase;
   S32 owner = wall->getSerialId();

   // The items standing on this wall, or whose beam ends on it, before its segments go.
   std::vector<DatabaseObject *> toSnap;
   // Must run before deleteSegments: afterwards the items' references are null and nothing tells
   // which of them stood on this wall.
   for(DatabaseObject *object : engineeredItems)
      if(WallMountable *item = asMountable(object)) {
         WallSegment *mount = item->getMountSegment();
         WallSegment *end = item->getEndSegment();
         if((mount && mount->getOwner() == owner) || (end && end->getOwner() == owner))
            toSnap.push_back(object);
      }

   deleteSegments(owner);

   // A polygon wall becomes a single segment with all its vertices as corners. A line wall becomes
   // one rectangle for each pair of end points.
   if(wall->getObjectTypeNumber() == PolyWallType) {
      std::vector<Point> points;
      for(S32 i = 0; i < wall->getVertCount(); i++)
         points.push_back(wall->getVert(i));
      mWallSegments.push_back(new WallSegment(mWallSegmentDatabase, points, owner));
   }
   else if(WallItem *line = dynamic_cast<WallItem *>(wall)) {
      const std::vector<Point> &ends = line->getExtendedEndPoints();
      Rect extent;
      bool first = true;
      // The end points come in pairs, start then end: four points give segments 0-1 and 2-3.
      // Testing i + 1 keeps a leftover odd point from being read as a pair.
      for(size_t i = 0; i + 1 < ends.size(); i += 2) {
         WallSegment *segment = new WallSegment(mWallSegmentDatabase, ends[i], ends[i + 1], F32(line->getWidth()), owner);
         mWallSegments.push_back(segment);
         // The first segment sets the extent instead of being united with the default Rect, so the
         // area of that default cannot slip into the result.
         if(first)
            extent = segment->getExtent();
         else
            extent.unionRect(segment->getExtent());
         first = false;
      }
      // The segment extents come from rectangles with the wall's full width, so the line's extent
      // covers its thickness and not just its centre line.
      line->setExtent(extent);
   }

   // The segment database is already current here, but the edge database still holds the edges
   // from before the change. finishedChangingWalls rebuilds those and snaps this wall's items once
   // more.
   for(DatabaseObject *object : toSnap)
      asMountable(object)->mountToWall(positionOf(object), mWallEdgeDatabase, mWallSegmentDatabase);
}

void WallSegmentManager::onWallGeomChanged(GridDatabase *editorDatabase, EditorObject *wall, bool selected,
                                           S32 serialId, bool batchUpdate)
{
   // The serial id has to be that of the wall passed in: the segments are rebuilt under the wall's
   // own id, while the selection and the second stage use the parameter.
   Vector<DatabaseObject *> items;
   findEngineeredItems(editorDatabase, items);
   buildWallSegmentEdgesAndPoints(editorDatabase, wall, items);
   // The rebuilt segments start unselected, so the selection has to be put back after the build
   // and before the selected outline is made.
   setSelected(serialId, selected);
   // In a batch the union is skipped for each wall, as it covers all walls each time. The caller
   // must call finishedChangingWalls afterwards, or the edges stay outdated.
   if(!batchUpdate)
      finishedChangingWalls(editorDatabase, serialId);
}

void WallSegmentManager::finishedChangingWalls(GridDatabase *editorDatabase, S32 serialId)
{
   // Has to come before the snapping below, which searches the edge database.
   rebuildEdges();

   Vector<DatabaseObject *> items;
   findEngineeredItems(editorDatabase, items);
   for(DatabaseObject *object : items) {
      WallMountable *item = asMountable(object);
      if(!item)
         continue;
      // Items without a mount are tried as well, since the changed wall may now reach them. Items
      // on other walls keep their place.
      WallSegment *mount = item->getMountSegment();
      if(!mount || mount->getOwner() == serialId)
         item->mountToWall(positionOf(object), mWallEdgeDatabase, mWallSegmentDatabase);
      // Beams are recomputed for every projector, wherever it is mounted, because the changed wall
      // may now block a beam or have stopped blocking it.
      if(object->getObjectTypeNumber() != TurretType)
         item->findForceFieldEnd();
   }

   rebuildSelectedOutline();
}

void WallSegmentManager::snapAllEngineeredItems(GridDatabase *editorDatabase)
{
   Vector<DatabaseObject *> items;
   findEngineeredItems(editorDatabase, items);
   for(DatabaseObject *object : items)
      if(WallMountable *item = asMountable(object))
         item->mountToWall(positionOf(object), mWallEdgeDatabase, mWallSegmentDatabase);
}

void WallSegmentManager::setSelected(S32 serialId, bool selected)
{
   // Sets the flags alone; the highlighted outline follows when rebuildSelectedOutline is called.
   for(WallSegment *segment : mWallSegments)
      if(segment->getOwner() == serialId)
         segment->setSelected(selected);
}

void WallSegmentManager::rebuildEdges()
{
   std::vector<std::vector<Point>> polygons;
   for(WallSegment *segment : mWallSegments)
      polygons.push_back(segment->getCorners());
   // As the outline is that of the union, lines where walls overlap disappear, and an edge may
   // span parts of several walls. That is why a WallEdge carries no owner.
   outlineOf(polygons, mWallEdgePoints);

   deleteAllEdges();
   // Two points make one edge, so eight outline points give four WallEdges. Each one enters the
   // edge database in its constructor.
   for(size_t i = 0; i + 1 < mWallEdgePoints.size(); i += 2)
      mWallEdges.push_back(new WallEdge(mWallEdgePoints[i], mWallEdgePoints[i + 1], mWallEdgeDatabase));
}

void WallSegmentManager::rebuildSelectedOutline()
{
   std::vector<std::vector<Point>> polygons;
   for(WallSegment *segment : mWallSegments)
      if(segment->isSelected())
         polygons.push_back(segment->getCorners());
   outlineOf(polygons, mSelectedWallEdgePoints);
}

void WallSegmentManager::deleteSegments(S32 owner)
{
   for(size_t i = 0; i < mWallSegments.size();) {
      // The last segment fills the gap and i stays put, because the one moved in has not been
      // checked yet. With owners 5, 7, 5 and owner 5 to delete, the list becomes 5, 7 and then 7,
      // and only then does i advance. The order of the list is not kept.
      if(mWallSegments[i]->getOwner() == owner) {
         delete mWallSegments[i];
         mWallSegments[i] = mWallSegments.back();
         mWallSegments.pop_back();
      }
      else
         i++;
   }
}

void WallSegmentManager::renderWalls(Canvas &canvas, GameSettings *settings, F32 scale, bool snap,
                                     bool draggedPass, bool useSettingsFill, bool showVertices, F32 alpha)
{
   EditorScreenState *editor = getEditorScreenState();
   // Stands in when no settings are passed, so the colours below have a source either way.
   IniSettings defaults;
   const IniSettings *ini = settings ? settings->getIniSettings() : &defaults;

   Color fill = (editor->isEditorCurrent() && useSettingsFill) ? ini->wallFillColor : Color(0.5f, 0.5f, 1.0f);
   Point offset = editor->getDragOffset();
   bool dragging = offset.x != 0 || offset.y != 0;

   // The walls take two calls: this pass draws the selected ones at the drag offset, the other
   // draws everything that stays in place.
   if(draggedPass) {
      // Alpha darkens the colour and the canvas stays opaque: at 0.5 the default fill (0.5, 0.5,
      // 1) becomes (0.25, 0.25, 0.5).
      canvas.setColor(Color(fill.r * alpha, fill.g * alpha, fill.b * alpha), 1);
      for(WallSegment *segment : mWallSegments)
         if(segment->isSelected())
            segment->renderFill(canvas, offset);
      canvas.setColor(ini->wallOutlineColor, 1);
      canvas.drawOffsetPointVector(offset, mSelectedWallEdgePoints, DrawMode::Lines);
   }
   else {
      // During a drag the selected walls leave a dark shape at their old place. The loop further
      // down skips them, or it would paint over that shape.
      if(dragging) {
         canvas.setColor(Color(0.1f, 0.1f, 0.1f), 1);
         for(WallSegment *segment : mWallSegments)
            if(segment->isSelected())
               segment->renderFill(canvas, Point(0, 0));
      }
      if(alpha < 1)
         canvas.setColor(Color(0.67f, 0.67f, 0.67f), 1);
      else
         canvas.setColor(Color(fill.r * alpha, fill.g * alpha, fill.b * alpha), 1);
      for(WallSegment *segment : mWallSegments)
         if(!dragging || !segment->isSelected())
            segment->renderFill(canvas, Point(0, 0));
      canvas.setColor(ini->wallOutlineColor, 1);
      // This outline is that of all walls as last rebuilt, so during a drag it still includes the
      // selected walls at their stored position.
      canvas.drawPointVector(mWallEdgePoints, DrawMode::Lines);
   }

   if(showVertices) {
      // Vertices are painted at their stored positions in either pass, without the drag offset.
      for(const Point &p : mWallEdgePoints)
         canvas.paint(TinyVertexDrawing{scale, p, snap});
   }
}

}  // namespace Orv
