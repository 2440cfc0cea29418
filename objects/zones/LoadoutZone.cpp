/*
 * Puts two kinds of polygon zone into play that never block what touches them: one gives a ship
 * the loadout its player asked for, the other carries a slip factor. Both take their shape from a
 * level line and, on the server, go on the always-in-scope list when added. Clients get the full
 * state in each update, and render turns it into a drawing. Level lines and packets have no field
 * names, so each reader must keep the order of its writer.
 */
#include "objects/zones/LoadoutZone.h"

#include "core/Canvas.h"
#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameRules.h"
#include "core/LevelClassRegistry.h"
#include "core/StringUtils.h"
#include "net/BitStream.h"
#include "objects/LevelWords.h"
#include "objects/ship/Ship.h"
#include "objects/zones/GoalZone.h"
#include "objects/zones/LoadoutZoneDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(LoadoutZone, GameGroupMask, 0)
ORV_IMPLEMENT_LEVEL_CLASS(SlipZone, GameGroupMask, 0)

namespace {

/// Loadout and slip zones: counted, and on the server seen by every client.
void addMapZone(GameObject *zone)
{
   if(!zone->isGhost())
      zone->addToAlwaysInScopeList();
}

// Hands back a copy, empty when the geometry has no outline, so a drawing can be built without a
// null check.
std::vector<Point> outlineOf(const Geometry *geometry)
{
   const std::vector<Point> *outline = geometry->getOutline();
   return outline ? *outline : std::vector<Point>();
}

std::vector<Point> fillOf(const Geometry *geometry)
{
   const std::vector<Point> *fill = geometry->getFill();
   return fill ? *fill : std::vector<Point>();
}

}  // namespace

// ---- LoadoutZone ---------------------------------------------------------------------------------

LoadoutZone::LoadoutZone()
{
   setObjectTypeNumber(LoadoutZoneType);
   setGhostable(true);
   mTeam = 0;
}

// PxObject is named because it is a virtual base, which the most derived class has to construct;
// left out, it would be default-constructed instead of copied.
LoadoutZone::LoadoutZone(const LoadoutZone &other) : PxObject(other), EditorPolygon(other) {}

EditorObject *LoadoutZone::clone() const
{
   return new LoadoutZone(*this);
}

bool LoadoutZone::processArguments(S32 argc, const char **argv, Game *game)
{
   // Seven numbers are the team index plus three points of two coordinates each.
   return readZoneArguments(this, argc, argv, game, 7, true);
}

std::string LoadoutZone::toLevelCode(F32 gridSize) const
{
   return std::string(getNetClassRep()->getClassName()) + " " + intToString(mTeam) + " " + geomToString(gridSize);
}

void LoadoutZone::onAddedToGame(Game *game)
{
   GameObject::onAddedToGame(game);
   addMapZone(this);
}

bool LoadoutZone::getCollisionPoly(std::vector<Point> &polyPoints) const
{
   return zoneCollisionPoly(this, polyPoints);
}

// Works through its side effect alone: each path returns false, so the ship flies on whether or
// not it got a loadout.
bool LoadoutZone::collide(GameObject *other)
{
   if(isGhost() || !isShipType(other->getObjectTypeNumber()))
      return false;
   // A zone of team 1 turns away a ship of team 0; a zone of team -1 serves both.
   if(mTeam != other->getTeam() && mTeam != -1)
      return false;
   // Either the cast or the player record may give null, and then the contact has no effect.
   Ship *ship = dynamic_cast<Ship *>(other);
   ClientRecord *player = ship ? ship->getClientInfo() : nullptr;
   Game *game = getGame();
   if(player && game && game->getGameType())
      game->getGameType()->applyLoadout(player->getLoadout(), player, false);
   return false;
}

// The mask is ignored and no flags are sent, so readUpdate must take the team first and the
// polygon second each time.
U32 LoadoutZone::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)updateMask, (void)update;
   writeTeam(stream);
   packGeom(connection, stream);
   return 0;
}

void LoadoutZone::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   (void)update;
   readTeam(stream);
   unpackGeom(connection, stream);
}

void LoadoutZone::render()
{
   getCanvas()->paint(LoadoutZoneDrawing{getTeamColor(mTeam), outlineOf(mGeometry), fillOf(mGeometry),
                                         mGeometry->getCentroid(), mGeometry->getLabelAngle(), true});
}

// With the label switched off, the label point and angle are only fillers for the positional
// initializer.
void LoadoutZone::renderDockIcon()
{
   getCanvas()->paint(
      LoadoutZoneDrawing{getTeamColor(mTeam), outlineOf(mGeometry), fillOf(mGeometry), Point(), 0, false});
}

const char *LoadoutZone::getEditorHelpString()
{
   return "Area to finalize ship modifications.  Each team should have at least one.";
}
const char *LoadoutZone::getPrettyNamePlural() { return "Loadout Zones"; }
const char *LoadoutZone::getOnDockName() { return "Loadout"; }
const char *LoadoutZone::getOnScreenName() { return "Loadout"; }

// ---- SlipZone ------------------------------------------------------------------------------------

SlipZone::SlipZone()
{
   setObjectTypeNumber(SlipZoneType);
   setGhostable(true);
   mTeam = 0;
}

SlipZone::SlipZone(const SlipZone &other) : PxObject(other), EditorPolygon(other), mSlipFactor(other.mSlipFactor) {}

EditorObject *SlipZone::clone() const
{
   return new SlipZone(*this);
}

// The comparison is negated so that NaN, which fails any comparison, is refused too. A factor of
// 0.0005 is accepted but stored as 0.001.
bool SlipZone::setSlipFactor(F32 factor)
{
   // 0, a negative factor or one that is not a finite number would stop or wreck a ship's
   // movement; a tiny one would be written back as 0.
   if(!(factor > 0) || !std::isfinite(factor))
      return false;
   mSlipFactor = std::max(factor, MinSlipFactor);
   return true;
}

bool SlipZone::processArguments(S32 argc, const char **argv, Game *game)
{
   std::vector<const char *> words = numberWords(argc, argv, GoalZone::MaxNumberWords);
   if(words.size() < 6)
      return false;
   S32 first = 0;
   // Points use two numbers each, so an odd count reveals a leading factor: 7 words are a factor
   // and three points, while 8 are four points and leave the factor as it was. A bad factor ends
   // the call before the geometry is touched.
   if(words.size() % 2 == 1) {
      if(!setSlipFactor(F32(atof(words[0]))))
         return false;
      first = 1;
   }
   readGeom(S32(words.size()), words.data(), first, game->getGridSize());
   return true;
}

// The factor is written even when it is the default, which makes the count of numbers odd and lets
// processArguments recognise it.
std::string SlipZone::toLevelCode(F32 gridSize) const
{
   return std::string(getNetClassRep()->getClassName()) + " " + floatToString(mSlipFactor, 3) + " " +
          geomToString(gridSize);
}

void SlipZone::onAddedToGame(Game *game)
{
   GameObject::onAddedToGame(game);
   addMapZone(this);
}

bool SlipZone::getCollisionPoly(std::vector<Point> &polyPoints) const
{
   return zoneCollisionPoly(this, polyPoints);
}

bool SlipZone::collide(GameObject *other)
{
   (void)other;
   return false;
}

U32 SlipZone::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)updateMask, (void)update;
   packGeom(connection, stream);
   stream->write(mSlipFactor);
   return 0;
}

void SlipZone::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   (void)update;
   unpackGeom(connection, stream);
   mSlipFactor = readFiniteFloat(stream);
}

void SlipZone::render()
{
   // This drawing takes the fill before the outline, the reverse of LoadoutZoneDrawing. Both are
   // point lists, so swapped arguments would still compile.
   getCanvas()->paint(SlipZoneDrawing{fillOf(mGeometry), outlineOf(mGeometry), mGeometry->getCentroid()});
}

const char *SlipZone::getEditorHelpString() { return "Areas of higher than normal inertia."; }
const char *SlipZone::getPrettyNamePlural() { return "Inertia zones"; }
const char *SlipZone::getOnDockName() { return "Inertia"; }
const char *SlipZone::getOnScreenName() { return "Inertia"; }

}  // namespace Orv
