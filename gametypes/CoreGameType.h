// Core: each team owns one or more cores; a team wins by destroying every core of the other
// teams. The game type lists the cores and turns their destruction into team scores: with winning
// score 0 a team's score is minus the enemy cores still standing.
#pragma once

#include "gametypes/GameType.h"

namespace Orv {

class CoreItem;

class CoreGameType : public GameType {
   typedef GameType Parent;

public:
   CoreGameType();
   ~CoreGameType() override;

   GameTypeId getGameTypeId() const override;
   const char *getShortName() const override;
   const char *getInstructionString() const override;
   bool allowsIndividualPlay() const override;
   Wexor::S32 getEventScore(ScoreGroup group, ScoringEvent event, Wexor::S32 data) override;
   /// The game length in minutes only (no winning score); always accepted.
   bool processLevelArgs(Wexor::S32 argc, const char **argv) override;
   std::string toLevelLine() const override;
   std::vector<std::string> getGameParameterKeys() const override;
   void renderHudOverlay() override;

   /// Lists the core; on the server every team but the core's loses a point.
   void addCore(CoreItem *core, Wexor::S32 team);
   /// Server: a core of the team was destroyed, by the player (or by nothing known).
   void coreDestroyed(ClientRecord *player, Wexor::S32 coreTeam);
   /// A core of the team is under attack.
   bool isTeamCoreBeingAttacked(Wexor::S32 team) const;
   /// The base's record with the core column: each team's cores and whether one is attacked.
   HudModel getHudModel() const override;
   const std::vector<Wexor::SafePtr<GameObject>> &getCores() const { return mCores; }

   WEXOR_DECLARE_CLASS(CoreGameType)

private:
   std::vector<Wexor::SafePtr<GameObject>> mCores;
};

}  // namespace Orv
