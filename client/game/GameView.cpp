/*
 * Draws the world around the controlled ship by turning its position, its visible area and the
 * commander zoom into a scale and a centre. The two render methods get that pair from
 * getViewTransform, push it as a matrix, draw the stars first as background, then pass the objects
 * to renderObjects and pop the matrix. Without a controlled ship they return before touching the
 * matrix. Objects are queried afresh on each call, so nothing found in one frame is kept for the
 * next.
 */
#include "client/game/GameView.h"

#include "client/gfx/DrawBackend.h"
#include "client/gfx/DrawPrimitives.h"
#include "core/Canvas.h"
#include "core/GameObject.h"
#include "core/GameSettings.h"
#include "core/GridDatabase.h"
#include "core/IniSettings.h"
#include "core/ObjectTypes.h"
#include "core/Team.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"
#include "objects/ship/Ship.h"
#include "objects/walls/Barrier.h"

#include <algorithm>
#include <cmath>

namespace Orv {

using namespace Wexor;

namespace {

constexpr F32 StarTileSize = 1024;
constexpr F32 StarParallax = 3500;
constexpr F32 MaxStarView = 10000;
constexpr S32 InterfaceMargin = 15;

// Null when there is no game, no connection or the control object is not a ship; callers treat
// these cases alike.
Ship *controlledShip(ClientGame *game)
{
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   return connection ? dynamic_cast<Ship *>(connection->getControlObject()) : nullptr;
}

// Accepts each type number, so the search in the normal view is limited by its rectangle alone.
bool anyType(U8 typeNumber)
{
   (void)typeNumber;
   return true;
}

/// The colour the settings give the wall outlines.
Color wallOutlineColor(ClientGame *game)
{
   GameSettings *settings = game->getSettings();
   return settings ? settings->getIniSettings()->wallOutlineColor : IniSettings().wallOutlineColor;
}

void renderWallOutlines(ClientGame *game)
{
   // The points are taken in pairs, one line per pair, in world coordinates.
   const std::vector<Point> &edges = Barrier::getWallEdgePoints();
   if(edges.empty())
      return;
   Canvas *canvas = game->getCanvas();
   canvas->setColor(wallOutlineColor(game), 1);
   canvas->drawPointVector(edges, DrawMode::Lines);
}

}  // namespace

bool GameView::getViewTransform(ClientGame *game, Point &scale, Point &centre)
{
   Ship *ship = controlledShip(game);
   if(!ship)
      return false;
   const F32 width = game->getCanvas()->getWidth(), height = game->getCanvas()->getHeight();
   const Point shipPos = ship->getRenderPos();
   const Point vis = ship->computePlayerVisArea();
   const F32 f = game->getCommanderZoomFraction();
   // Without zoom the ship's visible area, given as half extents, fills the canvas: 800 pixels
   // over a vis.x of 400 give a scale of 1. The level's extents play no part here.
   if(game->getCommanderZoom() == 0) {
      scale = Point((width / 2) / vis.x, (height / 2) / vis.y);
      centre = shipPos;
      return true;
   }
   const Rect &extents = game->getWorldExtents();
   // Widens the level so that the margin stays free on both sides: on a canvas 800 wide, 1540
   // world units become 1540 * 800 / 770 = 1600.
   F32 cw = extents.getWidth() * width / (width - 2 * InterfaceMargin);
   F32 ch = extents.getHeight() * height / (height - 2 * InterfaceMargin);
   // Enlarges the smaller side until the area has the canvas's proportions, so the whole level
   // fits undistorted. For 800 x 600 and an area of 2000 x 1000, 1.33 is less than 2 and ch
   // becomes 1500; both axes then scale by 0.4. The test for positive sizes keeps an empty level
   // out of the divisions.
   if(ch > 0 && cw > 0) {
      if(width / height < cw / ch)
         ch = ch * ((cw / ch) / (width / height));
      else
         cw = cw * ((width / height) / (cw / ch));
   }
   // The blend runs over the visible width and height, not over the scale. With width 800, vis.x
   // 400, cw 2400 and f 0.5 the view is 800 + 0.5 * 1600 = 1600 units wide, a scale of 0.5. At f 0
   // this equals the unzoomed view.
   centre = shipPos + (extents.getCenter() - shipPos) * f;
   scale = Point(width / (2 * vis.x + f * (cw - 2 * vis.x)), height / (2 * vis.y + f * (ch - 2 * vis.y)));
   return true;
}

void GameView::drawStars(F32 alpha, const Point &centre, const Point &visible, bool starsInDistance) const
{
   // Bounds the number of tiles, and so the points built per call.
   if(visible.x > MaxStarView || visible.y > MaxStarView)
      return;
   // In the distance the grid slides by a tile every 3500 units, so the stars lag the world.
   Point shift = starsInDistance ? Point(centre.x / StarParallax, centre.y / StarParallax) : Point(0, 0);
   const S32 extra = starsInDistance ? 1 : 0;
   // The shift is subtracted to find the tile numbers and added back when placing the stars. With
   // centre.x 7000 and visible.x 2048 the shift is 2, the left edge 5976 falls in tile 3, and that
   // tile is drawn from (3 + 2) * 1024 = 5120. The extra tile then widens the range to 2.
   const S32 x0 = S32(std::floor((centre.x - visible.x / 2) / StarTileSize - shift.x)) - extra;
   const S32 x1 = S32(std::floor((centre.x + visible.x / 2) / StarTileSize - shift.x)) + extra;
   const S32 y0 = S32(std::floor((centre.y - visible.y / 2) / StarTileSize - shift.y)) - extra;
   const S32 y1 = S32(std::floor((centre.y + visible.y / 2) / StarTileSize - shift.y)) + extra;

   std::vector<Point> points;
   // Counts both ends of each range, matching the inclusive loops below.
   points.reserve(size_t((x1 - x0 + 1) * (y1 - y0 + 1)) * Starfield::StarCount);
   for(S32 x = x0; x <= x1; x++)
      for(S32 y = y0; y <= y1; y++)
         for(S32 i = 0; i < Starfield::StarCount; i++) {
            const Point &star = mStars.getStar(i);
            points.push_back(Point((F32(x) + shift.x + star.x) * StarTileSize, (F32(y) + shift.y + star.y) * StarTileSize));
         }
   DrawBackend *backend = getDrawBackend();
   // With blending off, the stars fade by darkening their colour rather than through the alpha
   // channel. Blending is on when the method returns, whatever it was before.
   backend->setBlending(false);
   setColor(0.8f * alpha, 0.8f * alpha, alpha, 1);
   drawPointVector(points, PrimitiveMode::Points);
   backend->setBlending(true);
}

void GameView::renderObjects(ClientGame *game, const Point &centre, const Point &visible, bool commander)
{
   GridDatabase *database = game->getGameObjDatabase();
   if(!database)
      return;
   Vector<DatabaseObject *> found;
   Ship *ship = controlledShip(game);
   // The map searches the database without a rectangle, since it can show the whole level. A
   // sensor in either module slot selects the other type filter.
   if(commander) {
      bool sensor = ship && (ship->getModule(0) == ShipModule::ModuleSensor || ship->getModule(1) == ShipModule::ModuleSensor);
      database->findObjects(sensor ? isVisibleOnCommanderMapWithSensorType : isVisibleOnCommanderMapType, found);
   }
   else {
      Rect view(centre - visible / 2, centre + visible / 2);
      database->findObjects(anyType, found, view);
   }

   std::vector<GameObject *> objects;
   objects.reserve(found.size());
   for(DatabaseObject *object : found)
      if(GameObject *gameObject = dynamic_cast<GameObject *>(object))
         objects.push_back(gameObject);
   // Stable, so objects of equal draw order stay in the order the database gave them.
   std::stable_sort(objects.begin(), objects.end(),
                    [](GameObject *a, GameObject *b) { return a->getDrawOrder() < b->getDrawOrder(); });

   const F32 zoom = game->getCommanderZoomFraction();
   // The commander map's markers (layer -1) only belong on the map.
   for(S32 layer = commander ? -1 : 0; layer <= 1; layer++) {
      if(layer == 1)
         renderWallOutlines(game);
      for(GameObject *object : objects)
         object->render(layer);
      if(layer >= 0 && mEffects)
         mEffects(layer, zoom);
   }
}

void GameView::renderNormal(ClientGame *game, const std::function<void(Ship *)> &deployMarker)
{
   Ship *ship = controlledShip(game);
   if(!ship)
      return;
   Point scale, centre;
   getViewTransform(game, scale, centre);
   const F32 width = game->getCanvas()->getWidth(), height = game->getCanvas()->getHeight();
   // Doubled because computePlayerVisArea gives half extents, while drawStars and renderObjects
   // expect the full size.
   const Point visible = ship->computePlayerVisArea() * 2;

   DrawBackend *backend = getDrawBackend();
   backend->pushMatrix();
   // The steps act on a world point from last to first: subtract the centre, scale, then move to
   // the canvas middle. With centre x 1000, scale 0.5 and width 800, world x 1200 lands at 200 *
   // 0.5 + 400 = 500.
   backend->translate(width / 2, height / 2);
   backend->scale(scale.x, scale.y);
   backend->translate(-centre.x, -centre.y);

   GameSettings *settings = game->getSettings();
   drawStars(1, centre, visible, settings ? settings->getIniSettings()->starsInDistance : true);
   renderObjects(game, centre, visible, false);
   // Called before popMatrix, so the marker can use world coordinates, and after the objects, so
   // it lies over them.
   if(deployMarker)
      deployMarker(ship);

   backend->popMatrix();
}

void GameView::renderCommander(ClientGame *game)
{
   Ship *ship = controlledShip(game);
   if(!ship)
      return;
   Point scale, centre;
   getViewTransform(game, scale, centre);
   const F32 width = game->getCanvas()->getWidth(), height = game->getCanvas()->getHeight();
   const F32 f = game->getCommanderZoomFraction();
   // Derived from the blended scale, because the ship's own visible area no longer describes what
   // the canvas shows: 800 pixels at scale 0.5 cover 1600 units.
   const Point visible(width / scale.x, height / scale.y);

   DrawBackend *backend = getDrawBackend();
   backend->pushMatrix();
   backend->translate(width / 2, height / 2);
   backend->scale(scale.x, scale.y);
   backend->translate(-centre.x, -centre.y);

   GameSettings *settings = game->getSettings();
   // The stars fade out as the map opens and are skipped once they would be nearly black.
   if(f < 0.95f)
      drawStars(1 - f, centre, visible, settings ? settings->getIniSettings()->starsInDistance : true);

   // What the player and, in a team game, the team's ships see, in the team's colour.
   GameType *gameType = getGameType(game);
   Vector<DatabaseObject *> ships;
   if(GridDatabase *database = game->getGameObjDatabase())
      database->findObjects(isShipType, ships);
   // These areas are drawn before renderObjects so that they lie beneath the objects. The player's
   // own ship passes the test in any game type; another ship needs a team game and the same team.
   for(DatabaseObject *object : ships) {
      Ship *other = dynamic_cast<Ship *>(object);
      if(!other || (other != ship && !(gameType && gameType->isTeamGame() && other->getTeam() == ship->getTeam())))
         continue;
      // White remains when the ship's team number is not a valid team index.
      Color color(1, 1, 1);
      if(game->isTeamIndex(other->getTeam()))
         color = game->getTeam(other->getTeam())->getColor();
      const Point pos = other->getRenderPos(), vis = other->computePlayerVisArea();
      // Grows with the zoom, so the areas rise from black to 35 percent of the team colour instead
      // of appearing at once.
      const F32 dim = 0.35f * f;
      setColor(Color(color.r * dim, color.g * dim, color.b * dim), 1);
      getDrawBackend()->begin(PrimitiveMode::Quads);
      emitVertex(pos.x - vis.x, pos.y - vis.y);
      emitVertex(pos.x + vis.x, pos.y - vis.y);
      emitVertex(pos.x + vis.x, pos.y + vis.y);
      emitVertex(pos.x - vis.x, pos.y + vis.y);
      getDrawBackend()->end();
   }

   renderObjects(game, centre, visible, true);
   backend->popMatrix();
}

}  // namespace Orv
