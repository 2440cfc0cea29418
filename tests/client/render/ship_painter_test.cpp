// What the ship painters emit, recorded without a window: the health bar, the flames, hull and
// module rings of a ship, and its engine trails.
#include "client/fx/EngineTrailPainter.h"
#include "client/render/HealthBar.h"
#include "client/render/ship/ShipPainter.h"
#include "support/RecordedShapes.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using TestSupport::radiusOf;
using TestSupport::RecordedPrimitive;
using TestSupport::RecordingDrawBackend;

namespace {

// Draws a blue ship with the sensor as the only module that can be on. The thrust array is ordered
// forward, backward, left, right, as the flame tests below rely on.
void drawShip(const F32 thrust[4], U32 time = 0, bool sensor = false)
{
   renderShip(thrust, Colors::blue, 1, 1, 24, time, false, sensor, false, false);
}

}  // namespace

// The count is the fraction times 14, rounded down and held within 0 to 14: 0.99 gives 13.86, so
// 13 dashes, and 0.05 gives 0.7, so none. NaN has to draw nothing as well.
TEST(HealthBar, DrawsOneDashPerFourteenthOfHealth)
{
   struct Case {
      F32 fraction;
      size_t dashes;
   } cases[] = {{1, 14}, {0.99f, 13}, {0.5f, 7}, {0.05f, 0}, {0, 0}, {1.5f, 14}, {-1, 0}, {NAN, 0}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.fraction);
      RecordingDrawBackend rec;
      // The first point is the direction of the bar, here along y, and the second its centre; 28
      // is the length and 4 the width of a dash.
      renderHealthBar(Point(0, 1), Point(0, 1.5f), c.fraction, 28, 4);
      EXPECT_EQ(rec.vertexCount(), 2 * c.dashes);
      // An empty bar may leave no primitive at all, so the checks that read primitive 0 have to be
      // skipped. The vertex count above has already covered this case.
      if(c.dashes == 0)
         continue;
      // Dash k across the direction, centred at 1.5 - 14 + 28 (k + 0.5) / 14.
      const RecordedPrimitive &p = rec.primitives.at(0);
      EXPECT_EQ(p.mode, PrimitiveMode::Lines);
      EXPECT_FLOAT_EQ(p.vertices[0].y, 1.5f - 14 + 1);
      EXPECT_FLOAT_EQ(std::fabs(p.vertices[0].x - p.vertices[1].x), 4);
      EXPECT_FLOAT_EQ(p.vertices[0].x + p.vertices[1].x, 0);
      // The last vertex belongs to dash k = dashes - 1. At half health that is k = 6, giving 1.5 -
      // 14 + 28 x 6.5 / 14 = 0.5.
      EXPECT_FLOAT_EQ(p.vertices[2 * c.dashes - 1].y, 1.5f - 14 + 28 * (F32(c.dashes) - 0.5f) / 14);
   }
}

// The first case is the deciding one: left thrust 0.9 is much stronger than right 0.2, yet the
// right strips alone are expected. The choice depends on right being nonzero, not on which is
// larger.
TEST(ShipPainter, OnlyOneSideThrusterShowsAndTheRightWins)
{
   struct Case {
      F32 left, right;
      int side;  // -1 left strips, 1 right strips, 0 none
   } cases[] = {{0.9f, 0.2f, 1}, {0.9f, 0, -1}, {0, 0.5f, 1}, {0, 0, 0}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.left);
      SCOPED_TRACE(c.right);
      RecordingDrawBackend rec;
      const F32 thrust[4] = {0, 0, c.left, c.right};
      drawShip(thrust);
      int left = 0, right = 0;
      // A side flame is three strips of three points, all starting at x = 12.5 on its own side.
      // The sign of that first x therefore tells left from right.
      for(const RecordedPrimitive &p : rec.primitives)
         if(p.mode == PrimitiveMode::LineStrip && p.vertices.size() == 3) {
            if(p.vertices[0].x == -12.5f)
               left++;
            if(p.vertices[0].x == 12.5f)
               right++;
         }
      EXPECT_EQ(left, c.side == -1 ? 3 : 0);
      EXPECT_EQ(right, c.side == 1 ? 3 : 0);
      if(c.side == 1) {
         // The red strip bends out to (1.5 t + 1) x 12.5.
         for(const RecordedPrimitive &p : rec.primitives) {
            // The starting point (12.5, 10) picks out the strip this formula applies to. Right
            // thrust 0.2 puts its middle point at 1.3 x 12.5 = 16.25, and 0.5 puts it at 21.875.
            if(p.mode == PrimitiveMode::LineStrip && p.vertices[0] == Point(12.5f, 10)) {
               EXPECT_FLOAT_EQ(p.vertices[1].x, (1.5f * c.right + 1) * 12.5f);
            }
         }
      }
   }
}

TEST(ShipPainter, ForwardAndBackwardFlamesGrowWithThrust)
{
   // Indices 0 to 4 fix the drawing order: three forward chevrons, then two reverse flames, all
   // before the rest of the ship. Forward tips start from y = -15, so thrust 0.5 puts the red one
   // at -15 - 10 = -25.
   RecordingDrawBackend rec;
   const F32 thrust[4] = {0.5f, 1, 0, 0};
   drawShip(thrust);
   ASSERT_GE(rec.primitives.size(), 5u);
   // Three chevrons behind the ship (red, orange, yellow), their tips 20 t, 15 t and 8 t back.
   EXPECT_EQ(rec.primitives[0].color, Colors::red);
   EXPECT_FLOAT_EQ(rec.primitives[0].vertices[1].y, -25);
   EXPECT_EQ(rec.primitives[1].color, Colors::orange);
   EXPECT_FLOAT_EQ(rec.primitives[1].vertices[1].y, -22.5f);
   EXPECT_EQ(rec.primitives[2].color, Colors::yellow);
   EXPECT_FLOAT_EQ(rec.primitives[2].vertices[1].y, -19);
   // Reverse flames: orange to 10 + 15 t, yellow to 10 (t + 1).
   EXPECT_EQ(rec.primitives[3].mode, PrimitiveMode::Lines);
   EXPECT_FLOAT_EQ(rec.primitives[3].vertices[1].y, 25);
   EXPECT_FLOAT_EQ(rec.primitives[4].vertices[1].y, 20);
}

// The radius is 4 + 0.048 x (time modulo 512): 256 gives 4 + 12.288 = 16.288, and 511 gives
// 28.528. At 512 it drops back to 4, and 1023 repeats the value of 511.
TEST(ShipPainter, TheSensorRingGrowsEvery512Milliseconds)
{
   struct Case {
      U32 time;
      F32 radius;
   } cases[] = {{0, 4}, {256, 16.288f}, {511, 28.528f}, {512, 4}, {1023, 28.528f}};
   const F32 thrust[4] = {0, 0, 0, 0};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.time);
      RecordingDrawBackend rec;
      drawShip(thrust, c.time, true);
      // The ring has to be the last thing drawn for this lookup to find it.
      const RecordedPrimitive &ring = rec.primitives.back();
      EXPECT_EQ(ring.color, Colors::white);
      EXPECT_NEAR(radiusOf(ring), c.radius, 1e-3);
   }
}

TEST(ShipPainter, ModuleRingsAndTheHull)
{
   RecordingDrawBackend rec;
   const F32 thrust[4] = {0, 0, 0, 0};
   renderShip(thrust, Colors::red, 0.5f, 0.5f, 24, 0, true, false, true, true);
   EXPECT_EQ(rec.lineWidth, 2) << "the standard width is back";
   bool hull = false, outer = false, pentagon = false, shield = false, repair = false;
   // Shapes are recognised by vertex count plus a point or colour, so their order is free. The
   // pentagon and shield are both yellow and differ in having 5 or 32 points; the shield and
   // repair rings both have 32 and differ in colour.
   for(const RecordedPrimitive &p : rec.primitives) {
      EXPECT_FLOAT_EQ(p.alpha, 0.5f);
      if(p.mode == PrimitiveMode::LineLoop && p.vertices.size() == 3 && p.vertices[1] == Point(0, 22))
         hull = p.color == Colors::red;
      if(p.mode == PrimitiveMode::LineLoop && p.vertices.size() == 3 && p.vertices[1] == Point(0, 25))
         outer = p.color == Colors::gray70;
      if(p.mode == PrimitiveMode::LineLoop && p.vertices.size() == 5)
         pentagon = p.color == Colors::yellow && std::fabs(p.vertices[0].y - 30) < 1e-4f;
      if(p.mode == PrimitiveMode::LineLoop && p.vertices.size() == 32 && p.color == Colors::yellow)
         shield = std::fabs(radiusOf(p) - 27) < 1e-4f;
      if(p.mode == PrimitiveMode::LineLoop && p.vertices.size() == 32 && p.color == Colors::red)
         repair = std::fabs(radiusOf(p) - 18) < 1e-4f;
   }
   EXPECT_TRUE(hull);
   EXPECT_TRUE(outer);
   EXPECT_TRUE(pentagon);
   EXPECT_TRUE(shield);
   EXPECT_TRUE(repair);
}

// Each node fades by t = i / 4, its index over the node count. A plain node has alpha 0.7 (1 - t),
// and the boosted node 1 has 1 - 0.25 = 0.75 for its alpha, red and green.
TEST(EngineTrailPainter, FadesFromItsNewestPointAndHidesCloakedOnes)
{
   std::vector<EngineTrail::Node> nodes(4);
   for(size_t i = 0; i < nodes.size(); i++)
      nodes[i].pos = Point(F32(i) * 10, 0);
   nodes[1].boosted = true;
   nodes[2].invisible = true;
   nodes[2].boosted = true;  // boosted and invisible: invisible wins
   RecordingDrawBackend rec;
   renderEngineTrail(nodes);
   ASSERT_EQ(rec.primitives.size(), 1u);
   const RecordedPrimitive &strip = rec.primitives[0];
   EXPECT_EQ(strip.mode, PrimitiveMode::LineStrip);
   ASSERT_EQ(strip.vertices.size(), 4u);
   EXPECT_EQ(strip.vertexColors[0], Color(1, 1, 1));
   EXPECT_FLOAT_EQ(strip.vertexAlphas[0], 0.7f);
   EXPECT_EQ(strip.vertexColors[1], Color(0.75f, 0.75f, 0));
   EXPECT_FLOAT_EQ(strip.vertexAlphas[1], 0.75f);
   EXPECT_EQ(strip.vertexColors[2], Colors::black);
   EXPECT_FLOAT_EQ(strip.vertexAlphas[2], 0);
   // Red and green follow 1 - 2t, which is -0.5 at t = 0.75. The recorder keeps the value as
   // passed, so the negative number is expected here.
   EXPECT_EQ(strip.vertexColors[3], Color(-0.5f, -0.5f, 1));
   EXPECT_FLOAT_EQ(strip.vertexAlphas[3], 0.7f - 0.7f * 0.75f);
}

TEST(ShipPainter, CoordinatesShowUnderTheShipInWholeNumbers)
{
   struct Case {
      Point pos;
      bool flag;
      // The top is the whole part of y plus 69, or plus 48 when the flag is set: 200.2 gives 269
      // or 248.
      F32 top;  // of the text
   } cases[] = {{Point(100.9f, 200.2f), false, 269}, {Point(100.9f, 200.2f), true, 248}, {Point(-5.5f, 0), false, 69}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.flag);
      RecordingDrawBackend rec;
      renderShipCoords(c.pos, c.flag, 0.8f);
      ASSERT_FALSE(rec.primitives.empty());
      auto [lo, hi] = rec.placedBounds();
      // Centred on the ship's x, its top at the offset below it, white at half the alpha.
      EXPECT_NEAR((lo.x + hi.x) / 2, c.pos.x, 3);
      EXPECT_GE(lo.y, c.top - 0.5f);
      EXPECT_LE(hi.y, c.top + 18 + 6);
      EXPECT_EQ(rec.primitives[0].color, Colors::white);
      EXPECT_FLOAT_EQ(rec.primitives[0].alpha, 0.4f);
      EXPECT_EQ(rec.lineWidth, 2) << "the standard width is back";
   }
}

TEST(ShipPainter, TheSpawnShieldIsTwoDashedRingsJoinedByTicks)
{
   RecordingDrawBackend rec;
   renderSpawnShield(Point(50, 60), 0.2f, 1);
   // Only primitives in Lines mode count as ticks, two vertices each. The dashes of the rings must
   // use another mode, or they would raise the total above 16.
   int ticks = 0;
   for(const RecordedPrimitive &p : rec.primitives) {
      for(const Point &v : p.vertices) {
         // Every vertex, of rings and ticks alike, must lie between radius 29 and 34 about the
         // centre, with 0.1 of slack at both ends.
         const F32 r = std::hypot(v.x - 50, v.y - 60);
         EXPECT_GT(r, 28.9f);
         EXPECT_LT(r, 34.1f);
      }
      if(p.mode == PrimitiveMode::Lines)
         ticks += int(p.vertices.size() / 2);
   }
   EXPECT_EQ(ticks, 16) << "eight ticks at the rotation and eight at the rotation minus the gap";
}
