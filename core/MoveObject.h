// Point-like objects: Item (a game object at one point with a radius, editable in the level
// editor), MoveObject (an item that moves: three motion states, a swept circle through the grid
// database, wall bounces, momentum exchange, pushing, and on clients a drawn position that glides
// toward the server's) and MoveItem (a moving item that a ship can carry and that replicates its
// motion within a bandwidth budget).
#pragma once

#include "core/EditorObject.h"
#include "core/GameObject.h"
#include "core/Timer.h"

#include <string>
#include <vector>

namespace Orv {

class ItemCarrier;

class Item : public GameObject, public EditorItem {
   typedef GameObject Parent;

public:
   explicit Item(const Point &pos = Point(), F32 radius = 1);
   Item(const Item &other);

   // ---- own virtual operations ----------------------------------------------------------------
   virtual void setRadius(F32 radius);
   /// Base: a filled cyan square of half-size 10 (drawn by the client).
   virtual void renderItem(const Point &pos);

   F32 getRadius() const { return mRadius; }
   U16 getItemId() const { return U16(mItemId); }

   // ---- overrides -----------------------------------------------------------------------------
   /// PxObject's version, then the extent becomes the square of side radius around the position.
   void setPos(const Point &pos) override;
   Rect calcExtents() const override;
   bool getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const override;
   /// x y in grid units; fewer than 2 words is false.
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   /// The class name, a blank and the position in grid units.
   std::string toLevelCode(F32 gridSize) const override;
   /// Flag (the mask has InitialMask); when set, the item id (ranged 0..65535) and the position.
   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream,
                   Wexor::GhostUpdate &update) override;
   /// The reverse; the flag read goes to update.initialPart for the readers of subclasses.
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;
   using GameObject::render;
   void render() override;
   void renderEditor(F32 scale) override;
   /// (radius + 2) * scale.
   F32 getEditorRadius(F32 scale) override;

   /// What scripts see: the team index counted from 1.
   S32 getTeamIndexForScripts() const { return mTeam + 1; }

protected:
   F32 mRadius;
   U32 mItemId;
};

class MoveObject : public Item {
   typedef Item Parent;

public:
   enum MoveStateNames {
      ActualState = 0,
      RenderState = 1,
      LastProcessState = 2,
      MoveStateCount = 3,
   };
   enum {
      HitLimit = 16,     ///< objects one object may push in a tick
      MaxMoveTries = 8,  ///< collision steps of one move
   };

   struct MoveState {
      Point pos;
      F32 angle = 0;
      Point vel;
   };

   MoveObject(const Point &pos = Point(), F32 radius = 1, F32 mass = 1);
   MoveObject(const MoveObject &other) = default;

   // ---- own virtual operations ----------------------------------------------------------------
   virtual void setActualPos(const Point &pos);
   virtual void setActualVel(const Point &vel);
   /// Above 0.25, the collision sound at the state's position.
   virtual void playCollisionSound(U32 stateIndex, MoveObject *other, F32 velocity);
   /// What the sweep looks for; base: every object not being deleted.
   virtual TestFunc getCollisionTest();

   // ---- overrides -----------------------------------------------------------------------------
   Point getPos() const override;
   Point getVert(S32 index) const override;
   /// Actual and render positions and vertex 0, then the extent.
   void setPos(const Point &pos) override;
   void setVert(S32 index, const Point &pos) override;
   bool getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const override;
   Point getVel() const override;
   bool isMoveObject() override;
   MoveObject *asMoveObject() override { return this; }
   void idle(IdleCallPath path) override;
   void onAddedToGame(Game *game) override;
   void onGeomChanged() override;

   // ---- movement ------------------------------------------------------------------------------
   void move(F32 seconds, U32 stateIndex, bool displacing, std::vector<MoveObject *> displacers);
   GameObject *findEarliestCollision(U32 stateIndex, F32 &collisionTime, Point &collisionPoint);
   /// findEarliestCollision as the object's moves search: through its memo of its last search
   /// (its walk of the database and its wall tests, kept from call to call as from try to try of
   /// a move), which must change nothing of the answer (the tests compare the two bit for bit).
   GameObject *findEarliestCollisionRemembered(U32 stateIndex, F32 &collisionTime, Point &collisionPoint);
   /// The velocity reflects off the wall; on a client a hard bounce plays its sound and throws
   /// its sparks in at most 4 sqrt(MaxBounceEnergy) = 40 rounds.
   void bounceOffWall(U32 stateIndex, const Point &collisionPoint);
   static constexpr F32 MaxBounceEnergy = 100;
   void resolveCollisionWith(MoveObject *other, U32 stateIndex);
   /// The time until the other object, moving on, no longer overlaps the target; -1 if never.
   F32 computeCollisionTime(const Point &targetEnd, U32 stateIndex, MoveObject *other);
   void interpolateRenderState();
   void applyDamageImpulse(DamageInfo *info);
   /// The box of the actual and render positions, grown by radius + 10.
   void updateExtentInDatabase();

   const MoveState &getState(U32 index) const { return mMoveState[index]; }
   MoveState &getState(U32 index) { return mMoveState[index]; }
   Point getActualPos() const { return mMoveState[ActualState].pos; }
   Point getRenderPos() const { return mMoveState[RenderState].pos; }
   Point getActualVel() const { return mMoveState[ActualState].vel; }
   Point getRenderVel() const { return mMoveState[RenderState].vel; }
   F32 getMass() const { return mMass; }
   void setMass(F32 mass) { mMass = mass; }
   bool isInterpolating() const { return mInterpolating; }
   void setInterpolating(bool interpolating) { mInterpolating = interpolating; }
   S32 getHitLimit() const { return mHitLimit; }
   void setHitLimit(S32 limit) { mHitLimit = limit; }
   /// The render state becomes a copy of the actual state.
   void copyMoveState(U32 from, U32 to) { mMoveState[to] = mMoveState[from]; }

   /// What the object remembers of its last collision search (MoveObject.cpp).
   struct SearchMemo;

protected:
   /// move with the list of pushers on the thread's stack of them, from base up.
   void moveAmong(F32 seconds, U32 stateIndex, bool displacing, size_t base);
   /// findEarliestCollision, taking its candidates from the memo of the move when that holds
   /// (and leaving there what it found). With `pure`, says there whether every collide it
   /// called (its own and the candidates') is pure.
   GameObject *searchCollision(U32 stateIndex, F32 &collisionTime, Point &collisionPoint, SearchMemo *memo,
                               bool *pure = nullptr);

   /// The object's own search memo, made at its first move: a copy starts without one.
   struct SearchMemoSlot {
      SearchMemo *memo = nullptr;
      SearchMemoSlot() = default;
      SearchMemoSlot(const SearchMemoSlot &) {}
      SearchMemoSlot &operator=(const SearchMemoSlot &) { return *this; }
      ~SearchMemoSlot();
   };

   S32 mHitLimit = HitLimit;
   SearchMemoSlot mSearchMemo;
   bool mInterpolating = false;
   F32 mMass;
   MoveState mMoveState[MoveStateCount];
};

class MoveItem : public MoveObject {
   typedef MoveObject Parent;

public:
   enum MaskBits {
      InitialMask = 1 << 0,
      PositionMask = 1 << 3,
      WarpPositionMask = 1 << 4,
      MountMask = 1 << 5,
   };
   enum {
      DropDelay = 500,  ///< ms after a drop before the item can be picked up again
      MaxSentSpeed = 511,
   };

   MoveItem(const Point &pos = Point(), bool collideable = false, F32 radius = 1, F32 mass = 1);
   MoveItem(const MoveItem &other);
   ~MoveItem() override;

   // ---- own virtual operations ----------------------------------------------------------------
   virtual void mountToShip(ItemCarrier *ship);
   /// Whether carrying the item shows a cloaked ship.
   virtual bool revealsCloakedCarrier();
   virtual void dismount();
   virtual void onItemDropped();

   // ---- overrides -----------------------------------------------------------------------------
   bool processArguments(S32 argc, const char **argv, Game *game) override;
   using GameObject::render;
   void render() override;
   bool collide(GameObject *other) override;
   void setActualPos(const Point &pos) override;
   void setActualVel(const Point &vel) override;
   void idle(IdleCallPath path) override;
   U32 writeUpdate(Wexor::GhostConnection *connection, U32 updateMask, Wexor::BitStream *stream,
                   Wexor::GhostUpdate &update) override;
   /// Sets update.initialPart from the initial flag it reads.
   void readUpdate(Wexor::GhostConnection *connection, Wexor::BitStream *stream, Wexor::GhostUpdate &update) override;

   ItemCarrier *getMount() const;
   bool isMounted() const { return mIsMounted; }
   bool isCollideable() const { return mIsCollideable; }
   void setCollideable(bool collideable) { mIsCollideable = collideable; }
   const Timer &getDropTimer() const { return mDroppedTimer; }
   F32 getUpdateBudget() const { return mUpdateTimer; }
   const Point &getLastSentVel() const { return mPrevMoveVelocity; }

protected:
   F32 mUpdateTimer = 0;     ///< the update budget
   Point mPrevMoveVelocity;  ///< the last velocity sent
   Wexor::SafePtr<ItemCarrier> mMount;
   bool mIsMounted = false;
   bool mIsCollideable;
   Timer mDroppedTimer;
};

}  // namespace Orv
