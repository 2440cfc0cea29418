/*
 * Holds a line wall while it is edited: a polyline, its width and the segment ends derived from
 * both. A change of points runs through onGeomChanged, which refreshes those ends, lets the
 * WallSegmentManager rebuild the segments and then updates the extent. The solid shape stays with
 * the manager, so the wall itself offers no collision polygon.
 */
#include "objects/walls/WallItem.h"

#include "core/EditorScreenState.h"
#include "core/Game.h"
#include "core/StringUtils.h"
#include "objects/walls/Barrier.h"
#include "objects/walls/WallSegmentManager.h"

#include <algorithm>
#include <cstdlib>

namespace Orv {

WallItem::WallItem()
{
   setObjectTypeNumber(WallItemType);
   mWidth = DefaultWidth;
   setGhostable(false);   // walls reach clients as wall records
}

WallItem::WallItem(const WallItem &other)
   : PxObject(other), LineItem(other), mExtendedEndPoints(other.mExtendedEndPoints)
{
}

EditorObject *WallItem::clone() const
{
   return new WallItem(*this);
}

bool WallItem::processArguments(S32 argc, const char **argv, Game *game)
{
   // Six words are the keyword, the width and two points, the shortest line.
   if(argc < 6)
      return false;
   // atoi gives 0 for a word that is no number, and setWidth raises that to 1.
   setWidth(atoi(argv[1]));
   readGeom(argc, argv, 2, game->getGridSize());
   return true;
}

std::string WallItem::toLevelCode(F32 gridSize) const
{
   return "BarrierMaker " + intToString(mWidth) + " " + geomToString(gridSize);
}

void WallItem::setWidth(S32 width)
{
   // The casts give std::clamp three arguments of one type, which it needs to compile. A width of
   // 3000 becomes 2500. The extended end points keep the old width until computeExtendedEndPoints
   // runs again.
   mWidth = std::clamp(width, S32(MinWallWidth), S32(MaxWallWidth));
}

void WallItem::computeExtendedEndPoints()
{
   std::vector<Point> points;
   for(S32 i = 0; i < getVertCount(); i++)
      points.push_back(getVert(i));
   mExtendedEndPoints = constructBarrierEndPoints(points, F32(mWidth));
}

Rect WallItem::calcExtents() const
{
   // Bounds taken from the points alone would leave out the wall's thickness.
   return getExtent();
}

bool WallItem::getCollisionPoly(std::vector<Point> &polyPoints) const
{
   (void)polyPoints;
   return false;
}

void WallItem::onGeomChanged()
{
   // The end points come first so that they match the new points when the manager is called.
   computeExtendedEndPoints();
   if(WallSegmentManager *manager = WallSegmentManager::of(getDatabase()))
      manager->onWallGeomChanged(getDatabase(), this, isSelected(), getSerialId(),
                                 getEditorScreenState()->isBatchUpdating());
   updateExtentInDatabase();
}

void WallItem::setSelected(bool selected)
{
   Parent::setSelected(selected);
   if(WallSegmentManager *manager = WallSegmentManager::of(getDatabase()))
      manager->setSelected(getSerialId(), selected);
}

const char *WallItem::getEditorHelpString() { return "Walls define the general form of your level."; }
const char *WallItem::getPrettyNamePlural() { return "Walls"; }
const char *WallItem::getOnDockName() { return "Wall"; }
const char *WallItem::getOnScreenName() { return "Wall"; }
const char *WallItem::getInstructionMsg() { return "[+] and [-] to change"; }
std::string WallItem::getAttributeString() { return "Width: " + intToString(mWidth); }

F32 WallItem::getEditorRadius(F32 scale)
{
   (void)scale;
   return 5;
}

}  // namespace Orv
