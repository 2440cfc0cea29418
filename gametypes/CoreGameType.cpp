/*
 * Keeps a list of the cores in play and turns their arrival and destruction into team scores. A
 * core enters through addCore, which on the server takes a point from the other teams;
 * coreDestroyed later announces the loss and passes an event to the base's updateScore, with
 * getEventScore giving the value of an event. The HUD methods walk the same list, whose entries
 * are safe pointers that can read null, so each loop tests them before use.
 */
#include "gametypes/CoreGameType.h"

#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/LevelClassRegistry.h"
#include "core/Team.h"
#include "gametypes/CoreItem.h"
#include "gametypes/FlagRules.h"
#include "objects/ship/Ship.h"

#include <algorithm>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_GAME_RULES_CLASS(CoreGameType, false)

CoreGameType::CoreGameType() : GameType(0) {}

CoreGameType::~CoreGameType() = default;

GameTypeId CoreGameType::getGameTypeId() const
{
   return GameTypeId::CoreGame;
}

const char *CoreGameType::getShortName() const
{
   return "Core";
}

const char *CoreGameType::getInstructionString() const
{
   return "Destroy all the opposing team's Cores";
}

bool CoreGameType::allowsIndividualPlay() const
{
   return false;
}

S32 CoreGameType::getEventScore(ScoreGroup group, ScoringEvent event, S32 data)
{
   bool player = group == ScoreGroup::IndividualScore;
   switch(event) {
      case ScoringEvent::KillEnemy:
      case ScoringEvent::KillEnemyTurret: return player ? 1 : 0;
      case ScoringEvent::KillSelf:
      case ScoringEvent::KillOwnTurret:
      case ScoringEvent::KilledByAsteroid:
      case ScoringEvent::KilledByTurret: return player ? -1 : 0;
      case ScoringEvent::KillTeammate: return 0;
      // With data 1, an enemy core is worth 5 to the player and 1 as the team value. An own core
      // costs the player 5, yet its team value stays 1, since the core is gone whoever destroyed
      // it.
      case ScoringEvent::EnemyCoreDestroyed: return player ? 5 * data : data;
      case ScoringEvent::OwnCoreDestroyed: return player ? -5 * data : data;
      default: return NotUsed;
   }
}

bool CoreGameType::processLevelArgs(S32 argc, const char **argv)
{
   // Minutes become seconds, so "2.5" gives 150. Without an argument the game time is left as it
   // is.
   if(argc >= 1)
      setGameTime(F32(atof(argv[0]) * 60));
   return true;
}

std::string CoreGameType::toLevelLine() const
{
   return std::string(getNetClassRep()->getClassName()) + " " + mGameTimer.getMinutesText();
}

std::vector<std::string> CoreGameType::getGameParameterKeys() const
{
   std::vector<std::string> keys = Parent::getGameParameterKeys();
   keys.erase(std::remove(keys.begin(), keys.end(), "Win Score"), keys.end());
   return keys;
}

void CoreGameType::addCore(CoreItem *core, S32 team)
{
   // The listing comes before the early return because a client needs the cores too, for its HUD
   // columns and arrows.
   mCores.emplace_back(core);
   // Clients learn the scores from the server (the team list at joining, then each change).
   if(!mGame || isGhost())
      return;
   // With two cores for team 0 and one for team 1, team 1 goes from 0 to -2 and team 0 from 0 to
   // -1.
   for(S32 i = 0; i < mGame->getTeamCount(); i++) {
      if(i == team)
         continue;
      if(Team *t = dynamic_cast<Team *>(mGame->getTeam(i))) {
         t->addScore(-1);
         s2cSetTeamScore(U32(i), U32(t->getScore()));
      }
   }
   updateLeadingTeam();
}

void CoreGameType::coreDestroyed(ClientRecord *player, S32 coreTeam)
{
   if(!mGame)
      return;
   ScoringEvent event = ScoringEvent::EnemyCoreDestroyed;
   StringTableEntry teamName = mGame->getTeamName(coreTeam);
   if(!player)
      broadcastMessage(6, 30, StringTableEntry("Something destroyed a %e0 Core!"), {teamName});
   else if(player->getTeamIndex() == coreTeam) {
      broadcastMessage(6, 30, StringTableEntry("%e0 destroyed own %e1 Core!"), {player->getName(), teamName});
      event = ScoringEvent::OwnCoreDestroyed;
   }
   else
      broadcastMessage(6, 30, StringTableEntry("%e0 destroyed a %e1 Core!"), {player->getName(), teamName});
   updateScore(nullptr, coreTeam, event, 1);
}

bool CoreGameType::isTeamCoreBeingAttacked(S32 team) const
{
   for(const SafePtr<GameObject> &entry : mCores)
      if(CoreItem *core = dynamic_cast<CoreItem *>(entry.getPointer()))
         if(core->getTeam() == team && core->isBeingAttacked())
            return true;
   return false;
}

HudModel CoreGameType::getHudModel() const
{
   HudModel model = GameType::getHudModel();
   model.scoreStyle = HudScoreStyle::CoreScores;
   for(S32 i = 0; i < S32(model.teams.size()); i++) {
      // CoreItem sets this flag when it reads an update, so the answer is meaningful on a client.
      model.teams[i].coreUnderAttack = isTeamCoreBeingAttacked(i);
      for(const SafePtr<GameObject> &core : mCores)
         if(core && core->getTeam() == i)
            model.teams[i].coreCount++;
   }
   return model;
}

void CoreGameType::renderHudOverlay()
{
   Parent::renderHudOverlay();
   Ship *local = getLocalShip(this);
   if(!local)
      return;
   for(const SafePtr<GameObject> &entry : mCores)
      if(CoreItem *core = dynamic_cast<CoreItem *>(entry.getPointer()))
         if(core->getTeam() != local->getTeam())
            renderObjectiveArrow(core, getTeamColor(core->getTeam()), 1);
}

}  // namespace Orv
