/*
 * Runs the cycle of a collectable item: visible, collected, hidden while a timer runs, visible
 * again. On the server, collide asks the derived class's pickup, which both decides and applies
 * the effect; success hides the item and starts the timer, and idle ends the wait and calls
 * collide again for ships already there. Clients follow through two flags in each update, one for
 * visibility and one for the sound. The repair and energy items add only their effect, their looks
 * and their names.
 */
#include "objects/items/PickupItem.h"

#include "core/Canvas.h"
#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/LevelClassRegistry.h"
#include "core/SoundSink.h"
#include "core/StringUtils.h"
#include "net/BitStream.h"
#include "objects/items/PickupItemDrawing.h"
#include "objects/ship/Ship.h"

#include <algorithm>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_LEVEL_CLASS(RepairItem, GameGroupMask, 0)
ORV_IMPLEMENT_LEVEL_CLASS(EnergyItem, GameGroupMask, 0)

// ---- PickupItem ----------------------------------------------------------------------------------

PickupItem::PickupItem(const Point &pos, F32 radius) : Item(pos, radius)
{
   mNetFlags.set(Ghostable);
}

// Only the delay is taken over. A copy of a collected item starts visible with a fresh timer, so
// it can be picked up at once.
PickupItem::PickupItem(const PickupItem &other)
   : PxObject(other), Item(other), mIsVisible(true), mRepopTimer(), mRepopDelay(other.mRepopDelay)
{
}

void PickupItem::onClientPickup()
{
   getSoundSink()->playEffect(SoundProfile::ShipHeal, getPos());
}

bool PickupItem::collide(GameObject *other)
{
   if(!mIsVisible || isGhost() || !isShipType(other->getObjectTypeNumber()))
      return false;
   Ship *ship = dynamic_cast<Ship *>(other);
   // A refusal leaves the item visible and the timer untouched, so the next ship can still have
   // it.
   if(!ship || !pickup(ship))
      return false;
   markDirty(PickupMask);
   // The delay is in seconds and the timer in milliseconds: the default 20 becomes 20000.
   mRepopTimer.reset(U32(mRepopDelay) * 1000);
   mIsVisible = false;
   return false;
}

void PickupItem::idle(IdleCallPath path)
{
   // The order counts: the timer advances only in the server's main loop and only while the item
   // is hidden.
   if(path != ServerIdleMainLoop || mIsVisible || !mRepopTimer.update(mCurrentMove.time))
      return;
   // writeUpdate does not test this bit itself; marking it gets an update sent, and the visibility
   // flag in it tells the client.
   markDirty(RespawnMask);
   mIsVisible = true;

   // A ship waiting on the spot takes it at once; the first to take it hides it again.
   Game *game = getGame();
   if(!game)
      return;
   // A ship that refuses, such as an undamaged one at a repair item, leaves the item visible and
   // the loop goes on to the next player.
   for(S32 i = 0; i < game->getClientCount() && mIsVisible; i++) {
      ClientRecord *player = game->getClientInfoByIndex(i);
      Ship *ship = player ? dynamic_cast<Ship *>(player->getShip()) : nullptr;
      // A wreck (collisions off until it is removed) takes nothing, as in flight.
      if(!ship || ship->hasExploded() || !ship->isCollisionEnabled())
         continue;
      Point centre;
      F32 radius;
      // The result of collide is always false, so a successful pick-up shows only in mIsVisible,
      // which ends the loop.
      if(ship->getCollisionCircle(MoveObject::ActualState, centre, radius) &&
         collisionShapeOverlapsCircle(centre, radius))
         collide(ship);
   }
}

U32 PickupItem::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   U32 retMask = Parent::writeUpdate(connection, updateMask, stream, update);
   // Written whatever the mask says, since readUpdate reads both flags each time.
   stream->writeFlag(mIsVisible);
   // A full mask is a new ghost's: it never sounds a pick-up.
   stream->writeFlag((updateMask & PickupMask) && updateMask != 0xFFFFFFFFu);
   return retMask;
}

void PickupItem::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   Parent::readUpdate(connection, stream, update);
   mIsVisible = stream->readFlag();
   // The flag is read first so that its bit is consumed in any case; a stream that has become
   // invalid then plays no sound.
   if(stream->readFlag() && stream->isValid())
      onClientPickup();
}

bool PickupItem::processArguments(S32 argc, const char **argv, Game *game)
{
   if(argc < 2 || !Parent::processArguments(argc, argv, game))
      return false;
   // Two words leave the delay as it is. A third word that is no number reads as 0, which means
   // never.
   if(argc == 3)
      setRepopDelay(std::atoi(argv[2]));
   return true;
}

std::string PickupItem::toLevelCode(F32 gridSize) const
{
   // "0" stands for "never": a level written without it would read back the default 20 s.
   return Parent::toLevelCode(gridSize) + " " + intToString(mRepopDelay);
}

std::string PickupItem::getAttributeString()
{
   if(mRepopDelay == 0)
      return "Regen: None";
   // A delay of 1 gives "1 sec", 20 gives "20 secs".
   return "Regen: " + intToString(mRepopDelay) + " sec" + (mRepopDelay != 1 ? "s" : "");
}

const char *PickupItem::getInstructionMsg()
{
   return "Press Enter to change regen time";
}

// ---- RepairItem ----------------------------------------------------------------------------------

RepairItem::RepairItem(const Point &pos) : PickupItem(pos, PickupRadius)
{
   setObjectTypeNumber(RepairItemType);
}

// PxObject is a virtual base, so the most derived class must hand it the source object; otherwise
// it would be default-constructed.
RepairItem::RepairItem(const RepairItem &other) : PxObject(other), PickupItem(other) {}

EditorObject *RepairItem::clone() const
{
   return new RepairItem(*this);
}

bool RepairItem::pickup(Ship *ship)
{
   if(ship->getHealth() >= 1)
      return false;
   DamageInfo heal;
   // A negative amount heals, so the repair goes through the ship's ordinary damage path.
   heal.amount = -0.5f;
   heal.selfDamageFactor = 1;
   heal.kind = DamageInfo::PointDamage;
   heal.source = this;
   ship->damageObject(&heal);
   return true;
}

void RepairItem::renderItem(const Point &pos)
{
   if(mIsVisible)
      getCanvas()->paint(RepairItemDrawing{pos, false});
}

void RepairItem::renderDockIcon()
{
   getCanvas()->paint(RepairItemDrawing{getPos(), true});
}

F32 RepairItem::getEditorRadius(F32 scale)
{
   return scale * 18 + 5;
}

S32 RepairItem::getDockRadius()
{
   return 11;
}

const char *RepairItem::getEditorHelpString()
{
   return "Repairs damage to ships. [B]";
}
const char *RepairItem::getPrettyNamePlural()
{
   return "Repair Items";
}
const char *RepairItem::getOnDockName()
{
   return "Repair";
}
const char *RepairItem::getOnScreenName()
{
   return "Repair";
}

// ---- EnergyItem ----------------------------------------------------------------------------------

EnergyItem::EnergyItem(const Point &pos) : PickupItem(pos, PickupRadius)
{
   setObjectTypeNumber(EnergyItemType);
}

EnergyItem::EnergyItem(const EnergyItem &other) : PxObject(other), PickupItem(other) {}

EditorObject *EnergyItem::clone() const
{
   return new EnergyItem(*this);
}

bool EnergyItem::pickup(Ship *ship)
{
   // Energy is a whole number, so only a full ship is refused; one missing a single unit still
   // uses up the item.
   if(ship->getEnergy() > Ship::EnergyMax - 1)
      return false;
   // From 30000 the ship gets to 80000; from 70000 the sum of 120000 is cut to the maximum.
   ship->setEnergy(std::clamp(ship->getEnergy() + EnergyBoost, 0, Ship::EnergyMax));
   return true;
}

void EnergyItem::renderItem(const Point &pos)
{
   if(mIsVisible)
      getCanvas()->paint(EnergyItemDrawing{pos});
}

void EnergyItem::renderDockIcon()
{
   // Unlike renderItem, this draws without asking whether the item is visible.
   getCanvas()->paint(EnergyItemDrawing{getPos()});
}

const char *EnergyItem::getEditorHelpString()
{
   return "Restores energy to ships";
}
const char *EnergyItem::getPrettyNamePlural()
{
   return "Energy Items";
}
const char *EnergyItem::getOnDockName()
{
   return "Energy";
}
const char *EnergyItem::getOnScreenName()
{
   return "Energy";
}

bool PickupItem::createAttributeMenu(EditorAttributeList &items)
{
   // The list holds one entry, which startEditingAttrs fills and doneEditingAttrs reads back as
   // items[0].
   items = {EditorAttribute::counter("Regen Time:", 1, 0, 100, "secs", "No regen",
                                     "Time for this item to reappear after it has been picked up")};
   return true;
}

void PickupItem::startEditingAttrs(EditorAttributeList &items)
{
   if(!items.empty())
      items[0].value = mRepopDelay;
}

void PickupItem::doneEditingAttrs(const EditorAttributeList &items)
{
   if(!items.empty())
      setRepopDelay(items[0].value);
}

}  // namespace Orv
