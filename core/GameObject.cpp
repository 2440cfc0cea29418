/*
 * Supplies the neutral defaults that subclasses override, and the services they share: entering
 * and leaving a game, collision queries, area damage and the wire forms of team and velocity. A
 * ghost gets its game in onGhostCreating and enters the database in onGhostCreated, through the
 * same addToGame that other objects use. Objects leave through deleteObject, which defers to the
 * game's delete list, or at once through destroySelf. The priority scope is per-thread state,
 * valid only between beginUpdatePriorities and endUpdatePriorities.
 */
#include "core/GameObject.h"

#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/geom/GeomUtils.h"
#include "net/BitStream.h"

#include <cmath>
#include <cstring>

namespace Orv {

using namespace Wexor;

GameObject::GameObject()
{
   mTeam = -1;
}

// The collision-disable count restarts at 0, so a copy of an object with collision switched off
// can be hit.
GameObject::GameObject(const GameObject &other)
   : PxObject(other),
     NetObject(other),
     mDisableCollisionCount(0),
     mCreationTime(0),
     mLastMove(other.mLastMove),
     mCurrentMove(other.mCurrentMove),
     mKillMessage(other.mKillMessage)
{
}

GameObject::~GameObject()
{
   // destroySelf has already done this when it deletes the object, so removal must tolerate an
   // object that is in no game.
   removeFromGame();
}

void GameObject::onGhostCreating(GhostConnection *connection)
{
   if(GameConnectionBase *gameConnection = GameConnectionBase::of(connection))
      setGame(gameConnection->getGame());
}

bool GameObject::onGhostCreated(GhostConnection *connection)
{
   // The connection is asked only when onGhostCreating left no game set.
   Game *game = getGame();
   if(!game)
      if(GameConnectionBase *gameConnection = GameConnectionBase::of(connection))
         game = gameConnection->getGame();
   if(game)
      addToGame(game, game->getGameObjDatabase());
   return true;
}

constinit thread_local UpdatePriorityScope gUpdatePriorityScope = {nullptr, 0, 0, 0, 0};

Point GameObject::nearestInExtentByLibrary(const Point &centre, const Rect &extent)
{
   // fmax and fmin return the other operand when one is a NaN: a NaN centre against an extent of
   // 10 to 20 gives 10.
   return Point(std::fmin(std::fmax(centre.x, extent.min.x), extent.max.x),
                std::fmin(std::fmax(centre.y, extent.min.y), extent.max.y));
}

void GameObject::beginUpdatePriorities()
{
   Point centre = centreOf(getExtent());
   Point vel = getVel();
   gUpdatePriorityScope = {this, centre.x, centre.y, vel.x, vel.y};
}

// Clearing the pointer is enough, as the other fields are read only when it matches the scope
// object.
void GameObject::endUpdatePriorities() { gUpdatePriorityScope.object = nullptr; }

void GameObject::onAddedToGame(Game *game)
{
   if(game)
      game->incrementObjectsLoaded();
}

bool GameObject::isMoveObject()
{
   return false;
}

Point GameObject::getVel() const
{
   return Point(0, 0);
}

S32 GameObject::getDrawOrder()
{
   return 2;
}

void GameObject::render() {}

void GameObject::render(S32 layerIndex)
{
   if(layerIndex == 1)
      render();
}

void GameObject::idle(IdleCallPath path)
{
   (void)path;
}

void GameObject::writeControlObjectState(BitStream *stream)
{
   (void)stream;
}

void GameObject::readControlObjectState(BitStream *stream)
{
   (void)stream;
}

F32 GameObject::getHealth()
{
   return 1.0f;
}

bool GameObject::isDestroyed()
{
   return false;
}

void GameObject::onMovesReplayed() {}

bool GameObject::collide(GameObject *other)
{
   (void)other;
   return false;
}

std::vector<Point> GameObject::getRepairLocations(const Point &repairOrigin)
{
   (void)repairOrigin;
   return std::vector<Point>(1, getPos());
}

void GameObject::damageObject(DamageInfo *info)
{
   (void)info;
}

void GameObject::addToGame(Game *game, GridDatabase *database)
{
   PxObject::addToGame(game, database);
   // Set before onAddedToGame, so that an override can already read the creation time.
   if(game)
      mCreationTime = game->getCurrentTime();
   onAddedToGame(game);
}

void GameObject::setControllingConnection(GameConnectionBase *connection)
{
   mControllingClient = connection;
}

void GameObject::deleteObject(U32 delayMs)
{
   // The type changes at once even when a delay is given, so type tests see the object as deleted
   // while it waits. Without a game the delay is ignored and the object may be freed before this
   // returns, so callers must not touch it afterwards.
   setObjectTypeNumber(DeletedType);
   if(Game *game = getGame())
      game->addToDeleteList(this, delayMs);
   else
      destroySelf();
}

void GameObject::destroySelf()
{
   removeFromGame();
   if(getRefCount() == 0)
      delete this;
}

void GameObject::addToAlwaysInScopeList()
{
   if(Game *game = getGame())
      game->addToAlwaysInScopeList(this);
}

void GameObject::markAsGhost()
{
   mNetFlags.clear();
   mNetFlags.set(IsGhost);
}

void GameObject::findObjects(TestFunc testFunc, Vector<DatabaseObject *> &fillVector, const Rect &extents)
{
   if(GridDatabase *database = getDatabase())
      database->findObjects(testFunc, fillVector, extents);
}

GameObject *GameObject::findObjectLOS(TestFunc testFunc, U32 stateIndex, const Point &rayStart, const Point &rayEnd,
                                      F32 &collisionTime, Point &surfaceNormal)
{
   // Without a database the collision time and normal are left unwritten; use them only when an
   // object is returned.
   GridDatabase *database = getDatabase();
   if(!database)
      return nullptr;
   DatabaseObject *hit =
      database->findObjectLOS(testFunc, stateIndex, true, rayStart, rayEnd, collisionTime, surfaceNormal);
   return hit ? hit->asGameObject() : nullptr;
}

Rect GameObject::getCollisionExtent()
{
   std::vector<Point> poly;
   // A polygon without points falls through to the circle here, whereas
   // collisionShapeOverlapsCircle takes it as no overlap.
   if(getCollisionPoly(poly) && !poly.empty()) {
      Rect box(poly[0], poly[0]);
      for(size_t i = 1; i < poly.size(); i++)
         box.unionPoint(poly[i]);
      return box;
   }
   Point centre;
   F32 radius;
   if(getCollisionCircle(1, centre, radius))
      return Rect(centre - Point(radius, radius), centre + Point(radius, radius));
   return Rect();
}

bool GameObject::collisionShapeOverlapsCircle(const Point &centre, F32 radius)
{
   std::vector<Point> poly;
   if(getCollisionPoly(poly)) {
      if(poly.empty())
         return false;
      Point closest;
      return circleIntersectsPolygon(poly.data(), S32(poly.size()), nullptr, closest, centre, radius * radius);
   }
   Point ownCentre;
   F32 ownRadius;
   if(getCollisionCircle(0, ownCentre, ownRadius)) {
      // Squared values avoid a square root. Radii 3 and 2 at distance 5 compare 25 > 25, which is
      // false: touching only.
      F32 r = ownRadius + radius;
      return r * r > ownCentre.distSquared(centre);
   }
   return false;
}

S32 GameObject::applyAreaDamage(DamageInfo *info, const Point &centre)
{
   const F32 radius = 250;
   if(isGhost())
      info->amount = 0;  // clients apply only the impulse

   // The search takes a box, so a 500 by 500 square is gathered first. An object offset by (200,
   // 200) is about 283 away and is dropped by the distance test below.
   Vector<DatabaseObject *> found;
   Rect area(centre, centre);
   area.expand(Point(radius, radius));
   findObjects(&isRadiusDamageType, found, area);

   Game *game = getGame();
   S32 shipsReached = 0;
   for(U32 i = 0; i < found.size(); i++) {
      GameObject *object = found[i]->asGameObject();
      if(!object)
         continue;
      Point pos = object->getPos();
      F32 distance = pos.distanceTo(centre);
      if(distance > radius)
         continue;
      if(game && game->getGameType() && !game->getGameType()->canDamageObject(info->source, object))
         continue;
      F32 time;
      Point normal;
      // The ray ends at the object's position, so an object whose edge shows past a wall still
      // counts as shielded.
      if(findObjectLOS(&isWallType, 0, centre, pos, time, normal))
         continue;

      // Full strength inside 100, then a linear fall to 0 at 250. At 175 the factor is 1 - 75/150
      // = 0.5, giving half the damage and an impulse of 1000.
      F32 factor = distance < 100 ? 1.0f : 1 - (distance - 100) / 150;
      DamageInfo local;
      local.hitPoint = pos - info->impulse;
      Point direction = pos - centre;
      direction.normalize();
      local.impulse = direction * (2000 * factor);
      local.amount = info->amount * factor;
      local.kind = info->kind;
      local.source = info->source;
      local.selfDamageFactor = info->selfDamageFactor;
      // Requires an owner on the object, so two unowned objects do not count as self-damage. The
      // impulse keeps its full size.
      if(object->getOwner() && info->source && info->source->getOwner() == object->getOwner())
         local.amount *= info->selfDamageFactor;

      // Counted before the damage is dealt, because deleteObject would change the type number.
      if(isShipType(object->getObjectTypeNumber()))
         shipsReached++;
      object->damageObject(&local);
   }
   return shipsReached;
}

void GameObject::readTeam(BitStream *stream)
{
   mTeam = S32(stream->readInt(4)) - 2;
}

void GameObject::writeTeam(BitStream *stream)
{
   // Team -1 is sent as 1 and team 13 as 15; the mask keeps the value within the 4 bits.
   stream->writeInt(U32(mTeam + 2) & 0xF, 4);
}

Point holdToWireSpeed(const Point &velocity)
{
   // Doubles keep the squares of large floats from overflowing. (30000, 40000) has length 50000,
   // so the scale is 0.4 and the result (12000, 16000).
   F64 length = std::sqrt(F64(velocity.x) * velocity.x + F64(velocity.y) * velocity.y);
   // Written as a negation so that a NaN length also returns here, unchanged;
   // readCompressedVelocity therefore tests for finite values first.
   if(!(length > MaxWireSpeed))
      return velocity;
   F64 scale = MaxWireSpeed / length;
   return Point(F32(velocity.x * scale), F32(velocity.y * scale));
}

// The kept length and turn do not depend on maxSpeed, so one code can serve calls with different
// limits.
void writeCompressedVelocity(const Point &velocity, U32 maxSpeed, BitStream *stream, VelocityCode &code)
{
   // The same bits, not merely equal values: -0 and 0 point different ways.
   if(!code.valid || std::memcmp(&code.velocity, &velocity, sizeof(Point)) != 0) {
      code.velocity = velocity;
      code.length = velocity.len();
      F32 angle = F32(atan2(velocity.y, velocity.x));
      code.turn = angle / F32(2 * M_PI);
      code.valid = true;
   }
   F32 length = code.length;
   // The fraction is dropped, so a length of 0.9 is sent as zero, and so is a NaN. The upper bound
   // is the largest float below 2^32; converting anything larger to U32 would be undefined.
   U32 len = length > 0 ? (length >= 4294967040.0f ? 0xFFFFFFFFu : U32(length)) : 0;
   if(stream->writeFlag(len == 0))
      return;
   if(stream->writeFlag(len > maxSpeed)) {
      stream->write(velocity.x);
      stream->write(velocity.y);
      return;
   }
   stream->writeSignedUnitFloat(code.turn, 10);
   stream->writeRangedU32(len, 0, maxSpeed);
}

void writeCompressedVelocity(const Point &velocity, U32 maxSpeed, BitStream *stream)
{
   VelocityCode code;
   writeCompressedVelocity(velocity, maxSpeed, stream, code);
}

void readCompressedVelocity(Point &velocity, U32 maxSpeed, BitStream *stream)
{
   if(stream->readFlag()) {
      velocity.set(0, 0);
      return;
   }
   if(stream->readFlag()) {
      stream->read(&velocity.x);
      stream->read(&velocity.y);
      if(!std::isfinite(velocity.x) || !std::isfinite(velocity.y)) {
         velocity.set(0, 0);  // no peer may send a velocity that poisons every later sum
         stream->setError();
      }
      velocity = holdToWireSpeed(velocity);
      return;
   }
   // maxSpeed must equal the writer's, since it sets the range the length was coded in. A turn of
   // 0.25 with length 300 comes back as roughly (0, 300), the angle being rounded to its 10 bits.
   F32 angle = stream->readSignedUnitFloat(10) * F32(2 * M_PI);
   F32 len = F32(stream->readRangedU32(0, maxSpeed));
   velocity.set(len * F32(cos(angle)), len * F32(sin(angle)));
}

}  // namespace Orv
