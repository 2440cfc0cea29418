// The OpenGL back end collects vertices and sends them in few draws. What reaches the window must
// be exactly what one immediate-mode draw a primitive gives: every pixel of a frame that goes
// through all of the drawing layer's paths, in several display modes.
#include "BusyScene.h"
#include "client/gfx/GlDrawBackend.h"
#include "support/CanvasImage.h"
#include "support/TestWindow.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Orv;
using TestSupport::CanvasImage;

namespace {

struct Screen {
   int width, height, displayMode;
};

// A frame drawn with the back end's collecting on or off, read before the swap.
template <typename Draw> CanvasImage drawFrame(TestSupport::TestWindow &window, bool batching, Draw draw)
{
   getGlDrawBackend().setBatching(batching);
   window.clear();
   draw();
   CanvasImage image = CanvasImage::read();
   window.swap();
   getGlDrawBackend().setBatching(true);
   return image;
}

CanvasImage drawScene(TestSupport::TestWindow &window, bool batching)
{
   return drawFrame(window, batching, [] { TestSupport::drawBusyScene(); });
}

// Where two images differ: the count of pixels and their bounding box.
std::string differences(const CanvasImage &a, const CanvasImage &b)
{
   int differing = 0;
   TestSupport::PixelBox box;
   for(int y = 0; y < a.height; y++)
      for(int x = 0; x < a.width; x++) {
         TestSupport::Rgb p = a.at(x, y), q = b.at(x, y);
         if(p.r != q.r || p.g != q.g || p.b != q.b) {
            if(differing++ == 0)
               box = {x, y, x, y};
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
         }
      }
   if(!differing)
      return "";
   return std::to_string(differing) + " pixels differ within x " + std::to_string(box.left) + ".." +
      std::to_string(box.right) + ", y " + std::to_string(box.top) + ".." + std::to_string(box.bottom);
}

}  // namespace

TEST(BatchedDrawingWindow, CollectedDrawsPaintEveryPixelAsImmediateMode)
{
   const Screen screens[] = {
      {1024, 768, 0},   // the window is the canvas
      {1920, 1080, 2},  // scaled to 1440 x 1080 between black bars
      {1280, 1024, 1},  // stretched
   };
   for(const Screen &s : screens) {
      std::string name =
         std::to_string(s.width) + "x" + std::to_string(s.height) + "_mode" + std::to_string(s.displayMode);
      SCOPED_TRACE(name);
      TestSupport::VirtualScreen screen(s.width, s.height);
      if(!screen.ok())
         GTEST_SKIP() << screen.problem();
      TestSupport::TestWindow window(s.displayMode);
      ASSERT_TRUE(window.ok()) << window.problem();

      CanvasImage immediate = drawScene(window, false);
      CanvasImage collected = drawScene(window, true);
      immediate.save("busy_scene_immediate_" + name);
      collected.save("busy_scene_collected_" + name);
      ASSERT_EQ(collected.width, immediate.width);
      ASSERT_EQ(collected.height, immediate.height);
      EXPECT_GT(collected.countDrawn(), collected.width * collected.height / 20) << "a busy frame, not a blank one";

      EXPECT_EQ(differences(collected, immediate), "");
   }
}

TEST(BatchedDrawingWindow, AStripLongerThanABatchIsDrawnWhole)
{
   TestSupport::VirtualScreen screen(1024, 768);
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   TestSupport::TestWindow window(0);
   ASSERT_TRUE(window.ok()) << window.problem();
   // 70000 points (more than one collected draw holds) on a spiral, after a few short lines.
   std::vector<Point> spiral;
   for(int k = 0; k < 70000; k++) {
      F32 a = F32(k) * 0.01f;
      spiral.push_back(Point(400 + (20 + a * 0.4f) * std::cos(a), 300 + (20 + a * 0.4f) * std::sin(a)));
   }
   auto draw = [&] {
      setColor(Colors::yellow, 0.5f);
      drawCircle(Point(100, 100), 30);
      setColor(Colors::cyan, 0.3f);
      drawPointVector(spiral, PrimitiveMode::LineStrip);
      drawCircle(Point(700, 100), 30);
   };
   CanvasImage immediate = drawFrame(window, false, draw);
   CanvasImage collected = drawFrame(window, true, draw);
   collected.save("batched_long_strip");
   EXPECT_GT(collected.countDrawn(), 20000);
   EXPECT_EQ(differences(collected, immediate), "");
}

TEST(BatchedDrawingWindow, WhatIsCollectedIsDrawnBeforeAReadOrAWindowChange)
{
   TestSupport::VirtualScreen screen(1024, 768);
   if(!screen.ok())
      GTEST_SKIP() << screen.problem();
   TestSupport::TestWindow window(0);
   ASSERT_TRUE(window.ok()) << window.problem();
   window.clear();
   setColor(Colors::red);
   drawSquare(Point(100, 100), 20, true);
   drawCircle(Point(300, 100), 30);
   CanvasImage first = CanvasImage::read();
   EXPECT_TRUE(first.isColorAt(100, 100, Colors::red));
   EXPECT_FALSE(first.boxOfColor(Colors::red, 60, TestSupport::PixelBox{250, 50, 350, 150}).empty());

   // The window's size changes (SDL keeps the context and its state): a square collected just
   // before belongs to the old frame, and the colour stays the current one.
   setColor(Colors::green);
   drawSquare(Point(500, 100), 20, true);
   Orv::DisplaySetup::resizeWindow(900, 700);
   window.swap();
   window.clear();
   drawSquare(Point(100, 300), 20, true);
   CanvasImage second = CanvasImage::read();
   second.save("batched_after_resize");
   ASSERT_EQ(second.width, 900);
   // The canvas of 800 x 600 fills the window of 900 x 700.
   EXPECT_TRUE(second.isColorAt(112, 350, Colors::green)) << second.at(112, 350);
   EXPECT_EQ(second.countDrawn(), second.boxOfColor(Colors::green).width() * second.boxOfColor(Colors::green).height())
      << "only the new square";
   window.swap();
}
