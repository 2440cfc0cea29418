/*
 * Turns goals into points and into a message on each client. The ball makes itself known through
 * setBall and calls scoreGoal when it enters a zone; scoreGoal picks the scoring event, has the
 * score updated and sends s2cSoccerScoreMessage, from which the client builds the text.
 * shipTouchZone hands a carried ball's zone to the ball's own collide, so carried and loose balls
 * score along the same path. Negative team numbers have meanings here: -1 is neutral, -2 a hostile
 * goal and -3 a ball nobody has touched.
 */
#include "gametypes/SoccerGameType.h"

#include "core/ClientGameHost.h"
#include "core/Game.h"
#include "core/LevelClassRegistry.h"
#include "core/SoundSink.h"
#include "gametypes/SoccerBallItem.h"
#include "objects/ship/Ship.h"
#include "objects/zones/GoalZone.h"

#include <algorithm>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_GAME_RULES_CLASS(SoccerGameType, false)

SoccerGameType::SoccerGameType() : GameType(DefaultWinningScore) {}

SoccerGameType::~SoccerGameType() = default;

GameTypeId SoccerGameType::getGameTypeId() const
{
   return GameTypeId::SoccerGame;
}

const char *SoccerGameType::getShortName() const
{
   return "S";
}

const char *SoccerGameType::getInstructionString() const
{
   return "Push the ball into the opposing team's goal!";
}

// Only a ship carrying a ball is refused; a carrier that is not a ship passes.
bool SoccerGameType::allowsModuleUse(ItemCarrier *carrier)
{
   Ship *ship = dynamic_cast<Ship *>(carrier);
   return !(ship && ship->isCarryingItem(SoccerBallItemType));
}

S32 SoccerGameType::getEventScore(ScoreGroup group, ScoringEvent event, S32 data)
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
      // The data is the zone's score. A goal worth 2 gives the player 5 * 2 = 10 and the team 2; a
      // hostile goal or an own goal takes the same amounts away.
      case ScoringEvent::ScoreGoalEnemyTeam: return player ? 5 * data : data;
      case ScoringEvent::ScoreGoalHostileTeam:
      case ScoringEvent::ScoreGoalOwnTeam: return player ? -5 * data : -data;
      default: return NotUsed;
   }
}

void SoccerGameType::addZone(GameObject *zone)
{
   addGoalZone(mZones, zone);
}

void SoccerGameType::setBall(SoccerBallItem *ball)
{
   // One ball is remembered, so with several the last to register gets the arrow. The others still
   // score, since each ball calls scoreGoal itself.
   mBall = ball;
}

SoccerBallItem *SoccerGameType::getBall() const
{
   return dynamic_cast<SoccerBallItem *>(mBall.getPointer());
}

void SoccerGameType::shipTouchZone(ItemCarrier *carrier, GameObject *zone)
{
   Ship *ship = dynamic_cast<Ship *>(carrier);
   if(!ship || !zone)
      return;
   for(const SafePtr<MoveItem> &item : ship->getMountedItems())
      if(SoccerBallItem *ball = dynamic_cast<SoccerBallItem *>(item.getPointer())) {
         // Going through collide keeps the ball's pause and ghost checks in force, so a ship that
         // stays in the zone with the ball does not score over and over.
         ball->collide(zone);
         return;
      }
}

void SoccerGameType::scoreGoal(Ship *scorer, const StringTableEntry &scorerName, S32 data, S32 goalTeam, S32 scorerTeam)
{
   SoccerMessage message = SoccerMessage::Goal;
   // A ball nobody touched changes no score, but the message below is still sent.
   if(scorerTeam != SoccerBallItem::NobodyTeam) {
      ScoringEvent event;
      // In a team game a scorer of team 0 gets the enemy event for a goal of team 1 or -1, the
      // hostile event for -2 and the own-goal event for 0. Without teams there are no own goals,
      // and only the hostile goal is set apart.
      if(!isTeamGame() || (scorerTeam != -1 && goalTeam != scorerTeam))
         event = goalTeam == -2 ? ScoringEvent::ScoreGoalHostileTeam : ScoringEvent::ScoreGoalEnemyTeam;
      else {
         event = ScoringEvent::ScoreGoalOwnTeam;
         message = SoccerMessage::OwnGoal;
      }
      // A scorer of no team (a level's mine or turret) scores for no team: updateScore takes
      // only the game's teams.
      if(scorer)
         updateScoreForShip(scorer, event, data);
      else
         updateScore(nullptr, scorerTeam, event, data);
   }
   // The goal's team + 2 as the call's ranged value (0 .. 11).
   s2cSoccerScoreMessage(U32(message), scorerName, U32(std::clamp(goalTeam + 2, 0, 11)));
}

void SoccerGameType::renderHudOverlay()
{
   Parent::renderHudOverlay();
   Ship *local = getLocalShip(this);
   if(!local)
      return;
   // Any zone of another team number is marked, so a ship of team 0 also gets arrows to neutral
   // and hostile goals. Those at -2 cost points; the arrow's colour is the only difference.
   for(const SafePtr<GoalZone> &entry : mZones)
      if(GoalZone *zone = entry.getPointer())
         if(zone->getTeam() != local->getTeam())
            renderObjectiveArrow(zone, getTeamColor(zone->getTeam()), 1);
   if(SoccerBallItem *ball = getBall())
      renderObjectiveArrow(ball, getTeamColor(-1), 1);
}

// The server calls this and the body runs on the clients' ghosts of the game type. The team
// travels as 0 to 11 because a ranged value cannot be negative; it stands for teams -2 to 9.
WEXOR_IMPLEMENT_NETOBJECT_RPC(SoccerGameType, s2cSoccerScoreMessage,
                              (U32 messageIndex, StringTableEntry clientName, RangedU32<0, 11> teamIndex),
                              (messageIndex, clientName, teamIndex), GameGroupMask, GuaranteedOrdered, RPCToGhost, 0)
{
   getSoundSink()->playEffect(SoundProfile(30), 1.0f);
   if(!mGame)
      return;
   // Undoes the shift made by scoreGoal: index 0 is team -2 and index 3 is team 1. The conversion
   // to signed comes before the subtraction, which would wrap around in unsigned arithmetic.
   S32 team = S32(U32(teamIndex)) - 2;
   std::string name = clientName.getString();
   std::string teamName = mGame->getTeamName(team).getString();
   std::string text;
   // Tested before the message kind, so an own goal by a nameless scorer also gets the general
   // wording.
   if(name.empty()) {
      if(team >= 0)
         text = "A goal was scored on team " + teamName;
      else if(team == -1)
         text = "A goal was scored on a neutral goal!";
      else if(team == -2)
         text = "A goal was scored on a hostile goal!";
      else
         text = "A goal was scored on an unknown goal!";
   }
   else if(messageIndex == U32(SoccerMessage::OwnGoal))
      text =
         name + " scored an own-goal, giving the other team" + (mGame->getTeamCount() == 2 ? "" : "s") + " a point!";
   else if(messageIndex == U32(SoccerMessage::Goal)) {
      // Without teams the owner of the goal is not named: neutral and owned goals read the same,
      // and only a hostile one is pointed out.
      if(isTeamGame()) {
         if(team >= 0)
            text = name + " scored a goal on team " + teamName;
         else if(team == -1)
            text = name + " scored a goal on a neutral goal!";
         else if(team == -2)
            text = name + " scored a goal on a hostile goal (for negative points!)";
         else
            text = name + " scored a goal on an unknown goal!";
      }
      else if(team >= -1)
         text = name + " scored a goal!";
      else if(team == -2)
         text = name + " scored a goal on a hostile goal (for negative points!)";
   }
   // A named scorer with an unknown message index leaves the text empty, and then nothing is
   // shown.
   if(!text.empty())
      getClientGameHost(mGame)->displayMessage(Color(0.6f, 1, 0.8f), text);
}

}  // namespace Orv
