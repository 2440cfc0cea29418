// The geometry every level object owns: a point, a two-point line, a point list or a closed
// polygon, with the editor's vertex selection, the level-file text and the wire form of the
// vertices, and for polygons a fill triangulation, a centroid and a label angle.
#pragma once

#include "core/geom/Point.h"
#include "core/geom/Rect.h"

#include <string>
#include <vector>

namespace Wexor {
class BitStream;
class GhostConnection;
}  // namespace Wexor

namespace Orv {

enum GeomType {
   GeomPoint = 0,
   GeomSimpleLine = 1,
   GeomPolyline = 2,
   GeomPolygon = 3,
   GeomNone = 4,
};

/// Point lists built through the editor operations, and every list that is replicated, hold at
/// most this many points (the wire form carries the count in 5 bits).
static const S32 MaxPolygonPoints = 32;

class Geometry {
public:
   virtual ~Geometry();

   virtual GeomType getGeomType() const;
   virtual Point getVert(S32 index) const;
   virtual void setVert(const Point &p, S32 index);
   virtual S32 getVertCount() const;
   virtual S32 getMinVertCount() const;
   virtual void clearVerts();
   virtual bool addVert(const Point &p, bool ignoreLimit = false);
   virtual bool addVertFront(const Point &p);
   virtual bool deleteVert(S32 index);
   virtual bool insertVert(const Point &p, S32 index);
   virtual bool anyVertsSelected() const;
   virtual void selectVert(S32 index);
   virtual void aselectVert(S32 index);
   virtual void unselectVert(S32 index);
   virtual void unselectVerts();
   virtual bool vertSelected(S32 index) const;
   virtual const std::vector<Point> *getOutline() const;
   virtual const std::vector<Point> *getFill() const;
   virtual Point getCentroid() const;
   virtual F32 getLabelAngle() const;
   virtual void packGeom(Wexor::GhostConnection *connection, Wexor::BitStream *stream);
   virtual void unpackGeom(Wexor::GhostConnection *connection, Wexor::BitStream *stream);
   virtual std::string geomToString(F32 gridSize) const;
   virtual void readGeom(S32 argc, const char *const *argv, S32 firstCoord, F32 gridSize);
   virtual void disableTriangulation();
   virtual Rect calcExtents() const;
   virtual void onPointsChanged();

   /// Turns every vertex about c by the angle (degrees); see the free rotateAboutPoint.
   void rotateAboutPoint(const Point &c, F32 degrees);
};

class PointGeometry : public Geometry {
public:
   PointGeometry() = default;
   explicit PointGeometry(const Point &pos) : mPos(pos) {}

   GeomType getGeomType() const override;
   Point getVert(S32 index) const override;
   void setVert(const Point &p, S32 index) override;
   S32 getVertCount() const override;
   S32 getMinVertCount() const override;
   bool anyVertsSelected() const override;
   void selectVert(S32 index) override;
   void aselectVert(S32 index) override;
   void unselectVert(S32 index) override;
   void unselectVerts() override;
   bool vertSelected(S32 index) const override;
   Point getCentroid() const override;
   void packGeom(Wexor::GhostConnection *connection, Wexor::BitStream *stream) override;
   void unpackGeom(Wexor::GhostConnection *connection, Wexor::BitStream *stream) override;
   std::string geomToString(F32 gridSize) const override;
   Rect calcExtents() const override;

private:
   bool mSelected = false;
   Point mPos;
};

class SimpleLineGeometry : public Geometry {
public:
   SimpleLineGeometry() = default;
   SimpleLineGeometry(const Point &from, const Point &to) : mFrom(from), mTo(to) {}

   GeomType getGeomType() const override;
   Point getVert(S32 index) const override;
   void setVert(const Point &p, S32 index) override;
   S32 getVertCount() const override;
   S32 getMinVertCount() const override;
   bool anyVertsSelected() const override;
   void selectVert(S32 index) override;
   void aselectVert(S32 index) override;
   void unselectVert(S32 index) override;
   void unselectVerts() override;
   bool vertSelected(S32 index) const override;
   const std::vector<Point> *getOutline() const override;
   Point getCentroid() const override;
   F32 getLabelAngle() const override;
   void packGeom(Wexor::GhostConnection *connection, Wexor::BitStream *stream) override;
   void unpackGeom(Wexor::GhostConnection *connection, Wexor::BitStream *stream) override;
   std::string geomToString(F32 gridSize) const override;
   Rect calcExtents() const override;

private:
   Point mFrom;
   Point mTo;
   bool mFromSelected = false;
   bool mToSelected = false;
};

class PolylineGeometry : public Geometry {
public:
   GeomType getGeomType() const override;
   Point getVert(S32 index) const override;
   void setVert(const Point &p, S32 index) override;
   S32 getVertCount() const override;
   S32 getMinVertCount() const override;
   void clearVerts() override;
   bool addVert(const Point &p, bool ignoreLimit = false) override;
   bool addVertFront(const Point &p) override;
   bool deleteVert(S32 index) override;
   bool insertVert(const Point &p, S32 index) override;
   bool anyVertsSelected() const override;
   void selectVert(S32 index) override;
   void aselectVert(S32 index) override;
   void unselectVert(S32 index) override;
   void unselectVerts() override;
   bool vertSelected(S32 index) const override;
   const std::vector<Point> *getOutline() const override;
   /// At most MaxPolygonPoints points go on the wire; an empty list is sent as the one point
   /// (0, 0), since the count is sent as count - 1.
   void packGeom(Wexor::GhostConnection *connection, Wexor::BitStream *stream) override;
   void unpackGeom(Wexor::GhostConnection *connection, Wexor::BitStream *stream) override;
   std::string geomToString(F32 gridSize) const override;
   void readGeom(S32 argc, const char *const *argv, S32 firstCoord, F32 gridSize) override;
   Rect calcExtents() const override;

protected:
   /// Reads the coordinate pairs; a closed outline drops a last point equal to the first. A list
   /// longer than MaxPolygonPoints keeps its first points and is logged as a level error.
   void readPoints(S32 argc, const char *const *argv, S32 firstCoord, F32 gridSize, bool closed);
   void updateAnySelected();

   std::vector<Point> mPolyBounds;
   bool mAnyVertsSelected = false;
   std::vector<bool> mVertSelected;
};

class PolygonGeometry : public PolylineGeometry {
public:
   GeomType getGeomType() const override;
   S32 getMinVertCount() const override;
   const std::vector<Point> *getFill() const override;
   Point getCentroid() const override;
   F32 getLabelAngle() const override;
   void readGeom(S32 argc, const char *const *argv, S32 firstCoord, F32 gridSize) override;
   void disableTriangulation() override;
   void onPointsChanged() override;

   void disableFill() { disableTriangulation(); }

private:
   std::vector<Point> mPolyFill;
   F32 mLabelAngle = 0;
   Point mCentroid;
   bool mTriangulationDisabled = false;
};

/// A new copy of the same class (kinds 0 to 3), owned by the caller; none for other kinds.
Geometry *cloneGeometry(const Geometry *geometry);

/// Turns every vertex about c by the angle (degrees).
void rotateAboutPoint(Geometry *geometry, const Point &c, F32 degrees);

}  // namespace Orv
