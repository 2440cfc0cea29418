/*
 * Runs a carry-the-flag game in which one timer on each flag does two jobs: while a ship carries
 * the flag it measures the time to the next point, and after a drop the time until the flag goes
 * home. Touching or dropping a flag resets the timer for its new job, and the server's idle loop
 * counts it down and acts when it expires. Carrying a flag also decides the kill scores and, with
 * a single team, damage and ship colours. Grabs, drops and kills are announced by a message index
 * and a name, which clients turn into text, colour and sound.
 */
#include "gametypes/RabbitGameType.h"

#include "core/ClientGameHost.h"
#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/LevelClassRegistry.h"
#include "core/SoundSink.h"
#include "core/StringUtils.h"
#include "gametypes/FlagRules.h"
#include "gametypes/GameTypeRpc.h"
#include "gametypes/ParameterItems.h"
#include "objects/items/FlagItem.h"
#include "objects/ship/Ship.h"

#include <algorithm>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_GAME_RULES_CLASS(RabbitGameType, false)

RabbitGameType::RabbitGameType() : GameType(DefaultWinningScore)
{
   mWinningScore = DefaultRabbitWinningScore;
}

GameTypeId RabbitGameType::getGameTypeId() const
{
   return GameTypeId::RabbitGame;
}

const char *RabbitGameType::getShortName() const
{
   return "Rab";
}

const char *RabbitGameType::getInstructionString() const
{
   return "Grab the flag and hold it for as long as you can!";
}

bool RabbitGameType::teamHasFlag(S32 team) const
{
   return isFlagCarriedByTeam(mFlags, team);
}

bool RabbitGameType::isFlagGame() const
{
   return true;
}

bool RabbitGameType::appliesLoadoutOnRespawn() const
{
   return true;
}

// Only the deaths without an enemy killer depend on the group: they cost the player 5 points and
// the team nothing. Plain kills give 0, as the points for them come from the two rabbit events
// that onShipKilled raises.
S32 RabbitGameType::getEventScore(ScoreGroup group, ScoringEvent event, S32 data)
{
   (void)data;
   bool player = group == ScoreGroup::IndividualScore;
   switch(event) {
      case ScoringEvent::KillEnemy:
      case ScoringEvent::KillTeammate:
      case ScoringEvent::KillEnemyTurret:
      case ScoringEvent::KillOwnTurret: return 0;
      case ScoringEvent::KillSelf:
      case ScoringEvent::KilledByAsteroid:
      case ScoringEvent::KilledByTurret: return player ? -5 : 0;
      case ScoringEvent::RabbitHoldsFlag: return 1;
      case ScoringEvent::RabbitKilled:
      case ScoringEvent::RabbitKills: return 5;
      default: return NotUsed;
   }
}

// ---- points a minute, level line, editor ---------------------------------------------------------

void RabbitGameType::setPointsPerMinute(S32 points)
{
   // 0 has no time per point, and above 60000 the time per point would be 0 ms.
   mPointsPerMinute = std::clamp(points, S32(MinPointsPerMinute), S32(MaxPointsPerMinute));
   // Whole milliseconds, rounded down: 12 points a minute give 5000 ms, 7 give 8571 ms. The rate
   // is stored beside it because it can't always be worked back: 7000 points give 8 ms, which
   // would read as 7500.
   mTimePerPoint = U32(60000 / mPointsPerMinute);
}

bool RabbitGameType::processLevelArgs(S32 argc, const char **argv)
{
   if(argc != 4)
      return false;
   S32 points = stringToInt(argv[3]);
   // The points are checked first, so a line refused for them never reaches the parent. The parent
   // gets only the first two words, and this class's own settings change only after it has
   // accepted them.
   if(points < MinPointsPerMinute || !Parent::processLevelArgs(2, argv))
      return false;   // 0 points a minute leave no time per point
   // Whole seconds, held to what the timer's milliseconds hold.
   S64 seconds = std::clamp<S64>(stringToInt(argv[2]), 0, 0xFFFFFFFFu / 1000);
   // The clamp allows at most 4294967 seconds, so the product, 4294967000, still fits in 32 bits.
   mFlagReturnTime = U32(seconds * 1000);
   setPointsPerMinute(points);
   return true;
}

std::string RabbitGameType::toLevelLine() const
{
   // The order must match processLevelArgs: the parent's words, then the return time in seconds,
   // then the points a minute.
   return Parent::toLevelLine() + " " + std::to_string(mFlagReturnTime / 1000) + " " +
      intToString(getPointsPerMinute());
}

std::vector<std::string> RabbitGameType::getGameParameterKeys() const
{
   std::vector<std::string> keys = Parent::getGameParameterKeys();
   auto winScore = std::find(keys.begin(), keys.end(), "Win Score");
   if(winScore == keys.end())
      return keys;
   // Inserting may move the vector's storage, so the iterator is taken anew from the result, and
   // stepping back one puts it on "Win Score" again.
   winScore = keys.insert(winScore + 1, "Point Earn Rate") - 1;
   // The return time goes in front of the key that precedes "Win Score": A, Win Score, B becomes
   // Flag Return Time, A, Win Score, Point Earn Rate, B. If "Win Score" comes first, there is no
   // such key and the return time is left out.
   if(winScore != keys.begin())
      keys.insert(winScore - 1, "Flag Return Time");
   return keys;
}

bool RabbitGameType::makeParameterMenuItem(const std::string &key, GameParameterItem &item) const
{
   if(key == "Flag Return Time")
      item = makeCounterItem(GameParameterItem::Kind::Counter, key, "Flag Return Timer:", S32(mFlagReturnTime / 1000),
                             1, 1, 99, "secs", "", "Time it takes for an uncaptured flag to return home");
   else if(key == "Point Earn Rate")
      item = makeCounterItem(GameParameterItem::Kind::Counter, key, "Point Earn Rate:", getPointsPerMinute(), 1, 1, EditorMaxPointsPerMinute,
                             "points per minute", "", "Rate player holding the flag accrues points");
   else
      return Parent::makeParameterMenuItem(key, item);
   return true;
}

bool RabbitGameType::saveParameterMenuItem(const GameParameterItem &item, const std::string &key)
{
   // The menu counts seconds and the field milliseconds. A negative value is raised to 0 first,
   // since it would become a huge number once unsigned.
   if(key == "Flag Return Time")
      mFlagReturnTime = U32(std::max(item.value, S32(0))) * 1000;
   else if(key == "Point Earn Rate")
      setPointsPerMinute(item.value);
   else
      return Parent::saveParameterMenuItem(item, key);
   return true;
}

// ---- the flag ------------------------------------------------------------------------------------

bool RabbitGameType::isRabbit(GameObject *object)
{
   // The cast turns null and objects that are not ships into null, so callers may pass either and
   // get false.
   Ship *ship = dynamic_cast<Ship *>(object);
   return ship && ship->carryingFlag() != -1;
}

bool RabbitGameType::isSingleTeam() const
{
   return mGame && mGame->getTeamCount() == 1;
}

void RabbitGameType::addFlag(GameObject *flag)
{
   Parent::addFlag(flag);
   if(flag && !flag->isGhost())
      flag->addToAlwaysInScopeList();
}

void RabbitGameType::shipTouchFlag(ItemCarrier *carrier, GameObject *flagObject)
{
   Ship *ship = dynamic_cast<Ship *>(carrier);
   FlagItem *flag = asFlagItem(flagObject);
   // A ship carries at most one flag through this path. Below, a flag of team -1 is open to
   // everyone, any other only to ships of its own team.
   if(!ship || !flag || ship->carryingFlag() != -1)
      return;
   if(flag->getTeam() != -1 && flag->getTeam() != ship->getTeam())
      return;
   ClientRecord *player = ship->getClientInfo();
   if(!player)
      return;
   s2cRabbitMessage(U32(RabbitMessage::Grab), player->getName());
   // Drops whatever was left of the return time, so the first point comes one full interval after
   // the grab.
   flag->getTimer().reset(mTimePerPoint);
   flag->mountToShip(ship);
   player->getStatistics()->addFlagPickup();
}

void RabbitGameType::itemDropped(ItemCarrier *ship, MoveItem *item)
{
   FlagItem *flag = asFlagItem(item);
   ClientRecord *player = playerOf(ship);
   if(!flag || !player)
      return;
   // From here the timer counts towards the return home; a new grab sets it back to the point
   // interval.
   flag->getTimer().reset(mFlagReturnTime);
   s2cRabbitMessage(U32(RabbitMessage::Drop), player->getName());
   flag->setActualVel(ship->getActualVel());
}

void RabbitGameType::idle(IdleCallPath path, U32 deltaMs)
{
   Parent::idle(path, deltaMs);
   if(path != ServerIdleMainLoop)
      return;
   for(size_t i = 0; i < mFlags.size();) {
      FlagItem *flag = asFlagItem(mFlags[i].getPointer());
      if(!flag) {
         // A flag that is gone leaves the list; the last entry takes its place.
         mFlags[i] = mFlags.back();
         // The index stays where it is, so the entry just moved into this slot is looked at next.
         // When the gone flag is itself the last entry, it is copied onto itself and removed.
         mFlags.pop_back();
         continue;
      }
      i++;
      if(flag->isMounted()) {
         // An expiry gives one point and starts a full new interval, so a carried flag earns at
         // most one point a tick.
         if(flag->getTimer().update(deltaMs)) {
            updateScoreForShip(flagCarrier(flag), ScoringEvent::RabbitHoldsFlag);
            flag->getTimer().reset(mTimePerPoint);
         }
      }
      else if(!flag->isAtHome() && flag->getTimer().update(deltaMs)) {
         flag->sendHome();
         broadcastMessage(6, 32, StringTableEntry("The carrot has been returned!"), std::vector<StringTableEntry>());
      }
   }
}

// ---- kills and damage ----------------------------------------------------------------------------

void RabbitGameType::onShipKilled(ClientRecord *victim, ItemCarrier *ship, GameObject *damager)
{
   Parent::onShipKilled(victim, ship, damager);
   ClientRecord *killer = damager ? damager->getOwner() : nullptr;
   Ship *killerShip = killer ? static_cast<Ship *>(killer->getShip()) : nullptr;
   // A rabbit that kills itself neither kills as the rabbit nor kills the rabbit.
   if(!killerShip || killer == victim)
      return;
   // Being the rabbit is tested on the killer first, so one kill gives one bonus at most. The test
   // on the victim below works only while the dead ship still carries its flag.
   if(isRabbit(killerShip)) {
      s2cRabbitMessage(U32(RabbitMessage::RabbitKill), killer->getName());
      updateScoreForShip(killerShip, ScoringEvent::RabbitKills);
   }
   else if(isRabbit(ship)) {
      s2cRabbitMessage(U32(RabbitMessage::RabbitDead), killer->getName());
      updateScoreForShip(killerShip, ScoringEvent::RabbitKilled);
   }
}

bool RabbitGameType::canDamageObject(GameObject *damager, GameObject *victim)
{
   if(!isSingleTeam())
      return Parent::canDamageObject(damager, victim);
   if(!damager || !victim)
      return true;
   ClientRecord *damagerOwner = damager->getOwner();
   ClientRecord *victimOwner = victim->getOwner();
   // Damage without an owner on both sides, and damage to oneself, is always allowed; the rabbit
   // rule only judges two different players.
   if(!damagerOwner || !victimOwner || damagerOwner == victimOwner)
      return true;
   ItemCarrier *damagerShip = damagerOwner->getShip();
   ItemCarrier *victimShip = victimOwner->getShip();
   // Refuses damage only when both players have ships and neither carries a flag. Once one of them
   // grabs it, each can hurt the other.
   return !(damagerShip && victimShip && !isRabbit(damagerShip) && !isRabbit(victimShip));
}

// ---- colours -------------------------------------------------------------------------------------

Color RabbitGameType::getObjectTeamColor(GameObject *object)
{
   if(!isSingleTeam())
      return Parent::getObjectTeamColor(object);
   if(!getClientGameHost(mGame)->getConnectionToServer())
      return Color(1, 1, 1);
   Ship *local = getLocalShip(this);
   // The local ship itself stays green even as the rabbit. While it is the rabbit every other
   // object is red; otherwise only a rabbit is. Without a local ship the same test still marks the
   // rabbit.
   bool hostile = object != local && (isRabbit(object) || isRabbit(local));
   return hostile ? Color(1, 0, 0) : Color(0, 1, 0);
}

Color RabbitGameType::getTeamColor(S32 team) const
{
   // Team -1 is the neutral team, which the flag may belong to; it is orange only in the
   // single-team game.
   if(team == -1 && isSingleTeam())
      return Color(1, 0.5f, 0);
   return Parent::getTeamColor(team);
}

// ---- the message call ----------------------------------------------------------------------------

WEXOR_IMPLEMENT_NETOBJECT_RPC(RabbitGameType, s2cRabbitMessage, (U32 messageIndex, StringTableEntry clientName),
                              (messageIndex, clientName), GameGroupMask, GuaranteedOrdered, RPCToGhost, 0)
{
   struct Line {
      const char *format;
      Color color;
      S32 sound;  ///< -1: none
   };
   // Indexed by RabbitMessage, so the rows must keep the order of its values. Two of the texts
   // have no place for the name.
   static const Line lines[] = {
      {"%s GRABBED the Carrot!", Color(1, 0, 0), 30},
      {"%s is a rabbid rabbit!", Color(1, 0, 0), 20},
      {"%s killed the rabbit!", Color(1, 0, 0), 19},
      {"%s DROPPED the Carrot!", Color(0, 1, 0), 31},
      {"The Carrot has been returned!", Color(1, 0, 1), 32},
      {"%s is the top rabbit!", Color(1, 1, 0), -1},
      {"No top rabbit - Carrot wins by default!", Color(1, 1, 0), -1},
   };
   // The index arrives over the network, so a value past the table is dropped before it is used.
   // It is unsigned, so this one test covers the whole range.
   if(messageIndex >= sizeof(lines) / sizeof(lines[0]))
      return;
   const Line &line = lines[messageIndex];
   std::string text = gameTypeText(line.format, clientName.getString());
   getClientGameHost(mGame)->displayMessage(line.color, text);
   if(line.sound >= 0)
      getSoundSink()->playEffect(SoundProfile(line.sound), 1.0f);
}

}  // namespace Orv
