/*
 * Holds a polygon wall while it is edited and converts it from and to a line of level text.
 * Changes to its points or its selection are passed both to the parent class and to the
 * WallSegmentManager of the wall's database, if there is one. The manager knows the wall by its
 * serial id.
 */
#include "objects/walls/PolyWall.h"

#include "core/Canvas.h"
#include "core/EditorScreenState.h"
#include "core/Game.h"
#include "core/GameSettings.h"
#include "core/LevelClassRegistry.h"
#include "net/Log.h"
#include "objects/walls/WallSegmentManager.h"

#include "net/platform/Platform.h"

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(PolyWall, GameGroupMask, 0)

PolyWall::PolyWall()
{
   setObjectTypeNumber(PolyWallType);
}

// PxObject is a virtual base, so this constructor has to copy it itself; without the entry the
// copy would start with a default PxObject.
PolyWall::PolyWall(const PolyWall &other) : PxObject(other), EditorPolygon(other) {}

EditorObject *PolyWall::clone() const
{
   return new PolyWall(*this);
}

bool PolyWall::processArguments(S32 argc, const char **argv, Game *game)
{
   // Seven words are the keyword and three x y pairs, the smallest polygon.
   if(argc < 7)
      return false;
   S32 first = 1;
   // compareIgnoringCase returns 0 on a match. The points then start at word 2, after the width,
   // instead of word 1.
   if(!compareIgnoringCase(argv[0], "BarrierMakerS")) {
      logMessage(LogLevelError, "BarrierMakerS has been deprecated.  Please use PolyWall instead.");
      first = 2;
   }
   readGeom(argc, argv, first, game->getGridSize());
   return true;
}

std::string PolyWall::toLevelCode(F32 gridSize) const
{
   // The keyword is the registered class name, so a wall read as BarrierMakerS is written back as
   // PolyWall.
   return std::string(getNetClassRep()->getClassName()) + " " + geomToString(gridSize);
}

S32 PolyWall::getDrawOrder()
{
   return -1;
}

void PolyWall::onGeomChanged()
{
   if(WallSegmentManager *manager = WallSegmentManager::of(getDatabase()))
      manager->onWallGeomChanged(getDatabase(), this, isSelected(), getSerialId(),
                                 getEditorScreenState()->isBatchUpdating());
   Parent::onGeomChanged();
}

void PolyWall::setSelected(bool selected)
{
   // The parent stores the flag first; the manager is then told separately because it keeps the
   // wall's segments itself.
   Parent::setSelected(selected);
   if(WallSegmentManager *manager = WallSegmentManager::of(getDatabase()))
      manager->setSelected(getSerialId(), selected);
}

void PolyWall::renderDockIcon()
{
   Canvas *canvas = getCanvas();
   canvas->setColor(Color(0.5f, 0.5f, 1.0f), 1);
   if(const std::vector<Point> *fill = mGeometry->getFill())
      canvas->drawPointVector(*fill, DrawMode::Triangles);
   // The default settings supply the colour when the wall is in no game or the game has no
   // settings.
   Color outline = IniSettings().wallOutlineColor;
   if(Game *game = getGame())
      if(GameSettings *settings = game->getSettings())
         outline = settings->getIniSettings()->wallOutlineColor;
   canvas->setColor(outline, 1);
   if(const std::vector<Point> *points = mGeometry->getOutline())
      canvas->drawPointVector(*points, DrawMode::LineLoop);
}

const char *PolyWall::getEditorHelpString()
{
   return "Polygonal wall item lets you be creative with your wall design.";
}
const char *PolyWall::getPrettyNamePlural() { return "PolyWalls"; }
const char *PolyWall::getOnDockName() { return "PolyWall"; }
const char *PolyWall::getOnScreenName() { return "PolyWall"; }

F32 PolyWall::getEditorRadius(F32 scale)
{
   (void)scale;
   return 5;
}

}  // namespace Orv
