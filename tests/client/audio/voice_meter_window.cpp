// The voice level meter on the game's real window (a virtual screen): the white ticks at 10 and
// 110 and the bars between them, green at the quiet end, yellow in the middle and towards red at
// the loud end, read back from the frame.
#include "client/audio/VoiceCapture.h"
#include "client/gfx/DrawPrimitives.h"
#include "support/CanvasImage.h"
#include "support/TestWindow.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace TestSupport;

TEST(VoiceMeterWindow, ShowsTheLevelFromGreenTowardsRed)
{
   VirtualScreen screen(800, 600);
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   TestWindow window(0);
   ASSERT_TRUE(window.ok()) << window.problem();
   window.clear();
   // The loudest a levelled voice gets: 47 bars.
   VoiceCapture::renderLevelMeter(32767 * 32767 / (32767 + 2048));
   CanvasImage image = CanvasImage::read();
   image.save("voice_meter_loudest");
   window.swap();

   const PixelBox all = image.boundingBox();
   ASSERT_FALSE(all.empty());
   // Canvas and window are the same size here: the meter spans x 10..110, y 130..145.
   EXPECT_NEAR(all.left, 10, 1);
   EXPECT_NEAR(all.right, 110, 1);
   EXPECT_NEAR(all.top, 130, 1);
   EXPECT_NEAR(all.bottom, 145, 1);
   EXPECT_TRUE(image.isColorAt(10, 137, Colors::white, 40));
   EXPECT_TRUE(image.isColorAt(110, 137, Colors::white, 40));
   // Bar 1 at x 12 is green, bar 25 at x 60 yellow, bar 47 at x 104 red with some green.
   EXPECT_TRUE(image.isColorAt(12, 137, Color(0.04f, 1, 0), 40));
   EXPECT_TRUE(image.isColorAt(60, 137, Color(1, 1, 0), 40));
   EXPECT_TRUE(image.isColorAt(104, 137, Color(1, 1 - 0.04f * 22, 0), 40));
   // Past the last bar the meter is empty up to the right tick.
   EXPECT_TRUE(image.isColorAt(107, 137, Colors::black, 8));
}
