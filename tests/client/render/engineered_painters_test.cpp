// What the turret and force-field painters emit, recorded without a window.
#include "client/render/engineered/ForceFieldPainter.h"
#include "client/render/engineered/TurretPainter.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using TestSupport::RecordedPrimitive;
using TestSupport::RecordingDrawBackend;

// One recorder serves three painters in turn. Clearing it between them ties the indices and counts
// in each block to the latest painter, so primitives[0] is the first shape that painter drew.
TEST(EngineeredPainters, TurretAndForceFieldShapes)
{
   RecordingDrawBackend rec;
   renderTurret(Colors::red, true, 1, 0, Point(0, 0), Point(0, -1));
   // The head: 21 points on a half circle 15 out from the wall.
   ASSERT_EQ(rec.primitives[0].vertices.size(), 21u);
   for(const Point &p : rec.primitives[0].vertices)
      EXPECT_NEAR(std::hypot(p.x, p.y + 15), 15, 1e-3);
   bool base = false;
   for(const RecordedPrimitive &p : rec.primitives)
      if(p.mode == PrimitiveMode::LineLoop && p.color == Colors::white) {
         // Corners 0 and 3 lie at opposite ends along the wall, so their x distance is the base's
         // width, 36. Corner 1 has to be at y = -15, which is 15 out along the normal (0, -1).
         auto width = std::fabs(p.vertices[0].x - p.vertices[3].x);
         base = std::fabs(width - 36) < 1e-3f && std::fabs(p.vertices[1].y + 15) < 1e-3f;
      }
   EXPECT_TRUE(base);
   EXPECT_EQ(rec.lineWidth, 2);

   rec.clearPrimitives();
   // The field runs along x, so a corner's y is half its thickness, 2.5. With false as the last
   // argument, pure blue comes out as (0.125, 0.125, 0.5).
   renderForceField(Point(0, 0), Point(100, 0), Color(0, 0, 1), false);
   ASSERT_EQ(rec.primitives.size(), 1u);
   EXPECT_EQ(rec.primitives[0].color, Color(0.125f, 0.125f, 0.5f));
   EXPECT_NEAR(std::fabs(rec.primitives[0].vertices[0].y), 2.5f, 1e-4);

   rec.clearPrimitives();
   renderForceFieldProjector(Color(1, 0, 0), Point(0, 0), Point(0, -1), false);
   ASSERT_EQ(rec.primitives.size(), 1u);
   EXPECT_EQ(rec.primitives[0].vertices.size(), 3u);
   EXPECT_NEAR(rec.primitives[0].color.r, 0.6f, 1e-5);
   EXPECT_NEAR(rec.primitives[0].color.g, 0.3f, 1e-5);
}

TEST(EngineeredPainters, TheTurretsHealthBarLiesAlongTheWallInTheBasesColour)
{
   struct Case {
      bool enabled;
      F32 health;
      size_t dashes;
      Color color;
   } cases[] = {{true, 1, 14, Colors::white}, {false, 0.5f, 7, Color(0.6f, 0.6f, 0.6f)}, {true, 0, 0, Colors::white}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.health);
      RecordingDrawBackend rec;
      // On a wall running along x, the turret standing up out of it (normal (0, -1)).
      renderTurret(Colors::blue, c.enabled, c.health, 0, Point(100, 200), Point(0, -1));
      size_t dashes = 0;
      // The wall runs along x, so a line whose two ends share the same x stands across it. The
      // size check comes first because the x test reads two vertices.
      for(const RecordedPrimitive &p : rec.primitives)
         if(p.mode == PrimitiveMode::Lines && p.vertices.size() >= 2 && p.vertices[0].x == p.vertices[1].x) {
            // Dashes stand across the wall, centred 7.5 out, within the 28 units of the bar.
            EXPECT_EQ(p.color, c.color);
            for(size_t i = 0; i < p.vertices.size(); i += 2) {
               // With the wall at y = 200, a dash runs between 190 and 195: middle 192.5, length
               // 5.
               EXPECT_NEAR((p.vertices[i].y + p.vertices[i + 1].y) / 2, 192.5f, 1e-3);
               EXPECT_NEAR(std::fabs(p.vertices[i].y - p.vertices[i + 1].y), 5, 1e-3);
               EXPECT_LE(std::fabs(p.vertices[i].x - 100), 14);
            }
            dashes += p.vertices.size() / 2;
         }
      EXPECT_EQ(dashes, c.dashes);
   }
}
