#include "core/GridDatabase.h"

#include "core/GameObject.h"
#include "core/ObjectTypes.h"
#include "core/geom/GeomUtils.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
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

/// What a query tests of an entry: its object's extent as {min.x, min.y, -max.x, -max.y}, so that
/// strict overlap with a box is one four-wide "less than" against {max.x, max.y, -min.x, -min.y}
/// (negation is exact, and a NaN fails both forms).
struct alignas(16) GridKey {
   F32 v[4];
   void set(const Rect &extent)
   {
      v[0] = extent.min.x;
      v[1] = extent.min.y;
      v[2] = -extent.max.x;
      v[3] = -extent.max.y;
   }
};

/// The layer an entry of the type belongs to: wall pieces, which most queries never ask for and
/// which fill most buckets of a level, or everything else.
inline bool isWallLayerType(U8 type)
{
   return type == BarrierType;
}

/// The object and type of an entry; the type is the object's, kept here so that a query reads
/// only the bucket. setExtent and setObjectTypeNumber keep key and type up to date. Each entry
/// also names the next older entry of either layer in its bucket, so that a query that can find
/// only one layer's objects passes over the other's. The link to the other layer is a distance
/// down the bucket: the moving objects live in that layer, above the level's wall pieces entered
/// before them, and when one of them leaves, the entries above it move down together, so that
/// only the one just above it has a link to change. Wall links are plain indexes, which the same
/// removal leaves as they are, since they point below it.
struct GridItem {
   DatabaseObject *object;
   U8 type;
   U16 olderOther;  // how far down the next older entry outside the wall layer is, or 0: none
   U16 olderWall;   // the next older wall entry, or Unlinked
};

static_assert(std::is_trivially_copyable_v<GridKey> && std::is_trivially_copyable_v<GridItem>,
              "bucket arrays move their entries as bytes");
static_assert(sizeof(GridItem) == 16, "the links fill what was padding");

/// No older wall entry.
constexpr U32 Unlinked = 0xFFFF;
/// An entry hint that says nothing (the index did not fit): look from the top.
constexpr U32 NoHint = 0xFFFF;
/// Buckets with more entries keep no links (their indexes do not fit): queries walk them whole.
constexpr U32 MaxLinked = 0xFFFF;

/// A bucket's entries, oldest first, as two arrays in one block (the keys a query reads, then the
/// items it reads only for a hit): queries walk them from the newest, and a removal keeps the
/// others' order, so results come in the order of insertion, newest first, within a cell.
struct GridBucket {
   GridKey *keys = nullptr;
   GridItem *items = nullptr;
   U32 count = 0;
   U32 capacity = 0;

   /// The object's entry, looked for from `hint` (where it was last seen) down, since entries
   /// only ever move down; then above it, which finds an entry a wrong hint missed.
   S32 find(const DatabaseObject *object, U32 hint) const
   {
      const U32 start = hint < count && hint != NoHint ? hint + 1 : count;
      for(U32 i = start; i-- > 0;)
         if(items[i].object == object)
            return S32(i);
      for(U32 i = count; i-- > start;)
         if(items[i].object == object)
            return S32(i);
      return -1;
   }
   /// The newest wall entry, or Unlinked.
   U32 topWall() const
   {
      if(count == 0 || count > MaxLinked)
         return Unlinked;
      const GridItem &top = items[count - 1];
      return isWallLayerType(top.type) ? count - 1 : top.olderWall;
   }
   /// The new entry's index.
   U32 append(DatabaseObject *object, const Rect &extent, U8 type)
   {
      if(count == capacity) {
         U32 grown = capacity ? capacity * 2 : 8;
         // malloc's blocks are aligned for any scalar (16 bytes here), so the keys are too.
         char *block = static_cast<char *>(std::malloc((sizeof(GridKey) + sizeof(GridItem)) * grown));
         if(!block)
            throw std::bad_alloc();
         GridKey *newKeys = reinterpret_cast<GridKey *>(block);
         GridItem *newItems = reinterpret_cast<GridItem *>(block + sizeof(GridKey) * grown);
         if(count) {
            std::memcpy(newKeys, keys, sizeof(GridKey) * count);
            std::memcpy(newItems, items, sizeof(GridItem) * count);
         }
         std::free(keys);
         keys = newKeys;
         items = newItems;
         capacity = grown;
      }
      keys[count].set(extent);
      items[count] = GridItem{object, type, 0, U16(Unlinked)};
      gEntryCount++;
      count++;
      relink(count - 1);
      return count - 1;
   }
   void remove(const DatabaseObject *object, U32 hint)
   {
      S32 found = find(object, hint);
      if(found < 0)
         return;
      const U32 at = U32(found);
      const bool wasLinked = count <= MaxLinked;
      // No wall entry at or above it: every entry above it is of the other layer and moves down
      // with its link, but for the first, which passed over it to where it pointed.
      const U32 wallTop = topWall();
      const bool plain = wasLinked && (wallTop == Unlinked || wallTop < at);
      const U16 passedOver = items[at].olderOther;
      const U32 later = count - at - 1;
      if(later) {
         std::memmove(keys + at, keys + at + 1, sizeof(GridKey) * later);
         std::memmove(items + at, items + at + 1, sizeof(GridItem) * later);
      }
      count--;
      gEntryCount--;
      if(plain) {
         if(later)
            items[at].olderOther = passedOver;
      }
      else
         relink(wasLinked ? at : 0);  // a bucket that was too big has no links yet
   }
   /// Sets the links of the entries from `from` on (those below keep theirs).
   void relink(U32 from)
   {
      if(count > MaxLinked)
         return;
      U32 other = Unlinked, wall = Unlinked;  // indexes here
      if(from > 0) {
         const GridItem &below = items[from - 1];
         const bool isWall = isWallLayerType(below.type);
         other = !isWall ? from - 1 : below.olderOther ? from - 1 - below.olderOther : Unlinked;
         wall = isWall ? from - 1 : below.olderWall;
      }
      for(U32 i = from; i < count; i++) {
         items[i].olderOther = U16(other == Unlinked ? 0 : i - other);
         items[i].olderWall = U16(wall);
         if(isWallLayerType(items[i].type))
            wall = i;
         else
            other = i;
      }
   }
};

inline GridBucket &GridDatabase::bucketAt(S32 x, S32 y)
{
   return mBuckets[(x & BucketMask) * BucketRowCount + (y & BucketMask)];
}

// Every caller is in this file: inline, a tick asks them of every move.
inline GridDatabase::CellRange GridDatabase::cellsOf(const Rect &extent)
{
   // All four truncated at once; a coordinate out of the 32-bit range (or NaN) comes back as
   // the "indefinite" integer, and then cellOf's clamping decides all four.
   const __m128i truncated = _mm_cvttps_epi32(_mm_setr_ps(extent.min.x, extent.min.y, extent.max.x, extent.max.y));
   CellRange r;
   if(_mm_movemask_epi8(_mm_cmpeq_epi32(truncated, _mm_set1_epi32(S32(0x80000000u)))) != 0) {
      r.minX = cellOf(extent.min.x);
      r.minY = cellOf(extent.min.y);
      r.maxX = cellOf(extent.max.x);
      r.maxY = cellOf(extent.max.y);
      return r;
   }
   static_assert(sizeof(CellRange) == 16, "four cells in a row");
   _mm_storeu_si128(reinterpret_cast<__m128i *>(&r), _mm_srai_epi32(truncated, BucketWidthBitShift));
   return r;
}

bool GridDatabase::sameCells(const CellRange &a, const CellRange &b)
{
   return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
}

// Out of line too, for the moves' searches.
GridDatabase::CellRange GridDatabase::cellRange(const Rect &extent)
{
   return clipped(cellsOf(extent));
}

inline GridDatabase::CellRange GridDatabase::clipped(CellRange r)
{
   if((U32)(r.maxX - r.minX) >= (U32)BucketRowCount)
      r.maxX = r.minX + BucketMask;
   if((U32)(r.maxY - r.minY) >= (U32)BucketRowCount)
      r.maxY = r.minY + BucketMask;
   return r;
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
      mDatabase->mAllTypes[mListIndex] = typeNumber;
      mDatabase->noteChange();
   }
   const bool layerChanges = isWallLayerType(mObjectTypeNumber) != isWallLayerType(typeNumber);
   mObjectTypeNumber = typeNumber;
   if(!mDatabase)
      return;
   const GridDatabase::CellRange cells = GridDatabase::cellRange(mExtent);
   mDatabase->forEachEntry(this, cells, [typeNumber, layerChanges](GridBucket &bucket, U32 i) {
      bucket.items[i].type = typeNumber;
      if(layerChanges)
         bucket.relink(i + 1);  // the newer entries' links may now stop here or pass over it
   });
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
      const GridDatabase::CellRange now = GridDatabase::cellsOf(mExtent), next = GridDatabase::cellsOf(extent);
      if(!GridDatabase::sameCells(now, next)) {
         mDatabase->removeEntries(this, GridDatabase::clipped(now));
         mDatabase->insertEntries(this, extent, GridDatabase::clipped(next));
      }
      else {
         GridKey key;
         key.set(extent);
         mDatabase->forEachEntry(this, GridDatabase::clipped(now),
                                 [&key](GridBucket &bucket, U32 i) { bucket.keys[i] = key; });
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
      std::free(mBuckets[i].keys);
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

namespace {
inline U16 hintOf(U32 index)
{
   return U16(index < NoHint ? index : NoHint);
}
}  // namespace

void GridDatabase::insertEntries(DatabaseObject *object, const Rect &extent, const CellRange &r)
{
   U32 n = 0;  // the bucket's place in the range
   for(S32 x = r.minX; x <= r.maxX; x++)
      for(S32 y = r.minY; y <= r.maxY; y++, n++) {
         const U32 at = bucketAt(x, y).append(object, extent, object->mObjectTypeNumber);
         if(n < DatabaseObject::HintedBuckets)
            object->mEntryHints[n] = hintOf(at);
      }
}

void GridDatabase::removeEntries(DatabaseObject *object, const CellRange &r)
{
   U32 n = 0;
   for(S32 x = r.minX; x <= r.maxX; x++)
      for(S32 y = r.minY; y <= r.maxY; y++, n++)
         bucketAt(x, y).remove(object, n < DatabaseObject::HintedBuckets ? object->mEntryHints[n] : NoHint);
}

template <class Change> void GridDatabase::forEachEntry(DatabaseObject *object, const CellRange &r, Change change)
{
   U32 n = 0;
   for(S32 x = r.minX; x <= r.maxX; x++)
      for(S32 y = r.minY; y <= r.maxY; y++, n++) {
         GridBucket &bucket = bucketAt(x, y);
         const bool hinted = n < DatabaseObject::HintedBuckets;
         S32 at = bucket.find(object, hinted ? object->mEntryHints[n] : NoHint);
         if(at < 0)
            continue;
         if(hinted)
            object->mEntryHints[n] = hintOf(U32(at));  // earlier removals in the bucket moved it down
         change(bucket, U32(at));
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
   insertEntries(object, extent, cellRange(extent));
   object->mListIndex = U32(mAllObjects.size());
   mAllObjects.push_back(object);
   mAllTypes.push_back(object->mObjectTypeNumber);
}

void GridDatabase::removeFromDatabase(DatabaseObject *object, const Rect &)
{
   if(!object || object->mDatabase != this)
      return;
   object->mDatabase = nullptr;
   removeEntries(object, cellRange(object->mExtent));
   mTypeCounts[object->mObjectTypeNumber]--;
   mRemovalCount++;
   noteChange();

   // The last object takes its place in the list.
   U32 i = object->mListIndex;
   DatabaseObject *last = mAllObjects.back();
   mAllObjects[i] = last;
   mAllTypes[i] = mAllTypes.back();
   last->mListIndex = i;
   mAllObjects.pop_back();
   mAllTypes.pop_back();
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
   mAllTypes.clear();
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
   // Through the array of the objects' types, kept beside the list: only the objects of the type
   // are touched.
   const size_t count = mAllObjects.size();
   for(size_t i = 0; i < count; i++)
      if(mAllTypes[i] == typeNumber)
         fillVector.push_back(mAllObjects[i]);
}

void GridDatabase::findObjects(TestFunc testFunc, Vector<DatabaseObject *> &fillVector) const
{
   for(DatabaseObject *object : mAllObjects)
      if(testFunc(object->mObjectTypeNumber))
         fillVector.push_back(object);
}

U32 GridDatabase::layersOf(TestFunc test) const
{
   // Wall pieces only when the test can pass one; a database without any is walked plainly.
   return !mTypeCounts[BarrierType] || test(BarrierType) ? OtherLayer | WallLayer : OtherLayer;
}

U32 GridDatabase::layersOfType(U8 typeNumber) const
{
   if(!mTypeCounts[typeNumber])
      return 0;
   if(!mTypeCounts[BarrierType])
      return OtherLayer | WallLayer;  // no wall entry to pass over: the plain walk
   return isWallLayerType(typeNumber) ? WallLayer : OtherLayer;
}

U32 GridDatabase::layersNotOfType(U8 typeNumber) const
{
   // Without any wall entry the plain walk, which passes over nothing either.
   return isWallLayerType(typeNumber) && mTypeCounts[BarrierType] ? OtherLayer : OtherLayer | WallLayer;
}

template <class Match>
void GridDatabase::bucketQuery(const Rect &extents, Vector<DatabaseObject *> &fillVector, Match match, U32 layers)
{
   if(layers == (OtherLayer | WallLayer))
      walkBuckets<OtherLayer | WallLayer>(extents, fillVector, match);
   else if(layers == OtherLayer)
      walkBuckets<OtherLayer>(extents, fillVector, match);
   else if(layers == WallLayer)
      walkBuckets<WallLayer>(extents, fillVector, match);
}

template <U32 Layers, class Match>
void GridDatabase::walkBuckets(const Rect &extents, Vector<DatabaseObject *> &fillVector, Match match)
{
   U32 queryId = ++gQueryId;
   CellRange r = cellRange(extents);
   const __m128 box = _mm_setr_ps(extents.max.x, extents.max.y, -extents.min.x, -extents.min.y);
   // Strict overlap, as Rect::intersects.
   auto overlaps = [&](const GridBucket &bucket, U32 i) __attribute__((always_inline))
   {
      return _mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(bucket.keys[i].v), box)) == 0xF;
   };
   // The object itself is read only for an entry that overlaps and passes.
   auto take = [&](const GridItem &item) __attribute__((always_inline))
   {
      DatabaseObject *object = item.object;
      if(object->mLastQueryId == queryId)
         return;
      object->mLastQueryId = queryId;
      fillVector.push_back(object);
   };
   // Along the links, where the walk reads each item for the next link, a type compared inline
   // is asked first; a test (a call) is asked only of an entry that overlaps.
   constexpr bool typeFirst = !std::is_same_v<Match, TestFunc>;
   auto visit = [&](const GridBucket &bucket, U32 i) __attribute__((always_inline))
   {
      if(!overlaps(bucket, i))
         return;
      const GridItem &item = bucket.items[i];
      if(match(item.type))
         take(item);
   };
   auto visitLinked = [&](const GridBucket &bucket, U32 i) __attribute__((always_inline))
   {
      const GridItem &item = bucket.items[i];
      if(typeFirst ? match(item.type) && overlaps(bucket, i) : overlaps(bucket, i) && match(item.type))
         take(item);
   };
   for(S32 x = r.minX; x <= r.maxX; x++)
      for(S32 y = r.minY; y <= r.maxY; y++) {
         const GridBucket &bucket = bucketAt(x, y);
         if(Layers == (OtherLayer | WallLayer) || bucket.count > MaxLinked) {
            for(U32 i = bucket.count; i-- > 0;)
               visit(bucket, i);
            continue;
         }
         if(bucket.count == 0)
            continue;
         // One layer's entries, from the newest along their links.
         constexpr bool walls = Layers == WallLayer;
         const U32 top = bucket.count - 1;
         const GridItem &topItem = bucket.items[top];
         if(walls) {
            U32 i = isWallLayerType(topItem.type) ? top : topItem.olderWall;
            while(i != Unlinked) {
               visitLinked(bucket, i);
               i = bucket.items[i].olderWall;
            }
         }
         else {
            U32 i = top;
            if(isWallLayerType(topItem.type)) {
               if(!topItem.olderOther)
                  continue;
               i -= topItem.olderOther;
            }
            for(;;) {
               visitLinked(bucket, i);
               const U32 down = bucket.items[i].olderOther;
               if(!down)
                  break;
               i -= down;
            }
         }
      }
}

void GridDatabase::findObjects(U8 typeNumber, Vector<DatabaseObject *> &fillVector, const Rect &extents)
{
   // Most levels have no zones of most kinds: no layer to walk then.
   bucketQuery(
      extents, fillVector, [typeNumber](U8 t) { return t == typeNumber; }, layersOfType(typeNumber));
}

void GridDatabase::findObjects(TestFunc testFunc, Vector<DatabaseObject *> &fillVector, const Rect &extents)
{
   bucketQuery(extents, fillVector, testFunc, layersOf(testFunc));
}

void GridDatabase::findObjectsNotOfType(U8 typeNumber, Vector<DatabaseObject *> &fillVector, const Rect &extents)
{
   bucketQuery(
      extents, fillVector, [typeNumber](U8 t) { return t != typeNumber; }, layersNotOfType(typeNumber));
}

namespace {

/// The hits among four entries' comparisons with a box (each four lanes of all ones or zeros), as
/// four lanes: all ones for an entry whose every comparison held. Packing keeps each lane's sign,
/// so that each 32-bit lane of the packed vector holds one entry's four lanes as bytes.
[[gnu::always_inline]] inline __m128i entryHits(__m128 c0, __m128 c1, __m128 c2, __m128 c3)
{
   const __m128i packed = _mm_packs_epi16(_mm_packs_epi32(_mm_castps_si128(c0), _mm_castps_si128(c1)),
                                          _mm_packs_epi32(_mm_castps_si128(c2), _mm_castps_si128(c3)));
   return _mm_cmpeq_epi32(packed, _mm_set1_epi32(-1));
}

/// Calls visit(key) for every entry of the bucket whose key strictly overlaps the box (as
/// walkBuckets tests it), newest first: the entries above a multiple of four one by one, then
/// four, then eight at a time, their comparisons folded into one mask, so that a bucket crowded
/// with objects away from a short ray costs about a third as much to pass over.
template <class Visit>
[[gnu::always_inline]] inline void forEachOverlappingEntry(const GridBucket &bucket, __m128 box, Visit visit)
{
   const GridKey *const keys = bucket.keys;
   const GridKey *key = keys + bucket.count;
   const GridKey *const whole = keys + (bucket.count & ~3u);
   auto test = [box](const GridKey *k) __attribute__((always_inline))
   {
      return _mm_cmplt_ps(_mm_loadu_ps(k->v), box);
   };
   while(key != whole) {
      key--;
      if(_mm_movemask_ps(test(key)) == 0xF)
         visit(key);
   }
   // Bit k of the mask is key[k]: the newest first.
   auto visitMask = [&visit](const GridKey *base, U32 hits) __attribute__((always_inline))
   {
      while(hits) {
         const U32 k = 31 - U32(__builtin_clz(hits));
         hits &= ~(1u << k);
         visit(base + k);
      }
   };
   if(bucket.count & 4) {
      key -= 4;
      const U32 hits =
         U32(_mm_movemask_ps(_mm_castsi128_ps(entryHits(test(key), test(key + 1), test(key + 2), test(key + 3)))));
      if(hits)
         visitMask(key, hits);
   }
   while(key != keys) {
      key -= 8;
      const __m128i low = entryHits(test(key), test(key + 1), test(key + 2), test(key + 3));
      const __m128i high = entryHits(test(key + 4), test(key + 5), test(key + 6), test(key + 7));
      if(_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(low, high))) == 0)
         continue;
      visitMask(key, U32(_mm_movemask_ps(_mm_castsi128_ps(low))) | U32(_mm_movemask_ps(_mm_castsi128_ps(high))) << 4);
   }
}

}  // namespace

template <class Match>
void GridDatabase::losCandidates(const Rect &extents, Vector<DatabaseObject *> &fillVector, Match match, U32 layers)
{
   // A single layer is walked along its links, as any query walks it.
   if(layers != (OtherLayer | WallLayer)) {
      bucketQuery(extents, fillVector, match, layers);
      return;
   }
   U32 queryId = ++gQueryId;
   CellRange r = cellRange(extents);
   const __m128 box = _mm_setr_ps(extents.max.x, extents.max.y, -extents.min.x, -extents.min.y);
   for(S32 x = r.minX; x <= r.maxX; x++)
      for(S32 y = r.minY; y <= r.maxY; y++) {
         const GridBucket &bucket = bucketAt(x, y);
         forEachOverlappingEntry(
            bucket, box, [&](const GridKey *key) __attribute__((always_inline)) {
               const GridItem &item = bucket.items[key - bucket.keys];
               if(!match(item.type))
                  return;
               DatabaseObject *object = item.object;
               if(object->mLastQueryId == queryId)
                  return;
               object->mLastQueryId = queryId;
               fillVector.push_back(object);
            });
      }
}

template <class Match>
DatabaseObject *GridDatabase::losQuery(Match match, U32 layers, U32 stateIndex, bool polygonFormat,
                                       const Point &rayStart, const Point &rayEnd, F32 &collisionTime,
                                       Point &surfaceNormal)
{
   // Scratch lists shared by every call (main thread only).
   static Vector<DatabaseObject *> candidates;
   static std::vector<Point> poly;

   candidates.clear();
   losCandidates(Rect(rayStart, rayEnd), candidates, match, layers);

   collisionTime = 100.0f;
   DatabaseObject *result = nullptr;
   Point normal;
   Point ray = rayEnd - rayStart;

   for(U32 i = 0; i < candidates.size(); i++) {
      DatabaseObject *object = candidates[i];
      if(!object->isCollisionEnabled())
         continue;

      // A polygon that comes back empty counts as none: the circle is asked instead.
      const std::vector<Point> *points = collisionPolyOf(object, poly);
      if(points && !points->empty()) {
         F32 t;
         Point n;
         if(segmentIntersectsPolygon(*points, rayStart, rayEnd, polygonFormat, t, n) && t < collisionTime) {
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
   // Both layers, without asking the test: most rays are short, and a call on top of each costs
   // more than the walls of their few buckets.
   return losQuery(testFunc, OtherLayer | WallLayer, stateIndex, polygonFormat, rayStart, rayEnd, collisionTime,
                   surfaceNormal);
}

DatabaseObject *GridDatabase::findObjectLOS(U8 typeNumber, U32 stateIndex, bool polygonFormat, const Point &rayStart,
                                            const Point &rayEnd, F32 &collisionTime, Point &surfaceNormal)
{
   return losQuery([typeNumber](U8 t) { return t == typeNumber; }, layersOfType(typeNumber), stateIndex, polygonFormat,
                   rayStart, rayEnd, collisionTime, surfaceNormal);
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
