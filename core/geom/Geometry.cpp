/*
 * Keeps the shape of a level object as a point, a two-ended line, a polyline or a polygon, and
 * moves it between level text, the network stream, editing calls and the lists handed out as
 * outline and fill. The base class answers with neutral values, which the derived classes replace
 * where they have something to offer. Polylines and polygons hold their points and selection flags
 * as parallel lists, with a cached flag telling whether any is selected. A polygon's fill,
 * centroid and label angle are caches too: setting, adding or reading points leaves them as they
 * were until onPointsChanged runs, so it has to follow such edits.
 */
#include "core/geom/Geometry.h"

#include "core/StringUtils.h"
#include "core/geom/GeomUtils.h"
#include "net/BitStream.h"
#include "net/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Orv {

// ---- level coordinates -----------------------------------------------------------------------

namespace {

/// What the level readers make of a coordinate word: the number as a float, times the grid size.
F32 readBack(F32 word, F32 gridSize)
{
   // Mirrors the product in readPoints. The two must change together, or levelCoordinate would
   // search for words that load as other values.
   return word * gridSize;
}

/// The shortest text of the float that reads back as exactly that float: the plain six-decimal
/// form when it does (what levels have always held), else the fewest significant digits.
std::string exactFloatText(F32 q)
{
   // A value such as 1e-7 comes out as zero with six decimals and fails the comparison; the loop
   // below then already succeeds with one digit, as 1e-07.
   std::string plain = floatToString(q);
   if(F32(std::strtod(plain.c_str(), nullptr)) == q)
      return plain;
   char buffer[32];
   // Nine significant digits identify any finite float, so for those the buffer holds an exact
   // text at the latest on the last pass.
   for(int digits = 1; digits <= 9; digits++) {
      std::snprintf(buffer, sizeof buffer, "%.*g", digits, double(q));
      if(F32(std::strtod(buffer, nullptr)) == q)
         break;
   }
   return buffer;
}

/// The level word of a coordinate: a number that the readers turn back into exactly this value
/// (v / gridSize itself, or one of its float neighbours, since the division and the readers'
/// multiplication each round), else the nearest one. Writing v / gridSize with six decimals wrote
/// values far below a grid unit as 0 and moved the others a little on every save.
std::string levelCoordinate(F32 v, F32 gridSize)
{
   F32 q = v / gridSize;
   // A quotient that is not finite, as with a grid size of 0, skips the search and is written as
   // it stands.
   if(std::isfinite(q) && readBack(q, gridSize) != v) {
      F32 best = q;
      F32 bestError = std::fabs(readBack(q, gridSize) - v);
      F32 down = q, up = q;
      // Tries up to four floats on each side of the quotient and stops once the error is zero. The
      // strict comparison keeps the earlier candidate on a tie, so the word stays as close to the
      // plain quotient as possible.
      for(int step = 0; step < 4 && bestError > 0; step++) {
         down = std::nextafter(down, -HUGE_VALF);
         up = std::nextafter(up, HUGE_VALF);
         for(F32 candidate : {down, up}) {
            F32 error = std::fabs(readBack(candidate, gridSize) - v);
            if(error < bestError) {
               best = candidate;
               bestError = error;
            }
         }
      }
      q = best;
   }
   return exactFloatText(q);
}

std::string levelPoint(const Point &p, F32 gridSize)
{
   return levelCoordinate(p.x, gridSize) + " " + levelCoordinate(p.y, gridSize);
}

}  // namespace

// ---- Geometry: neutral defaults --------------------------------------------------------------

Geometry::~Geometry() = default;
// cloneGeometry has no case for this type and returns null for it.
GeomType Geometry::getGeomType() const
{
   return GeomNone;
}
Point Geometry::getVert(S32) const
{
   return Point(0, 0);
}
void Geometry::setVert(const Point &, S32) {}
S32 Geometry::getVertCount() const
{
   return 0;
}
S32 Geometry::getMinVertCount() const
{
   return 0;
}
void Geometry::clearVerts() {}
bool Geometry::addVert(const Point &, bool)
{
   return false;
}
bool Geometry::addVertFront(const Point &)
{
   return false;
}
bool Geometry::deleteVert(S32)
{
   return false;
}
bool Geometry::insertVert(const Point &, S32)
{
   return false;
}
bool Geometry::anyVertsSelected() const
{
   return false;
}
void Geometry::selectVert(S32) {}
void Geometry::aselectVert(S32) {}
void Geometry::unselectVert(S32) {}
void Geometry::unselectVerts() {}
bool Geometry::vertSelected(S32) const
{
   return false;
}
const std::vector<Point> *Geometry::getOutline() const
{
   return nullptr;
}
const std::vector<Point> *Geometry::getFill() const
{
   return nullptr;
}
Point Geometry::getCentroid() const
{
   return Point(0, 0);
}
F32 Geometry::getLabelAngle() const
{
   return 0;
}
void Geometry::packGeom(Wexor::GhostConnection *, Wexor::BitStream *) {}
void Geometry::unpackGeom(Wexor::GhostConnection *, Wexor::BitStream *) {}
std::string Geometry::geomToString(F32) const
{
   return std::string();
}
void Geometry::readGeom(S32, const char *const *, S32, F32) {}
void Geometry::disableTriangulation() {}
Rect Geometry::calcExtents() const
{
   return Rect();
}
void Geometry::onPointsChanged() {}

void Geometry::rotateAboutPoint(const Point &c, F32 degrees)
{
   // The qualification is needed: inside the class the plain name finds this two-argument member,
   // which hides the free function.
   Orv::rotateAboutPoint(this, c, degrees);
}

// ---- PointGeometry ---------------------------------------------------------------------------

GeomType PointGeometry::getGeomType() const
{
   return GeomPoint;
}
Point PointGeometry::getVert(S32) const
{
   // The index is ignored here and in the other vertex calls of this class, so any index means the
   // one position.
   return mPos;
}
void PointGeometry::setVert(const Point &p, S32)
{
   mPos = p;
}
S32 PointGeometry::getVertCount() const
{
   return 1;
}
S32 PointGeometry::getMinVertCount() const
{
   return 1;
}
bool PointGeometry::anyVertsSelected() const
{
   return mSelected;
}
void PointGeometry::selectVert(S32)
{
   mSelected = true;
}
void PointGeometry::aselectVert(S32)
{
   mSelected = true;
}
void PointGeometry::unselectVert(S32)
{
   mSelected = false;
}
void PointGeometry::unselectVerts()
{
   mSelected = false;
}
bool PointGeometry::vertSelected(S32) const
{
   return mSelected;
}
Point PointGeometry::getCentroid() const
{
   return mPos;
}

void PointGeometry::packGeom(Wexor::GhostConnection *, Wexor::BitStream *stream)
{
   mPos.write(stream);
}

void PointGeometry::unpackGeom(Wexor::GhostConnection *, Wexor::BitStream *stream)
{
   mPos.read(stream);
}

std::string PointGeometry::geomToString(F32 gridSize) const
{
   return levelPoint(mPos, gridSize);
}

Rect PointGeometry::calcExtents() const
{
   return Rect(mPos, 1);
}

// ---- SimpleLineGeometry ----------------------------------------------------------------------

GeomType SimpleLineGeometry::getGeomType() const
{
   return GeomSimpleLine;
}
Point SimpleLineGeometry::getVert(S32 index) const
{
   // Index 1 is the far end and every other index means mFrom, even one out of range. The setter
   // and the selection calls follow the same rule, so a stray index there changes mFrom instead of
   // being ignored.
   return index == 1 ? mTo : mFrom;
}

void SimpleLineGeometry::setVert(const Point &p, S32 index)
{
   if(index == 1)
      mTo = p;
   else
      mFrom = p;
}

S32 SimpleLineGeometry::getVertCount() const
{
   return 2;
}
S32 SimpleLineGeometry::getMinVertCount() const
{
   return 2;
}
bool SimpleLineGeometry::anyVertsSelected() const
{
   return mFromSelected || mToSelected;
}

void SimpleLineGeometry::selectVert(S32 index)
{
   // Clearing first makes this an exclusive selection; aselectVert alone adds to what is already
   // selected.
   unselectVerts();
   aselectVert(index);
}

void SimpleLineGeometry::aselectVert(S32 index)
{
   if(index == 1)
      mToSelected = true;
   else
      mFromSelected = true;
}

void SimpleLineGeometry::unselectVert(S32 index)
{
   if(index == 1)
      mToSelected = false;
   else
      mFromSelected = false;
}

void SimpleLineGeometry::unselectVerts()
{
   mFromSelected = false;
   mToSelected = false;
}

bool SimpleLineGeometry::vertSelected(S32 index) const
{
   return index == 1 ? mToSelected : mFromSelected;
}

const std::vector<Point> *SimpleLineGeometry::getOutline() const
{
   // One scratch list shared by every simple line: valid until the next call.
   static std::vector<Point> outline(2);
   // The ends are copied in on each call, so a later setVert shows up only after asking again,
   // unlike the polyline's outline, which is the live list.
   outline[0] = mFrom;
   outline[1] = mTo;
   return &outline;
}

Point SimpleLineGeometry::getCentroid() const
{
   return (mFrom + mTo) * 0.5f;
}

F32 SimpleLineGeometry::getLabelAngle() const
{
   // Radians over the full circle: a line from (0, 0) to (-10, 0) gives pi, not 0. The polygon's
   // label angle is instead folded into -pi/2..pi/2.
   return atan2f(mTo.y - mFrom.y, mTo.x - mFrom.x);
}

void SimpleLineGeometry::packGeom(Wexor::GhostConnection *, Wexor::BitStream *stream)
{
   // unpackGeom reads the ends in this same order; swapping them on one side only would reverse
   // the line for the receiver.
   mFrom.write(stream);
   mTo.write(stream);
}

void SimpleLineGeometry::unpackGeom(Wexor::GhostConnection *, Wexor::BitStream *stream)
{
   mFrom.read(stream);
   mTo.read(stream);
}

std::string SimpleLineGeometry::geomToString(F32 gridSize) const
{
   return levelPoint(mFrom, gridSize) + " " + levelPoint(mTo, gridSize);
}

Rect SimpleLineGeometry::calcExtents() const
{
   return Rect(mFrom, mTo);
}

// ---- PolylineGeometry ------------------------------------------------------------------------

GeomType PolylineGeometry::getGeomType() const
{
   return GeomPolyline;
}

Point PolylineGeometry::getVert(S32 index) const
{
   // The (0, 0) returned for a bad index looks just like a vertex at the origin, so callers that
   // care must compare with getVertCount first.
   if(index < 0 || index >= (S32)mPolyBounds.size())
      return Point(0, 0);
   return mPolyBounds[index];
}

void PolylineGeometry::setVert(const Point &p, S32 index)
{
   if(index >= 0 && index < (S32)mPolyBounds.size())
      mPolyBounds[index] = p;
}

S32 PolylineGeometry::getVertCount() const
{
   return (S32)mPolyBounds.size();
}
S32 PolylineGeometry::getMinVertCount() const
{
   return 2;
}

void PolylineGeometry::clearVerts()
{
   mPolyBounds.clear();
   mVertSelected.clear();
   mAnyVertsSelected = false;
}

bool PolylineGeometry::addVert(const Point &p, bool ignoreLimit)
{
   // With ignoreLimit the list may grow past MaxPolygonPoints, but packGeom still sends only that
   // many points from the front.
   if((S32)mPolyBounds.size() >= MaxPolygonPoints && !ignoreLimit)
      return false;
   mPolyBounds.push_back(p);
   mVertSelected.push_back(false);
   return true;
}

bool PolylineGeometry::addVertFront(const Point &p)
{
   if((S32)mPolyBounds.size() >= MaxPolygonPoints)
      return false;
   mPolyBounds.insert(mPolyBounds.begin(), p);
   // Every existing index moves up by one; shifting the flags along keeps the same points
   // selected.
   mVertSelected.insert(mVertSelected.begin(), false);
   return true;
}

bool PolylineGeometry::deleteVert(S32 index)
{
   if(index < 0 || index >= (S32)mPolyBounds.size())
      return false;
   mPolyBounds.erase(mPolyBounds.begin() + index);
   mVertSelected.erase(mVertSelected.begin() + index);
   // The deleted vertex may have been the only selected one, so the cached flag has to be worked
   // out again.
   updateAnySelected();
   return true;
}

bool PolylineGeometry::insertVert(const Point &p, S32 index)
{
   // An index equal to the size is allowed and appends: with 3 points, 3 is accepted and 4 is
   // refused.
   if((S32)mPolyBounds.size() >= MaxPolygonPoints || index < 0 || index > (S32)mPolyBounds.size())
      return false;
   mPolyBounds.insert(mPolyBounds.begin() + index, p);
   mVertSelected.insert(mVertSelected.begin() + index, false);
   return true;
}

bool PolylineGeometry::anyVertsSelected() const
{
   return mAnyVertsSelected;
}

void PolylineGeometry::selectVert(S32 index)
{
   unselectVerts();
   aselectVert(index);
}

void PolylineGeometry::aselectVert(S32 index)
{
   if(index < 0 || index >= (S32)mVertSelected.size())
      return;
   mVertSelected[index] = true;
   mAnyVertsSelected = true;
}

void PolylineGeometry::unselectVert(S32 index)
{
   if(index < 0 || index >= (S32)mVertSelected.size())
      return;
   mVertSelected[index] = false;
   updateAnySelected();
}

void PolylineGeometry::unselectVerts()
{
   for(size_t i = 0; i < mVertSelected.size(); i++)
      mVertSelected[i] = false;
   mAnyVertsSelected = false;
}

bool PolylineGeometry::vertSelected(S32 index) const
{
   if(index < 0 || index >= (S32)mVertSelected.size())
      return false;
   return mVertSelected[index];
}

void PolylineGeometry::updateAnySelected()
{
   mAnyVertsSelected = false;
   for(size_t i = 0; i < mVertSelected.size(); i++)
      if(mVertSelected[i]) {
         mAnyVertsSelected = true;
         break;
      }
}

const std::vector<Point> *PolylineGeometry::getOutline() const
{
   // Points at the member itself, so edits show through it at once and it must not outlive the
   // geometry.
   return &mPolyBounds;
}

void PolylineGeometry::packGeom(Wexor::GhostConnection *, Wexor::BitStream *stream)
{
   S32 count = std::min((S32)mPolyBounds.size(), MaxPolygonPoints);
   // The count is sent less one, so that 1..MaxPolygonPoints fits the enum range: 5 points send 4,
   // and the reader adds the 1 back. That leaves no code for an empty outline, which travels as
   // one default point and arrives with one vertex.
   if(count == 0) {
      stream->writeEnum(0, MaxPolygonPoints);
      Point().write(stream);
      return;
   }
   stream->writeEnum((U32)(count - 1), MaxPolygonPoints);
   for(S32 i = 0; i < count; i++)
      mPolyBounds[i].write(stream);
}

void PolylineGeometry::unpackGeom(Wexor::GhostConnection *, Wexor::BitStream *stream)
{
   S32 count = (S32)stream->readEnum(MaxPolygonPoints) + 1;
   mPolyBounds.clear();
   // Validity is tested before each read and again after it, so a point cut short by the end of
   // the stream is not stored. The list can therefore end up shorter than the count announced.
   for(S32 i = 0; i < count && stream->isValid(); i++) {
      Point p;
      p.read(stream);
      if(stream->isValid())
         mPolyBounds.push_back(p);
   }
   // Selection is not sent. The flags are rebuilt to the new size because the selection calls
   // check their index against this list and not against the points.
   mVertSelected.assign(mPolyBounds.size(), false);
   mAnyVertsSelected = false;
}

std::string PolylineGeometry::geomToString(F32 gridSize) const
{
   // Works on a copy, so the padding below never reaches the geometry. A polygon of two points A,
   // B is written as A B A, and readPoints takes the closing A off again.
   std::vector<Point> points = mPolyBounds;
   // The readers want at least three points of a polygon and two of a line, counted before they
   // drop repeated points and a polygon's closing point: a shorter outline is written with its
   // first point repeated (dropped again on reading), so that it reads back as it was.
   if(getGeomType() == GeomPolygon && !points.empty())
      while(points.size() < 3)
         points.push_back(points.front());
   // A single point A becomes A A A: six words are three pairs, so readPoints drops the repeats
   // and one point is left.
   if(getGeomType() != GeomPolygon && points.size() == 1) {
      points.push_back(points.front());
      points.push_back(points.front());  // two alone would be read as two points
   }
   std::string s;
   for(size_t i = 0; i < points.size(); i++) {
      if(i > 0)
         s += " ";
      s += levelPoint(points[i], gridSize);
   }
   return s;
}

void PolylineGeometry::readPoints(S32 argc, const char *const *argv, S32 firstCoord, F32 gridSize, bool closed)
{
   mPolyBounds.clear();
   // A line given as exactly two pairs keeps both points even when they are equal, so it does not
   // shrink to one vertex. The integer division also counts 5 words as two pairs, matching the
   // loop, which ignores an odd last word.
   bool exactlyTwo = argc - firstCoord >= 0 && (argc - firstCoord) / 2 == 2;
   for(S32 i = firstCoord; i + 1 < argc; i += 2) {
      Point p((F32)atof(argv[i]) * gridSize, (F32)atof(argv[i + 1]) * gridSize);
      // Compares with the last point kept only, so A A B A becomes A B A; a point may return later
      // in the outline.
      if(mPolyBounds.empty() || p != mPolyBounds.back() || exactlyTwo)
         mPolyBounds.push_back(p);
   }

   // Runs before the limit is applied, so a polygon of MaxPolygonPoints corners plus a repeated
   // closing point fits without losing a corner. The size test keeps a lone point from being
   // removed as its own closing point.
   if(closed && mPolyBounds.size() > 1 && mPolyBounds.back() == mPolyBounds.front())
      mPolyBounds.pop_back();

   if((S32)mPolyBounds.size() > MaxPolygonPoints) {
      Wexor::logMessage(Wexor::LogLevelError, "Level line has %d points; only the first %d are kept",
                        (S32)mPolyBounds.size(), MaxPolygonPoints);
      mPolyBounds.resize(MaxPolygonPoints);
   }

   mVertSelected.assign(mPolyBounds.size(), false);
   mAnyVertsSelected = false;
}

void PolylineGeometry::readGeom(S32 argc, const char *const *argv, S32 firstCoord, F32 gridSize)
{
   // Not closed: a polyline that ends where it began keeps its last point.
   readPoints(argc, argv, firstCoord, gridSize, false);
}

Rect PolylineGeometry::calcExtents() const
{
   return Rect(mPolyBounds);
}

// ---- PolygonGeometry -------------------------------------------------------------------------

GeomType PolygonGeometry::getGeomType() const
{
   return GeomPolygon;
}
S32 PolygonGeometry::getMinVertCount() const
{
   return 3;
}
const std::vector<Point> *PolygonGeometry::getFill() const
{
   // Corner points, three per triangle, as left by the last onPointsChanged that did its work; the
   // list can be empty or out of step with the outline before that.
   return &mPolyFill;
}
Point PolygonGeometry::getCentroid() const
{
   return mCentroid;
}
F32 PolygonGeometry::getLabelAngle() const
{
   return mLabelAngle;
}

void PolygonGeometry::readGeom(S32 argc, const char *const *argv, S32 firstCoord, F32 gridSize)
{
   readPoints(argc, argv, firstCoord, gridSize, true);
}

void PolygonGeometry::disableTriangulation()
{
   mTriangulationDisabled = true;
}

void PolygonGeometry::onPointsChanged()
{
   // The switch stops more than the fill: centroid and label angle also keep their earlier values.
   if(mTriangulationDisabled)
      return;
   mCentroid = findCentroid(mPolyBounds);
   // If no ear can be found partway, the fill keeps the triangles cut so far, and the label angle
   // is still updated.
   triangulatePolygon(mPolyBounds, mPolyFill);
   mLabelAngle = angleOfLongestSide(mPolyBounds);
}

// ---- Free operations -------------------------------------------------------------------------

/// A copy of the geometry when it is of class G, else null.
template <class G> static Geometry *cloneAs(const Geometry *geometry)
{
   // The cast confirms that the object really has the class its type value claims. The copy is a
   // plain G, so anything a further derived class adds would not be carried over.
   auto g = dynamic_cast<const G *>(geometry);
   return g ? new G(*g) : nullptr;
}

Geometry *cloneGeometry(const Geometry *geometry)
{
   if(!geometry)
      return nullptr;
   // Choosing by type value matters because a polygon is also a polyline: a cast to
   // PolylineGeometry alone would accept it and drop its fill and cached values. The caller owns
   // the new object.
   switch(geometry->getGeomType()) {
      case GeomPoint: return cloneAs<PointGeometry>(geometry);
      case GeomSimpleLine: return cloneAs<SimpleLineGeometry>(geometry);
      case GeomPolyline: return cloneAs<PolylineGeometry>(geometry);
      case GeomPolygon: return cloneAs<PolygonGeometry>(geometry);
      default: return nullptr;
   }
}

void rotateAboutPoint(Geometry *geometry, const Point &c, F32 degrees)
{
   if(!geometry)
      return;
   // Positive angles turn +x towards -y: with c at the origin and 90 degrees, (10, 0) becomes
   // about (0, -10).
   F32 a = degrees * (F32)M_PI / 180;
   F32 ca = cosf(a), sa = sinf(a);
   for(S32 i = 0; i < geometry->getVertCount(); i++) {
      // The offset is taken before the vertex is overwritten, so both new coordinates come from
      // the old position. Only vertices are changed; for a polygon the caller still has to run
      // onPointsChanged to bring the fill, centroid and label angle along.
      Point d = geometry->getVert(i) - c;
      geometry->setVert(c + Point(d.x * ca + d.y * sa, d.y * ca - d.x * sa), i);
   }
}

}  // namespace Orv
