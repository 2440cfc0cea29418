/*
 * Loads, saves, replicates and draws a polyline in its team's colour, and holds the visibility
 * test that lines and texts share. A level line passes through processArguments into team, width
 * and vertices; writeUpdate sends the team and the geometry, and readUpdate must take them in that
 * same order. The width is not part of the update. In play, render first asks isDecorationVisible;
 * the editor's drawing skips that test.
 */
#include "objects/items/LineItem.h"

#include "core/Canvas.h"
#include "core/ClientGameHost.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/LevelClassRegistry.h"
#include "core/StringUtils.h"

#include <algorithm>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(LineItem, GameGroupMask, 0)

LineItem::LineItem()
{
   setNewGeometry(GeomPolyline);
   setObjectTypeNumber(LineType);
   setGhostable(true);
}

LineItem::LineItem(const LineItem &other) : PxObject(other), GameObject(other), EditorObject(other), mWidth(other.mWidth)
{
}

EditorObject *LineItem::clone() const
{
   return new LineItem(*this);
}

bool LineItem::processArguments(S32 argc, const char **argv, Game *game)
{
   // Six words are the team, the width and two points of two words each.
   if(argc < 6)
      return false;
   setTeam(atoi(argv[0]));
   // A word that is no number reads as 0, which the limits here raise to 1. The call is virtual,
   // so a derived class applies its own limits.
   setWidth(atoi(argv[1]));
   readGeom(argc, argv, 2, game->getGridSize());
   return getVertCount() >= 2;
}

std::string LineItem::toLevelCode(F32 gridSize) const
{
   return std::string(getNetClassRep()->getClassName()) + " " + intToString(mTeam) + " " + intToString(mWidth) +
          " " + geomToString(gridSize);
}

void LineItem::setWidth(S32 width)
{
   mWidth = std::clamp(width, S32(MinLineWidth), S32(MaxLineWidth));
}

U32 LineItem::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   (void)updateMask, (void)update;
   writeTeam(stream);
   packGeom(connection, stream);
   return 0;
}

void LineItem::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   (void)update;
   readTeam(stream);
   unpackGeom(connection, stream);   // also recomputes the extent
}

void LineItem::onAddedToGame(Game *game)
{
   Parent::onAddedToGame(game);
   if(!isGhost())
      addToAlwaysInScopeList();
}

void LineItem::render()
{
   if(!isDecorationVisible(getGame(), mTeam, false))
      return;
   Canvas *canvas = getCanvas();
   canvas->setColor(getTeamColor(mTeam), 1);
   // Without an outline nothing is drawn.
   if(const std::vector<Point> *points = mGeometry->getOutline())
      canvas->drawPointVector(*points, DrawMode::LineStrip);
}

void LineItem::renderEditor(F32 scale)
{
   Canvas *canvas = getCanvas();
   canvas->setColor(getTeamColor(mTeam), 1);
   if(const std::vector<Point> *points = mGeometry->getOutline())
      canvas->drawPointVector(*points, DrawMode::LineStrip);
   renderLinePolyVertices(scale);
}

void LineItem::onGeomChanged()
{
   updateExtentInDatabase();
}

const char *LineItem::getEditorHelpString()
{
   return "Draws a line on the map.  Visible only to team, or to all if neutral.";
}
const char *LineItem::getPrettyNamePlural() { return "Line Items"; }
const char *LineItem::getOnDockName() { return "LineItem"; }
const char *LineItem::getOnScreenName() { return "Line"; }

bool isDecorationVisible(Game *game, S32 team, bool isText)
{
   GameConnectionBase *connection = game ? getClientGameHost(game)->getConnectionToServer() : nullptr;
   // A null game counts as having no connection, so past this test the game may be used without
   // another check.
   if(!connection)
      return !isText;
   if(isText && !game->getGameType())
      return false;
   if(team == -1)
      return true;
   GameObject *controlled = connection->getControlObject();
   // A client that controls nothing, or something other than a ship, sees no team's decorations. A
   // line of team 0 stays hidden from a ship of team 1.
   return controlled && isShipType(controlled->getObjectTypeNumber()) && controlled->getTeam() == team;
}

}  // namespace Orv
