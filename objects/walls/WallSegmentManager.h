// The solid shape of the walls while they are edited: one WallSegment per line-wall segment (a
// rectangle) and per polygon wall, and the outline of their union as WallEdges, each kind in a
// grid database of the manager's own. The level editor draws walls from it, and the items that
// stand on walls (turrets, force-field projectors) snap to its edges and segments.
//
// A GridDatabase built with the wall flag owns one (this file installs the maker); reach it with
// WallSegmentManager::of(database).
#pragma once

#include "core/GridDatabase.h"
#include "core/geom/Point.h"
#include "net/Object.h"

#include <vector>

namespace Orv {

class Canvas;
class EditorObject;
class GameSettings;

/// Weakly referenced: the items standing on a segment hold it as a Wexor::SafePtr, which clears
/// itself when the manager deletes the segment (rebuilding walls deletes every segment before it
/// asks the items where they stand).
class WallSegment : public DatabaseObject, public Wexor::SafePtrData {
public:
   /// The rectangle of a line-wall segment of that width.
   WallSegment(GridDatabase *segmentDatabase, const Point &start, const Point &end, F32 width, S32 owner);
   /// A polygon wall (turned anticlockwise when given clockwise).
   WallSegment(GridDatabase *segmentDatabase, const std::vector<Point> &points, S32 owner);
   ~WallSegment() override;

   /// The edge list (two points per edge).
   bool getCollisionPoly(std::vector<Point> &polyPoints) const override;

   /// Draws the fill triangles on the canvas; a selected segment moved by the offset (the drag
   /// offset).
   void renderFill(Canvas &canvas, const Point &offset) const;

   S32 getOwner() const { return mOwner; }
   bool isSelected() const { return mSelected; }
   void setSelected(bool selected) { mSelected = selected; }
   bool isInvalid() const { return mInvalid; }
   void setInvalid(bool invalid) { mInvalid = invalid; }
   const std::vector<Point> &getCorners() const { return mCorners; }
   const std::vector<Point> &getEdges() const { return mEdges; }
   const std::vector<Point> &getFill() const { return mFill; }

private:
   void init(GridDatabase *segmentDatabase);

   S32 mOwner;
   bool mSelected = false;
   bool mInvalid = false;
   std::vector<Point> mCorners;
   std::vector<Point> mEdges;
   std::vector<Point> mFill;
};

class WallEdge : public DatabaseObject {
public:
   WallEdge(const Point &start, const Point &end, GridDatabase *edgeDatabase);
   ~WallEdge() override;

   bool getCollisionPoly(std::vector<Point> &polyPoints) const override;
   const Point &getStart() const { return mStart; }
   const Point &getEnd() const { return mEnd; }

private:
   Point mStart;
   Point mEnd;
};

class WallSegmentManager : public WallSegmentManagerBase {
public:
   WallSegmentManager();
   ~WallSegmentManager() override;
   WallSegmentManager(const WallSegmentManager &) = delete;
   WallSegmentManager &operator=(const WallSegmentManager &) = delete;

   /// The manager the database owns, or null (no database, or built without the wall flag).
   static WallSegmentManager *of(GridDatabase *database);

   /// After a level is loaded or replaced: every wall's segments, the edges, the selected
   /// outline.
   void recomputeAllWallGeometry(GridDatabase *editorDatabase);
   void buildAllWallSegmentEdgesAndPoints(GridDatabase *editorDatabase);
   /// One wall's segments anew; the items standing on it (or whose beam ends on it) are snapped
   /// again.
   void buildWallSegmentEdgesAndPoints(GridDatabase *editorDatabase, EditorObject *wall,
                                       const Vector<DatabaseObject *> &engineeredItems);
   /// A wall's notice of a geometry change; without a batch update the edges and items follow.
   void onWallGeomChanged(GridDatabase *editorDatabase, EditorObject *wall, bool selected, S32 serialId,
                          bool batchUpdate);
   /// The edges anew; items on no segment or on this wall snapped again; beams recomputed; the
   /// selected outline anew.
   void finishedChangingWalls(GridDatabase *editorDatabase, S32 serialId);
   void snapAllEngineeredItems(GridDatabase *editorDatabase);
   void setSelected(S32 serialId, bool selected);
   void rebuildEdges();
   void rebuildSelectedOutline();
   void deleteSegments(S32 owner);

   /// The editor's drawing of all walls on the canvas.
   void renderWalls(Canvas &canvas, GameSettings *settings, F32 scale, bool snap, bool draggedPass,
                    bool useSettingsFill, bool showVertices, F32 alpha);

   /// Empties both databases and every list.
   void clear() override;

   GridDatabase *getWallSegmentDatabase() const { return mWallSegmentDatabase; }
   GridDatabase *getWallEdgeDatabase() const { return mWallEdgeDatabase; }
   const std::vector<WallSegment *> &getWallSegments() const { return mWallSegments; }
   const std::vector<WallEdge *> &getWallEdges() const { return mWallEdges; }
   const std::vector<Point> &getWallEdgePoints() const { return mWallEdgePoints; }
   const std::vector<Point> &getSelectedWallEdgePoints() const { return mSelectedWallEdgePoints; }

private:
   void deleteAllSegments();
   void deleteAllEdges();

   GridDatabase *mWallSegmentDatabase;
   GridDatabase *mWallEdgeDatabase;
   std::vector<WallSegment *> mWallSegments;
   std::vector<WallEdge *> mWallEdges;
   std::vector<Point> mWallEdgePoints;
   std::vector<Point> mSelectedWallEdgePoints;
};

}  // namespace Orv
