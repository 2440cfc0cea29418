/*
 * Runs a team game in which ships carry flags into their own goal zones. The touch callbacks drive
 * it: shipTouchFlag mounts a flag on the ship and clears the flag's zone, while shipTouchZone lays
 * a carried flag in a zone, scores it and asks teamHoldsAllFlags whether the set is complete. The
 * link between flag and zone is kept in the flag itself (getZone, setZone), and both the penalty
 * for a stolen flag and the test for a complete set read it. A complete set sends the team's flags
 * and the neutral ones home.
 */
#include "gametypes/RetrieveGameType.h"

#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/LevelClassRegistry.h"
#include "gametypes/HTFGameType.h"
#include "objects/items/FlagItem.h"
#include "objects/ship/Ship.h"
#include "objects/zones/GoalZone.h"

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_GAME_RULES_CLASS(RetrieveGameType, false)

RetrieveGameType::RetrieveGameType() : GameType(DefaultWinningScore) {}

RetrieveGameType::~RetrieveGameType() = default;

GameTypeId RetrieveGameType::getGameTypeId() const
{
   return GameTypeId::RetrieveGame;
}

const char *RetrieveGameType::getShortName() const
{
   return "Ret";
}

const char *RetrieveGameType::getInstructionString() const
{
   return "Find all the flags, and bring them to your capture zones!";
}

bool RetrieveGameType::allowsIndividualPlay() const
{
   return false;
}

bool RetrieveGameType::isFlagGame() const
{
   return true;
}

// Player and team points are separate: bringing a flag in gives the player 2 and the team 1, while
// kills and deaths move only the player's score. LostFlag is the reverse, a team loss of 1 with no
// player value.
S32 RetrieveGameType::getEventScore(ScoreGroup group, ScoringEvent event, S32 data)
{
   (void)data;
   bool player = group == ScoreGroup::IndividualScore;
   switch(event) {
      case ScoringEvent::KillEnemy:
      case ScoringEvent::KillEnemyTurret:
      case ScoringEvent::RemoveFlagFromEnemyZone: return player ? 1 : 0;
      case ScoringEvent::KillSelf:
      case ScoringEvent::KillOwnTurret:
      case ScoringEvent::KilledByAsteroid:
      case ScoringEvent::KilledByTurret: return player ? -1 : 0;
      case ScoringEvent::KillTeammate: return 0;
      case ScoringEvent::ReturnFlagToZone: return player ? 2 : 1;
      case ScoringEvent::LostFlag: return player ? NotUsed : -1;
      default: return NotUsed;
   }
}

void RetrieveGameType::addFlag(GameObject *flag)
{
   Parent::addFlag(flag);
   if(flag && !flag->isGhost())
      addItemOfInterest(flag);
}

void RetrieveGameType::addZone(GameObject *zone)
{
   addGoalZone(mZones, zone);
}

void RetrieveGameType::shipTouchFlag(ItemCarrier *carrier, GameObject *flagObject)
{
   Ship *ship = dynamic_cast<Ship *>(carrier);
   FlagItem *flag = getFlagToTake(ship, flagObject);
   if(!flag || !mGame)
      return;
   ClientRecord *player = ship->getClientInfo();
   // A flag that still has a zone is being stolen. The zone must be read here, before
   // setZone(nullptr) below forgets it; its team is charged the LostFlag point with no ship named,
   // because no single player lost it.
   if(GoalZone *zone = flag->getZone()) {
      broadcastMessage(6, 33, StringTableEntry("%e0 stole a flag from team %e1!"),
                       {player->getName(), mGame->getTeamName(zone->getTeam())});
      updateScore(nullptr, zone->getTeam(), ScoringEvent::LostFlag);
      player->getStatistics()->addFlagReturn();
   }
   else
      broadcastMessage(
         6, 33,
         StringTableEntry(getFlagCount() == 1 ? "%e0 of team %e1 took the flag!" : "%e0 of team %e1 took a flag!"),
         {player->getName(), mGame->getTeamName(ship->getTeam())});
   player->getStatistics()->addFlagPickup();

   flag->mountToShip(ship);
   // While the zone stayed set, teamHoldsAllFlags would go on counting the carried flag as
   // delivered.
   flag->setZone(nullptr);
   updateScoreForShip(ship, ScoringEvent::RemoveFlagFromEnemyZone);
}

bool RetrieveGameType::teamHoldsAllFlags(S32 team) const
{
   for(const SafePtr<GameObject> &entry : mFlags) {
      FlagItem *flag = asFlagItem(entry.getPointer());
      // Stale entries and flags of other teams do not count. With flags of teams 0, 1 and -1, team
      // 0 needs only the first and the last in its zones. If no flag matches, the result is true.
      if(!flag || (flag->getTeam() != team && flag->getTeam() != -1))
         continue;
      GoalZone *zone = flag->getZone();
      if(!zone || zone->getTeam() != team)
         return false;
   }
   return true;
}

void RetrieveGameType::shipTouchZone(ItemCarrier *carrier, GameObject *zoneObject)
{
   Ship *ship = dynamic_cast<Ship *>(carrier);
   GoalZone *zone = dynamic_cast<GoalZone *>(zoneObject);
   FlagItem *flag = getFlagToPlace(ship, zone, mFlags);
   // The casts above may yield null and are not tested one by one; the code below relies on a
   // non-null flag meaning that the ship and the zone are valid too.
   if(!flag || !mGame)
      return;
   ClientRecord *player = ship->getClientInfo();
   broadcastMessage(6, 30, StringTableEntry(getFlagCount() == 1 ? "%e0 retrieved the flag!" : "%e0 retrieved a flag!"),
                    {player->getName()});
   // Placing comes before the test below, which reads each flag's zone: otherwise the last flag of
   // a set would not be counted.
   placeFlagInZone(flag, zone);
   updateScoreForShip(ship, ScoringEvent::ReturnFlagToZone);
   player->getStatistics()->addFlagScore();

   // The touchdown: every flag the team may hold lies in its zones.
   S32 team = ship->getTeam();
   if(!teamHoldsAllFlags(team))
      return;
   // With a single flag the message above has already told the whole news.
   if(getFlagCount() > 1)
      sendTouchdownToClients(mGame, 30, team, "Team %e0 retrieved all the flags!", {mGame->getTeamName(team)});
   // The loop runs over a copy, so it stays valid even if sending a flag home changes mFlags.
   std::vector<SafePtr<GameObject>> flags = mFlags;
   for(const SafePtr<GameObject> &entry : flags) {
      FlagItem *home = asFlagItem(entry.getPointer());
      if(!home || (home->getTeam() != team && home->getTeam() != -1))
         continue;
      // The zone is cleared even for a flag that is already at home, or it would count as
      // delivered in the next round.
      home->setZone(nullptr);
      if(!home->isAtHome())
         home->sendHome();
   }
}

void RetrieveGameType::itemDropped(ItemCarrier *ship, MoveItem *item)
{
   ClientRecord *player = playerOf(ship);
   if(asFlagItem(item) && player)
      broadcastMessage(6, 31, StringTableEntry("%e0 dropped a flag!"), {player->getName()});
}

void RetrieveGameType::scopeAroundObject(GameObject *object, ClientRecord *player)
{
   Parent::scopeAroundObject(object, player);
   scopeFlagsAround(mFlags, object, player);
}

void RetrieveGameType::renderHudOverlay()
{
   Parent::renderHudOverlay();
   renderZoneFlagArrows(this, mZones);
}

void RetrieveGameType::onTouchdown(S32 team)
{
   restartZoneFlashTimer();
   mZoneFlashTeam = team;
}

}  // namespace Orv
