/*
 * Moves ships from an intake to a randomly chosen destination, then stays shut for a delay. The
 * work is done by a search in idle on the server, not by contact. Level lines that share an intake
 * are merged into one teleporter with several destinations. Clients receive the list of
 * destinations in a full update and later just the index used; they run the cooldown themselves,
 * and render derives the size of the teleporter from it.
 */
#include "objects/zones/Teleporter.h"

#include "core/Canvas.h"
#include "core/ClientGameHost.h"
#include "core/ClientRecord.h"
#include "core/EffectsSink.h"
#include "core/Game.h"
#include "core/LevelClassRegistry.h"
#include "core/SoundSink.h"
#include "core/StringUtils.h"
#include "net/BitStream.h"
#include "net/Random.h"
#include "net/platform/Platform.h"
#include "objects/LevelWords.h"
#include "objects/ship/Ship.h"
#include "objects/zones/TeleporterDrawing.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(Teleporter, GameGroupMask, 0)

Teleporter::Teleporter()
{
   setObjectTypeNumber(TeleportType);
   setGhostable(true);
}

// The clock and the running cooldown are not carried over to the copy.
Teleporter::Teleporter(const Teleporter &other)
   : PxObject(other), SimpleLine(other), mDests(other.mDests), mLastDest(other.mLastDest),
     mTeleporterDelay(other.mTeleporterDelay)
{
}

EditorObject *Teleporter::clone() const
{
   return new Teleporter(*this);
}

bool Teleporter::processArguments(S32 argc, const char **argv, Game *game)
{
   std::vector<const char *> numbers = numberWords(argc, argv, 8);
   // Exactly four numbers are accepted: up to eight are collected, so a line with extra ones shows
   // a larger count and is refused.
   if(numbers.size() != 4)
      return false;
   F32 gridSize = game->getGridSize();
   Point intake, dest;
   intake.read(numbers.data());
   dest.read(numbers.data() + 2);
   intake *= gridSize;
   dest *= gridSize;
   // A number past the float range (or not a number) is refused here, before a second line
   // could hand it to the teleporter already at its intake.
   if(!std::isfinite(intake.x) || !std::isfinite(intake.y) || !std::isfinite(dest.x) || !std::isfinite(dest.y))
      return false;
   setVert(0, intake);
   setVert(1, dest);

   for(S32 i = 0; i < argc; i++)
      if(isalpha((unsigned char)argv[i][0]) && !compareIgnoringCase(argv[i], "Delay=", 6)) {
         F32 seconds = F32(atof(argv[i] + 6));
         // Seconds become milliseconds, so "Delay=2.5" gives 2500. The upper limit keeps the
         // product within 32 bits: 4e6 seconds would be 4e9 ms, just under 4294967296. Zero,
         // negative, NaN or larger values give 0.
         mTeleporterDelay = seconds > 0 && seconds < 4e6f ? U32(seconds * 1000) : 0;
      }

   // Off the server no lines are merged, and the extent spans both intake and destination.
   if(!game->isServer()) {
      addDest(dest);
      setExtent(Rect(intake, dest));
      return true;
   }

   // One teleporter an intake: a second line with the same intake adds a destination.
   Vector<DatabaseObject *> found;
   game->getGameObjDatabase()->findObjects(TeleportType, found);
   for(DatabaseObject *object : found)
      if(Teleporter *other = dynamic_cast<Teleporter *>(object))
         if(other->getVert(0).distSquared(intake) < 1) {
            // The existing teleporter takes over the destination and this object is dropped. The
            // result is still true because the line was valid.
            other->addDest(dest);
            deleteObject();
            return true;
         }

   addDest(dest);
   setExtent(Rect(intake, F32(2 * IntakeRadius)));
   return true;
}

std::string Teleporter::toLevelCode(F32 gridSize) const
{
   std::string line = std::string(getNetClassRep()->getClassName()) + " " + geomToString(gridSize);
   // The delay is stored in milliseconds but written in seconds, as processArguments expects: 1500
   // becomes 1.5. The default is left out.
   if(mTeleporterDelay != DefaultDelay)
      line += " Delay=" + floatToString(F32(mTeleporterDelay) / 1000.0f, 3);
   return line;
}

// Contact does nothing, since idle looks for ships near the intake by itself.
bool Teleporter::collide(GameObject *other)
{
   (void)other;
   return false;
}

void Teleporter::idle(IdleCallPath path)
{
   U32 delta = mCurrentMove.time;
   mTime += delta;
   // Comparing before subtracting keeps the unsigned cooldown from wrapping below zero. With 100
   // ms left, a tick of 32 leaves 68; a tick of 100 or more opens the teleporter at once.
   if(delta < mTeleportCooldown) {
      mTeleportCooldown -= delta;
      return;
   }
   mTeleportCooldown = 0;
   // The clock and cooldown above run on clients too, but ships are moved only in the server's
   // main loop.
   if(path != ServerIdleMainLoop || mDests.empty())
      return;

   Point intake = getVert(0);
   Vector<DatabaseObject *> found;
   // The rectangle is a coarse search; the circle tests below make the real choice.
   findObjects(isShipType, found, Rect(intake, F32(2 * IntakeRadius)));

   // Two passes: one ship's centre inside the small trigger circle sets the teleporter off, and
   // then each ship whose own circle touches the intake goes along.
   bool triggered = false;
   for(DatabaseObject *object : found)
      if(MoveObject *ship = dynamic_cast<MoveObject *>(object))
         if(ship->getActualPos().distSquared(intake) <= F32(TriggerRadius * TriggerRadius))
            triggered = true;
   if(!triggered)
      return;

   mTeleportCooldown = mTeleporterDelay;
   for(DatabaseObject *object : found) {
      MoveObject *ship = dynamic_cast<MoveObject *>(object);
      if(!ship)
         continue;
      F32 reach = ship->getRadius() + F32(IntakeRadius);
      if(ship->getRenderPos().distSquared(intake) > reach * reach)
         continue;

      // Each ship gets its own draw. The upper bound is the last valid index, and the early return
      // on an empty list keeps it from wrapping.
      mLastDest = S32(randomRange(0, U32(mDests.size()) - 1));
      // The ship keeps its offset from the intake: at (110, 95) with the intake at (100, 100), a
      // destination of (500, 300) puts it at (510, 295).
      Point newPos = mDests[mLastDest] + (ship->getActualPos() - intake);
      ship->getState(MoveObject::ActualState).pos = newPos;
      // Actual and render positions are set together, so the ship is not left drawn at its old
      // place.
      ship->getState(MoveObject::RenderState).pos = newPos;
      ship->markDirty(Ship::PositionMask | Ship::WarpPositionMask | Ship::TeleportMask);
      // The database must learn the new place too, or later searches would still find the ship at
      // the intake.
      ship->updateExtentInDatabase();
      markDirty(TeleportMask);

      if(Ship *s = dynamic_cast<Ship *>(ship)) {
         if(ClientRecord *player = s->getClientInfo())
            player->getStatistics()->addTeleport();
         // A ship dropped straight into a loadout zone is handed to that zone here, whose collide
         // still checks the team before giving the loadout.
         if(GameObject *zone = s->isInZone(LoadoutZoneType))
            zone->collide(s);
      }
   }
}

void Teleporter::onAddedToGame(Game *game)
{
   GameObject::onAddedToGame(game);
   if(!isGhost())
      addToAlwaysInScopeList();
}

// The delay precedes the cooldown because the cooldown flag exists only for a nonzero delay, and
// the reader must know the delay to decide whether that bit is there. Sending the remaining
// cooldown lets a newly arrived client start at the right phase.
U32 Teleporter::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)connection, (void)update;
   if(stream->writeFlag(updateMask & InitialMask)) {
      getVert(0).write(stream);
      stream->writeInt(U32(mDests.size()), 16);
      for(const Point &dest : mDests)
         dest.write(stream);
      if(stream->writeFlag(mTeleporterDelay != DefaultDelay))
         stream->writeInt(mTeleporterDelay, 32);
      if(mTeleporterDelay != 0 && stream->writeFlag(mTeleportCooldown > 0))
         stream->writeInt(mTeleportCooldown, 32);
   }
   else if(stream->writeFlag(updateMask & TeleportMask))
      stream->writeInt(U32(mLastDest), 32);
   return 0;
}

void Teleporter::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   (void)connection, (void)update;
   if(stream->readFlag()) {
      Point intake;
      intake.read(stream);
      setVert(0, intake);
      U32 count = stream->readInt(16);
      // Each destination takes 64 bits: a count the packet cannot hold is a bad update.
      if(U64(count) * 64 > stream->getReadBitsLeft()) {
         stream->setError();
         return;
      }
      mDests.clear();
      for(U32 i = 0; i < count && stream->isValid(); i++) {
         Point dest;
         dest.read(stream);
         mDests.push_back(dest);
      }
      if(!mDests.empty())
         setVert(1, mDests[0]);
      mTeleporterDelay = stream->readFlag() ? stream->readInt(32) : U32(DefaultDelay);
      if(mTeleporterDelay != 0 && stream->readFlag())
         mTeleportCooldown = stream->readInt(32);
      setExtent(Rect(intake, F32(2 * IntakeRadius)));
   }
   else if(stream->readFlag()) {
      U32 index = stream->readInt(32);
      // The index comes from the packet, so it is checked against the known destinations before it
      // is used or stored.
      if(index >= mDests.size()) {
         stream->setError();
         return;
      }
      mLastDest = S32(index);
      SoundSink *sound = getSoundSink();
      EffectsSink *effects = getEffects();
      effects->addTeleportInEffect(mDests[index], 0);
      sound->playEffect(SoundProfile::TeleportIn, mDests[index]);
      sound->playEffect(SoundProfile::TeleportOut, getVert(0));
      // The client starts its own countdown here, which idle then reduces and render reads.
      mTeleportCooldown = mTeleporterDelay;
   }
}

// Maps the remaining cooldown to a size from 0 to 1: it shrinks during the first FadeTime, stays
// at 0, and grows back during the last GrowTime. If the fade were 100 and the delay 1500, a
// countdown of 1450 would give (1450 - 1500 + 100) / 100 = 0.5.
F32 Teleporter::getRadiusFraction(U32 countdown, U32 delay)
{
   if(countdown == 0)
      return 1;
   const F32 c = F32(countdown), d = F32(delay), fade = F32(FadeTime), grow = F32(GrowTime);
   if(c > d - fade)
      return (c - d + fade) / fade;
   // A delay shorter than the growth has no closed phase, so growth fills all the time after the
   // fade. The divisor is positive here, because a nonzero countdown with a delay up to FadeTime
   // has already returned above.
   if(d < grow)
      return (d - c - fade) / (d - fade);
   if(c < grow)
      return (grow - c) / grow;
   return 0;
}

void Teleporter::render()
{
   // At 0 the teleporter is fully closed and nothing is painted.
   F32 fraction = getRadiusFraction(mTeleportCooldown, mTeleporterDelay);
   if(fraction == 0)
      return;
   TeleporterDrawing drawing;
   drawing.intake = getVert(0);
   drawing.elapsedMs = mTime;
   drawing.radiusFraction = fraction;
   drawing.commanderZoomFraction = getGame() ? getClientGameHost(getGame())->getCommanderZoomFraction() : 0;
   drawing.radius = F32(IntakeRadius);
   drawing.destinations = mDests;
   getCanvas()->paint(drawing);
}

Color Teleporter::getEditorRenderColor()
{
   return Color(0, 1, 0);
}

void Teleporter::renderEditorItem()
{
   Canvas *canvas = getCanvas();
   canvas->setColor(Color(0, 1, 0), 1);
   canvas->drawCircle(getVert(0), F32(IntakeRadius));
}

const char *Teleporter::getEditorHelpString() { return "Teleports ships from one place to another. [T]"; }
const char *Teleporter::getPrettyNamePlural() { return "Teleporters"; }
const char *Teleporter::getOnDockName() { return "Teleport"; }
const char *Teleporter::getOnScreenName() { return "Teleport"; }

}  // namespace Orv
