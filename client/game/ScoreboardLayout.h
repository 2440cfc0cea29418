// Where the scoreboard's panels and lines go: one panel per team in a team game (two columns,
// as many rows as needed), one panel in a free-for-all; the line height shrinks (at most 30) so
// that the largest team fits the canvas, and the fonts follow the line height.
#pragma once

#include "core/BasicTypes.h"

#include <string>

namespace Orv {

struct ScoreboardLayout {
   S32 panels = 0;
   S32 columnWidth = 0;
   S32 header = 0;  ///< 40 in a team game (team name and score), else 0
   S32 panelRows = 0;
   S32 gaps = 0;
   S32 lineHeight = 0;
   S32 panelHeight = 0;
   S32 totalHeight = 0;
   S32 fontSize = 0;
   S32 smallFontSize = 0;
   F32 badgeScale = 0;
   S32 canvasHeight = 0;

   /// The layout for that many panels with at most `lines` players in one; nothing to draw
   /// (panels 0) when lines is 0.
   static ScoreboardLayout compute(S32 canvasWidth, S32 canvasHeight, S32 margin, S32 panels, bool teamGame, S32 lines);

   S32 panelTop(S32 i) const { return (canvasHeight - totalHeight) / 2 + (i / 2) * (panelHeight + 2); }
   S32 panelLeft(S32 i) const { return (i % 2) * columnWidth + 10; }
   S32 panelRight(S32 i) const { return panelLeft(i) + columnWidth - 2; }
};

/// A player's rating as the scoreboard writes it: the rating alone in a team game; else the score
/// and the rating, with one blank before a negative rating and two otherwise so the columns line
/// up.
std::string formatScoreboardRating(bool teamGame, S32 score, F32 rating);

}  // namespace Orv
