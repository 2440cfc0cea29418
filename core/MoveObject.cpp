#include "core/MoveObject.h"

#include "core/Canvas.h"
#include "core/EffectsSink.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/ItemCarrier.h"
#include "core/SoundSink.h"
#include "core/SweptZone.h"
#include "core/geom/GeomUtils.h"
#include "net/BitStream.h"
#include "net/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace Orv {

using namespace Wexor;

// ================================================================================================
// Item

namespace {

U32 gNextItemId = 1;

}  // namespace

Item::Item(const Point &pos, F32 radius) : mRadius(radius), mItemId(gNextItemId++)
{
   Item::setPos(pos);
}

Item::Item(const Item &other)
   : PxObject(other), GameObject(other), EditorItem(other), mRadius(other.mRadius), mItemId(gNextItemId++)
{
}

void Item::setRadius(F32 radius)
{
   mRadius = radius;
}

void Item::renderItem(const Point &pos)
{
   Canvas *canvas = getCanvas();
   canvas->setColor(Color(0, 1, 1), 1);
   canvas->drawSquare(pos, 10, true);
}

void Item::setPos(const Point &pos)
{
   PxObject::setPos(pos);
   setExtent(Rect(pos, mRadius));
}

Rect Item::calcExtents() const
{
   return Rect(getPos(), mRadius);
}

bool Item::getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const
{
   (void)stateIndex;
   centre = getPos();
   radius = mRadius;
   return true;
}

bool Item::processArguments(S32 argc, const char **argv, Game *game)
{
   if(argc < 2)
      return false;
   Point pos;
   pos.read(argv);
   pos *= game ? game->getGridSize() : Game::DefaultGridSize;
   setPos(pos);
   return true;
}

std::string Item::toLevelCode(F32 gridSize) const
{
   return std::string(getNetClassRep()->getClassName()) + " " + geomToString(gridSize);
}

U32 Item::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)update;
   if(stream->writeFlag(updateMask & MoveItem::InitialMask)) {
      stream->writeRangedU32(mItemId & 0xFFFF, 0, 65535);
      writeCompressedPoint(connection, getPos(), stream);
   }
   return 0;
}

void Item::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   update.initialPart = stream->readFlag();
   if(update.initialPart) {
      mItemId = stream->readRangedU32(0, 65535);
      Point pos;
      readCompressedPoint(connection, pos, stream);
      setPos(pos);
   }
}

void Item::render()
{
   renderItem(getPos());
}

void Item::renderEditor(F32 scale)
{
   (void)scale;
   renderItem(getPos());
}

F32 Item::getEditorRadius(F32 scale)
{
   return (mRadius + 2) * scale;
}

// ================================================================================================
// MoveObject

MoveObject::MoveObject(const Point &pos, F32 radius, F32 mass) : Item(pos, radius), mMass(mass)
{
   for(MoveState &state : mMoveState) {
      state.pos = pos;
      state.angle = 0;
      state.vel = Point(0, 0);
   }
}

void MoveObject::setActualPos(const Point &pos)
{
   mMoveState[ActualState].pos = pos;
}

void MoveObject::setActualVel(const Point &vel)
{
   mMoveState[ActualState].vel = vel;
}

void MoveObject::playCollisionSound(U32 stateIndex, MoveObject *other, F32 velocity)
{
   (void)other;
   if(velocity > 0.25f)
      getSoundSink()->playEffect(SoundProfile::BounceObject, mMoveState[stateIndex].pos);
}

namespace {

bool isNotDeletedType(U8 x)
{
   return x != DeletedType;
}

}  // namespace

TestFunc MoveObject::getCollisionTest()
{
   return &isNotDeletedType;
}

Point MoveObject::getPos() const
{
   return mMoveState[ActualState].pos;
}

Point MoveObject::getVert(S32 index) const
{
   (void)index;
   return mMoveState[ActualState].pos;
}

void MoveObject::setPos(const Point &pos)
{
   mMoveState[ActualState].pos = pos;
   mMoveState[RenderState].pos = pos;
   PxObject::setVert(0, pos);
   updateExtentInDatabase();
}

void MoveObject::setVert(S32 index, const Point &pos)
{
   PxObject::setVert(index, pos);
   setPos(pos);
}

bool MoveObject::getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const
{
   centre = mMoveState[stateIndex < MoveStateCount ? stateIndex : U32(ActualState)].pos;
   radius = mRadius;
   return true;
}

Point MoveObject::getVel() const
{
   return mMoveState[ActualState].vel;
}

bool MoveObject::isMoveObject()
{
   return true;
}

void MoveObject::idle(IdleCallPath path)
{
   (void)path;
   mHitLimit = HitLimit;
}

void MoveObject::onAddedToGame(Game *game)
{
   GameObject::onAddedToGame(game);
   // A ghost arrives over the client's connection to the server: that connection controls it.
   if(isGhost())
      setControllingConnection(GameConnectionBase::of(getOwningConnection()));
}

void MoveObject::onGeomChanged()
{
   updateExtentInDatabase();
}

void MoveObject::updateExtentInDatabase()
{
   Rect extent(mMoveState[ActualState].pos, mMoveState[RenderState].pos);
   extent.expand(Point(mRadius + 10, mRadius + 10));
   setExtent(extent);
}

namespace {
/// The objects pushing the moves under way, as one stack for the thread: a move sees those from
/// its base up (what its pusher saw, and itself once it pushes) and leaves the stack as it found
/// it, so a push passes its list on without a copy.
thread_local std::vector<MoveObject *> gDisplacers;
}  // namespace

namespace {
/// An object a collision search looks at: never the mover itself, never an object that is not a
/// game object (the search passes over both).
struct CollisionCandidate {
   // Built in place in its list: a record built aside and copied in was stored in parts and read
   // back whole, which the processor cannot forward from its store queue.
   CollisionCandidate(GameObject *o, const MoveObject *c, bool b, const Rect &e)
      : object(o), circle(c), barrier(b), extent(e)
   {
   }
   GameObject *object;
   const MoveObject *circle;  // the object when its shape is MoveObject's circle, read in place
   bool barrier;
   Rect extent;  // its extent in the database when it was found

   /// Whether a walk of the database over the box would find it: the strict overlap that the
   /// walk asks of its entry (the same comparisons, so a NaN fails as it does there).
   bool overlaps(const Rect &box) const
   {
      return extent.min.x < box.max.x && extent.min.y < box.max.y && box.min.x < extent.max.x &&
         box.min.y < extent.max.y;
   }
};

/// A walk of the database visits the buckets of the box's cells in their order and, within each,
/// the entries in theirs, and finds an object at its first entry there that passes the test and
/// overlaps the box (every entry of an object holds the same extent). Over a box that contains
/// another and has the same cells it visits the same entries in the same order, and finds a
/// superset: exactly the objects of the smaller box's walk, in the same order, and the others
/// overlapping it alone. So a search walks a box a little wider than its own, as far as the cells
/// allow, and the next searches of the object whose boxes lie within it with the same cells take
/// what it found filtered by their own boxes, while the database is unchanged.
Rect widenedWithinCells(const Rect &box, F32 margin)
{
   const F32 bound = 16777216;  // cell borders (multiples of 256) exact as floats
   if(!(fabsf(box.min.x) < bound && fabsf(box.min.y) < bound && fabsf(box.max.x) < bound &&
        fabsf(box.max.y) < bound && margin > 0 && margin < 4096))
      return box;
   // The lowest and highest coordinates of a cell (cellOf truncates toward zero first), taken no
   // further than the margin; a side whose cell would change stays where it is.
   auto lower = [margin](F32 v) {
      const S32 cell = GridDatabase::cellOf(v);
      const F32 first = cell > 0 ? F32(cell) * 256 : F32(cell) * 256 - 0.5f;
      const F32 w = std::min(v, std::max(v - margin, first));
      return GridDatabase::cellOf(w) == cell ? w : v;
   };
   auto upper = [margin](F32 v) {
      const S32 cell = GridDatabase::cellOf(v);
      const F32 last = cell >= 0 ? F32(cell) * 256 + 255.5f : F32(cell) * 256 + 255;
      const F32 w = std::max(v, std::min(v + margin, last));
      return GridDatabase::cellOf(w) == cell ? w : v;
   };
   Rect wide;
   wide.min = Point(lower(box.min.x), lower(box.min.y));
   wide.max = Point(upper(box.max.x), upper(box.max.y));
   return GridDatabase::sameCells(GridDatabase::cellRange(wide), GridDatabase::cellRange(box)) ? wide : box;
}
}  // namespace

/// What the last walk of the database for one object's collision search found, barriers first
/// and each part in the order found (the order the search takes them). Its box is a little wider
/// than the search's own; a later search of the object over the unchanged database (its change
/// stamp) whose box lies within it with the same cells takes the candidates overlapping that box
/// from here instead of walking the buckets again (widenedWithinCells says why they are the same
/// objects in the same order). The object keeps it from move to move; a push moves another object
/// inside a move, and a move searches again after every push and bounce.
struct MoveObject::SearchMemo {
   const GridDatabase *database = nullptr;
   U32 changeStamp = 0;
   TestFunc test = nullptr;
   Rect box;         // the box walked
   GridDatabase::CellRange cells;  // and its cells (as the walk clips them)
   Rect sameCellsBox;              // a box within it found to have the same cells
   bool sameCellsKnown = false;
   std::vector<CollisionCandidate> candidates;
   bool inUse = false;  // a move of the object is under way with it

   /// The last polygon test of each wall among the candidates (the walls come first, so by the
   /// same index): the motion it was asked for and what it found. A wall's test is a function
   /// of its polygon, the position, the radius and the motion alone, and a wall keeps its
   /// polygon while it is stored, so a search from the same position with the same radius over
   /// the same candidates takes the answer of a wall asked with the same motion from here (a
   /// move's next try after a push searches again with the same position, velocity and time).
   struct WallTest {
      U32 era = 0;  // valid while the memo's era is this one
      Point delta;
      Point contact;
      F32 fraction;
      bool touches;  // a contact within the motion (contact and fraction say where)
   };
   std::vector<WallTest> wallTests;  // at least as many as there are walls among the candidates
   /// The era of the wall tests: a new one for each new walk, position or radius, and for each
   /// move (the tests a move takes from are its own).
   U32 era = 1;
   Point eraPos;
   F32 eraRadius = 0;
   bool eraWalk = false;  // the candidates are those of the era's walk

   /// Forgets what it held.
   void reset()
   {
      database = nullptr;
      sameCellsKnown = false;
      newEra();
   }
   /// Every wall test held so far stops counting.
   void newEra()
   {
      eraWalk = false;
      if(++era == 0) {  // the count went round: no test may keep an era that comes again
         for(WallTest &test : wallTests)
            test.era = 0;
         era = 1;
      }
   }
   /// The database the memo was taken from has not changed since.
   bool unchanged() const { return database && changeStamp == database->getChangeStamp(); }
   /// A walk over the box would find the candidates overlapping it, in their order. The box
   /// last found to have the walk's cells is known to have them until the next walk (a move's
   /// next try after a push searches the same box again).
   bool covers(const GridDatabase *db, TestFunc t, const Rect &b)
   {
      if(!(database == db && database && changeStamp == db->getChangeStamp() && test == t && box.min.x <= b.min.x &&
           box.min.y <= b.min.y && box.max.x >= b.max.x && box.max.y >= b.max.y))
         return false;
      if(sameCellsKnown && std::memcmp(&sameCellsBox, &b, sizeof(Rect)) == 0)
         return true;
      if(!GridDatabase::sameCells(cells, GridDatabase::cellRange(b)))
         return false;
      sameCellsBox = b;
      sameCellsKnown = true;
      return true;
   }
};

MoveObject::SearchMemoSlot::~SearchMemoSlot()
{
   delete memo;
}

namespace {
bool sameBits(const Point &a, const Point &b)
{
   return std::memcmp(&a, &b, sizeof(Point)) == 0;
}

/// One record of T for each nested use under way on the thread (a push moves another object inside
/// a move; a collision callback may search again), kept from use to use and readied by its
/// reset(): the hot paths allocate nothing.
template <class T> struct NestedScratch {
   NestedScratch() : item(take()) {}
   ~NestedScratch() { depth--; }
   NestedScratch(const NestedScratch &) = delete;
   NestedScratch &operator=(const NestedScratch &) = delete;
   T &item;

private:
   static thread_local std::vector<std::unique_ptr<T>> records;
   static thread_local size_t depth;
   static T &take()
   {
      if(depth == records.size())
         records.emplace_back(new T);
      T &record = *records[depth++];
      record.reset();
      return record;
   }
};
template <class T> thread_local std::vector<std::unique_ptr<T>> NestedScratch<T>::records;
template <class T> thread_local size_t NestedScratch<T>::depth = 0;

/// One memo for each move under way on the thread.
using MoveMemo = NestedScratch<MoveObject::SearchMemo>;
}  // namespace

void MoveObject::move(F32 seconds, U32 stateIndex, bool displacing, std::vector<MoveObject *> displacers)
{
   const size_t base = gDisplacers.size();
   gDisplacers.insert(gDisplacers.end(), displacers.begin(), displacers.end());
   moveAmong(seconds, stateIndex, displacing, base);
   gDisplacers.resize(base);
}

namespace {
/// The memo a move searches with: the object's own, or while another move of the object is
/// under way with that one (a collision callback moving it again), a spare one of the thread's.
class MoveMemoUse {
public:
   explicit MoveMemoUse(MoveObject::SearchMemo *&own)
   {
      if(!own)
         own = new MoveObject::SearchMemo;
      if(!own->inUse) {
         mMemo = own;
         own->inUse = true;
      }
      else {
         mSpare.emplace();
         mMemo = &mSpare->item;
      }
   }
   ~MoveMemoUse()
   {
      if(!mSpare)
         mMemo->inUse = false;
   }
   MoveMemoUse(const MoveMemoUse &) = delete;
   MoveMemoUse &operator=(const MoveMemoUse &) = delete;
   MoveObject::SearchMemo &item() { return *mMemo; }

private:
   MoveObject::SearchMemo *mMemo = nullptr;
   std::optional<MoveMemo> mSpare;
};
}  // namespace

void MoveObject::moveAmong(F32 seconds, U32 stateIndex, bool displacing, size_t base)
{
   const size_t entrySize = gDisplacers.size();
   MoveState &state = mMoveState[stateIndex];
   U32 tries = 0;
   F32 t = seconds;
   const F32 start = seconds;
   std::vector<SafePtr<GameObject>> disabled;  // speed zones switched off for the rest of this move
   MoveMemoUse memo(mSearchMemo.memo);
   memo.item().newEra();  // the wall tests a move takes from are its own

   while(t > 0.000001f && tries < MaxMoveTries) {
      tries++;
      if(!displacing && state.vel.len() < 0.00001f)
         break;

      F32 collisionTime = t;
      Point collisionPoint;
      const Point posBefore = state.pos, velBefore = state.vel;
      bool pure = false;
      GameObject *hit = searchCollision(stateIndex, collisionTime, collisionPoint, &memo.item(), &pure);
      if(!hit) {
         state.pos += state.vel * t;
         break;
      }
      state.pos += state.vel * collisionTime;

      MoveObject *moveHit = hit->asMoveObject();
      if(moveHit) {
         if(displacing && std::find(gDisplacers.begin() + base, gDisplacers.end(), moveHit) != gDisplacers.end())
            break;
         MoveState &other = moveHit->mMoveState[stateIndex];
         if((other.pos - state.pos).dot(other.vel - state.vel) < 0) {
            resolveCollisionWith(moveHit, stateIndex);
            if(displacing)
               break;
         }
         else {
            Point target = state.pos + state.vel * t;
            F32 clearTime = computeCollisionTime(target, stateIndex, moveHit);
            if(clearTime <= 0)
               break;
            gDisplacers.push_back(this);
            if(mHitLimit > 0) {
               moveHit->moveAmong(clearTime + 0.002f, stateIndex, true, base);
               mHitLimit--;
            }
            else if(pure && collisionTime == 0 && sameBits(state.pos, posBefore) && sameBits(state.vel, velBefore) &&
                    memo.item().unchanged()) {
               // Nothing moved and nothing changed: no push, pure callbacks, the same position,
               // velocity and time left over the same database. Every further try would repeat
               // this one exactly, to the last one.
               tries = MaxMoveTries;
            }
         }
      }
      else if(isCollideableType(hit->getObjectTypeNumber()))
         bounceOffWall(stateIndex, collisionPoint);
      else if(hit->getObjectTypeNumber() == SpeedZoneType) {
         if(SweptZone *zone = dynamic_cast<SweptZone *>(hit))
            zone->collided(this, stateIndex);
         hit->disableCollision();
         disabled.emplace_back(hit);
         tries--;  // a speed zone does not use up a try
      }
      t -= collisionTime;
   }

   for(SafePtr<GameObject> &object : disabled)
      if(GameObject *alive = object.getPointer())
         alive->enableCollision();

   if(tries == MaxMoveTries && t > 0.98f * start)
      state.vel = Point(0, 0);  // stuck
   gDisplacers.resize(entrySize);
}

namespace {
/// The lists of one collision search, kept by the thread for the next search: every move of every
/// object searches, and a collision callback may start a search of its own (one level deeper).
struct CollisionLists {
   Vector<DatabaseObject *> found;
   std::vector<CollisionCandidate> candidates;
   std::vector<CollisionCandidate> walls;  // the barriers among them while they are listed
   std::vector<Point> poly;

   void reset()
   {
      found.clear();
      candidates.clear();
      walls.clear();
      poly.clear();
   }
};
using CollisionScratch = NestedScratch<CollisionLists>;
}  // namespace

GameObject *MoveObject::findEarliestCollision(U32 stateIndex, F32 &collisionTime, Point &collisionPoint)
{
   return searchCollision(stateIndex, collisionTime, collisionPoint, nullptr);
}

GameObject *MoveObject::findEarliestCollisionRemembered(U32 stateIndex, F32 &collisionTime, Point &collisionPoint)
{
   MoveMemoUse memo(mSearchMemo.memo);
   return searchCollision(stateIndex, collisionTime, collisionPoint, &memo.item());
}

GameObject *MoveObject::searchCollision(U32 stateIndex, F32 &collisionTime, Point &collisionPoint, SearchMemo *memo,
                                        bool *pure)
{
   if(pure)
      *pure = true;
   S32 ownPure = -1;  // asked at the first collide: it is the class's answer
   auto called = [this, pure, &ownPure](const GameObject *other) {
      if(!pure || !*pure)
         return;
      if(ownPure < 0)
         ownPure = collideIsPure();
      *pure = ownPure && other->collideIsPure();
   };
   const MoveState &state = mMoveState[stateIndex];
   const Point pos = state.pos;
   const Point vel = state.vel;
   Point delta = vel * collisionTime;

   Rect queryRect(pos, pos + delta);
   queryRect.expand(Point(mRadius, mRadius));
   CollisionScratch scratch;
   std::vector<Point> &poly = scratch.item.poly;
   GridDatabase *database = getDatabase();
   const TestFunc test = getCollisionTest();
   std::vector<CollisionCandidate> &candidates = memo ? memo->candidates : scratch.item.candidates;
   bool filtered = false;  // the candidates are those of a wider box: each is taken if it overlaps this one
   if(memo && memo->covers(database, test, queryRect))
      filtered = !(std::memcmp(&memo->box, &queryRect, sizeof(Rect)) == 0);
   else {
      // A move's later searches look from where the move got to, with the velocity it has then:
      // the wider box reaches as far again as the motion on every side.
      const Rect walked = memo && database
         ? widenedWithinCells(queryRect, std::max(fabsf(delta.x), fabsf(delta.y)) + 1)
         : queryRect;
      filtered = !(std::memcmp(&walked, &queryRect, sizeof(Rect)) == 0);
      Vector<DatabaseObject *> &found = scratch.item.found;
      if(database && test == &isNotDeletedType)
         database->findObjectsNotOfType(DeletedType, found, walked);  // the same test, inline
      else if(database)
         database->findObjects(test, found, walked);
      // Barriers first, then the rest, each in the order found: one pass, the barriers set aside
      // and put in front at the end.
      candidates.clear();
      std::vector<CollisionCandidate> &walls = scratch.item.walls;
      for(DatabaseObject *object : found)
         if(GameObject *candidate = object->asGameObject(); candidate && candidate != this) {
            if(object->getObjectTypeNumber() == BarrierType)
               walls.emplace_back(candidate, candidate->asPlainCollisionCircle(), true, object->getExtent());
            else
               candidates.emplace_back(candidate, candidate->asPlainCollisionCircle(), false, object->getExtent());
         }
      if(!walls.empty())
         candidates.insert(candidates.begin(), walls.begin(), walls.end());
      if(memo) {
         memo->eraWalk = false;
         if(memo->wallTests.size() < walls.size())
            memo->wallTests.resize(walls.size());
         memo->database = database;
         memo->changeStamp = database ? database->getChangeStamp() : 0;
         memo->test = test;
         memo->box = walked;
         memo->cells = GridDatabase::cellRange(walked);
         memo->sameCellsKnown = false;
      }
   }

   // The own circle is asked once and again only after a collision callback, the one code in
   // this loop that may change it; a mover whose shape is MoveObject's circle is read in place.
   bool ownCircleRead = false, ownCircleKnown = false, ownShapeAsked = false;
   const MoveObject *ownPlain = nullptr;
   Point ownCentre;
   F32 ownRadius = 0;
   // The memo's wall tests count while its searches look from here over the candidates of one walk.
   SearchMemo::WallTest *wallTests = nullptr;
   size_t wallTestCount = 0;
   U32 era = 0;
   if(memo) {
      if(!(memo->eraWalk && sameBits(memo->eraPos, pos) && std::memcmp(&memo->eraRadius, &mRadius, sizeof(F32)) == 0)) {
         memo->newEra();
         memo->eraWalk = true;
         memo->eraPos = pos;
         memo->eraRadius = mRadius;
      }
      wallTests = memo->wallTests.data();
      wallTestCount = memo->wallTests.size();
      era = memo->era;
   }
   GameObject *result = nullptr;
   // The list stays as it is through the loop (a nested search has lists of its own).
   const CollisionCandidate *const list = candidates.data(), *const end = list + candidates.size();
   for(const CollisionCandidate *at = list; at != end; at++) {
      if(filtered && !at->overlaps(queryRect))
         continue;
      const bool barrier = at->barrier;
      GameObject *candidate = at->object;
      if(!candidate->isCollisionEnabled())
         continue;

      Point otherCentre;
      F32 otherRadius;
      if(const MoveObject *circle = at->circle) {
         circle->MoveObject::getCollisionCircle(stateIndex, otherCentre, otherRadius);  // no virtual call
      }
      else {
         // A wall's polygon is read where the wall keeps it; other objects append theirs.
         const std::vector<Point> *kept = barrier ? candidate->getKeptCollisionPoly() : nullptr;
         bool hasPoly = kept != nullptr;
         if(!kept) {
            poly.clear();
            hasPoly = candidate->getCollisionPoly(poly);
         }
         if(hasPoly) {
            const std::vector<Point> &points = kept ? *kept : poly;
            Point contact(0, 0);
            F32 fraction = 0;
            const size_t i = size_t(at - list);
            SearchMemo::WallTest *test = kept && i < wallTestCount ? &wallTests[i] : nullptr;
            bool touches;
            if(test && test->era == era && sameBits(test->delta, delta)) {
               touches = test->touches;
               contact = test->contact;
               fraction = test->fraction;
            }
            else if(points.empty() || sweptCircleClearsPolygon(points.data(), S32(points.size()), delta, pos, mRadius))
               touches = false;  // nothing to touch, or surely out of reach (the full tests would find nothing)
            else if(circleIntersectsPolygon(points.data(), S32(points.size()), &delta, contact, pos,
                                            mRadius * mRadius)) {
               fraction = 0;
               touches = true;
            }
            else
               touches = sweptCircleHitsPolygon(points.data(), S32(points.size()), delta, pos, mRadius * mRadius,
                                                contact, fraction) &&
                  !(fraction < 0 || fraction > 1);
            if(test) {
               test->era = era;
               test->delta = delta;
               test->contact = contact;
               test->fraction = fraction;
               test->touches = touches;
            }
            if(!touches)
               continue;

            if(contact != pos) {  // an object whose centre is inside the polygon is not stopped by it
               bool mine = collide(candidate);
               bool theirs = candidate->collide(this);
               called(candidate);
               ownCircleRead = false;
               if(mine && theirs) {
                  collisionPoint = contact;
                  result = candidate;
                  delta *= fraction;
                  collisionTime *= fraction;
                  if(collisionTime == 0)
                     break;
               }
            }
            continue;
         }
         if(!candidate->getCollisionCircle(stateIndex, otherCentre, otherRadius))
            continue;
      }
      if(!ownCircleRead) {
         if(!ownShapeAsked) {
            ownPlain = asPlainCollisionCircle();
            ownShapeAsked = true;
         }
         if(ownPlain)
            ownCircleKnown = ownPlain->MoveObject::getCollisionCircle(stateIndex, ownCentre, ownRadius);
         else
            ownCircleKnown = getCollisionCircle(stateIndex, ownCentre, ownRadius);
         ownCircleRead = true;
      }
      if(!ownCircleKnown)
         continue;
      Point v = ownCentre - otherCentre;
      if(vel.dot(v) >= 0)
         continue;  // not approaching
      F32 r = ownRadius + otherRadius;
      if(v.len() <= r) {  // already touching
         bool mine = collide(candidate);
         bool theirs = candidate->collide(this);
         called(candidate);
         ownCircleRead = false;
         if(mine && theirs) {
            collisionTime = 0;
            delta = Point(0, 0);
            result = candidate;
            Point towards = v;
            towards.normalize(ownRadius);
            collisionPoint = ownCentre - towards;
         }
      }
      else {
         // Approaching and apart, so the earlier root is at least c / -b: beyond the time left
         // (with room for rounding) there is no root to look for.
         const F32 b = 2 * v.dot(vel), c = v.lenSquared() - r * r;
         if(c > -b * collisionTime * 1.001f)
            continue;
         F32 s;
         if(findLowestRootInInterval(vel.lenSquared(), b, c, collisionTime, s)) {
            bool mine = collide(candidate);
            bool theirs = candidate->collide(this);
            called(candidate);
            ownCircleRead = false;
            if(mine && theirs) {
               collisionTime = s;
               delta = vel * s;
               result = candidate;
               Point towards = v;
               towards.normalize(otherRadius);
               collisionPoint = otherCentre + towards;
            }
         }
      }
   }
   return result;
}

void MoveObject::bounceOffWall(U32 stateIndex, const Point &collisionPoint)
{
   MoveState &state = mMoveState[stateIndex];
   Point n = state.pos - collisionPoint;
   n.normalize();
   F32 f = state.vel.dot(n);
   state.vel -= n * (1.7f * f);
   if(!isGhost())
      return;

   // On clients a hard bounce sounds and throws sparks; the fastest bounce throws no more than
   // MaxBounceSparks of them.
   F32 e = std::min(state.vel.dot(n) * 0.01f, MaxBounceEnergy);
   if(!(e > 0.5f))
      return;
   SoundSink *sound = getSoundSink();
   EffectsSink *effects = getEffects();
   sound->playEffect(SoundProfile::BounceWall, std::min(e - 0.25f, 1.0f), collisionPoint, Point(0, 0));
   const Color color(e / 3, e / 3, e);
   for(S32 i = 0; F32(i) < 4 * std::sqrt(e); i++) {
      F32 a = randomUnitFloat();
      F32 b = randomUnitFloat();
      F32 p = b * (e + 1);
      F32 q = a * (e + 1);
      F32 c = std::sqrt(p * p + q * q);
      for(F32 side : {5.0f, -5.0f})
         if(randomBool())
            effects->addParticle(collisionPoint,
                                 Point(state.vel.x * 0.05f + p + n.y * e * side + c * n.x,
                                       state.vel.y * 0.05f + q - e * n.x * side + c * n.y),
                                 color, 0, ParticleKind::Point);
   }
}

void MoveObject::resolveCollisionWith(MoveObject *other, U32 stateIndex)
{
   MoveState &mine = mMoveState[stateIndex];
   MoveState &theirs = other->mMoveState[stateIndex];
   Point n = theirs.pos - mine.pos;
   n.normalize();
   const F32 a = mine.vel.dot(n);
   const F32 b = theirs.vel.dot(n);
   const F32 m1 = mMass;
   const F32 m2 = other->mMass;
   const Point otherVelBefore = theirs.vel;

   theirs.vel += n * (((a + (a - b) * 0.9f) * m1 + b * m2) / (m1 + m2) - b);
   mine.vel += n * ((m2 * (b + (b - a) * 0.9f) + a * m1) / (m1 + m2) - a);

   if(isGhost()) {
      playCollisionSound(stateIndex, other, a);
      Game *game = getGame();
      if(dynamic_cast<MoveItem *>(other) && game && game->getGameType() && otherVelBefore.lenSquared() < 0.001f)
         game->getGameType()->requestItemStatus(other->getItemId());
      return;
   }

   U8 myType = getObjectTypeNumber();
   U8 otherType = other->getObjectTypeNumber();
   GameObject *ship = nullptr;
   GameObject *asteroid = nullptr;
   if(isShipType(myType) && otherType == AsteroidType) {
      ship = this;
      asteroid = other;
   }
   else if(isShipType(otherType) && myType == AsteroidType) {
      ship = other;
      asteroid = this;
   }
   if(ship) {
      DamageInfo info;
      info.hitPoint = getActualPos();
      info.impulse = getActualVel();
      info.amount = 1.0f;
      info.selfDamageFactor = 1.0f;
      info.kind = DamageInfo::PointDamage;
      info.source = asteroid;
      ship->damageObject(&info);
   }
}

F32 MoveObject::computeCollisionTime(const Point &targetEnd, U32 stateIndex, MoveObject *other)
{
   const MoveState &theirs = other->mMoveState[stateIndex];
   F32 r = mRadius + other->mRadius;
   Point w = theirs.pos - targetEnd;
   F32 s;
   if(findLowestRootInInterval(theirs.vel.lenSquared(), 2 * theirs.vel.dot(w), w.lenSquared() - r * r, 100000, s))
      return s;
   return -1;
}

void MoveObject::applyDamageImpulse(DamageInfo *info)
{
   MoveState &state = mMoveState[ActualState];
   Point n = state.pos - info->hitPoint;
   n.normalize();
   F32 g = n.dot(info->impulse - state.vel);
   state.vel += n * (g * 0.3f / mMass);
}

void MoveObject::interpolateRenderState()
{
   MoveState &actual = mMoveState[ActualState];
   MoveState &render = mMoveState[RenderState];
   const F32 dt = F32(mCurrentMove.time) / 1000.0f;
   render.angle = actual.angle;

   if(mInterpolating) {
      Point d = actual.pos - render.pos;
      F32 distance = d.len();
      if(distance != 0) {
         if(dt <= 0)
            return;  // no time passes: the drawn position stays on its way
         Point u = d / distance;
         F32 cv = std::max(actual.vel.dot(u), render.vel.dot(u));
         if(cv < 0)
            cv = 0;
         if(distance >= dt * cv) {
            F32 maxV = std::max(actual.vel.len(), 900.0f);
            F32 requested = std::min(maxV, distance / dt);
            F32 acceleration = (requested - cv) / dt;
            if(distance / dt > maxV || acceleration > 1800) {
               cv += dt * std::min(acceleration, 1800.0f);
               render.vel = u * cv;
               render.pos += render.vel * dt;
               return;
            }
         }
      }
   }
   mInterpolating = false;
   render = actual;
}

// ================================================================================================
// MoveItem

MoveItem::MoveItem(const Point &pos, bool collideable, F32 radius, F32 mass)
   : MoveObject(pos, radius, mass), mIsCollideable(collideable)
{
}

MoveItem::MoveItem(const MoveItem &other)
   : PxObject(other),
     MoveObject(other),
     mUpdateTimer(0),
     mPrevMoveVelocity(),
     mMount(),
     mIsMounted(false),
     mIsCollideable(other.mIsCollideable),
     mDroppedTimer()
{
}

MoveItem::~MoveItem()
{
   if(ItemCarrier *ship = mMount)
      ship->removeMountedItem(this);
}

bool MoveItem::processArguments(S32 argc, const char **argv, Game *game)
{
   if(!Item::processArguments(argc, argv, game))
      return false;
   Point pos = getActualPos();
   for(MoveState &state : mMoveState)
      state.pos = pos;
   updateExtentInDatabase();
   return true;
}

void MoveItem::render()
{
   if(!mIsMounted)
      renderItem(getRenderPos());
}

bool MoveItem::collide(GameObject *other)
{
   (void)other;
   return mIsCollideable && !mIsMounted;
}

void MoveItem::setActualPos(const Point &pos)
{
   MoveObject::setActualPos(pos);
   markDirty(PositionMask | WarpPositionMask);
}

void MoveItem::setActualVel(const Point &vel)
{
   MoveObject::setActualVel(vel);
   markDirty(PositionMask);
}

ItemCarrier *MoveItem::getMount() const
{
   return mMount;
}

void MoveItem::mountToShip(ItemCarrier *ship)
{
   if(ship && mMount.getPointer() == ship)
      return;
   if(mMount)
      dismount();
   mMount = ship;
   if(ship)
      ship->addMountedItem(this);
   mIsMounted = true;
   markDirty(MountMask);
}

bool MoveItem::revealsCloakedCarrier()
{
   return true;
}

void MoveItem::dismount()
{
   if(ItemCarrier *ship = mMount)
      ship->removeMountedItem(this);
   if(isGhost())
      onItemDropped();
   mMount = nullptr;
   mIsMounted = false;
   markDirty(MountMask | PositionMask);
}

void MoveItem::onItemDropped()
{
   Game *game = getGame();
   ItemCarrier *ship = mMount;
   if(!game || !game->getGameType() || !ship)
      return;
   if(!isGhost()) {
      game->getGameType()->itemDropped(ship, this);
      dismount();
   }
   mDroppedTimer.reset(DropDelay);
}

void MoveItem::idle(IdleCallPath path)
{
   if(!getGame())
      return;
   MoveObject::idle(path);  // the hit limit

   const F32 dt = F32(mCurrentMove.time) / 1000.0f;
   if(mIsMounted) {
      ItemCarrier *ship = mMount;
      if(ship && !ship->hasExploded()) {
         mMoveState[RenderState].pos = ship->getRenderPos();
         mMoveState[ActualState].pos = ship->getActualPos();
      }
      else if(!isGhost())
         dismount();
   }
   else {
      move(dt, ActualState, false, std::vector<MoveObject *>());
      if(path == ServerIdleMainLoop) {
         const Point vel = mMoveState[ActualState].vel;
         if(vel == Point(0, 0)) {
            if(mPrevMoveVelocity != Point(0, 0)) {
               markDirty(PositionMask);
               mPrevMoveVelocity = Point(0, 0);
            }
         }
         else {
            mUpdateTimer -= (vel.len() + 20) * dt;
            if(mUpdateTimer < 0 || (vel - mPrevMoveVelocity).lenSquared() > 100) {
               markDirty(PositionMask);
               mUpdateTimer = 100;
               mPrevMoveVelocity = vel;
            }
         }
         copyMoveState(ActualState, RenderState);
      }
      else
         interpolateRenderState();
   }
   updateExtentInDatabase();
   mDroppedTimer.update(mCurrentMove.time);
}

U32 MoveItem::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)update;
   U32 retMask = 0;
   if(stream->writeFlag(updateMask & InitialMask))
      stream->writeRangedU32(mItemId & 0xFFFF, 0, 65535);

   if(stream->writeFlag(updateMask & PositionMask)) {
      writeCompressedPoint(connection, mMoveState[ActualState].pos, stream);
      writeCompressedVelocity(mMoveState[ActualState].vel, MaxSentSpeed, stream);
      stream->writeFlag(updateMask & WarpPositionMask);
   }

   if(stream->writeFlag(updateMask & MountMask) && stream->writeFlag(mIsMounted)) {
      ItemCarrier *ship = mMount;
      S32 index = ship && connection ? connection->getGhostIndex(ship) : -1;
      if(stream->writeFlag(index != -1))
         stream->writeInt(U32(index), 10);
      else
         retMask |= MountMask;  // the carrier is not ghosted there yet: send again later
   }
   return retMask;
}

void MoveItem::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   bool initial = stream->readFlag();
   update.initialPart = initial;
   if(initial)
      mItemId = stream->readRangedU32(0, 65535);

   bool positionChanged = stream->readFlag();
   bool warp = false;
   if(positionChanged) {
      readCompressedPoint(connection, mMoveState[ActualState].pos, stream);
      readCompressedVelocity(mMoveState[ActualState].vel, MaxSentSpeed, stream);
      warp = stream->readFlag();
   }

   if(stream->readFlag()) {
      if(stream->readFlag()) {
         ItemCarrier *ship = nullptr;
         if(stream->readFlag()) {
            S32 index = S32(stream->readInt(10));
            if(connection)
               ship = dynamic_cast<ItemCarrier *>(connection->getGhostObject(U32(index)));
         }
         mountToShip(ship);
      }
      else
         dismount();
   }

   if(positionChanged) {
      if(!warp) {
         mInterpolating = true;
         F32 halfRoundTrip = connection ? connection->getRoundTripTime() / 2000.0f : 0;
         move(halfRoundTrip, ActualState, false, std::vector<MoveObject *>());
      }
      else {
         mInterpolating = false;
         copyMoveState(ActualState, RenderState);
      }
   }
}

}  // namespace Orv
