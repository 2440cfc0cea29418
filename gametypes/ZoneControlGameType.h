// Zone Control: a team game with one flag. The ship that carries the flag captures every goal zone
// it enters for its team; when one team owns every zone it scores a touchdown, every zone becomes
// neutral again and the flag goes home. Clients are told which team carries the flag.
#pragma once

#include "gametypes/FlagRules.h"
#include "gametypes/GameType.h"

namespace Orv {

class ZoneControlGameType : public GameType {
   typedef GameType Parent;

public:
   enum {
      MaxAnnouncedZones = 50,  ///< more zones than this: captures are not announced
   };

   ZoneControlGameType();
   ~ZoneControlGameType() override;

   /// The join sequence, then the flag team to the joining client.
   void onGhostConfirmed(Wexor::GhostConnection *connection) override;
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
   /// Client: every zone stops flashing and the zones glow.
   void onTouchdown(Wexor::S32 team) override;

   WEXOR_DECLARE_RPC(s2cSetFlagTeam, (Wexor::S32 flagTeam));

   Wexor::S32 getFlagTeam() const { return mFlagTeam; }
   FlagItem *getFlag() const;
   const GoalZoneList &getZones() const { return mZones; }

   WEXOR_DECLARE_CLASS(ZoneControlGameType)

private:
   GoalZoneList mZones;
   Wexor::SafePtr<GameObject> mFlag;
   Wexor::S32 mFlagTeam = -1;
};

}  // namespace Orv
