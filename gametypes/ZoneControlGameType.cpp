/*
 * Runs a game in which a flag is carried from zone to zone and each zone it enters goes over to
 * the carrier's team. shipTouchFlag mounts the flag, and shipTouchZone captures a zone and resets
 * the field once one team owns them all. mFlagTeam holds the team that carries the flag, or -1 for
 * nobody. The server changes it on pickup, drop and touchdown and sends it with s2cSetFlagTeam,
 * since the clients' overlay picks its arrows by it; onGhostConfirmed gives it to clients that
 * join later.
 */
#include "gametypes/ZoneControlGameType.h"

#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/LevelClassRegistry.h"
#include "objects/items/FlagItem.h"
#include "objects/ship/Ship.h"
#include "objects/zones/GoalZone.h"

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_GAME_RULES_CLASS(ZoneControlGameType, false)

ZoneControlGameType::ZoneControlGameType() : GameType(DefaultWinningScore) {}

ZoneControlGameType::~ZoneControlGameType() = default;

GameTypeId ZoneControlGameType::getGameTypeId() const
{
   return GameTypeId::ZoneControlGame;
}

const char *ZoneControlGameType::getShortName() const
{
   return "ZC";
}

const char *ZoneControlGameType::getInstructionString() const
{
   return "Capture all the zones by carrying the flag into them! ";
}

bool ZoneControlGameType::allowsIndividualPlay() const
{
   return false;
}

bool ZoneControlGameType::isFlagGame() const
{
   return true;
}

S32 ZoneControlGameType::getEventScore(ScoreGroup group, ScoringEvent event, S32 data)
{
   (void)data;
   bool player = group == ScoreGroup::IndividualScore;
   switch(event) {
      case ScoringEvent::KillEnemy:
      case ScoringEvent::KillEnemyTurret: return player ? 1 : 0;
      case ScoringEvent::KillSelf:
      case ScoringEvent::KillOwnTurret:
      case ScoringEvent::KilledByAsteroid:
      case ScoringEvent::KilledByTurret: return player ? -1 : 0;
      case ScoringEvent::KillTeammate: return 0;
      // Taking a zone from another team moves two scores: at 3 to 2, the capturing team goes to 4
      // and the former owner to 1. The capturing player gains 1, and no player is charged for the
      // loss.
      case ScoringEvent::CaptureZone: return 1;
      case ScoringEvent::UncaptureZone: return player ? 0 : -1;
      default: return NotUsed;
   }
}

FlagItem *ZoneControlGameType::getFlag() const
{
   return asFlagItem(mFlag.getPointer());
}

void ZoneControlGameType::onGhostConfirmed(GhostConnection *connection)
{
   Parent::onGhostConfirmed(connection);
   if(isGhost() || !mGame)
      return;
   // The join sequence has cleared the destination: set it again for the extra state.
   setRpcDestinationConnection(connection);
   s2cSetFlagTeam(mFlagTeam);
   // The destination is cleared again, or later calls meant for all clients would go to this one
   // alone.
   setRpcDestinationConnection(nullptr);
}

void ZoneControlGameType::addFlag(GameObject *flag)
{
   Parent::addFlag(flag);
   // One flag is remembered; a flag added later takes its place.
   mFlag = flag;
   if(flag && !flag->isGhost())
      addItemOfInterest(flag);
}

void ZoneControlGameType::addZone(GameObject *zone)
{
   addGoalZone(mZones, zone);
}

void ZoneControlGameType::shipTouchFlag(ItemCarrier *carrier, GameObject *flagObject)
{
   Ship *ship = dynamic_cast<Ship *>(carrier);
   FlagItem *flag = asFlagItem(flagObject);
   // carryingFlag gives -1 for a ship without a flag, so a ship that already has one cannot take
   // another.
   if(!ship || !flag || !mGame || ship->carryingFlag() != -1)
      return;
   // A neutral flag (-1) is open to everyone, a team's flag only to that team: a ship of team 1
   // cannot take a flag of team 0.
   if(flag->getTeam() != -1 && flag->getTeam() != ship->getTeam())
      return;
   ClientRecord *player = ship->getClientInfo();
   if(!player)
      return;
   broadcastMessage(6, 33, StringTableEntry("%e0 of team %e1 has the flag!"),
                    {player->getName(), mGame->getTeamName(ship->getTeam())});
   flag->mountToShip(ship);
   player->getStatistics()->addFlagPickup();
   // The call below sets the field on the clients; the server keeps its own copy, which
   // onGhostConfirmed sends to later joiners.
   mFlagTeam = ship->getTeam();
   s2cSetFlagTeam(mFlagTeam);
   // The ship may already be inside a zone when it takes the flag, so the touch is run at once. It
   // must follow mountToShip, because shipTouchZone turns away a ship without a flag.
   if(GameObject *zone = ship->isInZone(GoalZoneType))
      shipTouchZone(ship, zone);
}

void ZoneControlGameType::itemDropped(ItemCarrier *ship, MoveItem *item)
{
   ClientRecord *player = playerOf(ship);
   if(!asFlagItem(item) || !player)
      return;
   // Nobody carries the flag now: also for clients that join later.
   mFlagTeam = -1;
   s2cSetFlagTeam(mFlagTeam);
   broadcastMessage(6, 31, StringTableEntry("%e0 dropped the flag!"), {player->getName()});
}

void ZoneControlGameType::shipTouchZone(ItemCarrier *carrier, GameObject *zoneObject)
{
   Ship *ship = dynamic_cast<Ship *>(carrier);
   GoalZone *zone = dynamic_cast<GoalZone *>(zoneObject);
   ClientRecord *player = ship ? ship->getClientInfo() : nullptr;
   // A zone the team already owns is ignored, so staying in it or coming back to it brings no
   // further points.
   if(!zone || !player || !mGame || zone->getTeam() == ship->getTeam() || ship->carryingFlag() == -1)
      return;

   // The limit is on the number of zones in the game, not on captures. Above it captures go
   // without a message but still score.
   bool announce = mZones.size() <= MaxAnnouncedZones;
   S32 oldTeam = zone->getTeam();
   // Only a real team, 0 or higher, loses a point. A neutral zone has no owner to charge.
   if(oldTeam >= 0) {
      if(announce)
         broadcastMessage(6, 33, StringTableEntry("%e0 captured a zone from team %e1!"),
                          {player->getName(), mGame->getTeamName(oldTeam)});
      updateScore(nullptr, oldTeam, ScoringEvent::UncaptureZone);
   }
   else if(announce)
      broadcastMessage(6, 33, StringTableEntry("%e0 captured an unclaimed zone!"), {player->getName()});

   S32 team = ship->getTeam();
   updateScoreForShip(ship, ScoringEvent::CaptureZone);
   // The owner must change before the loop below, which would otherwise meet this zone with its
   // old team and return.
   zone->setTeam(team);
   player->getStatistics()->addFlagScore();

   // The first zone held by someone else ends the method, and stale entries are skipped. With
   // owners 0, 0 and 1, a capture by team 0 stops at the third zone; taking that one completes the
   // set.
   for(const SafePtr<GoalZone> &entry : mZones)
      if(entry && entry->getTeam() != team)
         return;

   // A touchdown: no points for it; every zone neutral again, the flag home, nobody carries it.
   sendTouchdownToClients(mGame, 33, team, "Team %e0 scored a touchdown!", {mGame->getTeamName(team)});
   for(const SafePtr<GoalZone> &entry : mZones)
      if(entry)
         entry->setTeam(-1);
   // A copy, because dismounting takes items off the ship's own list while the loop runs.
   std::vector<SafePtr<MoveItem>> items = ship->getMountedItems();
   for(const SafePtr<MoveItem> &item : items)
      if(FlagItem *flag = asFlagItem(item.getPointer())) {
         flag->MoveItem::dismount();  // the item-level dismount: a touchdown is not a drop
         flag->sendHome();
      }
   // Cleared by hand, since the dismount above does not count as a drop and itemDropped is not
   // there to do it.
   mFlagTeam = -1;
   s2cSetFlagTeam(mFlagTeam);
}

void ZoneControlGameType::scopeAroundObject(GameObject *object, ClientRecord *player)
{
   Parent::scopeAroundObject(object, player);
   GameConnectionBase *connection = player ? player->getConnection() : nullptr;
   if(object && connection)
      scopeFlagForTeam(getFlag(), connection, object->getTeam(), false);
}

void ZoneControlGameType::onTouchdown(S32 team)
{
   (void)team;
   // Setting the counts to 0 also ends the blinking arrows in renderHudOverlay, which are drawn
   // only for a count other than 0.
   if(mGame) {
      Vector<DatabaseObject *> zones;
      mGame->getGameObjDatabase()->findObjects(GoalZoneType, zones);
      for(DatabaseObject *object : zones)
         if(GoalZone *zone = dynamic_cast<GoalZone *>(object))
            zone->setFlashCount(0);
   }
   restartZoneFlashTimer();
}

void ZoneControlGameType::renderHudOverlay()
{
   Parent::renderHudOverlay();
   Ship *local = getLocalShip(this);
   if(!local)
      return;
   FlagItem *flag = getFlag();
   bool localHasFlag = flag && flagCarrier(flag) == local;

   // This relies on the team sent by the server and not on the flag object, so the zone arrows
   // also work while the client has no flag to look at.
   if(mFlagTeam != -1)
      for(const SafePtr<GoalZone> &entry : mZones) {
         GoalZone *zone = entry.getPointer();
         if(!zone)
            continue;
         Color color = getTeamColor(zone->getTeam());
         // These are the zones the flag's team still has to take. The carrier sees their arrows at
         // full strength, everyone else at 0.4.
         if(zone->getTeam() != mFlagTeam)
            renderObjectiveArrow(zone, color, localHasFlag ? 1.0f : 0.4f);
         else if(zone->getFlashCount() != 0 && mFlagTeam != local->getTeam()) {
            // Odd counts draw the arrow at 70% brightness, so it blinks as the count changes; a
            // red of 1.0 alternates with 0.7. Only ships of other teams than the flag's get this
            // arrow.
            if(zone->getFlashCount() & 1)
               color = Color(color.r * 0.7f, color.g * 0.7f, color.b * 0.7f);
            renderObjectiveArrow(zone, color, 1);
         }
      }

   if(!localHasFlag && flag) {
      // A carried flag is marked by its ship in the colour of the ship's team, a loose one by
      // itself in its own colour. A mounted flag whose carrier is not known here gets no arrow.
      if(flag->isMounted()) {
         if(Ship *carrier = flagCarrier(flag))
            renderObjectiveArrow(carrier, getTeamColor(carrier->getTeam()), 1);
      }
      else
         renderObjectiveArrow(flag, getTeamColor(flag->getTeam()), 1);
   }
}

// The body runs on the clients and only stores the team; the arrows follow when the overlay is
// next drawn. Ordered delivery matters, because a pickup and a drop in the wrong order would leave
// the wrong team set.
WEXOR_IMPLEMENT_NETOBJECT_RPC(ZoneControlGameType, s2cSetFlagTeam, (S32 flagTeam), (flagTeam), GameGroupMask,
                              GuaranteedOrdered, RPCToGhost, 0)
{
   mFlagTeam = flagTeam;
}

}  // namespace Orv
