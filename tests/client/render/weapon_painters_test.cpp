// What the weapon painters emit, recorded without a window: grenade fuses, mines, spy bugs and
// projectiles.
#include "client/render/weapons/WeaponPainters.h"
#include "support/RecordedShapes.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using TestSupport::radiusOf;
using TestSupport::RecordedPrimitive;
using TestSupport::RecordingDrawBackend;

// The table brackets the switch points: 0.86 is dark and 0.85 lit, 0.41 lit and 0.4 dark, so a
// boundary value belongs to the phase that follows as the fuse falls.
TEST(WeaponPainters, TheGrenadeMarkBlinksFasterAsTheFuseRunsDown)
{
   struct Case {
      F32 fuse;
      bool lit;
   } cases[] = {{1, false},    {0.86f, false}, {0.85f, true}, {0.75f, true}, {0.7f, false}, {0.6f, false},
                {0.55f, true}, {0.41f, true},  {0.4f, false}, {0.3f, true},  {0.2f, false}, {0.15f, true},
                {0.1f, false}, {0.06f, false}, {0.05f, true}, {0.01f, true}, {0, true},     {-0.1f, true}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.fuse);
      EXPECT_EQ(isGrenadeMarkLit(c.fuse), c.lit);
      // The painters are not handed a recorder; constructing one makes it the target of the
      // drawing calls. A fresh one per case keeps the indices below at 0 and 1.
      RecordingDrawBackend rec;
      renderGrenade(1, Point(0, 0), c.fuse);
      ASSERT_EQ(rec.primitives.size(), 2u);
      EXPECT_EQ(rec.primitives[0].color, Colors::white);
      EXPECT_EQ(rec.primitives[1].mode, c.lit ? PrimitiveMode::Polygon : PrimitiveMode::LineLoop);
      // Green climbs as the fuse falls: 0.25 at a fuse of 1, 0.65 at 0.6, and capped at 1 from
      // 0.25 downwards.
      EXPECT_FLOAT_EQ(rec.primitives[1].color.g, std::min(1.25f - c.fuse, 1.0f));
   }
   // Styles 3 and 4 always fill the mark; 2 and 4 are red.
   RecordingDrawBackend rec;
   // A fuse of 0.6 is unlit in the table above, so a filled mark here can come only from the
   // style.
   renderGrenade(4, Point(0, 0), 0.6f);
   EXPECT_EQ(rec.primitives[1].mode, PrimitiveMode::Polygon);
   EXPECT_EQ(rec.primitives[1].color, Colors::red);
}

TEST(WeaponPainters, MinesAndSpyBugsShowFaintlyWhenHidden)
{
   RecordingDrawBackend rec;
   renderMine(Point(0, 0), true, false);
   ASSERT_EQ(rec.primitives.size(), 2u) << "no trigger ring when not visible";
   EXPECT_FLOAT_EQ(rec.primitives[0].alpha, 0.25f);
   EXPECT_EQ(rec.primitives[1].color, Color(0.8f, 0, 0));
   EXPECT_EQ(rec.lineWidth, 2);

   rec.clearPrimitives();
   renderMine(Point(0, 0), false, true);
   ASSERT_EQ(rec.primitives.size(), 2u);
   EXPECT_NEAR(radiusOf(rec.primitives[0]), 50, 1e-4);

   // Clearing restarts the indices, so that primitive 0 below belongs to the spy bug.
   rec.clearPrimitives();
   renderSpyBug(Colors::blue, Point(0, 0), true);
   EXPECT_EQ(rec.primitives[0].mode, PrimitiveMode::Polygon);
   EXPECT_EQ(rec.primitives[0].color, Colors::blue);
}

TEST(WeaponPainters, ProjectilesTurnTheirStarsBothWays)
{
   RecordingDrawBackend rec;
   renderProjectile(1, Point(100, 100), 180);
   ASSERT_EQ(rec.primitives.size(), 2u);
   EXPECT_EQ(rec.primitives[0].color, Colors::yellow);
   EXPECT_EQ(rec.primitives[1].color, Colors::red);
   // Inner star turned by 90 degrees and scaled 1.3: (0, 6) goes to (-7.8, 0).
   EXPECT_NEAR(rec.primitives[0].placed[1].x, 100 - 7.8f, 1e-3);
   // The painter gets 180 but turns this star by half of it. Turned by 90, (0, 6) becomes (-6, 0),
   // times 1.3 is (-7.8, 0), and the position moves it to (92.2, 100).
   EXPECT_NEAR(rec.primitives[0].placed[1].y, 100, 1e-3);
   EXPECT_TRUE(rec.matrixStack.empty());

   rec.clearPrimitives();
   renderProjectile(7, Point(0, 0), 0);
   EXPECT_TRUE(rec.primitives.empty()) << "an unknown style has no looks";
}
