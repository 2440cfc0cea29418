// Retrieve: bringing a flag into an own goal zone scores once; when every flag a team may hold
// lies in its zones the team scores a touchdown and those flags go home.
#pragma once

#include "gametypes/FlagRules.h"
#include "gametypes/GameType.h"

namespace Orv {

class RetrieveGameType : public GameType {
   typedef GameType Parent;

public:
   RetrieveGameType();
   ~RetrieveGameType() override;

   GameTypeId getGameTypeId() const override;
   const char *getShortName() const override;
   const char *getInstructionString() const override;
   bool allowsIndividualPlay() const override;
   bool isFlagGame() const override;
   Wexor::S32 getEventScore(ScoreGroup group, ScoringEvent event, Wexor::S32 data) override;
   void renderHudOverlay() override;
   void addFlag(GameObject *flag) override;
   void itemDropped(ItemCarrier *ship, MoveItem *item) override;
   void shipTouchFlag(ItemCarrier *ship, GameObject *flag) override;
   void addZone(GameObject *zone) override;
   void shipTouchZone(ItemCarrier *ship, GameObject *zone) override;
   void scopeAroundObject(GameObject *object, ClientRecord *player) override;
   /// Client: the team's zones glow.
   void onTouchdown(Wexor::S32 team) override;

   const GoalZoneList &getZones() const { return mZones; }

   WEXOR_DECLARE_CLASS(RetrieveGameType)

private:
   /// Every flag of the team or neutral lies in a zone of the team.
   bool teamHoldsAllFlags(Wexor::S32 team) const;

   GoalZoneList mZones;
};

}  // namespace Orv
