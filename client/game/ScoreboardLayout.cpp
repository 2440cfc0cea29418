/*
 * Divides the canvas height among the panel rows and their lines, then derives the panel, font and
 * badge sizes from the resulting line height. With no lines or no panels the layout stays all
 * zero, which also avoids dividing by zero.
 */
#include "client/game/ScoreboardLayout.h"

#include <algorithm>
#include <cstdio>

namespace Orv {

ScoreboardLayout ScoreboardLayout::compute(S32 canvasWidth, S32 canvasHeight, S32 margin, S32 panels, bool teamGame,
                                           S32 lines)
{
   ScoreboardLayout layout;
   if(lines <= 0 || panels <= 0)
      return layout;
   layout.panels = panels;
   layout.canvasHeight = canvasHeight;
   layout.columnWidth = (canvasWidth - 2 * margin) / std::min(panels, 2);
   layout.header = teamGame ? 40 : 0;
   layout.panelRows = (panels + 1) / 2;
   layout.gaps = 2 * layout.panelRows - 2;
   // With height 600, margin 50, four team panels and 10 lines, there are two rows and gaps of 2,
   // so (250 - 2 - 40) / 10 gives 20.
   layout.lineHeight =
      std::min(30, ((canvasHeight - 2 * margin) / layout.panelRows - layout.gaps - layout.header) / lines);
   layout.panelHeight = layout.lineHeight * lines + layout.header;
   layout.totalHeight = layout.panelHeight * layout.panelRows + layout.gaps;
   layout.fontSize = S32(F32(layout.lineHeight) * 0.85f);
   layout.smallFontSize = S32(F32(layout.fontSize) * 0.8f);
   layout.badgeScale = F32(layout.lineHeight) / 30;
   return layout;
}

std::string formatScoreboardRating(bool teamGame, S32 score, F32 rating)
{
   char text[64];
   if(teamGame)
      snprintf(text, sizeof(text), "%2.2f", double(rating));
   else if(rating < 0)
      snprintf(text, sizeof(text), "%d %2.2f", score, double(rating));
   else
      snprintf(text, sizeof(text), "%d  %2.2f", score, double(rating));
   return text;
}

}  // namespace Orv
