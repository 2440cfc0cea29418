// Screen metrics without a window: the monitor's ratios and bars, the canvas margins, and the
// conversions between window and canvas coordinates.
#include "client/gfx/ScreenInfo.h"

#include <gtest/gtest.h>

using namespace Orv;

TEST(ScreenInfo, StartsWithTheCanvasAndWindowOfPlay)
{
   ScreenInfo info;
   EXPECT_EQ(info.getGameCanvasWidth(), 800);
   EXPECT_EQ(info.getGameCanvasHeight(), 600);
   EXPECT_EQ(info.getPrevCanvasWidth(), 800);
   EXPECT_EQ(info.getWindowWidth(), 800);
   EXPECT_EQ(info.getWindowHeight(), 600);
   EXPECT_FLOAT_EQ(info.getMinWindowScale(), 0.15f);
   EXPECT_EQ(info.getWindowMousePos().x, -1);
   EXPECT_EQ(info.getWindowMousePos().y, -1);
   EXPECT_EQ(info.getMousePos().x, 0);

   info.setGameCanvasSize(1632, 918);
   EXPECT_EQ(info.getPrevCanvasWidth(), 800);
   EXPECT_EQ(info.getPrevCanvasHeight(), 600);
   info.setWindowSize(1920, 1080);
   EXPECT_NEAR(info.getWindowToCanvasHeightRatio(), 1080.0f / 918, 1e-5f);
   info.setGameCanvasSize(800, 600);
   EXPECT_EQ(info.getPrevCanvasWidth(), 1632);
   EXPECT_FLOAT_EQ(info.getWindowToCanvasHeightRatio(), 1.8f);
}

TEST(ScreenInfo, MonitorsOfEveryShape)
{
   struct Case {
      S32 w, h;
      bool landscape;
      F32 first, second;
      S32 drawW, drawH, horizPhys, vertPhys, horizCanvas, vertCanvas;
   };
   const Case cases[] = {
      {1920, 1080, true, 2.4f, 1.8f, 1440, 1080, 240, 0, 133, 0},
      {800, 600, true, 1, 1, 800, 600, 0, 0, 0, 0},
      {1024, 768, true, 1.28f, 1.28f, 1024, 768, 0, 0, 0, 0},
      {1024, 600, true, 1.28f, 1, 800, 600, 112, 0, 112, 0},
      // Narrower than the canvas: letterboxed above and below at the canvas's own aspect ratio
      // (the width fits: 600 x 1.6 = 960 of 1024, bars of 32 pixels, 20 canvas units).
      {1280, 1024, false, 1.70667f, 1.6f, 1280, 960, 0, 32, 0, 20},
      {600, 800, false, 1.33333f, 0.75f, 600, 450, 0, 175, 0, 233},
   };
   for(const Case &k : cases) {
      SCOPED_TRACE(testing::Message() << k.w << "x" << k.h);
      ScreenInfo info;
      info.setPhysicalScreenSize(k.w, k.h);
      EXPECT_EQ(info.getPhysicalScreenWidth(), k.w);
      EXPECT_EQ(info.isLandscape(), k.landscape);
      EXPECT_NEAR(info.getScalingRatio(), k.first, 1e-4f);
      EXPECT_NEAR(info.getFittingRatio(), k.second, 1e-4f);
      EXPECT_EQ(info.getDrawAreaWidth(), k.drawW);
      EXPECT_EQ(info.getDrawAreaHeight(), k.drawH);
      EXPECT_EQ(info.getHorizPhysicalMargin(), k.horizPhys);
      EXPECT_EQ(info.getVertPhysicalMargin(), k.vertPhys);
      EXPECT_EQ(info.getHorizCanvasMargin(), k.horizCanvas);
      EXPECT_EQ(info.getVertCanvasMargin(), k.vertCanvas);
      // The draw area keeps the canvas's aspect ratio to within a pixel.
      EXPECT_NEAR(F32(info.getDrawAreaWidth()) / info.getDrawAreaHeight(), 800.0f / 600, 0.003f);
   }
}

TEST(ScreenInfo, WindowAndCanvasCoordinates)
{
   struct Case {
      S32 monitorW, monitorH, windowW, windowH, mode;
      S32 wx, wy;
      S32 cx, cy;
   };
   const Case cases[] = {
      {1920, 1080, 1920, 1080, 2, 540, 300, 166, 166},  // through the bars' margin of 240
      {1920, 1080, 1920, 1080, 2, 240, 0, 0, 0},        // the draw area's top left corner
      {1920, 1080, 1920, 1080, 2, 1680, 1080, 800, 600},
      {1920, 1080, 1920, 1080, 2, 100, 10, -77, 5},  // on a bar: left of the canvas
      {1920, 1080, 1920, 1080, 1, 540, 300, 225, 166},  // stretched: no margins
      {1920, 1080, 1000, 750, 0, 500, 375, 400, 300},   // a scaled window
      {1920, 1080, 1000, 750, 1, 600, 150, 480, 120},   // stretched over a window of its own size
      {1280, 1024, 1280, 1024, 2, 640, 32, 400, 0},     // letterboxed above and below
      {1280, 1024, 1280, 1024, 2, 640, 992, 400, 600},
   };
   for(const Case &k : cases) {
      SCOPED_TRACE(testing::Message() << k.monitorW << "x" << k.monitorH << " mode " << k.mode << " (" << k.wx
                                      << ", " << k.wy << ")");
      ScreenInfo info;
      info.setPhysicalScreenSize(k.monitorW, k.monitorH);
      info.setWindowSize(k.windowW, k.windowH);
      Point c = info.windowToCanvas(k.wx, k.wy, k.mode);
      EXPECT_EQ(c.x, k.cx);
      EXPECT_EQ(c.y, k.cy);
      // Back to the window: the same point, to within the truncation of one canvas unit.
      Point w = info.canvasToWindow(S32(c.x), S32(c.y), k.mode);
      EXPECT_NEAR(w.x, k.wx, info.getWindowWidth() / 800.0f + 1);
      EXPECT_NEAR(w.y, k.wy, info.getWindowHeight() / 600.0f + 1);
   }

   ScreenInfo info;
   info.setPhysicalScreenSize(1920, 1080);
   info.setWindowSize(1920, 1080);
   info.setCanvasMousePos(0, 600, 2);
   EXPECT_EQ(info.getMousePos().y, 600);
   EXPECT_EQ(info.getWindowMousePos().x, 240);
   EXPECT_EQ(info.getWindowMousePos().y, 1080);
   info.setWindowMousePos(540, 300, 2);
   EXPECT_EQ(info.getMousePos().x, 166);
   EXPECT_EQ(info.getMousePos().y, 166);

   // A window with no room (all margin) converts to 0 instead of dividing by zero.
   ScreenInfo empty;
   empty.setWindowSize(0, 0);
   EXPECT_EQ(empty.windowToCanvas(10, 10, 0).x, 0);
}
