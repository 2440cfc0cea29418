// Hold the Flag: a flag placed in one of its team's goal zones earns that team a point every five
// seconds for as long as it stays there; other teams steal flags out of enemy zones. Its zone list
// and flag scope are what Retrieve, Soccer and Zone Control use too.
#pragma once

#include "gametypes/FlagRules.h"
#include "gametypes/GameType.h"

namespace Orv {

class HTFGameType : public GameType {
   typedef GameType Parent;

public:
   enum {
      HoldPeriodMs = 5000,  ///< a flag in a zone scores for its zone's team each period
   };

   HTFGameType();
   ~HTFGameType() override;

   GameTypeId getGameTypeId() const override;
   const char *getShortName() const override;
   const char *getInstructionString() const override;
   bool allowsIndividualPlay() const override;
   bool isFlagGame() const override;
   Wexor::S32 getEventScore(ScoreGroup group, ScoringEvent event, Wexor::S32 data) override;
   void idle(IdleCallPath path, Wexor::U32 deltaMs) override;
   void renderHudOverlay() override;
   void addFlag(GameObject *flag) override;
   void itemDropped(ItemCarrier *ship, MoveItem *item) override;
   void shipTouchFlag(ItemCarrier *ship, GameObject *flag) override;
   void addZone(GameObject *zone) override;
   void shipTouchZone(ItemCarrier *ship, GameObject *zone) override;
   void scopeAroundObject(GameObject *object, ClientRecord *player) override;

   const GoalZoneList &getZones() const { return mZones; }

   WEXOR_DECLARE_CLASS(HTFGameType)

protected:
   /// "the" with exactly one flag in the level, else "a".
   Wexor::StringTableEntry getArticle() const;

   GoalZoneList mZones;
};

/// The flag and zone arrows of Hold the Flag and Retrieve (client).
void renderZoneFlagArrows(GameType *gameType, const GoalZoneList &zones);

}  // namespace Orv
