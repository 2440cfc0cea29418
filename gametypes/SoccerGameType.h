// Soccer: ships push a ball into goal zones; a goal counts against the goal's owner team, and a
// goal into one's own goal gives the other teams a point. A ship carrying the ball cannot use its
// modules.
#pragma once

#include "gametypes/FlagRules.h"
#include "gametypes/GameType.h"

namespace Orv {

class SoccerBallItem;

class SoccerGameType : public GameType {
   typedef GameType Parent;

public:
   /// The messages of s2cSoccerScoreMessage.
   enum class SoccerMessage : Wexor::U32 {
      Goal = 0,
      OwnGoal = 1,
   };

   SoccerGameType();
   ~SoccerGameType() override;

   GameTypeId getGameTypeId() const override;
   const char *getShortName() const override;
   const char *getInstructionString() const override;
   /// Not while the ship carries a ball.
   bool allowsModuleUse(ItemCarrier *ship) override;
   Wexor::S32 getEventScore(ScoreGroup group, ScoringEvent event, Wexor::S32 data) override;
   void renderHudOverlay() override;
   void addZone(GameObject *zone) override;
   /// A ship carrying the ball takes it into the zone.
   void shipTouchZone(ItemCarrier *ship, GameObject *zone) override;

   WEXOR_DECLARE_RPC(s2cSoccerScoreMessage,
                     (Wexor::U32 messageIndex, Wexor::StringTableEntry clientName, Wexor::RangedU32<0, 11> teamIndex));

   /// Server: the ball entered a goal of team goalTeam, last touched by the ship (none when it is
   /// gone or was never known) of team scorerTeam (-3: nobody touched it).
   void scoreGoal(Ship *scorer, const Wexor::StringTableEntry &scorerName, Wexor::S32 data, Wexor::S32 goalTeam,
                  Wexor::S32 scorerTeam);
   void setBall(SoccerBallItem *ball);
   SoccerBallItem *getBall() const;
   const GoalZoneList &getZones() const { return mZones; }

   WEXOR_DECLARE_CLASS(SoccerGameType)

private:
   GoalZoneList mZones;
   Wexor::SafePtr<GameObject> mBall;
};

}  // namespace Orv
