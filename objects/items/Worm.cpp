/*
 * Moves the worm on the server, one random step at a time, and replicates its trail to the clients
 * that draw it. The trail is a ring buffer: idle writes the new head into the next slot, and the
 * outline, the extent and the drawn strip walk back from mHeadIndex over mLength points. One mask
 * bit per slot lets a step send just the slot it wrote, with head and length to place it.
 * readUpdate must take the fields in writeUpdate's order.
 */
#include "objects/items/Worm.h"

#include "core/Canvas.h"
#include "core/Game.h"
#include "core/LevelClassRegistry.h"
#include "net/BitStream.h"
#include "net/Random.h"
#include "objects/items/WormDrawing.h"

#include <cmath>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(Worm, GameGroupMask, 0)

Worm::Worm()
{
   setObjectTypeNumber(WormType);
   setGhostable(true);
   mStepTimer.reset(FirstStepDelay);
   mKillMessage = StringTableEntry("killed by a worm");
}

Worm::Worm(const Worm &other)
   : PxObject(other), GameObject(other), EditorPointObject(other), mHasExploded(other.mHasExploded),
     mHeading(other.mHeading), mStepTimer(other.mStepTimer), mHeadIndex(other.mHeadIndex), mLength(other.mLength)
{
   for(S32 i = 0; i < TrailSize; i++)
      mPoints[i] = other.mPoints[i];
}

EditorObject *Worm::clone() const
{
   return new Worm(*this);
}

bool Worm::processArguments(S32 argc, const char **argv, Game *game)
{
   if(argc < 2)
      return false;
   Point pos;
   pos.read(argv);
   pos *= game->getGridSize();
   setVert(0, pos);
   mHeadIndex = 0;
   mLength = 0;
   for(Point &p : mPoints)
      p = pos;   // the trail starts where the level puts the worm
   setExtent(Rect(pos, 1));
   return true;
}

std::string Worm::toLevelCode(F32 gridSize) const
{
   return std::string(getNetClassRep()->getClassName()) + " " + geomToString(gridSize);
}

void Worm::idle(IdleCallPath path)
{
   if(path != ServerIdleMainLoop || !getGame())
      return;
   if(!mStepTimer.update(mCurrentMove.time))
      return;

   mHeading += (randomUnitFloat() - 0.5f) * 173;
   // HeadingLimit is two full turns, so the remainder points the same way; fmodf keeps the sign. A
   // sum of 17.3 becomes about 4.73.
   mHeading = fmodf(mHeading, HeadingLimit);   // stays within [-4 pi, 4 pi]

   Point next = mPoints[mHeadIndex] + Point(cosf(mHeading), sinf(mHeading)) * StepLength;
   // Growth stops at 27, one less than the 28 slots, so head and tail stay in different slots.
   if(mLength < MaxLength)
      mLength++;
   mHeadIndex = (mHeadIndex + 1) % TrailSize;
   mPoints[mHeadIndex] = next;
   // Slot 0 uses bit 2 and slot 27 uses bit 29, the bits writeUpdate tests.
   markDirty(4u << mHeadIndex);
   updateExtentFromTrail();
   mStepTimer.reset(StepDelay);
}

bool Worm::getCollisionPoly(std::vector<Point> &polyPoints) const
{
   // Down the trail and back up gives a closed outline of 2 * mLength points. With head 5 and
   // length 3 the first loop adds slots 5, 4, 3 and the second 2, 3, 4.
   S32 index = mHeadIndex;
   for(S32 k = 0; k < mLength; k++) {
      polyPoints.push_back(mPoints[index]);
      index = index == 0 ? TrailSize - 1 : index - 1;
   }
   for(S32 k = 0; k < mLength; k++) {
      polyPoints.push_back(mPoints[index]);
      index = index == TrailSize - 1 ? 0 : index + 1;
   }
   return mLength > 0;
}

void Worm::updateExtentFromTrail()
{
   // Before the first step there is no outline, and the extent set by processArguments stays.
   std::vector<Point> outline;
   if(getCollisionPoly(outline))
      setExtent(Rect(outline));
}

bool Worm::collide(GameObject *other)
{
   (void)other;
   return true;
}

void Worm::damageObject(DamageInfo *info)
{
   (void)info;
   if(isGhost() || mHasExploded)
      return;
   mHasExploded = true;
   deleteObject(ExplodeDelay);
}

U32 Worm::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)connection, (void)update;
   for(S32 i = 0; i < TrailSize; i++)
      if(stream->writeFlag(updateMask & (4u << i)))
         mPoints[i].write(stream);
   stream->writeInt(U32(mHeadIndex), 5);
   stream->writeInt(U32(mLength), 5);
   stream->writeFlag(mHasExploded);
   return 0;
}

void Worm::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   (void)connection, (void)update;
   for(S32 i = 0; i < TrailSize; i++)
      if(stream->readFlag())
         mPoints[i].read(stream);
   U32 head = stream->readInt(5);
   U32 length = stream->readInt(5);
   // Five bits hold up to 31: an index beyond the trail is a bad update.
   if(head >= TrailSize || length > MaxLength)
      stream->setError();
   else {
      mHeadIndex = S32(head);
      mLength = S32(length);
   }
   // Points may have changed even when the indexes were refused, so the extent follows them either
   // way.
   updateExtentFromTrail();
   bool exploded = stream->readFlag();
   if(exploded && !mHasExploded) {
      disableCollision();
      mHasExploded = true;
   }
}

void Worm::render()
{
   if(mHasExploded)
      return;
   Canvas *canvas = getCanvas();
   if(mLength > 1) {
      std::vector<Point> strip;
      S32 index = mHeadIndex;
      for(S32 k = 0; k <= mLength; k++) {
         strip.push_back(mPoints[index]);
         index = index == 0 ? TrailSize - 1 : index - 1;
      }
      canvas->setColor(Color(1, 1, 1), 1);
      canvas->drawPointVector(strip, DrawMode::LineStrip);
   }
   else
      canvas->paint(WormSpotDrawing{mPoints[mHeadIndex]});
}

void Worm::renderEditor(F32 scale)
{
   (void)scale;
   getCanvas()->paint(WormSpotDrawing{getPos()});
}

const char *Worm::getOnScreenName() { return "Worm"; }

}  // namespace Orv
