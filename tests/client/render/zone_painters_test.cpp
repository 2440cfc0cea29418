// What the zone painters emit, recorded without a window: goal zone colours, filled zones with
// their labels, speed zones and the Nexus.
#include "client/gfx/GfxCanvas.h"
#include "client/render/gametypes/NexusPainter.h"
#include "client/render/zones/TeleporterPainter.h"
#include "client/render/zones/ZonePainters.h"
#include "objects/zones/GoalZoneDrawing.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using TestSupport::RecordedPrimitive;
using TestSupport::RecordingDrawBackend;

// Colours are compared channel by channel with a tolerance, since they come out of float scaling
// and blending.
TEST(ZonePainters, GoalZoneColours)
{
   const Color team(0, 0, 1);
   // With pure blue the effects separate. Not flashing, phase 0.5 halves the outline to 0.5;
   // flashing, the same phase lifts red, green and blue by 0.25, so blue reaches 1.25 and is not
   // clamped. In the first three rows the fill is half the outline.
   struct Case {
      bool flashing, glowing;
      F32 glow, phase;
      Color fill, outline;
   } cases[] = {
      {false, false, 0, 0, Color(0, 0, 0.5f), Color(0, 0, 1)},
      {false, false, 0, 0.5f, Color(0, 0, 0.25f), Color(0, 0, 0.5f)},
      {true, false, 0, 0.5f, Color(0.125f, 0.125f, 0.625f), Color(0.25f, 0.25f, 1.25f)},
      {false, false, 1, 0, Colors::yellow, Color(0, 0, 1)},
      {false, true, 0, 0, Color(0, 0, 0.5f), Color(0, 0, 1)},
      {true, true, 0, 0, Color(0, 0, 0.75f), Color(0, 0, 1)},
      {false, true, 1, 0, Colors::yellow, Colors::yellow},
   };
   for(const Case &c : cases) {
      // The distance from the start of the array is the row number. This works because c is a
      // reference into the array; a copy would have an unrelated address.
      SCOPED_TRACE(&c - cases);
      // The arguments do not follow the order of the struct: glow and phase stand between the two
      // flags.
      const GoalZoneColors colors = getGoalZoneColors(team, c.flashing, c.glow, c.phase, c.glowing);
      EXPECT_NEAR(colors.fill.r, c.fill.r, 1e-5);
      EXPECT_NEAR(colors.fill.g, c.fill.g, 1e-5);
      EXPECT_NEAR(colors.fill.b, c.fill.b, 1e-5);
      EXPECT_NEAR(colors.outline.r, c.outline.r, 1e-5);
      EXPECT_NEAR(colors.outline.g, c.outline.g, 1e-5);
      EXPECT_NEAR(colors.outline.b, c.outline.b, 1e-5);
   }
}

TEST(ZonePainters, ZonesDrawWholeTrianglesAndTheirLabels)
{
   const std::vector<Point> outline = {Point(0, 0), Point(100, 0), Point(100, 100), Point(0, 100)};
   // Two triangles that cover the square, then one point too many.
   const std::vector<Point> fill = {Point(0, 0),     Point(100, 0), Point(100, 100), Point(0, 0),
                                    Point(100, 100), Point(0, 100), Point(5, 5)};
   RecordingDrawBackend rec;
   renderLoadoutZone(Colors::red, outline, fill, Point(50, 50), 0);
   // The fill and the outline come first, then the strokes of the label, whose number depends on
   // the font, hence a lower bound.
   ASSERT_GE(rec.primitives.size(), 3u);
   EXPECT_EQ(rec.primitives[0].mode, PrimitiveMode::Triangles);
   EXPECT_EQ(rec.primitives[0].vertices.size(), 6u) << "a stray seventh point starts no triangle";
   EXPECT_EQ(rec.primitives[0].color, Color(0.5f, 0, 0));
   EXPECT_EQ(rec.primitives[1].mode, PrimitiveMode::LineLoop);
   EXPECT_EQ(rec.primitives[1].color, Colors::red);
   // The bounds cover everything recorded, the label included. It is centred on x = 50 and the
   // zone starts at 0, so a negative left edge can come only from the label.
   auto [lo, hi] = rec.placedBounds();
   EXPECT_LT(lo.x, 0) << "the label \"LOADOUT ZONE\" at size 25 is wider than the zone";

   rec.clearPrimitives();
   // Six points make two triangles, each its own primitive; the second therefore begins with the
   // fourth point, (5, 5).
   renderSpeedZone({Point(0, 0), Point(1, 0), Point(1, 1), Point(5, 5), Point(6, 5), Point(6, 6)});
   ASSERT_EQ(rec.primitives.size(), 2u);
   EXPECT_EQ(rec.primitives[1].vertices[0], Point(5, 5));
   EXPECT_EQ(rec.primitives[0].color, Colors::red);

   rec.clearPrimitives();
   renderNexus(outline, fill, false, 0, Point(50, 50), 0);
   EXPECT_EQ(rec.primitives[0].color, Color(0.425f, 0.15f, 0));
}

// The recorded modes tell the parts apart: quads are beams and triangle strips are whirl streaks.
// The streak count must not depend on the beam alpha, while the beams vanish altogether at alpha
// 0.
TEST(TeleporterPainter, BeamsFadeToEachDestinationOnlyWhileTheMapOpens)
{
   const std::vector<Point> destinations = {Point(400, 0), Point(0, -200)};
   struct Case {
      F32 beamAlpha;
      size_t beams;
   } cases[] = {{0, 0}, {0.8f, 2}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.beamAlpha);
      RecordingDrawBackend rec;
      renderTeleporter(Point(0, 0), 0, false, 1000, c.beamAlpha, 1, 50, 1, destinations);
      // These pointers lead into the recorder's own list, so nothing may be drawn or cleared
      // between collecting them and the checks below.
      std::vector<const RecordedPrimitive *> quads;
      size_t streaks = 0;
      for(const RecordedPrimitive &p : rec.primitives) {
         if(p.mode == PrimitiveMode::Quads)
            quads.push_back(&p);
         if(p.mode == PrimitiveMode::TriangleStrip)
            streaks++;
      }
      EXPECT_EQ(streaks, 100u) << "one streak per whirl particle";
      EXPECT_FALSE(rec.polygonSmoothing) << "smoothing is put back";
      // This must stop the test on a mismatch, because the loop below uses the beam's index to
      // pick its destination. It also relies on beams being drawn in the order of the
      // destinations.
      ASSERT_EQ(quads.size(), c.beams);
      for(size_t i = 0; i < quads.size(); i++) {
         const RecordedPrimitive &beam = *quads[i];
         // Eight vertices are two quads in a row: 0 to 3 run from the teleporter to the
         // three-quarter point, 4 to 7 from there to the destination.
         ASSERT_EQ(beam.vertices.size(), 8u);
         // From 6 either side of the teleporter, a quarter of the alpha up to three quarters of the
         // way, then fading out at the destination.
         EXPECT_NEAR(std::hypot(beam.vertices[0].x, beam.vertices[0].y), 6, 1e-4);
         // A beam alpha of 0.8 gives 0.2 at the near end.
         EXPECT_FLOAT_EQ(beam.vertexAlphas[0], c.beamAlpha / 4);
         // Vertices 2 and 3 are the two sides of the beam at the far end of the first quad, so
         // their mean lies on the centre line: (300, 0) for the destination (400, 0), and (0,
         // -150) for (0, -200).
         const Point mid = (beam.vertices[2] + beam.vertices[3]) * 0.5f;
         EXPECT_NEAR(mid.x, destinations[i].x * 0.75f, 1e-3);
         EXPECT_NEAR(mid.y, destinations[i].y * 0.75f, 1e-3);
         const Point end = (beam.vertices[6] + beam.vertices[7]) * 0.5f;
         EXPECT_NEAR(end.x, destinations[i].x, 1e-3);
         EXPECT_NEAR(end.y, destinations[i].y, 1e-3);
         EXPECT_FLOAT_EQ(beam.vertexAlphas[6], 0);
      }
   }
}

TEST(TeleporterPainter, TheWhirlStaysWithinItsRadiusFraction)
{
   struct Case {
      F32 fraction;
   } cases[] = {{1}, {0.5f}, {0.1f}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.fraction);
      // The streaks move with time, so the bound is tried at several moments, not just at the
      // start.
      for(U32 time : {0u, 1234u, 98765u}) {
         RecordingDrawBackend rec;
         // Beam alpha 0 and no destinations leave out the beams, which would reach past the whirl.
         // With a fraction of 0.5 and a radius of 100 no vertex may lie more than 51.5 from (10,
         // 20), the last 1.5 being slack.
         renderTeleporter(Point(10, 20), 1, true, time, 0, c.fraction, 100, 1, {});
         for(const RecordedPrimitive &p : rec.primitives)
            for(const Point &v : p.vertices)
               ASSERT_LE(std::hypot(v.x - 10, v.y - 20), c.fraction * 100 + 1.5f) << time;
      }
   }
}

// Drives the same colour rules through the drawing description and the canvas. The flash level
// serves as the pulse phase in the newer style, so the last row has the fill of the flashing row
// at phase 0.5 in the colour table above.
TEST(ZonePainters, AGoalZoneGlowsInTheOldFlashStyleAndPulsesInTheOther)
{
   struct Case {
      bool oldStyle;
      F32 flashLevel;
      Color fill;
   } cases[] = {
      {true, 0.5f, Color(0, 0, 0.75f)},              // glowing, flashing: 0.75 x the team colour
      {false, 0, Color(0, 0, 0.5f)},                 // pulsing at phase 0: half the team colour
      {false, 0.5f, Color(0.125f, 0.125f, 0.625f)},  // pulsing at its peak: lighter
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.oldStyle);
      SCOPED_TRACE(c.flashLevel);
      GoalZoneDrawing d;
      d.teamColor = Color(0, 0, 1);
      d.outline = {Point(0, 0), Point(10, 0), Point(10, 10)};
      // Three points serve both as outline and as one whole fill triangle, so the first primitive
      // is a filled one.
      d.fill = d.outline;
      d.flashing = true;
      d.flashLevel = c.flashLevel;
      d.oldFlashStyle = c.oldStyle;
      GfxCanvas canvas;
      // The recorder must exist before paint is called, or the drawing would not land in it.
      RecordingDrawBackend rec;
      canvas.paint(d);
      ASSERT_FALSE(rec.primitives.empty());
      EXPECT_EQ(rec.primitives[0].mode, PrimitiveMode::Triangles);
      EXPECT_NEAR(rec.primitives[0].color.r, c.fill.r, 1e-5);
      EXPECT_NEAR(rec.primitives[0].color.b, c.fill.b, 1e-5);
   }
}
