// The game's canvas over the drawing layer: the core's primitives reach the back end as the
// layer's shapes, in the canvas size of the screen metrics.
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/GfxCanvas.h"
#include "client/gfx/ScreenInfo.h"
#include "client/gfx/StrokeText.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

using namespace Orv;
using TestSupport::RecordingDrawBackend;

TEST(GfxCanvas, CorePrimitivesReachTheBackEnd)
{
   RecordingDrawBackend rec;
   GfxCanvas canvas;
   // Set once, before the loop: clearing the recorded primitives must not reset the colour or
   // alpha, and each pass checks that both still reach the shapes.
   canvas.setColor(Colors::yellow, 0.5f);
   std::vector<Point> pts = {{0, 0}, {10, 0}, {10, 10}};
   struct Case {
      DrawMode mode;
      PrimitiveMode primitive;
   };
   // Pairs each of the core's modes with the layer's own, since the two enums are separate types.
   // Both the plain and the offset call must map it alike.
   const Case modes[] = {{DrawMode::Lines, PrimitiveMode::Lines},
                         {DrawMode::LineLoop, PrimitiveMode::LineLoop},
                         {DrawMode::LineStrip, PrimitiveMode::LineStrip},
                         {DrawMode::Triangles, PrimitiveMode::Triangles},
                         {DrawMode::Polygon, PrimitiveMode::Polygon}};
   for(const Case &k : modes) {
      rec.clearPrimitives();
      canvas.drawPointVector(pts, k.mode);
      canvas.drawOffsetPointVector(Point(1, 1), pts, k.mode);
      ASSERT_EQ(rec.primitives.size(), 2u);
      EXPECT_EQ(rec.primitives[0].mode, k.primitive);
      EXPECT_EQ(rec.primitives[1].mode, k.primitive);
      EXPECT_EQ(rec.primitives[1].vertices[2].x, 11);
      EXPECT_EQ(rec.primitives[0].color, Colors::yellow);
      EXPECT_EQ(rec.primitives[0].alpha, 0.5f);
   }
   rec.clearPrimitives();
   canvas.drawCircle(Point(5, 5), 3);
   canvas.drawFilledCircle(Point(5, 5), 3);
   canvas.drawSquare(Point(5, 5), 3, false);
   canvas.drawFilledPolygon(pts);
   ASSERT_EQ(rec.primitives.size(), 4u);
   EXPECT_EQ(rec.primitives[0].vertices.size(), 32u);
   EXPECT_EQ(rec.primitives[1].mode, PrimitiveMode::Polygon);
   EXPECT_EQ(rec.primitives[2].mode, PrimitiveMode::LineLoop);
   EXPECT_EQ(rec.primitives[3].mode, PrimitiveMode::Polygon);

   // Transforms: pushed and popped, turned in radians.
   canvas.pushTransform();
   // The last transform applies first: (1, 0) is scaled to (2, 0), turned a quarter to (0, 2) and
   // moved to (100, 2). Read as degrees, the same angle would leave the point near (102, 0).
   canvas.translate(Point(100, 0));
   canvas.rotate(FloatHalfPi);
   canvas.scale(2);
   // Clears the shapes but keeps the matrix, so the single point below is recorded at index 0
   // under the three transforms.
   rec.clearPrimitives();
   canvas.drawPointVector({{1, 0}}, DrawMode::Lines);
   EXPECT_NEAR(rec.primitives[0].placed[0].x, 100, 1e-4f);
   EXPECT_NEAR(rec.primitives[0].placed[0].y, 2, 1e-4f);
   canvas.popTransform();
   EXPECT_TRUE(rec.matrixStack.empty());
   EXPECT_EQ(rec.matrix, TestSupport::Matrix2D());

   // Text: measured and centred with the stroke font.
   EXPECT_FLOAT_EQ(canvas.getStringWidth(24, "Plaxor"), getStrokeStringWidth(24, std::string("Plaxor")));
   rec.clearPrimitives();
   canvas.drawCenteredString(400, 100, 24, "Plaxor");
   auto [lo, hi] = rec.placedBounds();
   EXPECT_NEAR((lo.x + hi.x) / 2, 400, 3);
   // The baseline is at 100 + 24 = 124, and capitals stand 24 x 100 / 120 = 20 above it, so the
   // top is at 104.
   EXPECT_NEAR(lo.y, 100 + 24 - 20, 0.01f);

   canvas.setLineWidth(3);
   EXPECT_EQ(rec.lineWidth, 3);
   // A default width below 0.125 is raised to it. The setting lives outside the canvas and
   // outlasts this test, so it is put back to 2 at the end.
   setDefaultLineWidth(0.01f);
   EXPECT_EQ(canvas.getDefaultLineWidth(), 0.125f);
   setDefaultLineWidth(2);
}

TEST(GfxCanvas, ItsSizeIsTheGameCanvas)
{
   GfxCanvas canvas;
   // The metrics are global, so they are copied here and restored below for later tests. The
   // canvas was made before the change, which shows that it reads its size at each call. The
   // checks in between must not end the test early, or the restore would be skipped.
   ScreenInfo saved = gScreenInfo;
   gScreenInfo.setGameCanvasSize(1632, 918);
   EXPECT_EQ(canvas.getWidth(), 1632);
   EXPECT_EQ(canvas.getHeight(), 918);
   gScreenInfo = saved;
   EXPECT_EQ(canvas.getWidth(), 800);
}
