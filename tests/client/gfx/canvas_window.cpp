// The drawing layer in a real window (OpenGL through Mesa's software renderer): shapes and
// stroke text land where the canvas coordinates say, and screenshots are the drawn frame, top row
// first, written as 8-bit RGB PNG files.
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/gfx/Screenshot.h"
#include "client/gfx/StrokeText.h"
#include "support/CanvasImage.h"
#include "support/ChildProcess.h"
#include "support/PngFile.h"
#include "support/TestWindow.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

using namespace Orv;
using TestSupport::CanvasImage;
using TestSupport::PixelBox;
using TestSupport::TestWindow;
using TestSupport::VirtualScreen;

#define OPEN_WINDOW(w, h, mode)                     \
   VirtualScreen screen(w, h);                      \
   if(!screen.ok())                                 \
      GTEST_SKIP() << screen.problem();             \
   TestWindow window(mode);                         \
   ASSERT_TRUE(window.ok()) << window.problem();

TEST(CanvasWindow, StrokeTextAppearsWhereItsWidthSays)
{
   OPEN_WINDOW(1024, 768, 0);
   window.clear();
   const std::string text = "Plaxor 1234";
   const F32 x = 100, y = 200, size = 30;
   setColor(Colors::white);
   drawStrokeString(x, y, size, text);
   CanvasImage image = CanvasImage::read();
   image.save("canvas_stroke_text");
   PixelBox box = image.boundingBox();
   ASSERT_FALSE(box.empty());
   F32 width = getStrokeStringWidth(size, text);
   // The window is the canvas (800 x 600 at scale 1). Capitals and digits stand 100 of the 120
   // units above the baseline at y + size; no glyph of this text descends.
   EXPECT_NEAR(box.left, x, 3);
   EXPECT_NEAR(box.right, x + width, 6);
   EXPECT_NEAR(box.top, y + size - size * 100 / 120, 2);
   EXPECT_NEAR(box.bottom, y + size, 2);
   EXPECT_GT(image.countDrawn(), 300) << "strokes, not a dot";
   EXPECT_TRUE(image.isBlank(PixelBox{0, 0, 799, 180}));
}

TEST(CanvasWindow, ShapesInTheirColours)
{
   OPEN_WINDOW(1024, 768, 0);
   window.clear();
   setColor(Colors::red);
   drawFilledCircle(Point(100, 100), 50);
   setColor(Colors::green);
   drawSquare(Point(400, 300), 40, true);
   drawFilledRoundedRect(Color(0, 0, 0.4f), Point(600, 450), 200, 100, Colors::yellow, 15);
   setColor(Colors::cyan);
   drawPolygon(Point(200, 450), 6, 60, 0);
   CanvasImage image = CanvasImage::read();
   image.save("canvas_shapes");
   EXPECT_TRUE(image.isColorAt(100, 100, Colors::red));
   PixelBox circle = image.boxOfColor(Colors::red);
   EXPECT_NEAR(circle.left, 50, 2);
   EXPECT_NEAR(circle.right, 150, 2);
   EXPECT_NEAR(circle.top, 50, 2);
   EXPECT_NEAR(circle.bottom, 150, 2);
   PixelBox square = image.boxOfColor(Colors::green);
   EXPECT_EQ(square.left, 360);
   EXPECT_EQ(square.top, 260);
   EXPECT_EQ(square.width(), 80);
   EXPECT_TRUE(image.isColorAt(600, 450, Color(0, 0, 0.4f), 3)) << image.at(600, 450);
   PixelBox outline = image.boxOfColor(Colors::yellow, 60);
   EXPECT_NEAR(outline.left, 500, 2);
   EXPECT_NEAR(outline.right, 700, 2);
   EXPECT_TRUE(image.isColorAt(200, 450, Colors::black)) << "an outline leaves its middle";
   EXPECT_FALSE(image.boxOfColor(Colors::cyan, 60).empty());
}

TEST(CanvasWindow, ScreenshotIsTheDrawnFrameTopRowFirst)
{
   OPEN_WINDOW(1280, 1024, 0);
   TestSupport::TempDir dir;
   window.clear();
   setColor(Colors::red);
   drawSquare(Point(10, 10), 10, true);  // the top left corner, 20 x 20
   setColor(Colors::green);
   drawSquare(Point(790, 590), 10, true);  // the bottom right corner
   std::string path = saveScreenshot(dir.path());
   EXPECT_EQ(path, dir.file("screenshot_0.png"));
   TestSupport::PngFile png(path);
   ASSERT_TRUE(png.ok()) << png.problem();
   EXPECT_EQ(png.width, 800);
   EXPECT_EQ(png.height, 600);
   EXPECT_EQ(png.bitDepth, 8);
   EXPECT_TRUE(png.rgb);
   EXPECT_FALSE(png.interlaced);
   EXPECT_TRUE(png.isColorAt(5, 5, Colors::red)) << "row 0 is the window's top";
   EXPECT_TRUE(png.isColorAt(795, 595, Colors::green));
   EXPECT_TRUE(png.isColorAt(400, 300, Colors::black));
   std::string kept = TestSupport::testOutputDir() + "/canvas_screenshot.png";
   std::rename(path.c_str(), kept.c_str());

   // A screenshot asked for between frames (Ctrl+Q) is taken from the next frame, before its swap.
   window.swap();
   requestScreenshot(dir.path());
   EXPECT_TRUE(isScreenshotRequested());
   window.clear();
   setColor(Colors::blue);
   drawSquare(Point(400, 300), 100, true);
   window.swap();
   EXPECT_FALSE(isScreenshotRequested());
   TestSupport::PngFile next(dir.file("screenshot_0.png"));
   ASSERT_TRUE(next.ok()) << next.problem();
   EXPECT_TRUE(next.isColorAt(400, 300, Colors::blue));
   EXPECT_TRUE(next.isColorAt(5, 5, Colors::black)) << "the new frame, not the last one";
}
