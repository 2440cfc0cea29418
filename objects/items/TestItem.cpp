/*
 * Implements two drifting items that turn damage into a push and keep no health. The test item
 * adds little beyond its size and looks. The resource item also has a carrying cycle: collide
 * mounts it on a suitable ship on the server, and onItemDropped gives it the carrier's position
 * and a faster velocity before the ordinary drop. In collide, true lets the two bounce and false
 * lets them pass through each other.
 */
#include "objects/items/TestItem.h"

#include "core/Canvas.h"
#include "core/ItemCarrier.h"
#include "core/LevelClassRegistry.h"
#include "objects/items/TestItemDrawing.h"
#include "objects/ship/Ship.h"

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(TestItem, GameGroupMask, 0)
ORV_IMPLEMENT_LEVEL_CLASS(ResourceItem, GameGroupMask, 0)

// ---- TestItem ------------------------------------------------------------------------------------

TestItem::TestItem() : MoveItem(Point(), true, TestItemRadius, TestItemMass)
{
   setObjectTypeNumber(TestItemType);
   setGhostable(true);
}

TestItem::TestItem(const TestItem &other) : PxObject(other), MoveItem(other) {}

EditorObject *TestItem::clone() const
{
   return new TestItem(*this);
}

void TestItem::damageObject(DamageInfo *info)
{
   applyDamageImpulse(info);
}

void TestItem::renderItem(const Point &pos)
{
   getCanvas()->paint(TestItemDrawing{pos, F32(TestItemRadius)});
}

void TestItem::renderDockIcon()
{
   // The icon uses a fixed radius of 8, as the real 60 is meant for the level.
   getCanvas()->paint(TestItemDrawing{getPos(), 8});
}

F32 TestItem::getEditorRadius(F32 scale)
{
   // With the radius of 60, a scale of 0.5 gives 30.
   return mRadius * scale;
}

const char *TestItem::getEditorHelpString() { return "Bouncy object that floats around and gets in the way."; }
const char *TestItem::getPrettyNamePlural() { return "TestItems"; }
const char *TestItem::getOnDockName() { return "Test"; }
const char *TestItem::getOnScreenName() { return "TestItem"; }

// ---- ResourceItem --------------------------------------------------------------------------------

ResourceItem::ResourceItem() : MoveItem(Point(), true, ResourceItemRadius, ResourceItemMass)
{
   setObjectTypeNumber(ResourceItemType);
   setGhostable(true);
}

ResourceItem::ResourceItem(const ResourceItem &other) : PxObject(other), MoveItem(other) {}

EditorObject *ResourceItem::clone() const
{
   return new ResourceItem(*this);
}

bool ResourceItem::collide(GameObject *other)
{
   if(isMounted())
      return false;
   // Tested before the drop timer, so a freshly dropped item still bounces off everything that is
   // not a ship.
   if(!isShipType(other->getObjectTypeNumber()))
      return true;
   // While the timer runs, ships pass through the item; without this the ship that dropped it
   // could take it straight back.
   if(getDropTimer().getCurrent() > 0)
      return false;
   Ship *ship = other->asShip();
   if(!ship || ship->hasExploded())
      return false;
   if(!ship->hasModule(ShipModule::ModuleEngineer) || ship->isCarryingItem(ResourceItemType))
      return true;
   // A client's ghost mounts nothing itself but also returns false, so it does not bounce off a
   // ship that is entitled to take it.
   if(!isGhost())
      MoveItem::mountToShip(ship);
   return false;
}

void ResourceItem::damageObject(DamageInfo *info)
{
   applyDamageImpulse(info);
}

void dropAtCarrierSpeed(MoveItem *item)
{
   ItemCarrier *carrier = item->getMount();
   // An item without a carrier, or a ghost, keeps its position and velocity.
   if(!item->isGhost() && carrier) {
      item->setActualPos(carrier->getActualPos());
      // A carrier moving at 200 releases the item at 300, so it flies ahead of the ship.
      item->setActualVel(carrier->getActualVel() * ResourceItem::DropSpeedFactor);
   }
}

void ResourceItem::onItemDropped()
{
   // Must come before the parent's drop, because the carrier is needed here and the drop ends the
   // mount.
   dropAtCarrierSpeed(this);
   Parent::onItemDropped();
}

void ResourceItem::renderItem(const Point &pos)
{
   getCanvas()->paint(ResourceItemDrawing{pos, 1});
}

void ResourceItem::renderDockIcon()
{
   getCanvas()->paint(ResourceItemDrawing{getPos(), 0.4f});
}

const char *ResourceItem::getEditorHelpString()
{
   return "Small bouncy object; capture one to activate Engineer module";
}
const char *ResourceItem::getPrettyNamePlural() { return "Resource Items"; }
const char *ResourceItem::getOnDockName() { return "Res."; }
const char *ResourceItem::getOnScreenName() { return "ResourceItem"; }

}  // namespace Orv
