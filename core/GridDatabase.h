// The spatial index of a game: a fixed 128 x 128 grid of buckets of 256 world units that wraps
// around every 32768 units, so any world size fits and levels of that size never share a bucket
// between far cells. Each bucket entry keeps its object's type and extent, so a query filters
// the bucket without touching the objects it passes over; a bucket's extents lie in one array
// (its objects and types in another), so a query reads them in order and tests each extent with
// one four-wide comparison. Wall pieces and everything else form two layers of each bucket, each
// entry linked to the next older one of each layer, so that a query that can find only one
// layer's objects walks that layer's entries alone, in the bucket's order.
#pragma once

#include "core/BasicTypes.h"
#include "core/geom/Point.h"
#include "core/geom/Rect.h"
#include "net/Vector.h"

#include <vector>

namespace Orv {

class GameObject;
class GridDatabase;
struct GridBucket;

/// The part of the wall-segment manager (objects/walls/WallSegmentManager) that the database
/// owning it sees. The manager's file installs its maker with
/// GridDatabase::setWallSegmentManagerMaker; until a maker is installed, a database built with
/// the wall flag owns none.
class WallSegmentManagerBase {
public:
   virtual ~WallSegmentManagerBase() = default;
   /// Empties both of the manager's databases and all its lists.
   virtual void clear() = 0;
};

/// A predicate on an object type number.
typedef bool (*TestFunc)(U8 typeNumber);

/// Base of every object that can be stored in a GridDatabase.
class DatabaseObject {
   friend class GridDatabase;

public:
   DatabaseObject() = default;
   /// A copy keeps extent and type number but belongs to no database.
   DatabaseObject(const DatabaseObject &other);
   DatabaseObject &operator=(const DatabaseObject &other);
   /// Leaves its database first, so that no bucket keeps a stale entry.
   virtual ~DatabaseObject();

   /// The collision polygon, appended to the list; base: none.
   virtual bool getCollisionPoly(std::vector<Point> &polyPoints) const;
   /// The collision circle in the given move state; base: none.
   virtual bool getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const;
   virtual bool isCollisionEnabled() const;
   virtual bool isDatabasable() const;
   /// The object as a game object (none for an object of another kind): what the games' ticks
   /// ask of every stored object, without a cast through the virtual bases.
   virtual GameObject *asGameObject() { return nullptr; }

   /// Adds the object with its own extent (when it is databasable).
   void addToDatabase(GridDatabase *database);
   /// Only when the object belongs to no database: stores the extent, then adds it.
   void addToDatabase(GridDatabase *database, const Rect &extent);
   void removeFromDatabase();

   const Rect &getExtent() const { return mExtent; }
   /// The only way the extent changes while the object is stored: re-buckets it when one of its
   /// four cell coordinates changes.
   void setExtent(const Rect &extent);

   GridDatabase *getDatabase() const { return mDatabase; }

   U8 getObjectTypeNumber() const { return mObjectTypeNumber; }
   /// Also what the object's bucket entries say of it.
   void setObjectTypeNumber(U8 typeNumber);

private:
   /// How many of its buckets (the first ones of its cell range, row by row) keep a hint.
   static const U32 HintedBuckets = 4;

   // In this order, so that the indexes fill what would be padding.
   U32 mLastQueryId = 0;
   U32 mListIndex = 0;  // its place in its database's list of all objects
   Rect mExtent;
   GridDatabase *mDatabase = nullptr;
   // Where its entry in each of its first buckets was last seen, or NoHint: an entry only ever
   // moves down its bucket (removals below it), so it lies at or below its hint.
   U16 mEntryHints[HintedBuckets] = {};
   U8 mObjectTypeNumber = 0;
};

class GridDatabase {
public:
   static const S32 BucketRowCount = 128;
   static const S32 BucketMask = 127;
   static const S32 BucketWidthBitShift = 8;  ///< 256 world units a cell

   /// withWallSegments: the database is meant to own a wall-segment manager.
   explicit GridDatabase(bool withWallSegments = false);
   virtual ~GridDatabase();
   GridDatabase(const GridDatabase &) = delete;
   GridDatabase &operator=(const GridDatabase &) = delete;

   /// Ignored when the object already belongs to a database. The extent becomes the object's
   /// stored extent.
   virtual void addToDatabase(DatabaseObject *object, const Rect &extent);
   /// Ignored unless the object belongs to this database. Its entries are found by its stored
   /// extent, which is what they were made from.
   virtual void removeFromDatabase(DatabaseObject *object, const Rect &extent);
   virtual void removeEverythingFromDatabase();

   /// The fill list becomes a copy of the list of all objects.
   void findObjects(Wexor::Vector<DatabaseObject *> &fillVector) const;
   /// These append, in the order of the list of all objects.
   void findObjects(U8 typeNumber, Wexor::Vector<DatabaseObject *> &fillVector) const;
   void findObjects(TestFunc testFunc, Wexor::Vector<DatabaseObject *> &fillVector) const;
   /// Bucket queries: objects whose extent strictly overlaps the box, each once; they append.
   void findObjects(U8 typeNumber, Wexor::Vector<DatabaseObject *> &fillVector, const Rect &extents);
   void findObjects(TestFunc testFunc, Wexor::Vector<DatabaseObject *> &fillVector, const Rect &extents);
   /// As findObjects with a test, for every type but one.
   void findObjectsNotOfType(U8 typeNumber, Wexor::Vector<DatabaseObject *> &fillVector, const Rect &extents);

   /// The object the ray meets first, or none. collisionTime is 100 without a hit, else the ray
   /// parameter 0..1; surfaceNormal (unit length) is written only on a hit.
   DatabaseObject *findObjectLOS(TestFunc testFunc, U32 stateIndex, bool polygonFormat, const Point &rayStart,
                                 const Point &rayEnd, F32 &collisionTime, Point &surfaceNormal);
   DatabaseObject *findObjectLOS(U8 typeNumber, U32 stateIndex, bool polygonFormat, const Point &rayStart,
                                 const Point &rayEnd, F32 &collisionTime, Point &surfaceNormal);

   /// No wall lies between a and b.
   bool pointCanSeePoint(const Point &a, const Point &b);

   /// The union of every object's extent once any object has a type number; before that the
   /// all-zero box.
   Rect computeExtents() const;
   /// Counts every removal of objects (one for each removeFromDatabase, one for emptying it), so
   /// that a reader who measured the first n objects knows whether those are still the same.
   U32 getRemovalCount() const { return mRemovalCount; }
   /// Changes with every change of what a query can find (objects added or removed, an extent or
   /// type changed), never the same for two states of any two databases of the process: a reader
   /// who kept a query's result knows whether it still holds.
   U32 getChangeStamp() const { return mChangeStamp; }
   DatabaseObject *getObjectByIndex(S32 index) const;
   S32 getObjectCount() const { return (S32)mAllObjects.size(); }
   /// The type number of the object at that place in the list of all objects (0 <= index <
   /// getObjectCount()), read without touching the object: a tick's pass over every object
   /// passes over the walls by it.
   U8 getObjectTypeByIndex(S32 index) const { return mAllTypes[index]; }
   /// Whether an object of the type is stored (kept by count: a tick's zone lookups ask it of
   /// every ship's every move).
   bool hasObjectOfType(U8 typeNumber) const { return mTypeCounts[typeNumber] != 0; }

   /// The manager this database owns (built with the wall flag), else null.
   WallSegmentManagerBase *getWallSegmentManager() const { return mWallSegmentManager; }
   bool wantsWallSegments() const { return mWithWallSegments; }

   typedef WallSegmentManagerBase *(*WallSegmentManagerMaker)();
   /// Installs what a database built with the wall flag makes its manager with (null: none).
   static void setWallSegmentManagerMaker(WallSegmentManagerMaker maker);

   /// The cell of a world coordinate: truncated toward zero (clamped to the 32-bit range, NaN
   /// as 0), then shifted right by 8 bits arithmetically.
   static S32 cellOf(F32 v)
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

   /// Live bucket entries of all databases (for tests and statistics).
   static U32 getEntryCount();

   /// The cells a query over an extent visits: those of its corners, clipped to one wrap of the
   /// table.
   struct CellRange {
      S32 minX, minY, maxX, maxY;
   };
   /// cellsOf, clipped.
   static CellRange cellRange(const Rect &extent);
   static bool sameCells(const CellRange &a, const CellRange &b);

private:
   /// The cells of the extent's corners (cellOf of each coordinate).
   static CellRange cellsOf(const Rect &extent);
   /// The cells clipped to one wrap of the table.
   static CellRange clipped(CellRange cells);

   /// The object's entries in the buckets of the (clipped) cells; an inserted entry's key is the
   /// extent.
   void insertEntries(DatabaseObject *object, const Rect &extent, const CellRange &cells);
   void removeEntries(DatabaseObject *object, const CellRange &cells);
   /// Calls change on the object's entry in each bucket of the cells.
   template <class Change> void forEachEntry(DatabaseObject *object, const CellRange &cells, Change change);
   /// The layers of the buckets a query walks: those that can hold an object passing it (a test
   /// that passes no wall piece walks the other layer alone), or both, the plain walk, when the
   /// database holds no wall piece.
   enum : U32 { OtherLayer = 1, WallLayer = 2 };
   U32 layersOf(TestFunc test) const;
   U32 layersOfType(U8 typeNumber) const;
   U32 layersNotOfType(U8 typeNumber) const;

   template <class Match>
   void bucketQuery(const Rect &extents, Wexor::Vector<DatabaseObject *> &fillVector, Match match, U32 layers);
   template <U32 Layers, class Match>
   void walkBuckets(const Rect &extents, Wexor::Vector<DatabaseObject *> &fillVector, Match match);
   /// What bucketQuery finds for the box, in the same order; a walk of both layers tests the
   /// entries eight at a time.
   template <class Match>
   void losCandidates(const Rect &extents, Wexor::Vector<DatabaseObject *> &fillVector, Match match, U32 layers);
   template <class Match>
   DatabaseObject *losQuery(Match match, U32 layers, U32 stateIndex, bool polygonFormat, const Point &rayStart,
                            const Point &rayEnd, F32 &collisionTime, Point &surfaceNormal);

   friend class DatabaseObject;

   WallSegmentManagerBase *mWallSegmentManager = nullptr;
   bool mWithWallSegments;
   Wexor::Vector<DatabaseObject *> mAllObjects;
   Wexor::Vector<U8> mAllTypes;  // the type number of each of mAllObjects
   U32 mRemovalCount = 0;
   U32 mChangeStamp = 0;
   U32 mTypeCounts[256] = {};  // stored objects by type number
   void noteChange();
   GridBucket *mBuckets;  // BucketRowCount rows of BucketRowCount, allocated with the database
   GridBucket &bucketAt(S32 x, S32 y);
};

}  // namespace Orv
