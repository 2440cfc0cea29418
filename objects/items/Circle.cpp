/*
 * Steers a small item toward the nearest ship and explodes it on its first hit. Each idle call
 * bends the velocity toward the ship and then hands over to the parent's movement. On the server
 * damageObject sets the exploded state, which writeUpdate sends and readUpdate turns into sound
 * and lost collision on the ghost.
 */
#include "objects/items/Circle.h"

#include "core/Canvas.h"
#include "core/LevelClassRegistry.h"
#include "core/SoundSink.h"
#include "net/BitStream.h"
#include "objects/items/Asteroid.h"

#include <cmath>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(Circle, GameGroupMask, 0)

Circle::Circle() : MoveItem(Point(), true, CircleRadius, CircleMass)
{
   setObjectTypeNumber(CircleType);
   setGhostable(true);
   setMovement(Point(), randomDirectionAngle());
   mKillMessage = StringTableEntry("crashed into an circle");
}

Circle::Circle(const Circle &other) : PxObject(other), MoveItem(other), mHasExploded(other.mHasExploded) {}

EditorObject *Circle::clone() const
{
   return new Circle(*this);
}

void Circle::setMovement(const Point &pos, F32 angle)
{
   Point vel(cosf(angle) * Speed, sinf(angle) * Speed);
   for(MoveState &state : mMoveState) {
      state.pos = pos;
      state.angle = angle;
      state.vel = vel;
   }
}

void Circle::idle(IdleCallPath path)
{
   Point pos = getActualPos();
   Vector<DatabaseObject *> ships;
   findObjects(isShipType, ships, Rect(pos, F32(2 * SearchHalfSize)));

   MoveObject *nearest = nullptr;
   F32 nearestDist = 0;
   for(DatabaseObject *object : ships)
      if(MoveObject *ship = dynamic_cast<MoveObject *>(object)) {
         // Squared distances order the ships just as real ones would, without a square root; on a
         // tie the ship found first stays chosen.
         F32 d = ship->getActualPos().distSquared(pos);
         if(!nearest || d < nearestDist) {
            nearest = ship;
            nearestDist = d;
         }
      }
   if(nearest) {
      // Adding the offset turns the course gradually, and more strongly for a distant ship. At
      // velocity (250, 0), a ship 250 away at right angles gives (250, 250), scaled back to about
      // (177, 177); one 25 away turns it by less than 6 degrees. With no ship found the course
      // stays as it is.
      Point vel = getActualVel() + (nearest->getActualPos() - pos);
      vel.normalize(Speed);
      setActualVel(vel);
   }
   Parent::idle(path);
}

bool Circle::collide(GameObject *other)
{
   (void)other;
   return true;
}

void Circle::damageObject(DamageInfo *info)
{
   (void)info;
   if(isGhost() || mHasExploded)
      return;
   // Set before the delayed deletion, so a second hit within the 500 ms returns above.
   mHasExploded = true;
   deleteObject(ExplodeDelay);
   markDirty(ExplodedMask);
}

// Deliberately empty: the override keeps a circle's collisions silent.
void Circle::playCollisionSound(U32 stateIndex, MoveObject *other, F32 velocity)
{
   (void)stateIndex, (void)other, (void)velocity;
}

U32 Circle::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   U32 retMask = Parent::writeUpdate(connection, updateMask, stream, update);
   stream->writeFlag(mHasExploded);
   return retMask;
}

void Circle::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   Parent::readUpdate(connection, stream, update);
   bool exploded = stream->readFlag();
   if(exploded && !mHasExploded) {
      disableCollision();
      mHasExploded = true;
      getSoundSink()->playEffect(SoundProfile::AsteroidExplode, getRenderPos());
   }
}

void Circle::renderItem(const Point &pos)
{
   if(mHasExploded)
      return;
   Canvas *canvas = getCanvas();
   canvas->setColor(Color(1, 0, 0), 1);
   canvas->drawCircle(pos, CircleRadius);
}

void Circle::renderDockIcon()
{
   Canvas *canvas = getCanvas();
   canvas->setColor(Color(1, 0, 0), 1);
   canvas->drawCircle(getPos(), 2);
}

const char *Circle::getEditorHelpString() { return "Shootable circle object.  Scary."; }
const char *Circle::getPrettyNamePlural() { return "Circles"; }
const char *Circle::getOnDockName() { return "Circ."; }
const char *Circle::getOnScreenName() { return "Circle"; }

}  // namespace Orv
