/*
 * Lets asteroids drift, split and explode, with the server deciding the damage. On a hit,
 * damageObject lowers the size, renews radius, mass and course, creates the second half and marks
 * what changed. writeUpdate then carries size, design and the exploded state to the ghosts, where
 * readUpdate applies them and plays the sounds. Radius and mass derive from the size, so code that
 * changes mSizeLeft has to renew both while the asteroid lives on.
 */
#include "objects/items/Asteroid.h"

#include "core/Canvas.h"
#include "core/Game.h"
#include "core/LevelClassRegistry.h"
#include "core/SoundSink.h"
#include "core/StringUtils.h"
#include "net/BitStream.h"
#include "net/Random.h"
#include "net/platform/Platform.h"
#include "objects/items/AsteroidDrawing.h"
#include "objects/ship/Ship.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(Asteroid, GameGroupMask, 0)

namespace {

const F32 TwoPi = 6.2831855f;

// Whether the ship's Shield is up (a client then lets the asteroid bounce off it).
bool shieldProtects(GameObject *ship)
{
   Ship *s = dynamic_cast<Ship *>(ship);
   return s && s->isModulePrimaryActive(ShipModule::ModuleShield);
}

}  // namespace

F32 randomDirectionAngle()
{
   return randomUnitFloat() * TwoPi;
}

F32 Asteroid::getAsteroidRadius(S32 size)
{
   // Each step in size doubles the result: size 1 gives 17.8 and size 3 gives 8 * 8.9, about 71.2.
   // A negative size would make the shift undefined.
   return F32(1 << size) * RadiusPerSize;
}

F32 Asteroid::getAsteroidMass(S32 size)
{
   return F32(1 << size) * MassPerSize;
}

Asteroid::Asteroid() : MoveItem(Point(), true, getAsteroidRadius(InitialSize), getAsteroidMass(InitialSize))
{
   setObjectTypeNumber(AsteroidType);
   setGhostable(true);
   mDesign = S32(randomRange(0, DesignCount - 1));
   setMovement(Point(), randomDirectionAngle());
   mKillMessage = StringTableEntry("crashed into an asteroid");
}

// PxObject is a virtual base, so the most derived class has to copy it here; left out, it would be
// default constructed.
Asteroid::Asteroid(const Asteroid &other)
   : PxObject(other), MoveItem(other), mSizeLeft(other.mSizeLeft), mHasExploded(other.mHasExploded), mDesign(other.mDesign)
{
}

EditorObject *Asteroid::clone() const
{
   return new Asteroid(*this);
}

void Asteroid::setSizeLeft(S32 size)
{
   mSizeLeft = std::clamp(size, S32(MinSize), S32(MaxSize));
   setRadius(getAsteroidRadius(mSizeLeft));
   setMass(getAsteroidMass(mSizeLeft));
}

void Asteroid::setMovement(const Point &pos, F32 angle)
{
   Point vel(cosf(angle) * Speed, sinf(angle) * Speed);
   // Every state gets the same values, so the drawn position jumps with the real one instead of
   // trailing from the old place.
   for(MoveState &state : mMoveState) {
      state.pos = pos;
      state.angle = angle;
      state.vel = vel;
   }
}

bool Asteroid::processArguments(S32 argc, const char **argv, Game *game)
{
   const char *coordinates[8];
   S32 count = 0;
   for(S32 i = 0; i < argc; i++) {
      // Options are taken out first, so the parent sees bare coordinates wherever "Size=" stands.
      // The cast is needed because isalpha is undefined for negative char values.
      if(isalpha((unsigned char)argv[i][0])) {
         // atoi gives 0 for text that is no number, which is a valid size; "Size=9" ends up as 7
         // through the clamp in setSizeLeft.
         if(!compareIgnoringCase(argv[i], "Size=", 5))
            setSizeLeft(atoi(argv[i] + 5));
      }
      else if(count < 8)
         coordinates[count++] = argv[i];
   }
   return Parent::processArguments(count, coordinates, game);
}

std::string Asteroid::toLevelCode(F32 gridSize) const
{
   std::string line = Parent::toLevelCode(gridSize);
   if(mSizeLeft != InitialSize)
      line += " Size=" + intToString(mSizeLeft);
   return line;
}

void Asteroid::damageObject(DamageInfo *info)
{
   (void)info;
   // An exploded asteroid stays around for another 500 ms, and this test keeps further hits from
   // scheduling its deletion again.
   if(mHasExploded || isGhost())
      return;

   mSizeLeft--;
   if(mSizeLeft > 0) {
      markDirty(ItemChangedMask);
      setRadius(getAsteroidRadius(mSizeLeft));
      setMass(getAsteroidMass(mSizeLeft));

      Point pos = getActualPos();
      F32 a = randomDirectionAngle();
      setMovement(pos, a);

      // The second half never leaves within MinSplitAngle of the first, measured around the
      // circle (0.01 and 6.28 are close).
      F32 b;
      // remainderf folds the difference into -pi..pi: with a = 0.01 and b = 6.28 it turns 6.27
      // into about -0.013, which is too close, so b is drawn again. About one draw in 72 is
      // rejected.
      do {
         b = randomDirectionAngle();
      } while(fabsf(remainderf(b - a, TwoPi)) < MinSplitAngle);

      Asteroid *half = new Asteroid;   // with a random design of its own
      // The constructor made it size 3, so it has to shrink before it enters the game, or it would
      // join with too large a radius.
      half->setSizeLeft(mSizeLeft);
      half->setMovement(pos, b);
      if(Game *game = getGame())
         half->addToGame(game, getDatabase());
      markDirty(PositionMask);
   }
   else {
      mHasExploded = true;
      deleteObject(ExplodeDelay);
      markDirty(ExplodedMask);
   }
}

bool Asteroid::collide(GameObject *other)
{
   if(mHasExploded)
      return false;
   if(isGhost() && isShipType(other->getObjectTypeNumber()) && !shieldProtects(other))
      return false;   // the server decides whether a ship is hit
   if(other->getObjectTypeNumber() == AsteroidType)
      return false;
   return true;
}

TestFunc Asteroid::getCollisionTest()
{
   return isAsteroidCollideableType;
}

U32 Asteroid::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   U32 retMask = Parent::writeUpdate(connection, updateMask, stream, update);
   if(stream->writeFlag(updateMask & ItemChangedMask)) {
      stream->writeInt(U32(mSizeLeft), 3);
      stream->writeEnum(U32(mDesign), DesignCount);
   }
   // Written in every update without a mask test, so the reader must take this bit every time;
   // ExplodedMask is there to cause an update.
   stream->writeFlag(mHasExploded);
   return retMask;
}

void Asteroid::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   Parent::readUpdate(connection, stream, update);
   if(stream->readFlag()) {
      setSizeLeft(S32(stream->readInt(3)));
      mDesign = S32(stream->readEnum(DesignCount));
      if(!update.initialPart)
         getSoundSink()->playEffect(SoundProfile::AsteroidExplode, getRenderPos());
   }
   bool exploded = stream->readFlag();
   // The flag comes with every update; comparing it with the known state makes the sound and the
   // loss of collision happen once.
   if(exploded && !mHasExploded) {
      disableCollision();
      mHasExploded = true;
      getSoundSink()->playEffect(SoundProfile::AsteroidExplode, getRenderPos());
   }
}

void Asteroid::renderItem(const Point &pos)
{
   if(!mHasExploded)
      getCanvas()->paint(AsteroidDrawing{mDesign, pos, mRadius * 0.011235955f});
}

void Asteroid::renderDockIcon()
{
   getCanvas()->paint(AsteroidDrawing{2, getPos(), 0.1f});
}

const char *Asteroid::getEditorHelpString() { return "Shootable asteroid object.  Just like the arcade game."; }
const char *Asteroid::getPrettyNamePlural() { return "Asteroids"; }
const char *Asteroid::getOnDockName() { return "Ast."; }
const char *Asteroid::getOnScreenName() { return "Asteroid"; }
std::string Asteroid::getAttributeString() { return "Size: " + intToString(mSizeLeft); }

F32 Asteroid::getEditorRadius(F32 scale)
{
   return mRadius * scale;
}

bool Asteroid::createAttributeMenu(EditorAttributeList &items)
{
   // The menu has one entry, and startEditingAttrs and doneEditingAttrs reach it as index 0, so a
   // new entry must go after it.
   items = {EditorAttribute::counter("Size:", 1, 1, 5, "", "", "")};
   return true;
}

void Asteroid::startEditingAttrs(EditorAttributeList &items)
{
   if(!items.empty())
      items[0].value = mSizeLeft;
}

void Asteroid::doneEditingAttrs(const EditorAttributeList &items)
{
   if(!items.empty())
      setSizeLeft(items[0].value);
}

}  // namespace Orv
