// Capture the Flag: every team has a flag at home; a ship takes an enemy flag by touching it and
// captures it by touching its own flag while that flag is at home; a ship touching its own team's
// flag away from home returns it. Hold the Flag and Retrieve register their flags the same way.
#pragma once

#include "gametypes/GameType.h"

namespace Orv {

class CTFGameType : public GameType {
   typedef GameType Parent;

public:
   CTFGameType();

   GameTypeId getGameTypeId() const override;
   const char *getShortName() const override;
   const char *getInstructionString() const override;
   bool allowsIndividualPlay() const override;
   /// A flag of the list is carried by a ship of the team.
   bool teamHasFlag(Wexor::S32 team) const override;
   bool isFlagGame() const override;
   Wexor::S32 getEventScore(ScoreGroup group, ScoringEvent event, Wexor::S32 data) override;
   void renderHudOverlay() override;
   /// Appends the flag; on the server the game type also tracks which teams see it.
   void addFlag(GameObject *flag) override;
   void itemDropped(ItemCarrier *ship, MoveItem *item) override;
   void shipTouchFlag(ItemCarrier *ship, GameObject *flag) override;
   void scopeAroundObject(GameObject *object, ClientRecord *player) override;

   WEXOR_DECLARE_CLASS(CTFGameType)
};

}  // namespace Orv
