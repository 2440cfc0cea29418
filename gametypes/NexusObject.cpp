/*
 * Turns a level line into a polygon zone, sends its shape to clients and hands ships that touch it
 * to the game rules. Adding the zone to a game lists it with a Nexus game, and a collision on the
 * server asks that game whether it is open before passing it the ship. The zone holds no open
 * state or flash timer of its own: drawing reads both from the game type, so the zones of one game
 * change together.
 */
#include "gametypes/NexusObject.h"

#include "core/Canvas.h"
#include "core/Game.h"
#include "core/LevelClassRegistry.h"
#include "gametypes/NexusDrawing.h"
#include "gametypes/NexusGameType.h"
#include "objects/LevelWords.h"
#include "objects/ship/Ship.h"

#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(NexusObject, GameGroupMask, 0, "HuntersNexusObject")

NexusObject::NexusObject()
{
   setObjectTypeNumber(NexusType);
   setGhostable(true);
}

// PxObject is named although it is not a direct base: it is a virtual base, which the most derived
// class must initialise. Left out, it would be default constructed instead of copied.
NexusObject::NexusObject(const NexusObject &other) : PxObject(other), EditorPolygon(other) {}

EditorObject *NexusObject::clone() const
{
   return new NexusObject(*this);
}

bool NexusObject::processArguments(S32 argc, const char **argv, Game *game)
{
   std::vector<const char *> words = numberWords(argc, argv, MaxNumberWords);
   if(words.size() < 2)
      return false;
   F32 gridSize = game ? game->getGridSize() : Game::DefaultGridSize;
   if(words.size() > 4) {
      readGeom(S32(words.size()), words.data(), 0, gridSize);
      return true;
   }
   // The old form: a centre, and half sizes that are not scaled.
   Point centre(F32(atof(words[0])) * gridSize, F32(atof(words[1])) * gridSize);
   // Only exactly four words replace these defaults; a third word alone is ignored. With a grid
   // size of 100, "2 3" gives corners from (150, 250) to (250, 350), and "2 3 10 20" from (190,
   // 280) to (210, 320).
   F32 w = OldFormHalfSize, h = OldFormHalfSize;
   if(words.size() == 4) {
      w = F32(atoi(words[2]));
      h = F32(atoi(words[3]));
   }
   for(const Point &corner : {Point(centre.x - w, centre.y - h), Point(centre.x + w, centre.y - h),
                              Point(centre.x + w, centre.y + h), Point(centre.x - w, centre.y + h)})
      getGeometry()->addVert(corner);
   onPointsChanged();
   return true;
}

std::string NexusObject::toLevelCode(F32 gridSize) const
{
   return std::string(getNetClassRep()->getClassName()) + " " + geomToString(gridSize);
}

void NexusObject::onAddedToGame(Game *game)
{
   GameObject::onAddedToGame(game);
   if(!isGhost())
      addToAlwaysInScopeList();
   // The game type must already be set when the zone is added, as nothing here tries again later.
   // Ghosts are listed too.
   if(NexusGameType *nexus = game ? dynamic_cast<NexusGameType *>(game->getGameType()) : nullptr)
      nexus->addNexus(this);
}

bool NexusObject::getCollisionPoly(std::vector<Point> &polyPoints) const
{
   // Appends to the caller's list without clearing it. A zone without corners adds nothing and
   // returns false.
   for(S32 i = 0; i < getVertCount(); i++)
      polyPoints.push_back(getVert(i));
   return getVertCount() > 0;
}

bool NexusObject::collide(GameObject *other)
{
   if(isGhost() || !isShipType(other->getObjectTypeNumber()))
      return false;
   Ship *ship = dynamic_cast<Ship *>(other);
   NexusGameType *nexus = dynamic_cast<NexusGameType *>(getGameType(getGame()));
   if(ship && !ship->hasExploded() && nexus && nexus->isNexusOpen())
      nexus->returnFlags(ship, this);
   return false;
}

S32 NexusObject::getDrawOrder()
{
   return -1;
}

U32 NexusObject::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)updateMask, (void)update;
   // The mask is ignored, so any update carries the whole polygon, and readUpdate must unpack
   // exactly what is packed here.
   packGeom(connection, stream);
   return 0;
}

void NexusObject::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   (void)update;
   unpackGeom(connection, stream);
}

void NexusObject::render()
{
   GameType *gameType = getGameType(getGame());
   const std::vector<Point> *outline = mGeometry->getOutline();
   const std::vector<Point> *fill = mGeometry->getFill();
   NexusGameType *nexus = dynamic_cast<NexusGameType *>(gameType);
   // A missing outline or fill is drawn as an empty list. Under another game type the cast gives
   // null and the zone is drawn closed.
   getCanvas()->paint(NexusDrawing{outline ? *outline : std::vector<Point>(), fill ? *fill : std::vector<Point>(),
                                   mGeometry->getCentroid(), mGeometry->getLabelAngle(), nexus && nexus->isNexusOpen(),
                                   gameType ? gameType->getZoneFlashFraction() : 0, true});
}

void NexusObject::renderDockIcon()
{
   const std::vector<Point> *outline = mGeometry->getOutline();
   const std::vector<Point> *fill = mGeometry->getFill();
   getCanvas()->paint(NexusDrawing{outline ? *outline : std::vector<Point>(), fill ? *fill : std::vector<Point>(),
                                   Point(), 0, false, 0, false});
}

const char *NexusObject::getEditorHelpString()
{
   return "Area to bring flags in Hunter game.  Cannot be used in other games.";
}
const char *NexusObject::getPrettyNamePlural()
{
   return "Nexii";
}
const char *NexusObject::getOnDockName()
{
   return "Nexus";
}
const char *NexusObject::getOnScreenName()
{
   return "Nexus";
}

WEXOR_IMPLEMENT_NETOBJECT_RPC(NexusObject, s2cFlagsReturned, (), (), GameGroupMask, GuaranteedOrdered, RPCToGhost, 0)
{
   // Restarts the timer of the whole game type, which render reads back as the flash fraction.
   if(GameType *gameType = getGameType(getGame()))
      gameType->restartZoneFlashTimer();
}

}  // namespace Orv
