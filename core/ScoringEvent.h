// The scoring events of every game type (one U32 on every interface) and the two score groups.
// Each game type gives its points for an event (GameType::getEventScore); objects that cause
// points (turrets, flags, cores) name the event through the game rules.
#pragma once

#include "net/Types.h"

namespace Orv {

enum class ScoringEvent : Wexor::U32 {
   KillEnemy = 0,
   KillSelf = 1,
   KillTeammate = 2,
   KillEnemyTurret = 3,
   KillOwnTurret = 4,
   KilledByAsteroid = 5,
   KilledByTurret = 6,
   CaptureFlag = 7,
   CaptureZone = 8,
   UncaptureZone = 9,
   HoldFlagInZone = 10,
   RemoveFlagFromEnemyZone = 11,
   RabbitHoldsFlag = 12,
   RabbitKilled = 13,
   RabbitKills = 14,
   ReturnFlagsToNexus = 15,
   ReturnFlagToZone = 16,
   LostFlag = 17,
   ReturnTeamFlag = 18,
   ScoreGoalEnemyTeam = 19,
   ScoreGoalHostileTeam = 20,
   ScoreGoalOwnTeam = 21,
   EnemyCoreDestroyed = 22,
   OwnCoreDestroyed = 23,
};

/// The number of scoring events.
constexpr Wexor::U32 ScoringEventCount = 24;

/// Points for the player or for the team.
enum class ScoreGroup : Wexor::U32 {
   IndividualScore = 0,
   TeamScore = 1,
};

}  // namespace Orv
