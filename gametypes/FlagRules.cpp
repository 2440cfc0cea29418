/*
 * Answers shared questions about flags, such as who carries one, which may be taken or placed and
 * which a connection should see, and finds ships for players. Most helpers accept null and answer
 * with null or false, so their results can be chained: getFlagToPlace picks the carried flag, and
 * placeFlagInZone then moves it without further checks. The functions keep no state of their own;
 * callers pass in the flag and zone lists.
 */
#include "gametypes/FlagRules.h"

#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "gametypes/GameType.h"
#include "objects/items/FlagItem.h"
#include "objects/ship/Ship.h"
#include "objects/zones/GoalZone.h"

namespace Orv {

using namespace Wexor;

FlagItem *asFlagItem(GameObject *object)
{
   return dynamic_cast<FlagItem *>(object);
}

Ship *flagCarrier(FlagItem *flag)
{
   // The cast also gives null when the flag is mounted on something other than a ship.
   return flag && flag->isMounted() ? dynamic_cast<Ship *>(flag->getMount()) : nullptr;
}

bool isFlagCarriedByTeam(const std::vector<SafePtr<GameObject>> &flags, S32 team)
{
   for(const SafePtr<GameObject> &entry : flags)
      if(Ship *carrier = flagCarrier(asFlagItem(entry.getPointer())))
         if(carrier->getTeam() == team)
            return true;
   return false;
}

bool isFlagInZone(const std::vector<SafePtr<GameObject>> &flags, const GoalZone *zone)
{
   for(const SafePtr<GameObject> &entry : flags)
      if(FlagItem *flag = asFlagItem(entry.getPointer()))
         if(zone && flag->getZone() == zone)
            return true;
   return false;
}

FlagItem *getFlagToTake(Ship *ship, GameObject *flagObject)
{
   FlagItem *flag = asFlagItem(flagObject);
   // carryingFlag gives -1 for a ship without a flag, so a ship can hold one flag at a time under
   // this rule.
   if(!ship || !flag || ship->carryingFlag() != -1)
      return nullptr;
   // A flag of team -1 is open to every team; another flag can be taken only by a ship of its own
   // team.
   if(flag->getTeam() != -1 && flag->getTeam() != ship->getTeam())
      return nullptr;
   GoalZone *zone = flag->getZone();
   // A flag already in the ship's own zone stays there, otherwise a team could pick up what it has
   // just placed.
   if(zone && zone->getTeam() == ship->getTeam())
      return nullptr;
   return ship->getClientInfo() ? flag : nullptr;
}

FlagItem *getFlagToPlace(Ship *ship, GoalZone *zone, const std::vector<SafePtr<GameObject>> &flags)
{
   if(!ship || !zone || zone->getTeam() != ship->getTeam() || isFlagInZone(flags, zone))
      return nullptr;
   S32 index = ship->carryingFlag();
   // The index points into the ship's mounted items, so a negative one has to be refused before
   // the lookup below.
   if(index < 0 || !ship->getClientInfo())
      return nullptr;
   return asFlagItem(ship->getMountedItems()[size_t(index)].getPointer());
}

void placeFlagInZone(FlagItem *flag, GoalZone *zone)
{
   // The item-level dismount: placing a flag is not a drop.
   flag->MoveItem::dismount();
   // The zone is set after the dismount, so the flag is off its ship before it belongs to the
   // zone. Both pointers must be non-null.
   flag->setZone(zone);
   const Rect &extent = zone->getExtent();
   flag->setActualPos(Point((extent.min.x + extent.max.x) / 2, (extent.min.y + extent.max.y) / 2));
}

ClientRecord *playerOf(ItemCarrier *ship)
{
   Ship *s = dynamic_cast<Ship *>(ship);
   return s ? s->getClientInfo() : nullptr;
}

void scopeFlagForTeam(FlagItem *flag, GhostConnection *connection, S32 scopeTeam, bool zonesShow)
{
   if(!flag || !connection)
      return;
   // These flags are shown whatever the team. Elsewhere a flag is put in scope only while a ship
   // of scopeTeam carries it, and the carrier goes with it.
   if(flag->isAtHome() || (zonesShow && flag->getZone())) {
      connection->markInScope(flag);
      return;
   }
   Ship *carrier = flagCarrier(flag);
   if(carrier && carrier->getTeam() == scopeTeam) {
      connection->markInScope(flag);
      connection->markInScope(carrier);
   }
}

void scopeFlagsAround(const std::vector<SafePtr<GameObject>> &flags, GameObject *object, ClientRecord *player)
{
   GameConnectionBase *connection = player ? player->getConnection() : nullptr;
   if(!object || !connection)
      return;
   // The team comes from the object being viewed, not from the player's record.
   for(const SafePtr<GameObject> &entry : flags)
      scopeFlagForTeam(asFlagItem(entry.getPointer()), connection, object->getTeam(), true);
}

void addGoalZone(GoalZoneList &zones, GameObject *zone)
{
   if(GoalZone *goal = dynamic_cast<GoalZone *>(zone))
      zones.emplace_back(goal);
}

void sendTouchdownToClients(Game *game, U32 soundIndex, S32 team, const char *format,
                            const std::vector<StringTableEntry> &arguments)
{
   StringTableEntry text(format);
   // The null test sits in the loop condition, so without a game nothing is sent. Clients without
   // a connection are skipped.
   for(S32 i = 0; game && i < game->getClientCount(); i++)
      if(GameConnectionBase *connection = game->getClientInfoByIndex(i)->getConnection())
         connection->sendTouchdownScored(soundIndex, team, text, arguments);
}

Ship *findPlayerShip(Game *game, const StringTableEntry &playerName)
{
   if(!game)
      return nullptr;
   Vector<DatabaseObject *> ships;
   game->getGameObjDatabase()->findObjects(isShipType, ships);
   for(DatabaseObject *object : ships) {
      Ship *ship = dynamic_cast<Ship *>(object);
      ClientRecord *owner = ship ? ship->getClientInfo() : nullptr;
      // Ships without a player are passed over, and the first match is returned.
      if(owner && owner->getName() == playerName)
         return ship;
   }
   return nullptr;
}

GameObject *getLocalControlObject(const GameType *gameType)
{
   GameConnectionBase *connection =
      gameType ? dynamic_cast<GameConnectionBase *>(gameType->getOwningConnection()) : nullptr;
   return connection ? connection->getControlObject() : nullptr;
}

Ship *getLocalShip(const GameType *gameType)
{
   // The result is null both when nothing is controlled and when the controlled object is not a
   // ship.
   return dynamic_cast<Ship *>(getLocalControlObject(gameType));
}

}  // namespace Orv
