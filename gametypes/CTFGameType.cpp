/*
 * Runs the flag rules from contacts between ships and flags. shipTouchFlag chooses capture, return
 * or pickup from the flag's team, whether it is at home and what the ship carries; it announces
 * the event, moves the flag and updates the player's statistics. Captures and returns also raise
 * scoring events, whose worth getEventScore sets. The flag list mFlags is shared by the team
 * check, the scoping and the objective arrows.
 */
#include "gametypes/CTFGameType.h"

#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/LevelClassRegistry.h"
#include "gametypes/FlagRules.h"
#include "objects/items/FlagItem.h"
#include "objects/ship/Ship.h"

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_GAME_RULES_CLASS(CTFGameType, false)

CTFGameType::CTFGameType() : GameType(DefaultWinningScore) {}

GameTypeId CTFGameType::getGameTypeId() const
{
   return GameTypeId::CTFGame;
}

const char *CTFGameType::getShortName() const
{
   return "CTF";
}

const char *CTFGameType::getInstructionString() const
{
   return "Take the opposing team's flag and touch it to your flag!";
}

bool CTFGameType::allowsIndividualPlay() const
{
   return false;
}

bool CTFGameType::teamHasFlag(S32 team) const
{
   return isFlagCarriedByTeam(mFlags, team);
}

bool CTFGameType::isFlagGame() const
{
   return true;
}

S32 CTFGameType::getEventScore(ScoreGroup group, ScoringEvent event, S32 data)
{
   (void)data;
   // Player and team scores are separate scales: a capture is worth 5 to the player and 1 to the
   // team, while kills and returns count for the player alone.
   bool player = group == ScoreGroup::IndividualScore;
   switch(event) {
      case ScoringEvent::KillEnemy:
      case ScoringEvent::KillEnemyTurret: return player ? 1 : 0;
      case ScoringEvent::KillSelf:
      case ScoringEvent::KillOwnTurret:
      case ScoringEvent::KilledByAsteroid:
      case ScoringEvent::KilledByTurret: return player ? -1 : 0;
      case ScoringEvent::KillTeammate: return 0;
      case ScoringEvent::CaptureFlag: return player ? 5 : 1;
      case ScoringEvent::ReturnTeamFlag: return player ? 1 : 0;
      default: return NotUsed;
   }
}

void CTFGameType::addFlag(GameObject *flag)
{
   Parent::addFlag(flag);
   // A null flag or a client's ghost still reaches the parent but is not tracked here.
   if(flag && !flag->isGhost())
      addItemOfInterest(flag);
}

void CTFGameType::shipTouchFlag(ItemCarrier *carrier, GameObject *flagObject)
{
   Ship *ship = dynamic_cast<Ship *>(carrier);
   FlagItem *flag = asFlagItem(flagObject);
   ClientRecord *player = ship ? ship->getClientInfo() : nullptr;
   // A carrier that is not a ship, a ship without a player and an object that is not a flag are
   // all ignored. The game is needed for the team names in the messages.
   if(!flag || !player || !mGame)
      return;

   if(flag->getTeam() == ship->getTeam()) {
      if(flag->isAtHome()) {
         // A capture of every enemy flag the ship carries (work on a copy: each leaves the list).
         std::vector<SafePtr<MoveItem>> items = ship->getMountedItems();
         // Each carried flag is a capture of its own, with its own message, score event and
         // statistic. Mounted items that are not flags stay on the ship.
         for(const SafePtr<MoveItem> &item : items) {
            FlagItem *carried = asFlagItem(item.getPointer());
            if(!carried)
               continue;
            broadcastMessage(6, 30, StringTableEntry("%e0 captured the %e1 flag!"),
                             {player->getName(), mGame->getTeamName(carried->getTeam())});
            // The item-level dismount: a capture is not a drop.
            carried->MoveItem::dismount();
            // Sent home only after the dismount, so the flag is no longer attached to the ship
            // when it moves.
            carried->sendHome();
            updateScoreForShip(ship, ScoringEvent::CaptureFlag);
            player->getStatistics()->addFlagScore();
         }
      }
      else {
         broadcastMessage(6, 32, StringTableEntry("%e0 returned the %e1 flag."),
                          {player->getName(), mGame->getTeamName(flag->getTeam())});
         // Touching a team's own flag away from home never mounts it; it goes straight back.
         flag->sendHome();
         updateScoreForShip(ship, ScoringEvent::ReturnTeamFlag);
         player->getStatistics()->addFlagReturn();
      }
   }
   else if(ship->carryingFlag() == -1) {
      // Reached only when carryingFlag gives -1, so a ship already carrying a flag passes over
      // another enemy flag without effect.
      broadcastMessage(6, 33, StringTableEntry("%e0 took the %e1 flag!"),
                       {player->getName(), mGame->getTeamName(flag->getTeam())});
      flag->mountToShip(ship);
      player->getStatistics()->addFlagPickup();
   }
}

void CTFGameType::itemDropped(ItemCarrier *ship, MoveItem *item)
{
   // Null for other items, so dropping those announces nothing.
   FlagItem *flag = asFlagItem(item);
   ClientRecord *player = playerOf(ship);
   if(flag && player && mGame)
      broadcastMessage(6, 31, StringTableEntry("%e0 dropped the %e1 flag!"),
                       {player->getName(), mGame->getTeamName(flag->getTeam())});
}

void CTFGameType::scopeAroundObject(GameObject *object, ClientRecord *player)
{
   Parent::scopeAroundObject(object, player);
   scopeFlagsAround(mFlags, object, player);
}

void CTFGameType::renderHudOverlay()
{
   Parent::renderHudOverlay();
   // Without a local ship the arrows are left out, though the parent's overlay has already been
   // drawn.
   if(!getLocalShip(this))
      return;
   for(const SafePtr<GameObject> &entry : mFlags) {
      FlagItem *flag = asFlagItem(entry.getPointer());
      if(!flag)
         continue;
      // A carried flag is marked at its carrier, in the colour of the carrier's team and not the
      // flag's. If no carrier is found, that flag gets no arrow.
      if(flag->isMounted()) {
         if(Ship *carrier = flagCarrier(flag))
            renderObjectiveArrow(carrier, getTeamColor(carrier->getTeam()), 1);
      }
      else
         renderObjectiveArrow(flag, getTeamColor(flag->getTeam()), 1);
   }
}

}  // namespace Orv
