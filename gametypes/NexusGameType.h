// The Nexus game: every ship carries a flag counter; killed ships scatter flags; ships collect
// loose flags and score by bringing them into a Nexus while it is open. The Nexus opens and closes
// on a fixed rhythm of the game clock, which clients follow by themselves from the times they got
// when they joined. The level keyword "HuntersGameType" makes it too.
#pragma once

#include "core/Timer.h"
#include "gametypes/GameType.h"

namespace Orv {

class FlagItem;
class NexusFlagItem;
class NexusObject;

class NexusGameType : public GameType {
   typedef GameType Parent;

public:
   enum {
      DefaultNexusWinningScore = 100,
      DefaultClosedSeconds = 60,
      DefaultOpenSeconds = 15,
      UnlimitedGameSeconds = 2147483,  ///< an unlimited game's length in seconds
      YardSaleFlagCount = 8,           ///< a ship dying with this many collected flags has a yard sale
      YardSaleWaypointMs = 5000,
      AchievementFlagCount = 25,  ///< flags returned at once for the twenty-five flags badge
      TwentyFiveFlagsBadge = 2,
      HudBottomMargin = 88,
   };
   /// The messages of s2cNexusMessage.
   enum class NexusMessage : Wexor::U32 {
      FlagsReturned = 0,
      YardSale = 1,
      PlayerWins = 2,
      Tie = 3,
   };

   NexusGameType();
   ~NexusGameType() override;

   /// The join sequence, then the Nexus times and the next change to the joining client.
   void onGhostConfirmed(Wexor::GhostConnection *connection) override;
   /// The clock set: the next change moves with it.
   void setGameTimer(Wexor::U32 ms, bool isUnlimited, Wexor::S32 clockOffset) override;
   void setTimeRemainingKeepTotal(Wexor::U32 ms, bool isUnlimited) override;
   GameTypeId getGameTypeId() const override;
   const char *getShortName() const override;
   const char *getInstructionString() const override;
   bool isFlagGame() const override;
   /// All flags and flag spawns are neutral.
   bool flagsHaveTeams() const override;
   /// More than one item, or a flag counter that is not empty.
   bool isCarryingItems(Ship *ship) override;
   bool appliesLoadoutOnRespawn() const override;
   Wexor::S32 getHudBottomMargin() const override;
   Wexor::S32 getEventScore(ScoreGroup group, ScoringEvent event, Wexor::S32 data) override;
   /// Up to four words, each optional from the end: minutes, closed time in minutes, open time in
   /// seconds, winning score. Always accepted.
   bool processLevelArgs(Wexor::S32 argc, const char **argv) override;
   std::string toLevelLine() const override;
   std::vector<std::string> getGameParameterKeys() const override;
   bool makeParameterMenuItem(const std::string &key, GameParameterItem &item) const override;
   bool saveParameterMenuItem(const GameParameterItem &item, const std::string &key) override;
   void idle(IdleCallPath path, Wexor::U32 deltaMs) override;
   /// A ship with 8 collected flags or more has a yard sale.
   void onShipKilled(ClientRecord *victim, ItemCarrier *ship, GameObject *damager) override;
   /// Every new ship carries a fresh flag counter.
   bool spawnShip(ClientRecord *player) override;
   void renderHudOverlay() override;
   void itemDropped(ItemCarrier *ship, MoveItem *item) override;
   /// A loose flag touched: one more on the counter (returned at once in an open Nexus), and the
   /// flag is gone.
   void shipTouchFlag(ItemCarrier *ship, GameObject *flag) override;
   /// Keeps only the flags that still exist.
   void addFlag(GameObject *flag) override;

   WEXOR_DECLARE_RPC(s2cAddYardSaleWaypoint, (Wexor::F32 x, Wexor::F32 y));
   WEXOR_DECLARE_RPC(s2cSetNexusTimer, (Wexor::S32 changeTime, bool isOpen));
   WEXOR_DECLARE_RPC(s2cSendNexusTimes, (Wexor::S32 closedTime, Wexor::S32 openTime));
   WEXOR_DECLARE_RPC(s2cNexusMessage,
                     (Wexor::U32 messageIndex, Wexor::StringTableEntry clientName, Wexor::U32 flagCount,
                      Wexor::U32 points));

   /// Server: the ship's collected flags go into the Nexus.
   void returnFlags(Ship *ship, NexusObject *nexus);
   /// Server: a new flag thrown from the position in a random direction (null without a game).
   FlagItem *spawnThrownFlag(const Point &pos, const Point &baseVel);
   void addNexus(NexusObject *nexus);
   /// The ship's flag counter (the last mounted one), or null.
   static NexusFlagItem *findFlagCounter(Ship *ship);

   bool isNexusOpen() const { return mOpen; }
   Wexor::S32 getClosedTime() const { return mClosedTime; }
   Wexor::S32 getOpenTime() const { return mOpenTime; }
   Wexor::S32 getChangeTime() const { return mChangeTime; }
   /// The next open/close is due: the clock's remaining time is below the change time.
   bool isNexusChangeDue() const;
   struct YardSaleWaypoint {
      Timer timer;
      Point pos;
   };
   const std::vector<YardSaleWaypoint> &getYardSaleWaypoints() const { return mYardSaleWaypoints; }
   const std::vector<Wexor::SafePtr<GameObject>> &getNexusList() const { return mNexusList; }

   WEXOR_DECLARE_CLASS(NexusGameType)

private:
   /// The rhythm: at most one switch a tick. True when the Nexus changed.
   bool switchIfDue(bool server);
   /// The change after the clock moved from oldSeconds to its new remaining seconds.
   void moveChangeTime(Wexor::S64 oldRemainingSeconds);
   /// The twenty-five flags badge, when every condition holds.
   void checkAchievement(ClientRecord *player, Wexor::U32 flagsReturned);

   Wexor::S32 mClosedTime = DefaultClosedSeconds;
   Wexor::S32 mOpenTime = DefaultOpenSeconds;
   Wexor::S32 mChangeTime = -1;
   std::vector<YardSaleWaypoint> mYardSaleWaypoints;
   std::vector<Wexor::SafePtr<GameObject>> mNexusList;
   bool mOpen = false;
   /// The neutral flag spawns' timers, in the order of the spawns.
   std::vector<Timer> mFlagSpawnTimers;
};

}  // namespace Orv
