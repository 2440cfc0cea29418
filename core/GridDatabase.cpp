#include "core/GridDatabase.h"

#include "core/ObjectTypes.h"
#include "core/geom/GeomUtils.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace Orv {

namespace {

// Shared by every database: the query stamp, which only ever increases, the change stamp and the
// number of live bucket entries.
U32 gQueryId = 0;
U32 gChangeStamp = 0;
U32 gEntryCount = 0;

}  // namespace

/// One object's place in one bucket. The type and extent are the object's, kept here so that a
/// query reads only the bucket; setExtent and setObjectTypeNumber keep them up to date.
struct GridEntry {
   Rect extent;
   DatabaseObject *object;
   U8 type;
};

static_assert(std::is_trivially_copyable_v<GridEntry>, "bucket arrays move their entries as bytes");

/// A bucket's entries, oldest first: queries walk them from the newest, and a removal keeps the
/// others' order, so results come in the order of insertion, newest first, within a cell.
struct GridBucket {
   GridEntry *entries = nullptr;
   U32 count = 0;
   U32 capacity = 0;

   GridEntry *find(const DatabaseObject *object)
   {
      for(U32 i = count; i-- > 0;)
         if(entries[i].object == object)
            return &entries[i];
      return nullptr;
   }
   void append(DatabaseObject *object, const Rect &extent, U8 type)
   {
      if(count == capacity) {
         capacity = capacity ? capacity * 2 : 8;
         GridEntry *grown = static_cast<GridEntry *>(std::realloc(entries, sizeof(GridEntry) * capacity));
         if(!grown)
            throw std::bad_alloc();
         entries = grown;
      }
      entries[count++] = GridEntry{extent, object, type};
      gEntryCount++;
   }
   void remove(const DatabaseObject *object)
   {
      GridEntry *entry = find(object);
      if(!entry)
         return;
      std::memmove(entry, entry + 1, sizeof(GridEntry) * (count - U32(entry - entries) - 1));
      count--;
      gEntryCount--;
   }
};

inline GridBucket &GridDatabase::bucketAt(S32 x, S32 y)
{
   return mBuckets[(x & BucketMask) * BucketRowCount + (y & BucketMask)];
}

// ---- DatabaseObject ------------------------------------------------------------------------

DatabaseObject::DatabaseObject(const DatabaseObject &other)
   : mExtent(other.mExtent), mObjectTypeNumber(other.mObjectTypeNumber)
{
}

DatabaseObject &DatabaseObject::operator=(const DatabaseObject &other)
{
   if(this != &other) {
      if(mDatabase)
         setExtent(other.mExtent);
      else
         mExtent = other.mExtent;
      setObjectTypeNumber(other.mObjectTypeNumber);
   }
   return *this;
}

void DatabaseObject::setObjectTypeNumber(U8 typeNumber)
{
   if(mDatabase) {
      mDatabase->mTypeCounts[mObjectTypeNumber]--;
      mDatabase->mTypeCounts[typeNumber]++;
      mDatabase->noteChange();
   }
   mObjectTypeNumber = typeNumber;
   if(mDatabase)
      mDatabase->forEachEntry(this, mExtent, [typeNumber](GridEntry &entry) { entry.type = typeNumber; });
}

DatabaseObject::~DatabaseObject()
{
   if(mDatabase)
      removeFromDatabase();
}

bool DatabaseObject::getCollisionPoly(std::vector<Point> &) const
{
   return false;
}

bool DatabaseObject::getCollisionCircle(U32, Point &, F32 &) const
{
   return false;
}

bool DatabaseObject::isCollisionEnabled() const
{
   return true;
}

bool DatabaseObject::isDatabasable() const
{
   return true;
}

void DatabaseObject::addToDatabase(GridDatabase *database)
{
   if(database && isDatabasable())
      database->addToDatabase(this, mExtent);
}

void DatabaseObject::addToDatabase(GridDatabase *database, const Rect &extent)
{
   if(mDatabase)
      return;
   mExtent = extent;
   addToDatabase(database);
}

void DatabaseObject::removeFromDatabase()
{
   if(mDatabase) {
      GridDatabase *database = mDatabase;
      database->removeFromDatabase(this, mExtent);
      mDatabase = nullptr;
   }
}

void DatabaseObject::setExtent(const Rect &extent)
{
   if(mDatabase) {
      mDatabase->noteChange();
      bool moved = GridDatabase::cellOf(extent.min.x) != GridDatabase::cellOf(mExtent.min.x) ||
         GridDatabase::cellOf(extent.min.y) != GridDatabase::cellOf(mExtent.min.y) ||
         GridDatabase::cellOf(extent.max.x) != GridDatabase::cellOf(mExtent.max.x) ||
         GridDatabase::cellOf(extent.max.y) != GridDatabase::cellOf(mExtent.max.y);
      if(moved) {
         mDatabase->removeEntries(this, mExtent);
         mDatabase->insertEntries(this, extent);
      }
      else
         mDatabase->forEachEntry(this, mExtent, [&extent](GridEntry &entry) { entry.extent = extent; });
   }
   mExtent = extent;
}

// ---- GridDatabase --------------------------------------------------------------------------

namespace {
GridDatabase::WallSegmentManagerMaker gWallSegmentManagerMaker = nullptr;
}

void GridDatabase::setWallSegmentManagerMaker(WallSegmentManagerMaker maker)
{
   gWallSegmentManagerMaker = maker;
}

GridDatabase::GridDatabase(bool withWallSegments)
   : mWithWallSegments(withWallSegments), mBuckets(new GridBucket[BucketRowCount * BucketRowCount])
{
   if(withWallSegments && gWallSegmentManagerMaker)
      mWallSegmentManager = gWallSegmentManagerMaker();
}

GridDatabase::~GridDatabase()
{
   GridDatabase::removeEverythingFromDatabase();
   delete mWallSegmentManager;
   mWallSegmentManager = nullptr;
   for(S32 i = 0; i < BucketRowCount * BucketRowCount; i++)
      std::free(mBuckets[i].entries);
   delete[] mBuckets;
}

void GridDatabase::noteChange()
{
   mChangeStamp = ++gChangeStamp;
}

U32 GridDatabase::getEntryCount()
{
   return gEntryCount;
}

GridDatabase::CellRange GridDatabase::cellRange(const Rect &extent)
{
   CellRange r;
   r.minX = cellOf(extent.min.x);
   r.minY = cellOf(extent.min.y);
   r.maxX = cellOf(extent.max.x);
   r.maxY = cellOf(extent.max.y);
   if((U32)(r.maxX - r.minX) >= (U32)BucketRowCount)
      r.maxX = r.minX + BucketMask;
   if((U32)(r.maxY - r.minY) >= (U32)BucketRowCount)
      r.maxY = r.minY + BucketMask;
   return r;
}

void GridDatabase::insertEntries(DatabaseObject *object, const Rect &extent)
{
   CellRange r = cellRange(extent);
   for(S32 x = r.minX; x <= r.maxX; x++)
      for(S32 y = r.minY; y <= r.maxY; y++)
         bucketAt(x, y).append(object, extent, object->mObjectTypeNumber);
}

void GridDatabase::removeEntries(DatabaseObject *object, const Rect &extent)
{
   CellRange r = cellRange(extent);
   for(S32 x = r.minX; x <= r.maxX; x++)
      for(S32 y = r.minY; y <= r.maxY; y++)
         bucketAt(x, y).remove(object);
}

template <class Change>
void GridDatabase::forEachEntry(DatabaseObject *object, const Rect &extent, Change change)
{
   CellRange r = cellRange(extent);
   for(S32 x = r.minX; x <= r.maxX; x++)
      for(S32 y = r.minY; y <= r.maxY; y++)
         if(GridEntry *entry = bucketAt(x, y).find(object))
            change(*entry);
}

void GridDatabase::addToDatabase(DatabaseObject *object, const Rect &extent)
{
   if(!object || object->mDatabase)
      return;
   object->mDatabase = this;
   object->mExtent = extent;
   mTypeCounts[object->mObjectTypeNumber]++;
   noteChange();
   insertEntries(object, extent);
   mAllObjects.push_back(object);
}

void GridDatabase::removeFromDatabase(DatabaseObject *object, const Rect &)
{
   if(!object || object->mDatabase != this)
      return;
   object->mDatabase = nullptr;
   removeEntries(object, object->mExtent);
   mTypeCounts[object->mObjectTypeNumber]--;
   mRemovalCount++;
   noteChange();

   for(S32 i = (S32)mAllObjects.size() - 1; i >= 0; i--)
      if(mAllObjects[i] == object) {
         mAllObjects[i] = mAllObjects.back();
         mAllObjects.pop_back();
         break;
      }
}

void GridDatabase::removeEverythingFromDatabase()
{
   for(DatabaseObject *object : mAllObjects) {
      CellRange r = cellRange(object->mExtent);
      for(S32 x = r.minX; x <= r.maxX; x++)
         for(S32 y = r.minY; y <= r.maxY; y++) {
            GridBucket &bucket = bucketAt(x, y);
            gEntryCount -= bucket.count;
            bucket.count = 0;
         }
      object->mDatabase = nullptr;
   }
   mAllObjects.clear();
   for(U32 &count : mTypeCounts)
      count = 0;
   mRemovalCount++;
   noteChange();
}

void GridDatabase::findObjects(Vector<DatabaseObject *> &fillVector) const
{
   fillVector = mAllObjects;
}

void GridDatabase::findObjects(U8 typeNumber, Vector<DatabaseObject *> &fillVector) const
{
   for(DatabaseObject *object : mAllObjects)
      if(object->mObjectTypeNumber == typeNumber)
         fillVector.push_back(object);
}

void GridDatabase::findObjects(TestFunc testFunc, Vector<DatabaseObject *> &fillVector) const
{
   for(DatabaseObject *object : mAllObjects)
      if(testFunc(object->mObjectTypeNumber))
         fillVector.push_back(object);
}

template <class Match>
void GridDatabase::bucketQuery(const Rect &extents, Vector<DatabaseObject *> &fillVector, Match match)
{
   U32 queryId = ++gQueryId;
   CellRange r = cellRange(extents);
   for(S32 x = r.minX; x <= r.maxX; x++)
      for(S32 y = r.minY; y <= r.maxY; y++) {
         const GridBucket &bucket = bucketAt(x, y);
         for(U32 i = bucket.count; i-- > 0;) {
            const GridEntry *entry = &bucket.entries[i];
            // Strict overlap, as Rect::intersects; the object itself is read only for a hit.
            const Rect &extent = entry->extent;
            if(!(extents.max.x > extent.min.x && extents.max.y > extent.min.y && extents.min.x < extent.max.x &&
                 extents.min.y < extent.max.y) ||
               !match(entry->type))
               continue;
            DatabaseObject *object = entry->object;
            if(object->mLastQueryId == queryId)
               continue;
            object->mLastQueryId = queryId;
            fillVector.push_back(object);
         }
      }
}

void GridDatabase::findObjects(U8 typeNumber, Vector<DatabaseObject *> &fillVector, const Rect &extents)
{
   if(!mTypeCounts[typeNumber])
      return;  // most levels have no zones of most kinds
   bucketQuery(extents, fillVector, [typeNumber](U8 t) { return t == typeNumber; });
}

void GridDatabase::findObjects(TestFunc testFunc, Vector<DatabaseObject *> &fillVector, const Rect &extents)
{
   bucketQuery(extents, fillVector, testFunc);
}

template <class Match>
DatabaseObject *GridDatabase::losQuery(Match match, U32 stateIndex, bool polygonFormat, const Point &rayStart,
                                       const Point &rayEnd, F32 &collisionTime, Point &surfaceNormal)
{
   // Scratch lists shared by every call (main thread only).
   static Vector<DatabaseObject *> candidates;
   static std::vector<Point> poly;

   candidates.clear();
   bucketQuery(Rect(rayStart, rayEnd), candidates, match);

   collisionTime = 100.0f;
   DatabaseObject *result = nullptr;
   Point normal;
   Point ray = rayEnd - rayStart;

   for(U32 i = 0; i < candidates.size(); i++) {
      DatabaseObject *object = candidates[i];
      if(!object->isCollisionEnabled())
         continue;

      // A polygon that comes back empty counts as none: the circle is asked instead.
      poly.clear();
      if(object->getCollisionPoly(poly) && !poly.empty()) {
         F32 t;
         Point n;
         if(segmentIntersectsPolygon(poly, rayStart, rayEnd, polygonFormat, t, n) && t < collisionTime) {
            collisionTime = t;
            result = object;
            normal = n;
         }
         continue;
      }

      Point centre;
      F32 radius;
      if(object->getCollisionCircle(stateIndex, centre, radius)) {
         F32 t;
         Point offset = rayStart - centre;
         if(offset.len() <= radius)
            t = 0;
         else if(!findLowestRootInInterval(ray.dot(ray), 2 * offset.dot(ray), offset.dot(offset) - radius * radius, 1,
                                           t))
            continue;
         if(t < collisionTime) {
            collisionTime = t;
            result = object;
            normal = rayStart + ray * t - centre;
         }
      }
   }

   if(result) {
      normal.normalize();
      surfaceNormal = normal;
   }
   return result;
}

DatabaseObject *GridDatabase::findObjectLOS(TestFunc testFunc, U32 stateIndex, bool polygonFormat,
                                            const Point &rayStart, const Point &rayEnd, F32 &collisionTime,
                                            Point &surfaceNormal)
{
   return losQuery(testFunc, stateIndex, polygonFormat, rayStart, rayEnd, collisionTime, surfaceNormal);
}

DatabaseObject *GridDatabase::findObjectLOS(U8 typeNumber, U32 stateIndex, bool polygonFormat, const Point &rayStart,
                                            const Point &rayEnd, F32 &collisionTime, Point &surfaceNormal)
{
   return losQuery([typeNumber](U8 t) { return t == typeNumber; }, stateIndex, polygonFormat, rayStart, rayEnd,
                   collisionTime, surfaceNormal);
}

bool GridDatabase::pointCanSeePoint(const Point &a, const Point &b)
{
   F32 t;
   Point n;
   return findObjectLOS(isWallType, 0, true, a, b, t, n) == nullptr;
}

Rect GridDatabase::computeExtents() const
{
   bool any = false;
   for(DatabaseObject *object : mAllObjects)
      if(object->mObjectTypeNumber != 0) {
         any = true;
         break;
      }
   if(!any)
      return Rect();

   Rect r = mAllObjects[0]->mExtent;
   for(U32 i = 1; i < mAllObjects.size(); i++)
      r.unionRect(mAllObjects[i]->mExtent);
   return r;
}

DatabaseObject *GridDatabase::getObjectByIndex(S32 index) const
{
   if(index < 0 || index >= (S32)mAllObjects.size())
      return nullptr;
   return mAllObjects[index];
}


}  // namespace Orv
