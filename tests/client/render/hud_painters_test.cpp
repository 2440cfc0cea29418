// What the HUD's and menus' painters emit, recorded without a window: the energy gauge at the
// lower left of the canvas, whatever the canvas size.
#include "client/gfx/ScreenInfo.h"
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
