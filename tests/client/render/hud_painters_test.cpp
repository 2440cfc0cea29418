// What the HUD's and menus' painters emit, recorded without a window: the energy gauge at the
// lower left of the canvas, whatever the canvas size, and the players' badges.
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/render/Badges.h"
#include "client/render/EnergyGauge.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

using namespace Orv;
using TestSupport::RecordedPrimitive;
using TestSupport::RecordingDrawBackend;

TEST(EnergyGauge, TheBarReachesTwoHundredthsOfAPercentPerUnitWithinItsTicks)
{
   struct Case {
      S32 canvasHeight;
      S32 energy;
      F32 barEnd;  // x of the bar's cyan end
   } cases[] = {{600, 100000, 215}, {600, 50000, 115},  {600, 0, 15},
                {768, 80000, 175},  {600, 250000, 215}, {600, -10, 15}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.energy);
      SCOPED_TRACE(c.canvasHeight);
      gScreenInfo.setGameCanvasSize(800, c.canvasHeight);
      RecordingDrawBackend rec;
      renderEnergyGauge(c.energy);
      const F32 bottom = F32(c.canvasHeight - 15);

      ASSERT_EQ(rec.primitives.size(), 3u);
      const RecordedPrimitive &bar = rec.primitives[0];
      ASSERT_EQ(bar.mode, PrimitiveMode::Quads);
      ASSERT_EQ(bar.vertices.size(), 4u);
      // Blue at the margin, cyan at the end, 20 high standing on the bottom.
      EXPECT_EQ(bar.vertexColors[0], Colors::blue);
      EXPECT_EQ(bar.vertexColors[2], Colors::cyan);
      EXPECT_FLOAT_EQ(bar.vertices[0].x, 15);
      EXPECT_FLOAT_EQ(bar.vertices[0].y, bottom);
      EXPECT_FLOAT_EQ(bar.vertices[1].y, bottom - 20);
      EXPECT_FLOAT_EQ(bar.vertices[2].x, c.barEnd);

      // White ticks at both ends of the full bar, the yellow one 30 in from 23 above to 4 below.
      const RecordedPrimitive &ends = rec.primitives[1];
      EXPECT_EQ(ends.color, Colors::white);
      EXPECT_FLOAT_EQ(ends.vertices[0].x, 15);
      EXPECT_FLOAT_EQ(ends.vertices[2].x, 215);
      const RecordedPrimitive &tick = rec.primitives[2];
      EXPECT_EQ(tick.color, Colors::yellow);
      EXPECT_FLOAT_EQ(tick.vertices[0].x, 45);
      EXPECT_FLOAT_EQ(tick.vertices[0].y, bottom - 23);
      EXPECT_FLOAT_EQ(tick.vertices[1].y, bottom + 4);
   }
   gScreenInfo.setGameCanvasSize(800, 600);
}

TEST(Badges, TheDeveloperAndTwentyFiveFlagsBadgesOnly)
{
   struct Case {
      S32 badge;
      bool drawn;
   } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {-1, false}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.badge);
      RecordingDrawBackend rec;
      renderBadge(c.badge, 100, 50, 17);
      EXPECT_EQ(!rec.primitives.empty(), c.drawn);
      EXPECT_TRUE(rec.matrixStack.empty());
   }

   // The developer's five green points, d = 0.666 (size - 2) about the spot.
   RecordingDrawBackend rec;
   renderBadge(0, 100, 50, 17);
   ASSERT_EQ(rec.primitives.size(), 1u);
   const RecordedPrimitive &dots = rec.primitives[0];
   EXPECT_EQ(dots.mode, PrimitiveMode::Points);
   EXPECT_EQ(dots.color, Color(0, 0.8f, 0));
   const F32 d = 0.666f * 15;
   const Point expected[] = {Point(100, 50 - d), Point(100 + d, 50), Point(100 - d, 50 + d), Point(100, 50 + d),
                             Point(100 + d, 50 + d)};
   EXPECT_EQ(rec.pointSize, getDefaultLineWidth()) << "points are back to the standard size";
   ASSERT_EQ(dots.vertices.size(), 5u);
   for(size_t i = 0; i < 5; i++) {
      EXPECT_NEAR(dots.vertices[i].x, expected[i].x, 1e-4);
      EXPECT_NEAR(dots.vertices[i].y, expected[i].y, 1e-4);
   }

   // "25" in dark grey on a yellow box centred at (x + 0.3 size, y + 0.6 size).
   rec.clearPrimitives();
   renderBadge(2, 100, 50, 20);
   bool box = false, text = false;
   for(const RecordedPrimitive &p : rec.primitives) {
      if(p.color == Colors::yellow && p.mode == PrimitiveMode::Polygon) {
         box = true;
         EXPECT_NEAR((p.vertices[0].x + p.vertices[2].x) / 2, 106, 1e-3);
         EXPECT_NEAR((p.vertices[0].y + p.vertices[2].y) / 2, 62, 1e-3);
      }
      text |= p.color == Colors::gray20;
   }
   EXPECT_TRUE(box);
   EXPECT_TRUE(text);
}
