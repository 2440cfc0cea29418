/*
 * Keeps the flags a ship has collected as a number on one mounted item, so that a pick-up raises
 * the number instead of mounting another flag. The server changes the number, writeUpdate and
 * readUpdate carry it to the clients, and renderItem draws it beside the ship. Both ways of losing
 * flags go through dropFlags, which needs the carrier to be still mounted.
 */
#include "gametypes/NexusFlagItem.h"

#include "core/Canvas.h"
#include "core/ClientRecord.h"
#include "core/Game.h"
#include "gametypes/FlagRules.h"
#include "gametypes/NexusGameType.h"
#include "net/BitStream.h"
#include "objects/ship/Ship.h"

namespace Orv {

using namespace Wexor;

WEXOR_IMPLEMENT_CLASS(NexusFlagItem, GameGroupMask, ObjectType, 0)

NexusFlagItem::NexusFlagItem(const Point &pos, const Point &vel) : FlagItem(pos, true, FlagRadius, NexusFlagMass)
{
   mMoveState[ActualState].vel = vel;
   mMoveState[RenderState].vel = vel;
}

void NexusFlagItem::setFlagCount(U32 count)
{
   mFlagCount = count;
   markDirty(FlagCountMask);
}

void NexusFlagItem::dropFlags(U32 count)
{
   ItemCarrier *carrier = getMount();
   if(isGhost() || !isMounted() || !carrier)
      return;
   if(NexusGameType *nexus = dynamic_cast<NexusGameType *>(getGameType(getGame())))
      for(U32 i = 0; i < count; i++)
         nexus->spawnThrownFlag(carrier->getActualPos(), carrier->getActualVel());
   setFlagCount(0);
}

void NexusFlagItem::dismount()
{
   if(isGhost()) {
      MoveItem::dismount();
      return;
   }
   // The ship's own flag and the collected ones are thrown; the counter leaves with the ship.
   if(ItemCarrier *carrier = getMount()) {
      // The statistics loop runs before dropFlags, which sets the count to 0. With 3 collected
      // flags it runs for i = 0 to 3, four drops, matching the mFlagCount + 1 flags thrown.
      if(ClientRecord *player = playerOf(carrier))
         for(U32 i = 0; i <= mFlagCount; i++)
            player->getStatistics()->addFlagDrop();
      dropFlags(mFlagCount + 1);
   }
   MoveItem::dismount();
   removeFromDatabase();
   deleteObject(0);
}

void NexusFlagItem::onItemDropped()
{
   if(isGhost()) {
      MoveItem::onItemDropped();
      return;
   }
   Game *game = getGame();
   // The game type is told first because its message reads the count, which dropFlags then clears.
   if(GameRules *rules = game ? game->getGameType() : nullptr)
      if(ItemCarrier *carrier = getMount())
         rules->itemDropped(carrier, this);
   dropFlags(mFlagCount);
}

U32 NexusFlagItem::writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream, GhostUpdate &update)
{
   if(stream->writeFlag(updateMask & FlagCountMask))
      stream->writeInt(mFlagCount, 32);
   return Parent::writeUpdate(connection, updateMask, stream, update);
}

void NexusFlagItem::readUpdate(GhostConnection *connection, BitStream *stream, GhostUpdate &update)
{
   // The order mirrors writeUpdate: the flag bit, the count if the bit is set, then the parent's
   // data.
   if(stream->readFlag())
      mFlagCount = stream->readInt(32);
   Parent::readUpdate(connection, stream, update);
}

void NexusFlagItem::renderItem(const Point &pos)
{
   Ship *carrier = dynamic_cast<Ship *>(getMount());
   if(carrier && carrier->isModulePrimaryActive(ShipModule::ModuleCloak))
      return;
   Parent::renderItem(pos);
   if(!isMounted() || mFlagCount == 0)
      return;
   Color color(1, 1, 1);
   // Tested from the highest limit down: 9 stays white, 10 is green, 20 yellow and 40 light red.
   if(mFlagCount >= 40)
      color = Color(1, 0.5f, 0.5f);
   else if(mFlagCount >= 20)
      color = Color(1, 1, 0);
   else if(mFlagCount >= 10)
      color = Color(0, 1, 0);
   Canvas *canvas = getCanvas();
   canvas->setColor(color, 1);
   canvas->drawString(pos.x + 10, pos.y - 46, 12, std::to_string(mFlagCount));
}

}  // namespace Orv
