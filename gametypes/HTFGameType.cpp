/*
 * Scores flags that rest in goal zones and draws the arrows that lead players to flags and zones.
 * shipTouchZone places a carried flag and starts its timer, idle on the server gives the zone's
 * team a point when the timer runs out and starts it again, and shipTouchFlag takes the flag away
 * and clears both zone and timer. The flag's zone and timer therefore have to change together. On
 * the client, renderHudOverlay picks the arrows from the same flags and zones.
 */
#include "gametypes/HTFGameType.h"

#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/LevelClassRegistry.h"
#include "objects/items/FlagItem.h"
#include "objects/ship/Ship.h"
#include "objects/zones/GoalZone.h"

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_GAME_RULES_CLASS(HTFGameType, false)

HTFGameType::HTFGameType() : GameType(DefaultWinningScore) {}

HTFGameType::~HTFGameType() = default;

GameTypeId HTFGameType::getGameTypeId() const
{
   return GameTypeId::HTFGame;
}

const char *HTFGameType::getShortName() const
{
   return "HTF";
}

const char *HTFGameType::getInstructionString() const
{
   return "Hold the flags at your capture zones!";
}

bool HTFGameType::allowsIndividualPlay() const
{
   return false;
}

bool HTFGameType::isFlagGame() const
{
   return true;
}

// Kills and flag actions count for the player, holding a flag counts for the team. A kill gives
// the player 1 and the team 0; a hold period gives the team 1 and is NotUsed for the player.
S32 HTFGameType::getEventScore(ScoreGroup group, ScoringEvent event, S32 data)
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
      case ScoringEvent::HoldFlagInZone: return player ? NotUsed : 1;
      case ScoringEvent::ReturnFlagToZone: return player ? 2 : 0;
      default: return NotUsed;
   }
}

StringTableEntry HTFGameType::getArticle() const
{
   return StringTableEntry(getFlagCount() == 1 ? "the" : "a");
}

void HTFGameType::addFlag(GameObject *flag)
{
   Parent::addFlag(flag);
   if(flag && !flag->isGhost())
      addItemOfInterest(flag);
}

void HTFGameType::addZone(GameObject *zone)
{
   addGoalZone(mZones, zone);
}

void HTFGameType::shipTouchFlag(ItemCarrier *carrier, GameObject *flagObject)
{
   Ship *ship = dynamic_cast<Ship *>(carrier);
   FlagItem *flag = getFlagToTake(ship, flagObject);
   // ship is used below without a test of its own, so getFlagToTake has to return null for a
   // carrier that is not a Ship.
   if(!flag || !mGame)
      return;
   ClientRecord *player = ship->getClientInfo();
   // The zone has to be read before setZone(nullptr) below: it selects the message and names the
   // team that loses the flag.
   if(GoalZone *zone = flag->getZone()) {
      broadcastMessage(6, 33, StringTableEntry("%e0 stole %e2 flag from team %e1!"),
                       {player->getName(), mGame->getTeamName(zone->getTeam()), getArticle()});
      player->getStatistics()->addFlagReturn();
   }
   else
      broadcastMessage(6, 33, StringTableEntry("%e0 of team %e1 took %e2 flag!"),
                       {player->getName(), mGame->getTeamName(ship->getTeam()), getArticle()});
   player->getStatistics()->addFlagPickup();

   flag->mountToShip(ship);
   // Without a zone the flag is passed over by idle, so the team it was taken from earns nothing
   // more from it.
   flag->setZone(nullptr);
   flag->getTimer().clear();
   updateScoreForShip(ship, ScoringEvent::RemoveFlagFromEnemyZone);
}

void HTFGameType::shipTouchZone(ItemCarrier *carrier, GameObject *zoneObject)
{
   Ship *ship = dynamic_cast<Ship *>(carrier);
   GoalZone *zone = dynamic_cast<GoalZone *>(zoneObject);
   FlagItem *flag = getFlagToPlace(ship, zone, mFlags);
   if(!flag || !mGame)
      return;
   ClientRecord *player = ship->getClientInfo();
   broadcastMessage(6, 30, StringTableEntry("%e0 retrieved %e1 flag.  Team %e2 holds %e1 flag!"),
                    {player->getName(), getArticle(), mGame->getTeamName(ship->getTeam())});
   placeFlagInZone(flag, zone);
   // A full period has to pass in the zone before the first point is given.
   flag->getTimer().reset(HoldPeriodMs);
   updateScoreForShip(ship, ScoringEvent::ReturnFlagToZone);
   player->getStatistics()->addFlagScore();
}

void HTFGameType::itemDropped(ItemCarrier *ship, MoveItem *item)
{
   ClientRecord *player = playerOf(ship);
   if(asFlagItem(item) && player)
      broadcastMessage(6, 31, StringTableEntry("%e0 dropped %e1 flag!"), {player->getName(), getArticle()});
}

void HTFGameType::idle(IdleCallPath path, U32 deltaMs)
{
   Parent::idle(path, deltaMs);
   if(path != ServerIdleMainLoop)
      return;
   // A copy: a score that ends the game may run code that changes the list.
   std::vector<SafePtr<GameObject>> flags = mFlags;
   for(const SafePtr<GameObject> &entry : flags) {
      FlagItem *flag = asFlagItem(entry.getPointer());
      GoalZone *zone = flag ? flag->getZone() : nullptr;
      // There is one update per call, so a flag earns at most one point per idle, however large
      // deltaMs is. Two flags in zones of the same team have their own timers and earn it two
      // points per period.
      if(!zone || !flag->getTimer().update(deltaMs))
         continue;
      updateScore(nullptr, zone->getTeam(), ScoringEvent::HoldFlagInZone);
      flag->getTimer().reset(HoldPeriodMs);
   }
}

void HTFGameType::scopeAroundObject(GameObject *object, ClientRecord *player)
{
   Parent::scopeAroundObject(object, player);
   scopeFlagsAround(mFlags, object, player);
}

void HTFGameType::renderHudOverlay()
{
   Parent::renderHudOverlay();
   renderZoneFlagArrows(this, mZones);
}

void renderZoneFlagArrows(GameType *gameType, const GoalZoneList &zones)
{
   Ship *local = getLocalShip(gameType);
   if(!local)
      return;
   S32 team = local->getTeam();

   // Carrying one of the flags: arrows to the team's empty zones.
   bool carrying = false;
   for(const SafePtr<GameObject> &entry : gameType->getFlags())
      if(FlagItem *flag = asFlagItem(entry.getPointer()))
         if(flagCarrier(flag) == local)
            carrying = true;
   if(carrying)
      for(const SafePtr<GoalZone> &entry : zones) {
         GoalZone *zone = entry.getPointer();
         if(zone && zone->getTeam() == team && !isFlagInZone(gameType->getFlags(), zone))
            gameType->renderObjectiveArrow(zone, gameType->getTeamColor(team), 1);
      }

   for(const SafePtr<GameObject> &entry : gameType->getFlags()) {
      FlagItem *flag = asFlagItem(entry.getPointer());
      if(!flag)
         continue;
      // While the local ship carries a flag, unmounted flags come in here too. They have no
      // carrier and so get no arrow, which leaves the arrows to the empty zones and to other
      // carriers.
      if(flag->isMounted() || carrying) {
         Ship *carrier = flagCarrier(flag);
         if(carrier && carrier != local)
            gameType->renderObjectiveArrow(carrier, gameType->getTeamColor(carrier->getTeam()), 1);
      }
      else if(GoalZone *zone = flag->getZone()) {
         // A flag in a zone of the player's own team needs no arrow; elsewhere the arrow has the
         // colour of the team that holds it.
         if(zone->getTeam() != team)
            gameType->renderObjectiveArrow(flag, gameType->getTeamColor(zone->getTeam()), 1);
      }
      else
         gameType->renderObjectiveArrow(flag, gameType->getTeamColor(-1), 1);
   }
}

}  // namespace Orv
