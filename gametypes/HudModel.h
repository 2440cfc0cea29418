// What the in-game screen's HUD layer shows of the level's game type, as one record the game type
// fills each frame (GameType::getHudModel): the level texts and the type's names for the mission
// overlay, the score column or the leaders, the clock, and per team its flag and cores. The HUD
// reads the record and draws it; the game type never calls the HUD.
#pragma once

#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

/// How the HUD shows the scores while the scoreboard is closed.
enum class HudScoreStyle {
   TeamScores,      ///< a team game: a row per team with its flag and score
   CoreScores,      ///< the Core game: a row per team with its core and the cores it holds
   LeadingPlayers,  ///< a free-for-all: the leader and the local player or the runner-up
};

struct HudModel {
   /// One row of the score column, in team order.
   struct Team {
      bool hasFlag = false;          ///< the team holds a flag (a "*" beside its score)
      Wexor::S32 coreCount = 0;      ///< the cores that belong to the team (Core game)
      bool coreUnderAttack = false;  ///< one of the team's cores was hit lately (Core game)
   };

   // ---- the mission overlay -------------------------------------------------------------------
   std::string levelName;
   std::string levelDescription;
   std::string levelCredits;
   std::string shortName;    ///< the type's short name ("CTF"), beside the winning score
   std::string longName;     ///< the type's display name ("Capture the Flag")
   std::string instruction;  ///< the type's one-line instructions
   /// "Game Type: Team ..." is shown (the type allows individual play, is not Soccer, and the
   /// game has at least two teams).
   bool teamPrefix = false;
   Wexor::S32 winningScore = 0;

   // ---- scores --------------------------------------------------------------------------------
   bool teamGame = false;
   HudScoreStyle scoreStyle = HudScoreStyle::LeadingPlayers;
   std::vector<Team> teams;
   Wexor::S32 digitsNeeded = 1;  ///< the digit count of the widest team score
   /// Indexes into the game's client list (-1 none) and their scores.
   Wexor::S32 leadingPlayer = -1;
   Wexor::S32 leadingPlayerScore = 0;
   Wexor::S32 secondLeadingPlayer = -1;
   Wexor::S32 secondLeadingPlayerScore = 0;
   Wexor::S32 bottomMargin = 0;  ///< the type's HUD bottom margin

   // ---- the clock -----------------------------------------------------------------------------
   Wexor::U32 remainingMs = 0;
   bool timeUnlimited = false;
   bool gameOver = false;
};

}  // namespace Orv
