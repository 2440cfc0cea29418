/*
 * Supplies the fixed geometry of the editor's template column and answers what the mouse touches
 * there. It is plain arithmetic on the arguments with no stored state, so the caller passes the
 * present positions and outlines with each call.
 */
#include "editor/EditorDock.h"

#include "core/geom/GeomUtils.h"

#include <cmath>

namespace Orv {

std::vector<DockSlot> EditorDock::layout(int canvasWidth, GameTypeId gameType)
{
   // For a canvas 800 wide this is 800 - 15 - 25 = 760, the middle of a column reaching from 735
   // to 785.
   const float x = float(canvasWidth - HorizMargin - Width / 2);
   const char *flagRow = gameType == GameTypeId::SoccerGame ? "SoccerBallItem"
      : gameType == GameTypeId::CoreGame                    ? "CoreItem"
                                                            : "FlagItem";
   const char *goalRow = gameType == GameTypeId::NexusGame ? "NexusObject" : "GoalZone";
   return {
      {"RepairItem", Point(x, 35)},
      {"Spawn", Point(x, 70)},
      {"ForceFieldProjector", Point(x, 105)},
      {"Turret", Point(x, 140)},
      {"Teleporter", Point(x, 175)},
      {"SpeedZone", Point(x, 210)},
      {"TextItem", Point(x, 245)},
      {flagRow, Point(x, 280)},
      {"FlagSpawn", Point(x, 315)},
      {"Mine", Point(x - 10, 350)},
      {"SpyBug", Point(x + 10, 350)},
      {"Asteroid", Point(x - 10, 385)},
      {"AsteroidSpawn", Point(x + 10, 385)},
      {"TestItem", Point(x - 10, 420)},
      {"ResourceItem", Point(x + 10, 420)},
      {"LoadoutZone", Point(x, 445)},
      {goalRow, Point(x, 470)},
      {"PolyWall", Point(x, 495)},
   };
}

bool EditorDock::isMouseOnDock(const Point &mouse, int canvasWidth, int canvasHeight)
{
   return mouse.x >= canvasWidth - HorizMargin - Width && mouse.x <= canvasWidth - HorizMargin &&
      mouse.y >= VertMargin && mouse.y <= canvasHeight - VertMargin;
}

int EditorDock::findHit(const Point &mouse, const std::vector<Point> &positions,
                        const std::vector<std::vector<Point>> &outlines)
{
   // The pairs standing at x - 10 and x + 10 are 20 apart, so with a reach of less than 9 to each
   // side the mouse cannot hit both.
   for(int i = int(positions.size()) - 1; i >= 0; i--)
      if(std::fabs(mouse.x - positions[i].x) < HitDistance && std::fabs(mouse.y - positions[i].y) < HitDistance)
         return i;
   // Tried only when no position was near enough. Both lists share their indexes, and the size
   // check passes over templates given an empty outline.
   for(size_t i = 0; i < outlines.size(); i++)
      if(outlines[i].size() >= 3 && polygonContainsPoint(outlines[i], mouse))
         return int(i);
   return -1;
}

}  // namespace Orv
