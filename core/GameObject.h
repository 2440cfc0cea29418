// The game side of every level object: a replicated network object with player control, ticking,
// drawing, collision and damage, standing on the shared PxObject (virtual base, so an object that
// is also an editor object keeps one geometry). Also the damage record, and the compressed
// velocity and team wire forms.
#pragma once

#include "core/BasicTypes.h"
#include "core/ClientRecord.h"
#include "core/Move.h"
#include "core/ObjectTypes.h"
#include "core/PxObject.h"
#include "net/NetObject.h"
#include "net/Object.h"
#include "net/StringTable.h"

#include <cmath>
#include <vector>

namespace Wexor {
class BitStream;
class GhostConnection;
}  // namespace Wexor

namespace Orv {

class GameObject;
class Game;
class GameConnectionBase;
class MoveObject;
class Ship;

struct DamageInfo {
   enum Kind {
      PointDamage = 0,
      AreaDamage = 1,
   };

   Point hitPoint;
   Point impulse;
   F32 amount = 0;
   F32 selfDamageFactor = 1;
   S32 kind = PointDamage;
   GameObject *source = nullptr;  ///< what causes the damage
};

class GameObject : public Wexor::NetObject, public virtual PxObject {
   typedef Wexor::NetObject Parent;

public:
   GameObject();
   /// A copy (the editor's clone): the PxObject part is copied by the most derived class; control,
   /// owner and creation time start fresh.
   GameObject(const GameObject &other);
   GameObject &operator=(const GameObject &) = delete;
   /// Leaves the game and database first.
   ~GameObject() override;

   // ---- NetObject operations ------------------------------------------------------------------
   /// A new ghost takes its connection's game before its first update is read.
   void onGhostCreating(Wexor::GhostConnection *connection) override;
   /// Adds the ghost to its game and the game's database; true.
   bool onGhostCreated(Wexor::GhostConnection *connection) override;
   /// Weighed against the connection's priority object (the player's ship): nearer objects, and
   /// objects closing in on it, go first. In line (below) even in the subclasses' own
   /// priorities, since it runs for every object of every packet.
   F32 computeUpdatePriority(Wexor::NetObject *scopeObject, U32 updateMask, S32 updateSkips) override;
   bool isGameObject() const override { return true; }
   /// Keeps this object's centre and velocity for the priorities weighed against it until the end.
   void beginUpdatePriorities() override;
   void endUpdatePriorities() override;

   // ---- own virtual operations, in slot order -------------------------------------------------
   /// Counts the object in its game.
   virtual void onAddedToGame(Game *game);
   virtual bool isMoveObject();
   /// The object as a moving object, or none: a type test for the per-tick paths.
   virtual MoveObject *asMoveObject() { return nullptr; }
   /// The object as a ship (robots included), or none: a type test for the per-tick paths.
   virtual Ship *asShip() { return nullptr; }
   virtual Point getVel() const;
   /// Layer sort key for drawing.
   virtual S32 getDrawOrder();
   virtual void render();
   /// Layer 1 draws the object; the other layers draw nothing.
   virtual void render(S32 layerIndex);
   virtual void idle(IdleCallPath path);
   /// The state a controlling client must agree on.
   virtual void writeControlObjectState(Wexor::BitStream *stream);
   virtual void readControlObjectState(Wexor::BitStream *stream);
   virtual F32 getHealth();
   virtual bool isDestroyed();
   virtual void onMovesReplayed();
   /// Whether this object takes part in a collision with the other.
   virtual bool collide(GameObject *other);
   /// Whether collide only answers and changes nothing (asked again, it answers the same while
   /// nothing else changed): a move may then pass over a collision search that would repeat its
   /// last one call for call. A class answering true makes its collide final, so that no
   /// subclass changes collide without saying so here.
   virtual bool collideIsPure() const { return false; }
   virtual std::vector<Point> getRepairLocations(const Point &repairOrigin);
   virtual void damageObject(DamageInfo *info);
   /// The collision polygon where the object keeps it whole and unchanged while stored (walls):
   /// exactly what getCollisionPoly appends, read in place; null for every other object.
   virtual const std::vector<Point> *getKeptCollisionPoly() const { return nullptr; }
   /// The object as a moving object whose collision shape is exactly MoveObject's circle (no
   /// polygon; the circle of the move state asked for), so that a collision search reads it in
   /// place; null for every other object. A class answering non-null makes getCollisionPoly and
   /// getCollisionCircle final, so that no subclass changes its shape without saying so here.
   virtual const MoveObject *asPlainCollisionCircle() const { return nullptr; }

   // ---- PxObject and DatabaseObject overrides -------------------------------------------------
   GameObject *asGameObject() override { return this; }
   /// True exactly while the collision-disable count is 0 (final, so that a collision search
   /// over game objects reads the count without a call).
   bool isCollisionEnabled() const final { return mDisableCollisionCount == 0; }
   /// PxObject's version, then the creation time from the game's clock, then onAddedToGame.
   void addToGame(Game *game, GridDatabase *database) override;

   // ---- non-virtual ---------------------------------------------------------------------------
   GameConnectionBase *getControllingConnection() const { return mControllingClient.getPointer(); }
   void setControllingConnection(GameConnectionBase *connection);
   ClientRecord *getOwner() const { return mOwner; }
   void setOwner(ClientRecord *owner) { mOwner = owner; }

   void disableCollision() { mDisableCollisionCount++; }
   void enableCollision() { mDisableCollisionCount--; }
   S32 getDisableCollisionCount() const { return mDisableCollisionCount; }

   U32 getCreationTime() const { return mCreationTime; }

   /// Marks the object as being deleted (type number 252) and hands it to its game's delete list;
   /// an object without a game is destroyed at once.
   void deleteObject(U32 delayMs = 0);
   /// Leaves the game and frees the object now (when no counted reference holds it; else the
   /// last holder frees it).
   void destroySelf();

   void addToAlwaysInScopeList();

   /// The object is a client-side copy (the editor marks what it loads this way).
   bool isGhostObject() const { return isGhost(); }
   /// Network flags := ghost only.
   void markAsGhost();

   void findObjects(TestFunc testFunc, Wexor::Vector<DatabaseObject *> &fillVector, const Rect &extents);
   GameObject *findObjectLOS(TestFunc testFunc, U32 stateIndex, const Point &rayStart, const Point &rayEnd,
                             F32 &collisionTime, Point &surfaceNormal);

   const Wexor::StringTableEntry &getKillMessage() const { return mKillMessage; }
   void setKillMessage(const Wexor::StringTableEntry &message) { mKillMessage = message; }

   /// The box of the collision polygon, else of the collision circle in the render state, else
   /// the all-zero box.
   Rect getCollisionExtent();
   /// Touching is not overlapping.
   bool collisionShapeOverlapsCircle(const Point &centre, F32 radius);
   /// Damages every radius-damage object within 250 of the centre that no wall shields; returns
   /// the number of ships reached.
   S32 applyAreaDamage(DamageInfo *info, const Point &centre);

   /// The team index + 2 in 4 bits (teams -2 to 13).
   void readTeam(Wexor::BitStream *stream);
   void writeTeam(Wexor::BitStream *stream);

   const Move &getCurrentMove() const { return mCurrentMove; }
   const Move &getLastMove() const { return mLastMove; }
   void setCurrentMove(const Move &move) { mCurrentMove = move; }
   void setLastMove(const Move &move) { mLastMove = move; }

protected:
   Wexor::SafePtr<GameConnectionBase> mControllingClient;
   Wexor::SafePtr<ClientRecord> mOwner;
   S32 mDisableCollisionCount = 0;
   U32 mCreationTime = 0;
   Move mLastMove;
   Move mCurrentMove;
   Wexor::StringTableEntry mKillMessage;

   /// computeUpdatePriority of an object of that extent and velocity weighed against a game
   /// object of that centre and velocity (its own operations, in its order), for a priority
   /// object's computeUpdatePriorities that weighs objects in line.
   [[gnu::always_inline]] static F32 priorityAgainst(const Rect &extent, const Point &vel, const Point &centre,
                                                     const Point &scopeVel, U32 updateMask, S32 updateSkips);

private:
   /// The terms of computeUpdatePriority that do not weigh distance, added to the priority.
   [[gnu::always_inline]] static F32 otherPriority(F32 priority, U32 updateMask, S32 updateSkips)
   {
      if(updateMask == 0xFFFFFFFFu)
         priority += 2.5f;
      return priority + F32(updateSkips) * 0.2f;
   }
   /// Rect::getCenter, in line.
   static Point centreOf(const Rect &extent)
   {
      return Point((extent.min.x + extent.max.x) / 2, (extent.min.y + extent.max.y) / 2);
   }
   /// The point of the extent nearest to the centre: std::fmin(std::fmax(c, min), max) on each
   /// axis. For numbers the library's answer is the plain comparison (of two equal numbers the
   /// second), so that is done in line, and only when some coordinate is a NaN does the library
   /// decide. Priorities are worked out for every object of every packet, and the four library
   /// calls were a third of the work.
   static Point nearestInExtent(const Point &centre, const Rect &extent)
   {
      // The sum is a NaN when one of them is (or when infinities of both signs meet: the library
      // then answers as well).
      if(!std::isnan(centre.x + centre.y + extent.min.x + extent.max.x + extent.min.y + extent.max.y)) [[likely]] {
         F32 x = centre.x > extent.min.x ? centre.x : extent.min.x;
         F32 y = centre.y > extent.min.y ? centre.y : extent.min.y;
         return Point(x < extent.max.x ? x : extent.max.x, y < extent.max.y ? y : extent.max.y);
      }
      return nearestInExtentByLibrary(centre, extent);
   }
   static Point nearestInExtentByLibrary(const Point &centre, const Rect &extent);
};

/// The priority object of the weighing under way on this thread (GameObject::beginUpdatePriorities
/// to endUpdatePriorities), with the centre of its extent and its velocity as they were at the
/// beginning; none outside one.
struct UpdatePriorityScope {
   const Wexor::NetObject *object;
   F32 centreX, centreY, velX, velY;
};
extern constinit thread_local UpdatePriorityScope gUpdatePriorityScope;

[[gnu::always_inline]] inline F32 GameObject::computeUpdatePriority(Wexor::NetObject *scopeObject, U32 updateMask, S32 updateSkips)
{
   // Within a weighing the priority object's centre and velocity are those kept at its
   // beginning (nothing moves meanwhile); otherwise they are read now. The kept record is read
   // by name, not through a reference: a reference to a thread-local makes g++'s null-pointer
   // check test flags that the linker's rewrite of the thread-local access no longer sets.
   bool weighed = scopeObject && scopeObject == gUpdatePriorityScope.object;
   if(weighed || (scopeObject && scopeObject->isGameObject())) {
      Point centre, scopeVel;
      if(weighed) [[likely]] {
         centre = Point(gUpdatePriorityScope.centreX, gUpdatePriorityScope.centreY);
         scopeVel = Point(gUpdatePriorityScope.velX, gUpdatePriorityScope.velY);
      } else {
         const GameObject *scope = static_cast<const GameObject *>(scopeObject);
         centre = centreOf(scope->getExtent());
         scopeVel = scope->getVel();
      }
      return priorityAgainst(getExtent(), getVel(), centre, scopeVel, updateMask, updateSkips);
   }
   return otherPriority(0, updateMask, updateSkips);
}

[[gnu::always_inline]] inline F32 GameObject::priorityAgainst(const Rect &extent, const Point &vel, const Point &centre,
                                                              const Point &scopeVel, U32 updateMask, S32 updateSkips)
{
   Point nearest = nearestInExtent(centre, extent);
   Point d = nearest - centre;
   F32 priority = (500 - std::sqrt(d.x * d.x + d.y * d.y)) * 0.002f;  // d.len(), inline
   if((vel - scopeVel).dot(d) < 0)
      priority += 0.7f;
   return otherPriority(priority, updateMask, updateSkips);
}

/// The object's collision polygon: a wall's read where the wall keeps it, any other object's
/// filled into scratch; null when the object has none.
inline const std::vector<Point> *collisionPolyOf(DatabaseObject *object, std::vector<Point> &scratch)
{
   if(object->getObjectTypeNumber() == BarrierType)
      if(GameObject *wall = object->asGameObject())
         if(const std::vector<Point> *kept = wall->getKeptCollisionPoly())
            return kept;
   scratch.clear();
   return object->getCollisionPoly(scratch) ? &scratch : nullptr;
}

/// The fastest anything in the game moves, with room to spare (a speed zone sends a ship at up to
/// 5000 units a second): speeds read from a peer are held to it.
constexpr F32 MaxWireSpeed = 20000;
/// The velocity, shortened to MaxWireSpeed when it is longer.
Point holdToWireSpeed(const Point &velocity);

/// Velocity in the compressed wire form: a zero flag, a raw flag (length above maxSpeed: two raw
/// floats, read back held to MaxWireSpeed), else the direction in 10 bits and the whole-number
/// length.
void writeCompressedVelocity(const Point &velocity, U32 maxSpeed, Wexor::BitStream *stream);
/// What the compressed form is made of (length and direction), kept by an object that sends one
/// velocity to many connections: worked out again only when the velocity changed.
struct VelocityCode {
   Point velocity;
   F32 length = 0;
   F32 turn = 0;  // the direction as a fraction of a full turn
   bool valid = false;
};
void writeCompressedVelocity(const Point &velocity, U32 maxSpeed, Wexor::BitStream *stream, VelocityCode &code);
void readCompressedVelocity(Point &velocity, U32 maxSpeed, Wexor::BitStream *stream);

}  // namespace Orv
