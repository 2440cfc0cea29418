// What the core painters emit, recorded without a window: the full core in world units or scaled,
// and the HUD's simple core.
#include "client/gfx/DrawPrimitives.h"
#include "client/render/gametypes/CorePainter.h"
#include "support/RecordedShapes.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using TestSupport::radiusOf;
using TestSupport::RecordedPrimitive;
using TestSupport::RecordingDrawBackend;

TEST(CorePainter, SizeOneHundredDrawsInWorldUnitsWithoutAMatrix)
{
   std::vector<Point> panels;
   for(S32 i = 0; i < 10; i++)
      panels.push_back(
         Point(500 + 100 * std::cos(F32(i) * FloatTau / 10), 500 + 100 * std::sin(F32(i) * FloatTau / 10)));
   const F32 health[10] = {1, 1, 1, 0, 1, 1, 1, 1, 1, 0.5f};
   {
      RecordingDrawBackend rec;
      renderCore(Point(500, 500), 100, Colors::red, 1234, panels, health, 1);
      EXPECT_EQ(rec.pushes, 0);
      auto [lo, hi] = rec.placedBounds();
      EXPECT_NEAR(lo.x, 400, 1);
      EXPECT_NEAR(hi.x, 600, 1);
      // The dead panel: its edge darkened, no line to the centre.
      int dark = 0, spokes = 0;
      for(const RecordedPrimitive &p : rec.primitives) {
         if(p.color == Color(0.2f, 0, 0) && p.vertices.size() == 2)
            dark++;
         if(p.color == Colors::gray20 && p.vertices.size() == 2)
            spokes++;
      }
      EXPECT_EQ(dark, 1);
      EXPECT_EQ(spokes, 9);
   }
   {
      // The instructions page's small core: panel points about the origin, scaled by the matrix.
      std::vector<Point> local;
      for(const Point &p : panels)
         local.push_back(p - Point(500, 500));
      RecordingDrawBackend rec;
      rec.translate(200, 200);
      renderCore(Point(0, 0), 55, Colors::blue, 0, local, health, 1);
      EXPECT_EQ(rec.pushes, 1);
      EXPECT_TRUE(rec.matrixStack.empty());
      auto [lo, hi] = rec.placedBounds();
      EXPECT_NEAR(lo.x, 200 - 55, 1);
      EXPECT_NEAR(hi.x, 200 + 55, 1);
   }
}

TEST(CorePainter, TheSimpleCoreUsesWholeNumberSizes)
{
   RecordingDrawBackend rec;
   renderCoreSimple(Point(0, 0), Colors::green, 21);
   ASSERT_EQ(rec.primitives.size(), 2u);
   EXPECT_EQ(rec.primitives[0].vertices.size(), 10u);
   EXPECT_NEAR(radiusOf(rec.primitives[0]), 10, 1e-4);
   EXPECT_NEAR(radiusOf(rec.primitives[1]), 4, 1e-4);
   EXPECT_EQ(rec.primitives[1].color, Colors::green);
}
