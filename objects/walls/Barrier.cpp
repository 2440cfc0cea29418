/*
 * Builds Barriers from wall records and derives their shapes once, at construction. constructWalls
 * takes the output of makeBarriers, which tidies the points, cuts a line wall into segments with
 * constructBarrierEndPoints and drops what the Barrier constructor marks invalid. The collision
 * polygons of the Barriers in the game's database are then united by rebuildEdgeList into
 * mWallEdgePoints, which all games in the program share. That list is a snapshot, so it has to be
 * rebuilt after walls are added. findWallExcess measures the same polygons without uniting them.
 */
#include "objects/walls/Barrier.h"

#include "core/Canvas.h"
#include "core/Game.h"
#include "core/GameSettings.h"
#include "core/geom/GeomUtils.h"
#include "core/geom/OutlineComplexity.h"
#include "net/Log.h"
#include "objects/walls/PolyWall.h"
#include "objects/walls/WallItem.h"

#include <algorithm>
#include <cmath>

namespace Orv {

using namespace Wexor;

WEXOR_IMPLEMENT_CLASS(Barrier, GameGroupMask, ObjectType, 0)

std::vector<Point> Barrier::mWallEdgePoints;

// ---- WallRec -------------------------------------------------------------------------------------

namespace {

// Null geometry adds nothing; the record then has no points and makeBarriers returns an empty
// list.
void appendPoints(std::vector<F32> &verts, const Geometry *geometry)
{
   if(!geometry)
      return;
   for(S32 i = 0; i < geometry->getVertCount(); i++) {
      Point p = geometry->getVert(i);
      verts.push_back(p.x);
      verts.push_back(p.y);
   }
}

}  // namespace

WallRec::WallRec(const WallItem &wall) : width(F32(wall.getWidth())), solid(false)
{
   appendPoints(verts, wall.getGeometry());
}

// A solid Barrier of three or more points takes its shape from the points alone, so this width
// affects only what getWidth returns.
WallRec::WallRec(const PolyWall &wall) : width(1.0f), solid(true)
{
   appendPoints(verts, wall.getGeometry());
}

WallRec::WallRec(const std::vector<F32> &coordinates, F32 w, bool s) : verts(coordinates), width(w), solid(s) {}

std::vector<Barrier *> WallRec::makeBarriers() const
{
   std::vector<Barrier *> barriers;
   std::vector<Point> points;
   // Testing i + 1 skips a last x that has no y, and also keeps an empty list from being read.
   for(size_t i = 0; i + 1 < verts.size(); i += 2)
      points.emplace_back(verts[i], verts[i + 1]);
   if(solid)
      removeCollinearPoints(points);
   else {
      // A line wall keeps its straight runs (each segment is a barrier of its own) but loses
      // repeated points, whose zero-length segments have no direction.
      points.erase(std::unique(points.begin(), points.end()), points.end());
   }
   if(points.size() < 2)
      return barriers;

   if(solid) {
      // The polygon closes by itself, so a repeated first point at the end is dropped. Should one
      // point remain, the constructor marks the barrier invalid and the loop below deletes it.
      if(points.back() == points.front())
         points.pop_back();
      barriers.push_back(new Barrier(points, width, true));
   }
   else {
      // The ends come in pairs, two per segment: three points give four ends and so two barriers.
      std::vector<Point> ends = constructBarrierEndPoints(points, width);
      for(size_t i = 0; i + 1 < ends.size(); i += 2)
         barriers.push_back(new Barrier({ends[i], ends[i + 1]}, width, false));
   }

   // Invalid barriers (already logged) are left out.
   std::vector<Barrier *> valid;
   for(Barrier *barrier : barriers) {
      if(barrier->isValid())
         valid.push_back(barrier);
      else
         delete barrier;
   }
   return valid;
}

void WallRec::constructWalls(Game *game) const
{
   for(Barrier *barrier : makeBarriers())
      barrier->addToGame(game, game->getGameObjDatabase());
}

// ---- geometry helpers ----------------------------------------------------------------------------

std::vector<Point> constructBarrierEndPoints(const std::vector<Point> &points, F32 width)
{
   std::vector<Point> out;
   if(points.size() < 2)
      return out;

   // In a closed line the first and last segments are neighbours too, so their shared corner is
   // filled like the others.
   bool loop = points.back() == points.front();
   size_t segments = points.size() - 1;

   std::vector<Point> dirs(segments);
   for(size_t k = 0; k < segments; k++) {
      dirs[k] = points[k + 1] - points[k];
      dirs[k].normalize();
   }

   // How far each segment's start reaches back to meet its predecessor.
   std::vector<F32> extend(segments);
   for(size_t k = 0; k < segments; k++) {
      const Point &prev = dirs[k == 0 ? segments - 1 : k - 1];
      // Rounding can push the dot product of two unit vectors just past 1, where acosf would
      // return NaN.
      F32 c = std::clamp(dirs[k].dot(prev), -1.0f, 1.0f);
      // The absolute value folds sharp turns back to 90 degrees or less, so tanf(a / 2) stays at
      // about 1 and no end reaches out further than about half the width. At width 50 a right
      // angle gives 25, less 0.01, so 24.99; a straight joint gives 0.
      F32 a = acosf(fabsf(c));
      F32 x = tanf(a / 2) * width / 2;
      if(x > 0.01f)
         x -= 0.01f;
      extend[k] = x;
   }

   for(size_t k = 0; k < segments; k++) {
      // The outer ends of an open line have no neighbour and stay where they are. Otherwise both
      // segments at a corner use the same extension: the end of segment k takes the value of
      // segment k + 1, wrapping to 0 in a loop.
      F32 s = (k == 0 && !loop) ? 0 : extend[k];
      F32 t = (k == segments - 1 && !loop) ? 0 : extend[(k + 1) % segments];
      out.push_back(points[k] - dirs[k] * s);
      out.push_back(points[k + 1] + dirs[k] * t);
   }
   return out;
}

std::vector<Point> segmentToQuad(const Point &p0, const Point &p1, F32 width)
{
   // From (0, 0) to (10, 0) at width 4, n is (0, -2) and the corners are (0, -2), (10, -2), (10,
   // 2), (0, 2). Equal points would give no direction, which is why the constructor separates them
   // first.
   Point n(p1.y - p0.y, p0.x - p1.x);
   n.normalize(width / 2);
   return {p0 + n, p1 + n, p1 - n, p0 - n};
}

// ---- Barrier -------------------------------------------------------------------------------------

Barrier::Barrier()
{
   setObjectTypeNumber(BarrierType);
}

Barrier::Barrier(const std::vector<Point> &points, F32 width, bool solid) : mPoints(points), mSolid(solid)
{
   setObjectTypeNumber(BarrierType);

   if(mPoints.size() < 2) {
      logMessage(LogWarning, "Invalid barrier detected (has only one point).  Disregarding...");
      mValid = false;
      return;
   }

   Rect extent(mPoints);
   mWidth = fabsf(width);
   // Two points describe only the centre line, so the extent grows by half the width plus 1; a
   // level segment would otherwise have no height.
   if(mPoints.size() == 2)
      extent.expand(Point(mWidth / 2 + 1, mWidth / 2 + 1));
   setExtent(extent);

   if(mSolid) {
      // Gives solid walls one winding, whichever way the level listed the points. It comes before
      // the steps below because they all read mPoints.
      if(isWoundClockwise(mPoints))
         std::reverse(mPoints.begin(), mPoints.end());
      triangulatePolygon(mPoints, mRenderFillGeometry);
      // A polygon that yields no triangles counts as invalid. Returning here leaves its collision
      // polygon, outline and buffer empty.
      if(mRenderFillGeometry.empty()) {
         logMessage(LogWarning, "Invalid barrier detected (polywall with invalid geometry).  Disregarding...");
         mValid = false;
         return;
      }
      mCollisionPoly = mPoints;
   }
   else {
      if(mPoints[0] == mPoints[1])
         mPoints[1].y += 0.5f;
      // A line barrier of width 0 stays valid but has no fill or collision polygon, and
      // wallOutlines passes over it. Its bot-zone buffer is still computed.
      if(mWidth != 0) {
         mRenderFillGeometry = segmentToQuad(mPoints[0], mPoints[1], mWidth);
         mCollisionPoly = mRenderFillGeometry;
      }
   }

   mRenderOutlineGeometry = mCollisionPoly;
   computeBufferForBotZone();
}

void Barrier::computeBufferForBotZone()
{
   if(mSolid) {
      offsetPolygon(mPoints, mBotZoneBufferGeometry);
      return;
   }
   // The buffer is a rectangle with cut corners, eight points in order around the segment. At
   // width 50 the sides lie 25 + 24 = 49 from the centre line and the ends 24 beyond p and q. Each
   // corner is cut between 24 along, 34.77 across and 9.77 along, 49 across.
   const Point &p = mPoints[0];
   const Point &q = mPoints[1];
   Point u = q - p;
   u.normalize();
   Point n(u.y, -u.x);
   const F32 near = 9.770562f;   // 16.970562 - 7.2
   const F32 far = BufferRadius;
   F32 half = mWidth / 2;
   mBotZoneBufferGeometry = {
      p - u * far + n * (half + near), p - u * near + n * (half + far),
      q + u * near + n * (half + far), q + u * far + n * (half + near),
      q + u * far - n * (half + near), q + u * near - n * (half + far),
      p - u * near - n * (half + far), p - u * far - n * (half + near),
   };
}

bool Barrier::getCollisionPoly(std::vector<Point> &polyPoints) const
{
   // Appends to what the caller passes in, so a caller that wants this polygon alone must start
   // with an empty vector.
   polyPoints.insert(polyPoints.end(), mCollisionPoly.begin(), mCollisionPoly.end());
   return true;
}

bool Barrier::collide(GameObject *other)
{
   (void)other;
   return true;
}

void Barrier::render(S32 layerIndex)
{
   if(layerIndex != 0)
      return;
   Canvas *canvas = getCanvas();
   Color fill = IniSettings().wallFillColor;
   if(Game *game = getGame())
      if(GameSettings *settings = game->getSettings())
         fill = settings->getIniSettings()->wallFillColor;
   canvas->setColor(fill, 1);
   // The mode has to match how the constructor filled the list: triples of points for a solid
   // wall, the four corners of one rectangle for a line wall.
   canvas->drawPointVector(mRenderFillGeometry, mSolid ? DrawMode::Triangles : DrawMode::Polygon);
}

namespace {

/// The collision polygons (or the robot-zone buffers) of the game's barriers.
std::vector<std::vector<Point>> wallOutlines(Game *game, bool zoneBuffers)
{
   std::vector<std::vector<Point>> polygons;
   Vector<DatabaseObject *> walls;
   game->getGameObjDatabase()->findObjects(isWallType, walls);
   for(DatabaseObject *object : walls)
      if(Barrier *barrier = dynamic_cast<Barrier *>(object)) {
         std::vector<Point> outline;
         if(zoneBuffers)
            outline = barrier->getBufferForBotZone();
         else
            barrier->getCollisionPoly(outline);
         if(!outline.empty())
            polygons.push_back(std::move(outline));
      }
   return polygons;
}

}  // namespace

bool Barrier::rebuildEdgeList(Game *game, std::string *excess)
{
   // Cleared before the limits are checked, so that walls over the limit don't leave the edges of
   // an earlier set in place.
   mWallEdgePoints.clear();
   std::vector<std::vector<Point>> polygons = wallOutlines(game, false);
   OutlineComplexity complexity(polygons);
   if(!complexity.isWithinLimits()) {
      logMessage(LogLevelError, "The walls are not united into an outline: %s", complexity.describeExcess().c_str());
      if(excess)
         *excess = complexity.describeExcess();
      return false;
   }
   std::vector<std::vector<Point>> merged;
   if(mergePolygons(polygons, merged))
      polygonsToEdgeList(merged, mWallEdgePoints);
   return true;
}

std::string Barrier::findWallExcess(Game *game, bool zoneBuffers)
{
   OutlineComplexity collision(wallOutlines(game, false));
   // The buffers are gathered only when the collision polygons pass, so an excess in the collision
   // polygons is reported first.
   if(!collision.isWithinLimits() || !zoneBuffers)
      return collision.describeExcess();
   return OutlineComplexity(wallOutlines(game, true)).describeExcess();
}

}  // namespace Orv
