// Scoring, kills and the end of the game: every point passes through updateScore, which turns a
// scoring event into points through the game type's score table, tells the clients, keeps the
// leaders and ends the game at the winning score.
#include "gametypes/GameType.h"

#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/GameObject.h"
#include "core/ItemCarrier.h"
#include "core/ServerGameHost.h"
#include "core/Team.h"
#include "gametypes/GameTypeObjects.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Orv {

using namespace Wexor;

// The names are indexed by the enum's value, so a new event needs its name at the same position.
// The unsigned cast turns a negative value into a large one, which then falls to the unknown text
// instead of reading before the array.
const char *GameType::getScoringEventName(ScoringEvent event)
{
   static const char *const names[ScoringEventCount] = {
      "Kill enemy player",
      "Kill self",
      "Kill teammate",
      "Kill enemy turret",
      "Kill own turret",
      "Killed by asteroid",
      "Killed by turret",
      "Touch enemy flag to your flag",
      "Capture zone",
      "Lose captured zone to other team",
      "Hold flag in zone for time",
      "Remove flag from enemy zone",
      "Hold flag, per second",
      "Kill the rabbit",
      "Kill other player if you are rabbit",
      "Return flags to Nexus",
      "Return flags to own zone",
      "Lose captured flag to other team",
      "Return own flag to goal",
      "Score a goal against other team",
      "Score a goal against Hostile team",
      "Score a goal against own team",
      "Destroyed a Core on enemy team",
      "Destroyed a Core on own team",
   };
   U32 index = U32(event);
   return index < ScoringEventCount ? names[index] : "Unknown event!";
}

// NotUsed marks an event this game type does not score, while 0 marks one that is scored but worth
// nothing; updateScore skips both.
S32 GameType::getEventScore(ScoreGroup group, ScoringEvent event, S32 data)
{
   (void)group, (void)data;   // the base scores players and teams alike
   switch(event) {
   case ScoringEvent::KillEnemy:
      return 1;
   case ScoringEvent::KillSelf:
   case ScoringEvent::KillTeammate:
   case ScoringEvent::KilledByAsteroid:
   case ScoringEvent::KilledByTurret:
      return -1;
   case ScoringEvent::KillEnemyTurret:
   case ScoringEvent::KillOwnTurret:
      return 0;
   default:
      return NotUsed;
   }
}

// Awards the player first, then the team, then checks for the win. After the game is over nothing
// changes any more, so the final scores stay as endGame saw them.
void GameType::updateScore(ClientRecord *player, S32 team, ScoringEvent event, S32 data)
{
   if(mGameOver || !mGame)
      return;

   // Stays this low when no points are given, so an event without points does not reach the
   // winning score at the end.
   S32 newScore = INT_MIN;
   if(player) {
      // In a team game the player's own score still grows, but it is neither sent from here nor
      // compared with the winning score. Without teams it is sent under the client's index, if one
      // is found.
      S32 points = getEventScore(ScoreGroup::IndividualScore, event, data);
      if(points != 0 && points != NotUsed) {
         player->addScore(points);
         newScore = player->getScore();
         if(!isTeamGame()) {
            S32 index = mGame->findClientIndex(player->getName());
            if(index >= 0)
               s2cSetPlayerScore(U16(index), player->getScore());
         }
      }
   }

   if(isTeamGame()) {
      // A team outside the list (Soccer's -1 and -2 among them) is no team.
      if(!mGame->isTeamIndex(team))
         return;
      // Returning here also skips the win check, which in a team game depends on the team scores
      // alone.
      S32 points = getEventScore(ScoreGroup::TeamScore, event, data);
      if(points == 0 || points == NotUsed)
         return;

      auto teamAt = [this](S32 index) { return static_cast<Team *>(mGame->getTeam(index)); };
      // Every team first gets the opposite of the points, then the offender gets the points
      // themselves, which brings it back to where it was. With points -1 and scores 3 and 3, an
      // own goal by team 0 gives 4 and 4, then 3 and 4.
      if(event == ScoringEvent::ScoreGoalOwnTeam) {
         for(S32 i = 0; i < mGame->getTeamCount(); i++) {
            teamAt(i)->addScore(-points);
            s2cSetTeamScore(U32(i), U32(teamAt(i)->getScore()));
         }
         teamAt(team)->addScore(points);
         s2cSetTeamScore(U32(team), U32(teamAt(team)->getScore()));
      }
      else if(event == ScoringEvent::EnemyCoreDestroyed || event == ScoringEvent::OwnCoreDestroyed) {
         // Here team is the side that gets nothing: each of the others receives the points. With
         // three teams, points 1 and team 0, teams 1 and 2 gain one each.
         for(S32 i = 0; i < mGame->getTeamCount(); i++) {
            if(i == team)
               continue;
            teamAt(i)->addScore(points);
            s2cSetTeamScore(U32(i), U32(teamAt(i)->getScore()));
         }
      }
      else {
         teamAt(team)->addScore(points);
         s2cSetTeamScore(U32(team), U32(teamAt(team)->getScore()));
      }
      // The win check uses the best score of all teams, because an own goal or a lost Core can
      // lift a team other than the one passed in. The leaders must therefore be recomputed first.
      updateLeadingTeam();
      newScore = mLeadingTeamScore;
   }

   if(newScore >= mWinningScore)
      endGame();
}

void GameType::updateScoreForPlayer(ClientRecord *player, ScoringEvent event)
{
   // A null player gets team -1, which updateScore takes for no team, so the call has no effect on
   // any score.
   updateScore(player, player ? player->getTeamIndex() : -1, event, 0);
}

// Recomputes the leader from scratch, since scores can also fall. Among equal teams the one with
// the lowest index leads, because only a strictly higher score replaces it.
void GameType::updateLeadingTeam()
{
   if(!mGame)
      return;
   mLeadingTeamScore = INT_MIN;
   mDigitsNeeded = -1;
   for(S32 i = 0; i < mGame->getTeamCount(); i++) {
      Team *team = dynamic_cast<Team *>(mGame->getTeam(i));
      S32 score = team ? team->getScore() : 0;
      S32 digits = 1;
      // Zero keeps its single digit, as its logarithm is not finite. A score of 250 gives 1 + 2 =
      // 3; -15 gives 2 + 1 = 3 with its minus sign, but 2 in a Core game, which does not count the
      // sign. The widest score sets mDigitsNeeded.
      if(score != 0) {
         F64 magnitude = std::fabs(F64(score));
         digits = (score < 0 && getGameTypeId() != GameTypeId::CoreGame ? 2 : 1) + S32(std::floor(std::log10(magnitude)));
      }
      if(digits > mDigitsNeeded)
         mDigitsNeeded = digits;
      if(score > mLeadingTeamScore) {
         mLeadingTeamScore = score;
         mLeadingTeam = i;
      }
   }
}

// Finds the best two in one pass. When a new leader appears, the old one moves down to second:
// scores 5, 9, 7 make player 0 the leader, then player 1 with player 0 second, and finally player
// 2 takes second place. With a single player the second index stays -1.
void GameType::updateLeadingPlayers()
{
   if(!mGame)
      return;
   mLeadingPlayer = -1;
   mSecondLeadingPlayer = -1;
   mLeadingPlayerScore = INT_MIN;
   mSecondLeadingPlayerScore = INT_MIN;
   for(S32 i = 0; i < mGame->getClientCount(); i++) {
      S32 score = mGame->getClientInfoByIndex(i)->getScore();
      if(score > mLeadingPlayerScore) {
         mSecondLeadingPlayer = mLeadingPlayer;
         mSecondLeadingPlayerScore = mLeadingPlayerScore;
         mLeadingPlayer = i;
         mLeadingPlayerScore = score;
      }
      else if(score > mSecondLeadingPlayerScore) {
         mSecondLeadingPlayer = i;
         mSecondLeadingPlayerScore = score;
      }
   }
}

// The tests run from the general to the particular and the first match decides, so their order
// matters. A missing damager, an unowned victim or an asteroid lets the damage through before any
// weapon is looked at.
bool GameType::canDamageObject(GameObject *damager, GameObject *victim)
{
   if(!damager)
      return true;
   if(!victim || !victim->getOwner())
      return true;
   if(damager->getObjectTypeNumber() == AsteroidType)
      return true;

   WeaponType weapon;
   // Past the asteroid test, a damager that is neither projectile nor grenade cannot hurt an owned
   // object.
   if(!getDamagerWeapon(damager, weapon))
      return false;
   const WeaponInfo &info = getWeaponInfo(weapon);

   // The victim has an owner by now, so equal owners mean a player hitting their own things. This
   // comes before the team test so that the self multiplier decides and not the teammate rule.
   if(damager->getOwner() == victim->getOwner())
      return info.damageSelfMultiplier != 0;
   if(damager->getTeam() == victim->getTeam() && isTeamGame() && !info.canDamageTeammate)
      return false;
   return true;
}

// The owner of the damaging object is taken as the killer. The death is counted in every case;
// kill, suicide or team kill goes to the killer's statistics.
void GameType::onShipKilled(ClientRecord *victim, ItemCarrier *ship, GameObject *damager)
{
   (void)ship;
   if(!victim || !mGame)
      return;
   ClientRecord *killer = damager ? damager->getOwner() : nullptr;
   victim->getStatistics()->addDeath();

   StringTableEntry killMessage = damager ? damager->getKillMessage() : StringTableEntry();
   if(killer) {
      ScoringEvent event;
      // Tested before the team comparison, since a player always shares a team with themselves and
      // would otherwise count as a team killer.
      if(killer == victim) {
         killer->getStatistics()->addSuicide();
         event = ScoringEvent::KillSelf;
      }
      else if(isTeamGame() && killer->getTeamIndex() == victim->getTeamIndex()) {
         killer->getStatistics()->addTeamKill();
         event = ScoringEvent::KillTeammate;
      }
      else {
         killer->getStatistics()->addKill();
         event = ScoringEvent::KillEnemy;
      }
      // The killer gets the points, also for a suicide or a team kill, where the base table gives
      // -1.
      updateScoreForPlayer(killer, event);
      s2cKillMessage(victim->getName(), killer->getName(), killMessage);
   }
   else {
      // With nobody to credit, the victim pays for an asteroid or a turret. Any other cause leaves
      // the scores alone, and the kill message still goes out with an empty killer name.
      if(damager && damager->getObjectTypeNumber() == AsteroidType)
         updateScoreForPlayer(victim, ScoringEvent::KilledByAsteroid);
      else if(damager && isTurretProjectile(damager))
         updateScoreForPlayer(victim, ScoringEvent::KilledByTurret);
      s2cKillMessage(victim->getName(), StringTableEntry(), killMessage);
   }

   victim->getRespawnTimer().reset(RespawnDelayMs);
}

// Runs once per game: updateScore and other callers may reach it again, but the flag keeps the
// level switch timer from restarting and the statistics from being saved twice.
void GameType::endGame()
{
   if(mGameOver)
      return;
   mNotPlaying = true;
   mGameOver = true;
   s2cSetGameOver(true);
   getServerGameHost(mGame)->setLevelSwitchTimer(LevelSwitchDelayMs);
   onGameOver();
   mGameTimer.setOvertime(true);
   saveGameStats();

   // Players who never moved during this level are sent home (a player over a local connection
   // plays on the server's own machine and stays), at the next tick (serverIdle).
   for(S32 i = mGame ? mGame->getClientCount() - 1 : -1; i >= 0; i--) {
      ClientRecord *player = mGame->getClientInfoByIndex(i);
      // Robots are given no connection here and so never land on the list.
      GameConnectionBase *connection = player->isRobot() ? nullptr : player->getConnection();
      if(connection && !connection->isLocalConnection() && !connection->hasBeenActive())
         mIdlersToSendHome.push_back(connection);
   }
}

void GameType::sendIdlersHome()
{
   // Emptying the member before disconnecting means each connection is handled once, and nothing
   // that a disconnect sets off can change the list being walked. Connections that have gone in
   // the meantime read as null.
   std::vector<SafePtr<GameConnectionBase>> idlers;
   idlers.swap(mIdlersToSendHome);
   for(const SafePtr<GameConnectionBase> &connection : idlers)
      if(connection)
         connection->disconnect(1, "");
}

void GameType::saveGameStats()
{
   // The record and where it goes belong to the statistics of the hosted game.
   getServerGameHost(mGame)->saveGameStats();
}

// The team is ignored when the game has no teams. Equal scores keep the order of the client list,
// because the sort is stable.
void GameType::getSortedPlayerScores(S32 team, std::vector<ClientRecord *> &players) const
{
   players.clear();
   bool teamGame = isTeamGame();
   for(S32 i = 0; mGame && i < mGame->getClientCount(); i++) {
      ClientRecord *player = mGame->getClientInfoByIndex(i);
      if(!teamGame || player->getTeamIndex() == team)
         players.push_back(player);
   }
   std::stable_sort(players.begin(), players.end(),
                    [](ClientRecord *a, ClientRecord *b) { return a->getScore() > b->getScore(); });
}

namespace {

/// The first index with the highest score of the count, and whether another index holds it too.
template <class ScoreOf>
S32 findWinner(S32 count, ScoreOf scoreOf, bool &tie)
{
   // A higher score clears an earlier tie: 5, 5, 9 sets tie at the second score and clears it at
   // the third, leaving winner 2. A count of zero returns 0 without a tie, so callers must not use
   // the index then.
   S32 winner = 0;
   S32 best = INT_MIN;
   tie = false;
   for(S32 i = 0; i < count; i++) {
      S32 score = scoreOf(i);
      if(score > best) {
         best = score;
         winner = i;
         tie = false;
      }
      else if(score == best)
         tie = true;
   }
   return winner;
}

}  // namespace

void GameType::onGameOver()
{
   if(!mGame)
      return;
   // Both branches push two texts so that the winner's name always fills %e1. Without teams and
   // without clients the list stays empty, but then nobody receives the message either.
   std::vector<StringTableEntry> arguments;
   bool tie = false;
   if(isTeamGame()) {
      S32 winner = findWinner(
         mGame->getTeamCount(),
         [this](S32 i) {
            Team *team = dynamic_cast<Team *>(mGame->getTeam(i));
            return team ? team->getScore() : 0;
         },
         tie);
      arguments.push_back(StringTableEntry("Team "));
      arguments.push_back(mGame->getTeamName(winner));
   }
   else if(mGame->getClientCount() > 0) {
      S32 winner = findWinner(
         mGame->getClientCount(), [this](S32 i) { return mGame->getClientInfoByIndex(i)->getScore(); }, tie);
      arguments.push_back(StringTableEntry(""));
      arguments.push_back(mGame->getClientInfoByIndex(winner)->getName());
   }

   if(tie)
      announceTie();
   else
      broadcastMessage(6, 30, StringTableEntry("%e0%e1 wins the game!"), arguments);
}

// Goes to human players only; robots and records without a connection are passed over. The
// arguments travel beside the format and are not merged into it here.
void GameType::broadcastMessage(U32 colorIndex, U32 soundIndex, const StringTableEntry &format,
                                const std::vector<StringTableEntry> &arguments)
{
   for(S32 i = 0; mGame && i < mGame->getClientCount(); i++) {
      ClientRecord *player = mGame->getClientInfoByIndex(i);
      if(player->isRobot())
         continue;
      if(GameConnectionBase *connection = player->getConnection())
         connection->sendDisplayMessageE(colorIndex, soundIndex, format, arguments);
   }
}

void GameType::broadcastMessage(U32 colorIndex, U32 soundIndex, const StringTableEntry &message)
{
   for(S32 i = 0; mGame && i < mGame->getClientCount(); i++) {
      ClientRecord *player = mGame->getClientInfoByIndex(i);
      if(player->isRobot())
         continue;
      if(GameConnectionBase *connection = player->getConnection())
         connection->sendDisplayMessage(colorIndex, soundIndex, message);
   }
}

void GameType::announceTie()
{
   broadcastMessage(6, 31, StringTableEntry("The game ended in a tie."));
}

}  // namespace Orv
