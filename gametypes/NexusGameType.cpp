/*
 * Runs a game in which flags picked up by ships become a number on the ship's counter and turn
 * into points at a Nexus that opens and closes by the game clock. spawnShip mounts the counter,
 * shipTouchFlag raises it, and returnFlags scores and empties it. mChangeTime is the remaining
 * game time, in seconds, at which mOpen next switches, so it has to be shifted whenever the clock
 * is set. Server and clients both run switchIfDue from idle; onGhostConfirmed gives a joining
 * client the current state, and the s2c calls bring messages and waypoints.
 */
#include "gametypes/NexusGameType.h"

#include "core/Canvas.h"
#include "core/ClientGameHost.h"
#include "core/ClientRecord.h"
#include "core/EffectsSink.h"
#include "core/Game.h"
#include "core/LevelClassRegistry.h"
#include "core/MasterConnection.h"
#include "core/ScriptEvents.h"
#include "core/SoundSink.h"
#include "core/StringUtils.h"
#include "gametypes/FlagRules.h"
#include "gametypes/GameTypeRpc.h"
#include "gametypes/NexusFlagItem.h"
#include "gametypes/NexusObject.h"
#include "gametypes/ParameterItems.h"
#include "net/Random.h"
#include "objects/ship/Ship.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Orv {

using namespace Wexor;

ORV_IMPLEMENT_GAME_RULES_CLASS(NexusGameType, false, "HuntersGameType")

namespace {

const Color MessageColor(0.6f, 1, 0.8f);
const Color TextEffectColor(0.8f, 0, 0);
const Color OpenColor(0, 0.7f, 0);
const Color ClosedColor(0.85f, 0.3f, 0);

/// A time of the level line or the editor in whole seconds, held to what the clock's seconds hold
/// (a negative, huge or unreadable number has no meaning there).
S32 clampSeconds(F64 seconds)
{
   // Written as a negated test so that NaN, for which every comparison is false, also gives 0.
   if(!(seconds > 0))
      return 0;
   // The limit is applied before the cast, since converting a floating-point value that does not
   // fit an S32 is undefined.
   return S32(std::min(seconds, F64(NexusGameType::UnlimitedGameSeconds)));
}

S32 clampToS32(S64 value)
{
   return S32(std::clamp<S64>(value, INT_MIN, INT_MAX));
}

}  // namespace

NexusGameType::NexusGameType() : GameType(DefaultNexusWinningScore) {}

NexusGameType::~NexusGameType() = default;

// ---- queries -----------------------------------------------------------------------------------

GameTypeId NexusGameType::getGameTypeId() const
{
   return GameTypeId::NexusGame;
}

const char *NexusGameType::getShortName() const
{
   return "N";
}

const char *NexusGameType::getInstructionString() const
{
   return "Collect flags from opposing players and bring them to the Nexus!";
}

bool NexusGameType::isFlagGame() const
{
   return true;
}

bool NexusGameType::flagsHaveTeams() const
{
   return false;
}

bool NexusGameType::isCarryingItems(Ship *ship)
{
   if(!ship)
      return false;
   const std::vector<SafePtr<MoveItem>> &items = ship->getMountedItems();
   // spawnShip gives the ship a counter, so one mounted item is the normal case and has to be
   // looked at: a counter at 0 means nothing is carried. No items gives false, two or more give
   // true.
   if(items.size() != 1)
      return items.size() > 1;
   NexusFlagItem *counter = dynamic_cast<NexusFlagItem *>(items[0].getPointer());
   return !counter || counter->getFlagCount() != 0;
}

bool NexusGameType::appliesLoadoutOnRespawn() const
{
   return true;
}

S32 NexusGameType::getHudBottomMargin() const
{
   return HudBottomMargin;
}

S32 NexusGameType::getEventScore(ScoreGroup group, ScoringEvent event, S32 data)
{
   (void)group;  // players and teams alike
   switch(event) {
      case ScoringEvent::KillEnemy:
      case ScoringEvent::KillSelf:
      case ScoringEvent::KillTeammate:
      case ScoringEvent::KillEnemyTurret:
      case ScoringEvent::KillOwnTurret:
      case ScoringEvent::KilledByAsteroid:
      case ScoringEvent::KilledByTurret: return 0;
      case ScoringEvent::ReturnFlagsToNexus: {
         // 10 + 20 + ... + 10 n
         S64 n = std::max(data, S32(0));
         // The sum is 10 * n(n + 1) / 2. Five flags give 5 * 5 * 6 = 150 and ten give 550, so one
         // trip with ten is worth more than two trips with five, which give 300.
         return clampToS32(5 * n * (n + 1));
      }
      default: return NotUsed;
   }
}

// ---- level line and editor ---------------------------------------------------------------------

bool NexusGameType::processLevelArgs(S32 argc, const char **argv)
{
   // The arguments are the game length in minutes, the closed time in minutes, the open time in
   // seconds and the winning score. One that is left out keeps the value already set.
   if(argc >= 1)
      setGameTime(F32(atof(argv[0]) * 60));
   // Rounded to the nearest second because the minutes may be a shortened fraction: 0.333 gives
   // 19.98 and so 20 seconds, where truncation would give 19.
   if(argc >= 2)
      mClosedTime = clampSeconds(std::floor(atof(argv[1]) * 60 + 0.5));
   if(argc >= 3)
      mOpenTime = clampSeconds(std::trunc(atof(argv[2])));
   if(argc >= 4)
      mWinningScore = stringToInt(argv[3]);
   // The clock counts down, so the first opening lies mClosedTime below the full length. A game of
   // 600 seconds with a closed time of 60 gives 540: the Nexus opens once less than 540 seconds
   // remain.
   S32 length = mGameTimer.isUnlimited() ? S32(UnlimitedGameSeconds) : S32(mGameTimer.getPeriod() / 1000);
   mChangeTime = length - mClosedTime;
   return true;
}

std::string NexusGameType::toLevelLine() const
{
   // Order and units have to match what processLevelArgs reads: the closed time goes out in
   // minutes, the open time in seconds.
   return std::string(getNetClassRep()->getClassName()) + " " + mGameTimer.getMinutesText() + " " +
      floatToString(F32(mClosedTime) / 60, 3) + " " + floatToString(F32(mOpenTime), 3) + " " +
      intToString(mWinningScore);
}

std::vector<std::string> NexusGameType::getGameParameterKeys() const
{
   std::vector<std::string> keys = Parent::getGameParameterKeys();
   auto winScore = std::find(keys.begin(), keys.end(), "Win Score");
   if(winScore != keys.end()) {
      // erase returns the position after the removed key, so the three new keys take its place and
      // the rest keep their order. If the parent's list has no "Win Score", nothing is added.
      winScore = keys.erase(winScore);
      keys.insert(winScore, {"Nexus Time to Open", "Nexus Time Remain Open", "Nexus Win Score"});
   }
   return keys;
}

bool NexusGameType::makeParameterMenuItem(const std::string &key, GameParameterItem &item) const
{
   // These keys have to be the same strings as in getGameParameterKeys and saveParameterMenuItem;
   // any other key is left to the parent.
   if(key == "Nexus Time to Open")
      item = makeCounterItem(GameParameterItem::Kind::TimeCounter, key, "Time for Nexus to Open:", mClosedTime, 5, 0,
                             5940, "", "Never", "Time it takes for the Nexus to open");
   else if(key == "Nexus Time Remain Open")
      item = makeCounterItem(GameParameterItem::Kind::TimeCounterSeconds, key, "Time Nexus Remains Open:", mOpenTime, 1,
                             0, 5940, "", "Always", "Time that the Nexus will remain open");
   else if(key == "Nexus Win Score")
      item = makeCounterItem(GameParameterItem::Kind::Counter, key, "Score to Win:", mWinningScore, 100, 100, 20000,
                             "points", "", "Game ends when one player or team gets this score");
   else
      return Parent::makeParameterMenuItem(key, item);
   return true;
}

bool NexusGameType::saveParameterMenuItem(const GameParameterItem &item, const std::string &key)
{
   // Stores the settings and leaves mChangeTime as it is; the first change time is worked out from
   // them in processLevelArgs.
   if(key == "Nexus Time to Open")
      mClosedTime = clampSeconds(item.value);
   else if(key == "Nexus Time Remain Open")
      mOpenTime = clampSeconds(item.value);
   else if(key == "Nexus Win Score")
      mWinningScore = item.value;
   else
      return Parent::saveParameterMenuItem(item, key);
   return true;
}

// ---- the clock and the rhythm ------------------------------------------------------------------

bool NexusGameType::isNexusChangeDue() const
{
   // -1 means that no change time is set yet. The product is formed in 64 bits because a large
   // number of seconds times 1000 does not fit an S32. With a change time of 0 or below the test
   // cannot come true, since the remaining time does not fall below 0, and the Nexus then keeps
   // its state to the end.
   return mChangeTime != -1 && S64(mGameTimer.getCurrent()) < S64(mChangeTime) * 1000;
}

// Keeps the time left until the next switch the same when the clock is set, and must be called
// after the timer has its new value. With 300 seconds remaining and a change at 280, setting the
// clock to 600 moves the change to 280 + 600 - 300 = 580, still 20 seconds away. If no change time
// was set, the first one is counted from the new remaining time.
void NexusGameType::moveChangeTime(S64 oldRemainingSeconds)
{
   S64 newRemainingSeconds = mGameTimer.getCurrent() / 1000;
   if(mChangeTime == -1)
      mChangeTime = clampToS32(newRemainingSeconds - mClosedTime);
   else
      mChangeTime = clampToS32(S64(mChangeTime) + newRemainingSeconds - oldRemainingSeconds);
}

void NexusGameType::setGameTimer(U32 ms, bool isUnlimited, S32 clockOffset)
{
   // Read before the parent sets the timer; afterwards the old remaining time is lost and the
   // shift could not be worked out.
   S64 old = mGameTimer.getCurrent() / 1000;
   Parent::setGameTimer(ms, isUnlimited, clockOffset);
   moveChangeTime(old);
}

void NexusGameType::setTimeRemainingKeepTotal(U32 ms, bool isUnlimited)
{
   // As in setGameTimer, the old time has to be taken before the parent's call.
   S64 old = mGameTimer.getCurrent() / 1000;
   Parent::setTimeRemainingKeepTotal(ms, isUnlimited);
   moveChangeTime(old);
}

// Makes at most one switch per call and returns whether it did. The server returns flags and fires
// script events; a client makes the same switch from its own copy of the times and shows the
// message and plays the sound, so no remote call is sent for a switch.
bool NexusGameType::switchIfDue(bool server)
{
   if(!isNexusChangeDue())
      return false;
   // A time of 0 means the Nexus stays as it is: never opens, or never closes once open.
   if(mOpen) {
      if(mOpenTime == 0)
         return false;
      // Counted from the planned time and not from the current clock, so a late idle does not
      // shift the rhythm. With 60 seconds closed and 30 open, an opening at 540 is followed by a
      // closing at 510 and the next opening at 450.
      mChangeTime -= mClosedTime;
      mOpen = false;
      if(server)
         getScriptEvents()->fireNexusEvent(ScriptEventType::NexusClosedEvent);
      else if(!mGameOver) {
         // Once the game is over the state still changes, but without message or sound.
         getClientGameHost(mGame)->displayMessage(MessageColor, "The Nexus is now CLOSED!");
         getSoundSink()->playEffect(SoundProfile(31), 1.0f);
      }
      return true;
   }
   if(mClosedTime == 0)
      return false;
   mChangeTime -= mOpenTime;
   mOpen = true;
   if(server) {
      // Ships already in a Nexus return their flags now.
      for(S32 i = 0; mGame && i < mGame->getClientCount(); i++) {
         Ship *ship = dynamic_cast<Ship *>(mGame->getClientInfoByIndex(i)->getShip());
         if(ship && !ship->hasExploded())
            if(NexusObject *nexus = dynamic_cast<NexusObject *>(ship->isInZone(NexusType)))
               returnFlags(ship, nexus);
      }
      // Fired after the loop, so a script that handles the event finds the flags of the ships in
      // the Nexus already returned.
      getScriptEvents()->fireNexusEvent(ScriptEventType::NexusOpenedEvent);
   }
   else if(!mGameOver) {
      getClientGameHost(mGame)->displayMessage(MessageColor, "The Nexus is now OPEN!");
      getSoundSink()->playEffect(SoundProfile(33), 1.0f);
   }
   return true;
}

void NexusGameType::idle(IdleCallPath path, U32 deltaMs)
{
   Parent::idle(path, deltaMs);
   if(path == ServerIdleMainLoop) {
      switchIfDue(true);

      // The neutral flag spawns throw a flag each period.
      const std::vector<FlagSpawnPoint> &spawns = mNeutralFlagSpawns;
      // Timers and spawn points are paired by index. The loop adds a timer for each spawn point
      // that has none yet, taking its period from the point at the index about to be filled.
      while(mFlagSpawnTimers.size() < spawns.size()) {
         // Multiplied in 64 bits and then capped: 5,000,000 seconds would be 5,000,000,000 ms,
         // more than a U32 holds, and would wrap to a much shorter period.
         U32 period = U32(std::min<U64>(U64(spawns[mFlagSpawnTimers.size()].getSpawnTime()) * 1000, 0xFFFFFFFFu));
         mFlagSpawnTimers.emplace_back();
         mFlagSpawnTimers.back().reset(period);
      }
      for(size_t i = 0; i < spawns.size(); i++)
         if(mFlagSpawnTimers[i].update(deltaMs)) {
            spawnThrownFlag(spawns[i].getSpawnPos(), Point(0, 0));
            mFlagSpawnTimers[i].reset(mFlagSpawnTimers[i].getPeriod());
         }
      return;
   }

   switchIfDue(false);
   for(size_t i = 0; i < mYardSaleWaypoints.size();) {
      if(mYardSaleWaypoints[i].timer.update(deltaMs)) {
         // The last waypoint takes the place of the expired one, and i stays where it is so that
         // the moved one is also updated in this pass. The order of the waypoints has no meaning,
         // so it need not be kept.
         mYardSaleWaypoints[i] = mYardSaleWaypoints.back();
         mYardSaleWaypoints.pop_back();
      }
      else
         i++;
   }
}

// ---- flags -------------------------------------------------------------------------------------

NexusFlagItem *NexusGameType::findFlagCounter(Ship *ship)
{
   if(!ship)
      return nullptr;
   const std::vector<SafePtr<MoveItem>> &items = ship->getMountedItems();
   // Goes through the mounted items from the last to the first and passes over those that are not
   // counters. The result is null for a ship without one, which callers have to check.
   for(size_t i = items.size(); i-- > 0;)
      if(NexusFlagItem *counter = dynamic_cast<NexusFlagItem *>(items[i].getPointer()))
         return counter;
   return nullptr;
}

void NexusGameType::addFlag(GameObject *flag)
{
   // Thrown flags come and go all game long: the list keeps the live ones.
   mFlags.erase(std::remove_if(mFlags.begin(), mFlags.end(), [](const SafePtr<GameObject> &f) { return !f; }),
                mFlags.end());
   Parent::addFlag(flag);
}

void NexusGameType::addNexus(NexusObject *nexus)
{
   // The list is what renderHudOverlay draws its Nexus arrows from; entries whose object is gone
   // are skipped there.
   mNexusList.emplace_back(nexus);
}

FlagItem *NexusGameType::spawnThrownFlag(const Point &pos, const Point &baseVel)
{
   if(!mGame)
      return nullptr;
   // The flag leaves in a random direction on top of baseVel, so flags thrown together from one
   // ship spread out. The speed runs from -100 to 100, and a negative one throws to the side
   // opposite the angle: a random value of 0.25 gives -50.
   F32 angle = randomUnitFloat() * 6.28318530718f;
   F32 speed = (2 * randomUnitFloat() - 1) * 100;
   FlagItem *flag = new FlagItem(pos, baseVel + Point(std::cos(angle), std::sin(angle)) * speed);
   flag->addToGame(mGame, mGame->getGameObjDatabase());
   return flag;
}

bool NexusGameType::spawnShip(ClientRecord *player)
{
   if(!Parent::spawnShip(player))
      return false;
   Ship *ship = player ? dynamic_cast<Ship *>(player->getShip()) : nullptr;
   // The result is still true, because the parent has spawned the player; there is just no live
   // ship in the game to mount a counter on.
   if(!ship || ship->hasExploded() || ship->getObjectTypeNumber() == DeletedType || !ship->getGame())
      return true;
   NexusFlagItem *counter = new NexusFlagItem(ship->getActualPos());
   counter->addToGame(mGame, mGame->getGameObjDatabase());
   counter->mountToShip(ship);
   // The count is 0 already; the call marks it dirty so that it is sent to the clients.
   counter->setFlagCount(0);
   return true;
}

void NexusGameType::shipTouchFlag(ItemCarrier *carrier, GameObject *flagObject)
{
   Ship *ship = dynamic_cast<Ship *>(carrier);
   FlagItem *flag = asFlagItem(flagObject);
   // Mounted flags are left alone, which also keeps a ship from collecting the counter another
   // ship carries.
   if(!ship || !flag || flag->isMounted())
      return;
   if(NexusFlagItem *counter = findFlagCounter(ship)) {
      counter->setFlagCount(counter->getFlagCount() + 1);
      // A ship already inside an open Nexus gets its points at once and need not leave and enter
      // again.
      if(mOpen)
         if(NexusObject *nexus = dynamic_cast<NexusObject *>(ship->isInZone(NexusType)))
            returnFlags(ship, nexus);
   }
   // The touched flag is not mounted: it lives on as a number in the counter. It stops colliding
   // and leaves the database before it is deleted, so that it cannot be picked up a second time.
   flag->setCollideable(false);
   flag->removeFromDatabase();
   flag->deleteObject(0);
}

// Turns the whole count into points and empties the counter. It does not test mOpen, so the caller
// has to make sure that the Nexus is open. nexus may be null; then just its own effect is left
// out.
void NexusGameType::returnFlags(Ship *ship, NexusObject *nexus)
{
   NexusFlagItem *counter = findFlagCounter(ship);
   if(!counter)
      return;
   U32 count = counter->getFlagCount();
   S32 n = clampToS32(count);
   // Also runs for a count of 0, which scores 0 points; the message, the effect and the
   // achievement need at least one flag.
   updateScoreForShip(ship, ScoringEvent::ReturnFlagsToNexus, n);
   ClientRecord *player = ship->getClientInfo();
   if(count > 0 && player) {
      // getEventScore ignores the group for this event, so the points in the message are the same
      // for player and team.
      S32 points = getEventScore(ScoreGroup::TeamScore, ScoringEvent::ReturnFlagsToNexus, n);
      s2cNexusMessage(U32(NexusMessage::FlagsReturned), player->getName(), count, U32(points));
      if(nexus)
         nexus->s2cFlagsReturned();
      checkAchievement(player, count);
   }
   // Emptied last, as the steps above work from the count; left as it was, the same flags would
   // score again on the next return.
   counter->setFlagCount(0);
}

void NexusGameType::checkAchievement(ClientRecord *player, U32 flagsReturned)
{
   if(flagsReturned < AchievementFlagCount || !player->isAuthenticated() || !mGame)
      return;
   // At least four players, two of them authenticated, have to be in the game for the achievement
   // to count.
   if(mGame->getPlayerCount() < 4 || mGame->getAuthenticatedPlayerCount() < 2)
      return;
   // Only in levels whose flags all come from the players.
   if(mLevelHasFlags || mLevelHasNeutralFlagSpawns || (player->getBadges() & (1u << TwentyFiveFlagsBadge)))
      return;
   MasterConnection *master = mGame->getConnectionToMaster();
   // Without a connection to the master the players are not told either, so no achievement is
   // announced that was not sent on.
   if(!master || !master->isEstablished())
      return;
   master->sendAcheivementAchieved(U8(TwentyFiveFlagsBadge), player->getName());
   s2cAchievementMessage(TwentyFiveFlagsBadge, player->getName());
}

void NexusGameType::onShipKilled(ClientRecord *victim, ItemCarrier *carrier, GameObject *damager)
{
   Parent::onShipKilled(victim, carrier, damager);
   Ship *ship = dynamic_cast<Ship *>(carrier);
   // The counter must still be mounted here: NexusFlagItem::dismount throws the flags, sets the
   // count to 0 and deletes it, after which no yard sale could be recognised.
   NexusFlagItem *counter = findFlagCounter(ship);
   if(!counter || counter->getFlagCount() < YardSaleFlagCount)
      return;
   Point pos = counter->getActualPos();
   s2cAddYardSaleWaypoint(pos.x, pos.y);
   ClientRecord *player = ship->getClientInfo();
   // The two zeros fill the flag count and the points, which the client does not read for this
   // message. A ship without a player is announced with an empty name.
   s2cNexusMessage(U32(NexusMessage::YardSale), player ? player->getName() : StringTableEntry(), 0, 0);
}

void NexusGameType::itemDropped(ItemCarrier *ship, MoveItem *item)
{
   NexusFlagItem *counter = dynamic_cast<NexusFlagItem *>(item);
   ClientRecord *player = playerOf(ship);
   // An empty counter gives no message, since the drop command then throws nothing.
   if(!counter || !player || counter->getFlagCount() == 0)
      return;
   if(counter->getFlagCount() == 1)
      broadcastMessage(6, 31, StringTableEntry("%e0 dropped a flag!"), {player->getName()});
   else
      broadcastMessage(6, 31, StringTableEntry("%e0 dropped %e1 flags!"),
                       {player->getName(), StringTableEntry(std::to_string(counter->getFlagCount()).c_str())});
}

// ---- joining and the client's view ---------------------------------------------------------------

void NexusGameType::onGhostConfirmed(GhostConnection *connection)
{
   Parent::onGhostConfirmed(connection);
   if(isGhost() || !mGame)
      return;
   // The join sequence has cleared the destination: set it again for the Nexus state.
   setRpcDestinationConnection(connection);
   s2cSendNexusTimes(mClosedTime, mOpenTime);
   // From these values the client runs switchIfDue on its own clock, so it has to receive the open
   // state together with the change time.
   s2cSetNexusTimer(mChangeTime, mOpen);
   // Reset so that later remote calls of this object are not sent to the joining client alone.
   setRpcDestinationConnection(nullptr);
}

void NexusGameType::renderHudOverlay()
{
   Parent::renderHudOverlay();
   Canvas *canvas = getCanvas();
   const F32 right = canvas->getWidth() - 15, y = canvas->getHeight() - 60, size = 20;
   canvas->setColor(mOpen ? OpenColor : ClosedColor, 1);
   std::string fixed;
   // The fixed texts stand for the cases in which switchIfDue does not switch any more: a time of
   // 0 for the current state, or a change time that the clock cannot fall below.
   if(mOpen && mOpenTime == 0)
      fixed = "Nexus never closes";
   else if(!mOpen && mClosedTime == 0)
      fixed = "Nexus never opens";
   else if(!mOpen && mChangeTime < 1)
      fixed = "Nexus closed until end of game";
   if(!fixed.empty())
      canvas->drawString(right - canvas->getStringWidth(size, fixed), y, size, fixed);
   else if(!mGameOver) {
      std::string label = mOpen ? "Nexus closes: " : "Nexus opens: ";
      S64 remaining = mGameTimer.getCurrent();
      // The time until the switch, held between 0 and the rest of the game. With 300 seconds left
      // and a change at 280 it shows 00:20; with a change at -30 the difference would be 330
      // seconds, so the 300 that are left are shown.
      S64 shown = std::clamp<S64>(std::min<S64>(remaining, (remaining / 1000 - mChangeTime) * 1000), 0, remaining);
      std::string time = gameTypeText("%02d:%02d", S32(shown / 60000), S32((shown / 1000) % 60));
      // The width is measured with "00:00" instead of the current time, so the text does not move
      // sideways as the digits change.
      canvas->drawString(right - canvas->getStringWidth(size, label + "00:00"), y, size, label + time);
   }

   for(const YardSaleWaypoint &waypoint : mYardSaleWaypoints)
      renderObjectiveArrowToPoint(waypoint.pos, Color(1, 1, 1), 1);
   for(const SafePtr<GameObject> &nexus : mNexusList)
      if(nexus)
         renderObjectiveArrow(nexus, mOpen ? OpenColor : ClosedColor, 1);
}

// ---- remote calls ------------------------------------------------------------------------------

WEXOR_IMPLEMENT_NETOBJECT_RPC(NexusGameType, s2cAddYardSaleWaypoint, (F32 x, F32 y), (x, y), GameGroupMask,
                              GuaranteedOrdered, RPCToGhost, 0)
{
   YardSaleWaypoint waypoint;
   // idle counts this timer down on the client and removes the waypoint when it runs out; the
   // server sends no call for that.
   waypoint.timer.reset(YardSaleWaypointMs);
   waypoint.pos = Point(x, y);
   mYardSaleWaypoints.push_back(waypoint);
}

WEXOR_IMPLEMENT_NETOBJECT_RPC(NexusGameType, s2cSetNexusTimer, (S32 changeTime, bool isOpen), (changeTime, isOpen),
                              GameGroupMask, GuaranteedOrdered, RPCToGhost, 0)
{
   // Replaces what the client has worked out itself; switchIfDue goes on from these values.
   mChangeTime = changeTime;
   mOpen = isOpen;
}

WEXOR_IMPLEMENT_NETOBJECT_RPC(NexusGameType, s2cSendNexusTimes, (S32 closedTime, S32 openTime), (closedTime, openTime),
                              GameGroupMask, Guaranteed, RPCToGhost, 0)
{
   mClosedTime = closedTime;
   mOpenTime = openTime;
}

WEXOR_IMPLEMENT_NETOBJECT_RPC(NexusGameType, s2cNexusMessage,
                              (U32 messageIndex, StringTableEntry clientName, U32 flagCount, U32 points),
                              (messageIndex, clientName, flagCount, points), GameGroupMask, GuaranteedOrdered,
                              RPCToGhost, 0)
{
   if(!mGame)
      return;
   // May be null, for instance when the player has no ship here at the moment. The message and the
   // sound do not need it, the text over the ship is then left out.
   Ship *ship = findPlayerShip(mGame, clientName);
   SoundSink *sound = getSoundSink();
   EffectsSink *effects = getEffects();
   ClientGameHost *host = getClientGameHost(mGame);
   switch(NexusMessage(messageIndex)) {
      case NexusMessage::FlagsReturned:
         host->displayMessage(MessageColor,
                              gameTypeText("%s returned %u flag%s to the Nexus for %u points!", clientName.getString(),
                                           flagCount, flagCount > 1 ? "s" : "", points));
         sound->playEffect(SoundProfile(30), 1.0f);
         // Four flags are the fewest that show the text: they give 5 * 4 * 5 = 100 points, while
         // three give 60.
         if(points > 99 && ship)
            effects->addTextEffect(std::to_string(points) + " POINTS!", TextEffectColor, ship->getRenderPos());
         break;
      case NexusMessage::YardSale:
         host->displayMessage(MessageColor, gameTypeText("%s is having a YARD SALE!", clientName.getString()));
         sound->playEffect(SoundProfile(33), 1.0f);
         if(ship)
            effects->addTextEffect("YARD SALE!", TextEffectColor, ship->getRenderPos());
         break;
      case NexusMessage::PlayerWins:
         host->displayMessage(MessageColor, gameTypeText("Player %s wins the game!", clientName.getString()));
         sound->playEffect(SoundProfile(30), 1.0f);
         break;
      case NexusMessage::Tie:
         host->displayMessage(MessageColor, "The game ended in a tie.");
         sound->playEffect(SoundProfile(31), 1.0f);
         break;
      // An index without a case here is ignored, with neither text nor sound.
      default: break;
   }
}

}  // namespace Orv
