/*
 * Keeps a polygon zone with a team, reports ships that touch it to the game rules and flashes when
 * its team changes. On the server, collide() hands the touch to the rules and setTeam() marks the
 * team for sending; on a client, readUpdate() takes the new team and starts the flash that idle()
 * counts down and render() shows. Two free functions at the top read level arguments and build the
 * collision polygon for a zone passed in.
 */
#include "objects/zones/GoalZone.h"

#include "core/Canvas.h"
#include "core/Game.h"
#include "core/GameRules.h"
#include "core/GameSettings.h"
#include "core/ItemCarrier.h"
#include "core/LevelClassRegistry.h"
#include "core/StringUtils.h"
#include "net/BitStream.h"
#include "objects/LevelWords.h"
#include "objects/zones/GoalZoneDrawing.h"

#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(GoalZone, GameGroupMask, 0)

bool readZoneArguments(PxObject *zone, S32 argc, const char **argv, Game *game, S32 minNumbers, bool readTeam)
{
   std::vector<const char *> words = numberWords(argc, argv, GoalZone::MaxNumberWords);
   // minNumbers includes the team where one is read: 7 means a team and three corner points. The
   // empty test protects words[0] when the minimum is 0.
   if(words.empty() || S32(words.size()) < minNumbers)
      return false;
   S32 first = 0;
   if(readTeam) {
      zone->setTeam(atoi(words[0]));
      first = 1;
   }
   zone->readGeom(S32(words.size()), words.data(), first, game->getGridSize());
   return true;
}

bool zoneCollisionPoly(const PxObject *zone, std::vector<Point> &polyPoints)
{
   // Points are added to what the list already holds; it is not cleared.
   for(S32 i = 0; i < zone->getVertCount(); i++)
      polyPoints.push_back(zone->getVert(i));
   return zone->getVertCount() > 0;
}

bool GoalZone::getCollisionPoly(std::vector<Point> &polyPoints) const
{
   return zoneCollisionPoly(this, polyPoints);
}

GoalZone::GoalZone()
{
   setObjectTypeNumber(GoalZoneType);
   setGhostable(true);
   mTeam = -1;
}

// PxObject is a virtual base and has to be copied here by name. The flash counter and timer are
// not copied.
GoalZone::GoalZone(const GoalZone &other)
   : PxObject(other), EditorPolygon(other), mHasFlag(other.mHasFlag), mScore(other.mScore)
{
}

EditorObject *GoalZone::clone() const
{
   return new GoalZone(*this);
}

bool GoalZone::processArguments(S32 argc, const char **argv, Game *game)
{
   return readZoneArguments(this, argc, argv, game, 7, true);
}

std::string GoalZone::toLevelCode(F32 gridSize) const
{
   return std::string(getNetClassRep()->getClassName()) + " " + intToString(mTeam) + " " + geomToString(gridSize);
}

void GoalZone::onAddedToGame(Game *game)
{
   GameObject::onAddedToGame(game);
   if(!isGhost())
      addToAlwaysInScopeList();
   if(GameRules *rules = game->getGameType())
      rules->addZone(this);
}

bool GoalZone::collide(GameObject *other)
{
   if(isGhost())
      return false;
   if(isShipType(other->getObjectTypeNumber()))
      if(ItemCarrier *ship = dynamic_cast<ItemCarrier *>(other))
         if(Game *game = getGame())
            if(GameRules *rules = game->getGameType())
               rules->shipTouchZone(ship, this);
   // A ship passes through the zone; the touch is reported each time this is called.
   return false;
}

void GoalZone::idle(IdleCallPath path)
{
   if(path != ClientIdleMainLoop)
      return;
   // The timer runs only while flashes remain; each full period uses up one and starts the next.
   if(mFlashCount > 0 && mFlashTimer.update(mCurrentMove.time)) {
      mFlashTimer.reset(FlashPeriod);
      mFlashCount--;
   }
}

void GoalZone::setTeam(S32 team)
{
   mTeam = team;
   markDirty(TeamMask);
}

U32 GoalZone::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)update;
   if(stream->writeFlag(updateMask & InitialMask)) {
      packGeom(connection, stream);
      stream->writeInt(U32(mScore), 32);
   }
   if(stream->writeFlag(updateMask & TeamMask))
      writeTeam(stream);
   return 0;
}

void GoalZone::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   if(stream->readFlag()) {
      unpackGeom(connection, stream);
      mScore = S32(stream->readInt(32));
   }
   if(stream->readFlag()) {
      readTeam(stream);
      // The first update and a change to neutral (-1) do not flash, so a player who joins sees no
      // false captures.
      if(!update.initial && mTeam != -1) {
         mFlashCount = FlashCount;
         mFlashTimer.reset(FlashPeriod);
      }
   }
}

GoalZoneDrawing GoalZone::shapeDrawing()
{
   GoalZoneDrawing drawing;
   drawing.teamColor = getTeamColor(mTeam);
   if(const std::vector<Point> *outline = mGeometry->getOutline())
      drawing.outline = *outline;
   if(const std::vector<Point> *fill = mGeometry->getFill())
      drawing.fill = *fill;
   return drawing;
}

void GoalZone::render()
{
   GoalZoneDrawing drawing = shapeDrawing();
   drawing.labelPoint = mGeometry->getCentroid();
   drawing.labelAngle = mGeometry->getLabelAngle();
   if(Game *game = getGame()) {
      if(GameRules *rules = game->getGameType()) {
         S32 glowingTeam = rules->getGlowingZoneTeam();
         // A glowing team of 0 or more limits the glow to that team's zones: with team 1, a zone
         // of team 0 gets 0. A negative value lets each zone glow.
         drawing.glowFraction = (glowingTeam >= 0 && glowingTeam != mTeam) ? 0 : rules->getZoneFlashFraction();
      }
      if(GameSettings *settings = game->getSettings())
         drawing.oldFlashStyle = settings->getIniSettings()->oldGoalFlash;
   }
   // Odd counts are lit, so the flash alternates: 3 is on, 2 is off. A timer reading of 250 gives
   // a level of 0.5.
   drawing.flashing = (mFlashCount & 1) != 0;
   drawing.flashLevel = mFlashCount > 0 ? F32(mFlashTimer.getCurrent()) * 0.002f : 0;
   getCanvas()->paint(drawing);
}

void GoalZone::renderDockIcon()
{
   GoalZoneDrawing drawing = shapeDrawing();
   drawing.labelled = false;
   getCanvas()->paint(drawing);
}

const char *GoalZone::getEditorHelpString() { return "Target area used in a variety of games."; }
const char *GoalZone::getPrettyNamePlural() { return "Goal Zones"; }
const char *GoalZone::getOnDockName() { return "Goal"; }
const char *GoalZone::getOnScreenName() { return "Goal"; }

}  // namespace Orv
