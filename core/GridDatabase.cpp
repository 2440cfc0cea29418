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
U32 gDatabaseCount = 0;

}  // namespace

// The pool is declared here, where BucketEntry is visible to it.
static FixedSizeAllocator<GridDatabase::BucketEntry> *gEntryAllocator = nullptr;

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
      mObjectTypeNumber = other.mObjectTypeNumber;
   }
   return *this;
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
      bool moved = GridDatabase::cellOf(extent.min.x) != GridDatabase::cellOf(mExtent.min.x) ||
         GridDatabase::cellOf(extent.min.y) != GridDatabase::cellOf(mExtent.min.y) ||
         GridDatabase::cellOf(extent.max.x) != GridDatabase::cellOf(mExtent.max.x) ||
         GridDatabase::cellOf(extent.max.y) != GridDatabase::cellOf(mExtent.max.y);
      if(moved) {
         mDatabase->removeEntries(this, mExtent);
         mDatabase->insertEntries(this, extent);
      }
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

GridDatabase::GridDatabase(bool withWallSegments) : mWithWallSegments(withWallSegments)
{
   if(!gEntryAllocator)
      gEntryAllocator = new FixedSizeAllocator<BucketEntry>(16376);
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
   gDatabaseCount--;
   if(gDatabaseCount == 0) {
      delete gEntryAllocator;
      gEntryAllocator = nullptr;
   }
}

S32 GridDatabase::cellOf(F32 v)
{
   S32 i;
   if(v != v)
      i = 0;
   else if(v >= 2147483520.0f)  // largest float below 2^31
      i = 2147483647;
   else if(v <= -2147483648.0f)
      i = -2147483647 - 1;
   else
      i = (S32)v;
   return i >> BucketWidthBitShift;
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
         BucketEntry *&head = mBuckets[x & BucketMask][y & BucketMask];
         BucketEntry *entry = gEntryAllocator->alloc();
         entry->object = object;
         entry->next = head;
         head = entry;
      }
}

void GridDatabase::removeEntries(DatabaseObject *object, const Rect &extent)
{
   CellRange r = cellRange(extent);
   for(S32 x = r.minX; x <= r.maxX; x++)
      for(S32 y = r.minY; y <= r.maxY; y++) {
         BucketEntry **link = &mBuckets[x & BucketMask][y & BucketMask];
         while(*link) {
            if((*link)->object == object) {
               BucketEntry *entry = *link;
               *link = entry->next;
               gEntryAllocator->free(entry);
               break;
            }
            link = &(*link)->next;
         }
      }
}

void GridDatabase::addToDatabase(DatabaseObject *object, const Rect &extent)
{
   if(!object || object->mDatabase)
      return;
   object->mDatabase = this;
   object->mExtent = extent;
   insertEntries(object, extent);
   mAllObjects.push_back(object);
}

void GridDatabase::removeFromDatabase(DatabaseObject *object, const Rect &)
{
   if(!object || object->mDatabase != this)
      return;
   object->mDatabase = nullptr;
   removeEntries(object, object->mExtent);
   mRemovalCount++;

   for(S32 i = (S32)mAllObjects.size() - 1; i >= 0; i--)
      if(mAllObjects[i] == object) {
         mAllObjects[i] = mAllObjects.back();
         mAllObjects.pop_back();
         break;
      }
}

void GridDatabase::removeEverythingFromDatabase()
{
   for(S32 x = 0; x < BucketRowCount; x++)
      for(S32 y = 0; y < BucketRowCount; y++) {
         BucketEntry *entry = mBuckets[x][y];
         while(entry) {
            BucketEntry *next = entry->next;
            entry->object->mDatabase = nullptr;
            gEntryAllocator->free(entry);
            entry = next;
         }
         mBuckets[x][y] = nullptr;
      }
   for(DatabaseObject *object : mAllObjects)
      object->mDatabase = nullptr;
   mAllObjects.clear();
   mRemovalCount++;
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
         for(BucketEntry *entry = mBuckets[x & BucketMask][y & BucketMask]; entry; entry = entry->next) {
            DatabaseObject *object = entry->object;
            if(object->mLastQueryId == queryId)
               continue;
            if(!match(object->mObjectTypeNumber))
               continue;
            if(extents.intersects(object->mExtent)) {
               object->mLastQueryId = queryId;
               fillVector.push_back(object);
            }
         }
}

void GridDatabase::findObjects(U8 typeNumber, Vector<DatabaseObject *> &fillVector, const Rect &extents)
{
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

bool GridDatabase::hasObjectOfType(U8 typeNumber) const
{
   for(DatabaseObject *object : mAllObjects)
      if(object->mObjectTypeNumber == typeNumber)
         return true;
   return false;
}

}  // namespace Orv
