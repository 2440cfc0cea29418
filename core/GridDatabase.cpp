#include "core/GridDatabase.h"

#include "core/ObjectTypes.h"
#include "core/geom/GeomUtils.h"
#include "net/DataChunker.h"

#include <cmath>

namespace Orv {

using Wexor::FixedSizeAllocator;

namespace {

// Shared by every database: the pool of bucket entries, created by the first database and
// deleted with the last, and the query stamp, which only ever increases.
U32 gQueryId = 0;
U32 gChangeStamp = 0;
U32 gDatabaseCount = 0;

}  // namespace

/// One object's place in one bucket's list. The type and extent are the object's, kept here so
/// that a query reads only the bucket; the object's own list of entries keeps them up to date.
struct GridEntry {
   DatabaseObject *object;
   GridEntry *next;          // the bucket's next entry
   GridEntry **link;         // what points to this entry: the bucket's head or the previous entry
   GridEntry *nextOfObject;  // the object's next entry
   Rect extent;
   U8 type;
};

static FixedSizeAllocator<GridEntry> *gEntryAllocator = nullptr;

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
   for(GridEntry *entry = mEntries; entry; entry = entry->nextOfObject)
      entry->type = typeNumber;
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
         for(GridEntry *entry = mEntries; entry; entry = entry->nextOfObject)
            entry->extent = extent;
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
   : mWithWallSegments(withWallSegments), mBuckets(new GridEntry *[BucketRowCount][BucketRowCount]())
{
   if(!gEntryAllocator)
      gEntryAllocator = new FixedSizeAllocator<GridEntry>(16376);
   gDatabaseCount++;
   // The manager makes grid databases of its own, so the allocator exists first.
   if(withWallSegments && gWallSegmentManagerMaker)
      mWallSegmentManager = gWallSegmentManagerMaker();
}

GridDatabase::~GridDatabase()
{
   GridDatabase::removeEverythingFromDatabase();
   delete mWallSegmentManager;
   mWallSegmentManager = nullptr;
   delete[] mBuckets;
   gDatabaseCount--;
   if(gDatabaseCount == 0) {
      delete gEntryAllocator;
      gEntryAllocator = nullptr;
   }
}

void GridDatabase::noteChange()
{
   mChangeStamp = ++gChangeStamp;
}

U32 GridDatabase::getEntryCount()
{
   return gEntryAllocator ? gEntryAllocator->getInUseCount() : 0;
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
      for(S32 y = r.minY; y <= r.maxY; y++) {
         GridEntry *&head = mBuckets[x & BucketMask][y & BucketMask];
         GridEntry *entry = gEntryAllocator->alloc();
         entry->object = object;
         entry->extent = extent;
         entry->type = object->mObjectTypeNumber;
         entry->next = head;
         if(head)
            head->link = &entry->next;
         entry->link = &head;
         head = entry;
         entry->nextOfObject = object->mEntries;
         object->mEntries = entry;
      }
}

void GridDatabase::removeEntries(DatabaseObject *object, const Rect &)
{
   GridEntry *entry = object->mEntries;
   object->mEntries = nullptr;
   while(entry) {
      GridEntry *nextOfObject = entry->nextOfObject;
      *entry->link = entry->next;
      if(entry->next)
         entry->next->link = entry->link;
      gEntryAllocator->free(entry);
      entry = nextOfObject;
   }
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
      GridEntry *entry = object->mEntries;
      while(entry) {
         GridEntry *nextOfObject = entry->nextOfObject;
         gEntryAllocator->free(entry);
         entry = nextOfObject;
      }
      object->mEntries = nullptr;
      object->mDatabase = nullptr;
   }
   if(!mAllObjects.empty())
      for(S32 x = 0; x < BucketRowCount; x++)
         for(S32 y = 0; y < BucketRowCount; y++)
            mBuckets[x][y] = nullptr;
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
      for(S32 y = r.minY; y <= r.maxY; y++)
         for(GridEntry *entry = mBuckets[x & BucketMask][y & BucketMask]; entry; entry = entry->next) {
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
