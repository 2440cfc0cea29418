// Rabbit: one flag (the Carrot) that any ship may grab; its carrier (the rabbit) earns a point for
// every interval it keeps the flag and scores for kills, and whoever kills it scores too. A
// dropped flag returns home after a while. With exactly one team it is every ship for itself: only
// fights that involve the rabbit do damage, and ship colours tell who is hostile.
#pragma once

#include "gametypes/GameType.h"

namespace Orv {

class RabbitGameType : public GameType {
   typedef GameType Parent;

public:
   enum {
      DefaultFlagReturnTimeMs = 30000,
      DefaultTimePerPointMs = 5000,  ///< 12 points a minute
      DefaultRabbitWinningScore = 100,
      DefaultPointsPerMinute = 12,
      MinPointsPerMinute = 1,       ///< 0 would divide by zero
      MaxPointsPerMinute = 60000,   ///< above it a point would take 0 ms
      EditorMaxPointsPerMinute = 99,
   };
   /// The messages of s2cRabbitMessage.
   enum class RabbitMessage : Wexor::U32 {
      Grab = 0,
      RabbitKill = 1,
      RabbitDead = 2,
      Drop = 3,
      FlagReturned = 4,
      NoLongerTopRabbit = 5,
      NoTopRabbit = 6,
   };

   RabbitGameType();

   GameTypeId getGameTypeId() const override;
   const char *getShortName() const override;
   const char *getInstructionString() const override;
   bool teamHasFlag(Wexor::S32 team) const override;
   bool isFlagGame() const override;
   bool appliesLoadoutOnRespawn() const override;
   Wexor::S32 getEventScore(ScoreGroup group, ScoringEvent event, Wexor::S32 data) override;
   /// Exactly four words: minutes, winning score, flag return time in seconds, points per minute
   /// (a line with 0 or fewer points a minute is refused).
   bool processLevelArgs(Wexor::S32 argc, const char **argv) override;
   std::string toLevelLine() const override;
   std::vector<std::string> getGameParameterKeys() const override;
   bool makeParameterMenuItem(const std::string &key, GameParameterItem &item) const override;
   bool saveParameterMenuItem(const GameParameterItem &item, const std::string &key) override;
   void idle(IdleCallPath path, Wexor::U32 deltaMs) override;
   bool canDamageObject(GameObject *damager, GameObject *victim) override;
   void onShipKilled(ClientRecord *victim, ItemCarrier *ship, GameObject *damager) override;
   Color getObjectTeamColor(GameObject *object) override;
   Color getTeamColor(Wexor::S32 team) const override;
   /// On the server every client always sees the flag.
   void addFlag(GameObject *flag) override;
   void itemDropped(ItemCarrier *ship, MoveItem *item) override;
   void shipTouchFlag(ItemCarrier *ship, GameObject *flag) override;

   WEXOR_DECLARE_RPC(s2cRabbitMessage, (Wexor::U32 messageIndex, Wexor::StringTableEntry clientName));

   /// The object is a ship that carries a flag.
   static bool isRabbit(GameObject *object);
   /// The points a minute as last set (the level line writes back what it read); the time per
   /// point is 60000 / points ms.
   Wexor::S32 getPointsPerMinute() const { return mPointsPerMinute; }
   /// Held to 1..60000 points a minute; stores 60000 / points ms a point.
   void setPointsPerMinute(Wexor::S32 points);
   Wexor::U32 getTimePerPoint() const { return mTimePerPoint; }
   Wexor::U32 getFlagReturnTime() const { return mFlagReturnTime; }

   WEXOR_DECLARE_CLASS(RabbitGameType)

private:
   /// Exactly one team: every ship for itself.
   bool isSingleTeam() const;

   Wexor::U32 mFlagReturnTime = DefaultFlagReturnTimeMs;
   Wexor::U32 mTimePerPoint = DefaultTimePerPointMs;
   Wexor::S32 mPointsPerMinute = DefaultPointsPerMinute;
};

}  // namespace Orv
