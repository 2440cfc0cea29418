// The scoreboard's layout on the 800 x 600 canvas: columns and panel rows by team count, the line
// height and fonts that make the largest team fit, and the rating column's two forms.
#include "client/game/ScoreboardLayout.h"

#include <gtest/gtest.h>

using namespace Orv;

TEST(ScoreboardLayout, PanelsLinesAndFontsFitTheCanvas)
{
   struct Case {
      const char *what;
      S32 panels;
      bool teamGame;
      S32 lines;
      S32 columnWidth, panelRows, lineHeight, fontSize, smallFont;
   } cases[] = {
      {"two teams of 4", 2, true, 4, 385, 1, 30, 25, 20},
      {"two teams, 25 on one", 2, true, 25, 385, 1, 21, 17, 13},
      {"three teams", 3, true, 4, 385, 2, 30, 25, 20},
      {"three teams of 16", 3, true, 16, 385, 2, 15, 12, 9},
      {"free-for-all of 32", 1, false, 32, 770, 1, 17, 14, 11},
      {"free-for-all of 1", 1, false, 1, 770, 1, 30, 25, 20},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      ScoreboardLayout layout = ScoreboardLayout::compute(800, 600, 15, c.panels, c.teamGame, c.lines);
      EXPECT_EQ(layout.columnWidth, c.columnWidth);
      EXPECT_EQ(layout.panelRows, c.panelRows);
      EXPECT_EQ(layout.lineHeight, c.lineHeight);
      EXPECT_EQ(layout.fontSize, c.fontSize);
      EXPECT_EQ(layout.smallFontSize, c.smallFont);
      EXPECT_FLOAT_EQ(layout.badgeScale, F32(c.lineHeight) / 30);
      // Every panel lies on the canvas, inside the margins.
      for(S32 i = 0; i < c.panels; i++) {
         EXPECT_GE(layout.panelTop(i), 15) << "panel " << i;
         EXPECT_LE(layout.panelTop(i) + layout.panelHeight, 585) << "panel " << i;
         EXPECT_LE(layout.panelRight(i), 800 - 15 + 10) << "panel " << i;
      }
   }

   // Three teams: two columns, the third panel bottom left under the first.
   ScoreboardLayout three = ScoreboardLayout::compute(800, 600, 15, 3, true, 4);
   EXPECT_EQ(three.panelLeft(2), three.panelLeft(0));
   EXPECT_EQ(three.panelTop(2), three.panelTop(0) + three.panelHeight + 2);
   EXPECT_EQ(three.panelTop(1), three.panelTop(0));
   EXPECT_GT(three.panelLeft(1), three.panelRight(0));

   EXPECT_EQ(ScoreboardLayout::compute(800, 600, 15, 2, true, 0).panels, 0) << "no players: nothing drawn";
}

TEST(ScoreboardLayout, RatingsLineUpInAFreeForAll)
{
   struct Case {
      bool teamGame;
      S32 score;
      F32 rating;
      const char *text;
   } cases[] = {
      {false, 5, 0.5f, "5  0.50"},
      {false, 5, 0.0f, "5  0.00"},
      {false, -3, -0.25f, "-3 -0.25"},
      {false, 12, 1.0f, "12  1.00"},
      {true, 5, 0.5f, "0.50"},
      {true, 5, -0.25f, "-0.25"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(formatScoreboardRating(c.teamGame, c.score, c.rating), c.text);
   }
}
