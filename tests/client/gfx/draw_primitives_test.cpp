// The drawing layer through the recording back end: exactly which vertices, modes and colours
// each shape emits, and that the matrix and the primitives stay balanced.
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using TestSupport::RecordedPrimitive;
using TestSupport::RecordingDrawBackend;

namespace {

// Compares each coordinate on its own to within 1e-4. The check sits in this helper, so a failure
// reports the helper's own line, and the text in what is what tells the caller's points apart. A
// miss does not stop the test, and callers must check the vertex count before they index.
void expectNear(const Point &actual, const Point &expected, const char *what)
{
   EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
   EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// The reference point for arcs, computed apart from the drawing layer. Angles are radians from the
// +x axis and grow towards +y, which is down on the canvas: radius 5 about (10, 20) at FloatHalfPi
// gives (10, 25).
Point onCircle(const Point &c, F32 r, F32 a)
{
   return Point(c.x + r * std::cos(a), c.y + r * std::sin(a));
}

}  // namespace

TEST(DrawPrimitives, ArcsStepByTwoTenthsAndEndExactly)
{
   // The expected angles are the start, then each further 0.2 radians short of the end, then the
   // end itself.
   struct Case {
      F32 start, end;
      std::vector<F32> angles;
   };
   // In the last case the span is pi / 2, about 1.571, so steps 0 to 1.4 fit, 1.6 would overshoot,
   // and the exact end makes nine points.
   const Case cases[] = {
      {0, 0.5f, {0, 0.2f, 0.4f, 0.5f}},
      {1, 1, {1}},
      {0, 0.6f, {0, 0.2f, 0.4f, 0.6f}},  // 3 x 0.2 lands on 0.6 or just above it: never two ends
      {2, 1, {1}},                        // backwards: only the end point
      {-FloatPi, -FloatHalfPi, {-FloatPi, -FloatPi + 0.2f, -FloatPi + 0.4f, -FloatPi + 0.6f, -FloatPi + 0.8f,
                                -FloatPi + 1.0f, -FloatPi + 1.2f, -FloatPi + 1.4f, -FloatHalfPi}},
   };
   const Point c(100, 50);
   for(const Case &k : cases) {
      SCOPED_TRACE(testing::Message() << k.start << ".." << k.end);
      // The drawing functions take no back end as an argument: while a recorder exists, their
      // calls land in it. A fresh one for each case starts with an empty list, so index 0 is this
      // case's first shape.
      RecordingDrawBackend rec;
      drawArc(c, 10, k.start, k.end);
      ASSERT_EQ(rec.primitives.size(), 1u);
      const RecordedPrimitive &p = rec.primitives[0];
      EXPECT_EQ(p.mode, PrimitiveMode::LineStrip);
      // 0..0.6: the step may land a hair below 0.6, adding a vertex on top of the end point.
      if(k.end == 0.6f && p.vertices.size() == 5) {
         // Five vertices are accepted here only if the extra one coincides with the end. The case
         // then leaves the loop early, because the count check below expects four.
         expectNear(p.vertices[3], p.vertices[4], "the doubled end");
         continue;
      }
      ASSERT_EQ(p.vertices.size(), k.angles.size());
      for(size_t i = 0; i < k.angles.size(); i++)
         expectNear(p.vertices[i], onCircle(c, 10, k.angles[i]), "arc point");
      EXPECT_EQ(rec.unbalanced, 0);
   }
}

TEST(DrawPrimitives, SectorsCirclesEllipsesAndPolygons)
{
   const Point c(10, 20);
   {
      RecordingDrawBackend rec;
      drawFilledSector(c, 5, 0, 0.5f);
      ASSERT_EQ(rec.primitives.size(), 1u);
      EXPECT_EQ(rec.primitives[0].mode, PrimitiveMode::Polygon);
      // The arc from 0 to 0.5 gives 0, 0.2, 0.4 and 0.5, and the centre makes the fifth vertex.
      // The polygon closes itself from the centre back to the first arc point.
      ASSERT_EQ(rec.primitives[0].vertices.size(), 5u);
      expectNear(rec.primitives[0].vertices[3], onCircle(c, 5, 0.5f), "the exact end");
      expectNear(rec.primitives[0].vertices[4], c, "then the centre");
   }
   {
      // 0, 0.2 ... 6.2: 32 points below 2 pi, the same for outline and fill.
      RecordingDrawBackend rec;
      drawCircle(c, 7);
      drawFilledCircle(c, 7);
      drawCircle(c.x, c.y, 7);
      drawEllipse(c, 7, 3, PrimitiveMode::LineLoop);
      ASSERT_EQ(rec.primitives.size(), 4u);
      EXPECT_EQ(rec.primitives[0].mode, PrimitiveMode::LineLoop);
      EXPECT_EQ(rec.primitives[1].mode, PrimitiveMode::Polygon);
      for(const RecordedPrimitive &p : rec.primitives)
         EXPECT_EQ(p.vertices.size(), 32u);
      // Vertex 31 lies at 31 x 0.2 = 6.2, and the next step, 6.4, would pass 2 pi (about 6.283).
      // Unlike an arc, a full circle gets no vertex at its exact end, since the line loop or
      // polygon closes the remaining gap.
      expectNear(rec.primitives[0].vertices[31], onCircle(c, 7, 6.2f), "last circle point");
      // Vertex 8 lies at 8 x 0.2 = 1.6. The radii 7 and 3 differ, so swapping the x and y radius
      // would show here.
      expectNear(rec.primitives[3].vertices[8], Point(c.x + 7 * std::cos(1.6f), c.y + 3 * std::sin(1.6f)),
                 "ellipse point");
   }
   struct PolygonCase {
      S32 sides;
      F32 start;
      std::vector<F32> angles;
   };
   // Corner i lies at start + i x FloatTau / sides. One side still emits a single vertex, while
   // zero or a negative count must not even open an empty primitive.
   const PolygonCase polygons[] = {
      {4, 0, {0, FloatHalfPi, FloatPi, 3 * FloatHalfPi}},
      {1, 0.3f, {0.3f}},
      {3, 1, {1, 1 + FloatTau / 3, 1 + 2 * FloatTau / 3}},
      {0, 0, {}},
      {-2, 0, {}},
   };
   for(const PolygonCase &k : polygons) {
      SCOPED_TRACE(testing::Message() << k.sides << " sides");
      RecordingDrawBackend rec;
      drawPolygon(c, k.sides, 10, k.start);
      if(k.angles.empty()) {
         EXPECT_TRUE(rec.primitives.empty()) << "no sides, nothing drawn";
         continue;
      }
      ASSERT_EQ(rec.primitives.size(), 1u);
      EXPECT_EQ(rec.primitives[0].mode, PrimitiveMode::LineLoop);
      ASSERT_EQ(rec.primitives[0].vertices.size(), k.angles.size());
      for(size_t i = 0; i < k.angles.size(); i++)
         expectNear(rec.primitives[0].vertices[i], onCircle(c, 10, k.angles[i]), "corner");
   }
}

TEST(DrawPrimitives, DashedCircleIsEightArcsWithGaps)
{
   RecordingDrawBackend rec;
   const Point c(0, 0);
   // The 0.1 is the gap and the 0.25 the starting angle, both in radians. Each dash owns an eighth
   // of a turn, about 0.785, and gives up the gap at its end: the first runs from 0.25 to about
   // 0.935, and the second starts at about 1.035.
   drawDashedCircle(c, 20, 0.1f, 0.25f);
   ASSERT_EQ(rec.primitives.size(), 8u);
   for(int k = 0; k < 8; k++) {
      SCOPED_TRACE(k);
      const RecordedPrimitive &p = rec.primitives[k];
      EXPECT_EQ(p.mode, PrimitiveMode::LineStrip);
      expectNear(p.vertices.front(), onCircle(c, 20, 0.25f + k * FloatTau / 8), "dash start");
      expectNear(p.vertices.back(), onCircle(c, 20, 0.25f + (k + 1) * FloatTau / 8 - 0.1f), "dash end");
   }
}

TEST(DrawPrimitives, SquaresRectanglesAndLines)
{
   RecordingDrawBackend rec;
   // The size is half the side: 5 about (10, 10) spans 5 to 15.
   drawSquare(Point(10, 10), 5, true);
   drawSquare(Point(10, 10), 5, false);
   // The argument orders differ: the horizontal line takes both x values and then y, the vertical
   // line takes x and then both y values.
   drawHorizontalLine(1, 9, 4);
   drawVerticalLine(3, 2, 8);
   ASSERT_EQ(rec.primitives.size(), 4u);
   EXPECT_EQ(rec.primitives[0].mode, PrimitiveMode::Polygon);
   EXPECT_EQ(rec.primitives[1].mode, PrimitiveMode::LineLoop);
   // Top left, top right, bottom right, bottom left. The filled and outlined squares must share
   // this order as well as the corners.
   const std::vector<Point> corners = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
   for(int i = 0; i < 2; i++) {
      ASSERT_EQ(rec.primitives[i].vertices.size(), 4u);
      for(int j = 0; j < 4; j++)
         expectNear(rec.primitives[i].vertices[j], corners[j], "corner");
   }
   EXPECT_EQ(rec.primitives[2].mode, PrimitiveMode::Lines);
   expectNear(rec.primitives[2].vertices[0], Point(1, 4), "horizontal start");
   expectNear(rec.primitives[2].vertices[1], Point(9, 4), "horizontal end");
   expectNear(rec.primitives[3].vertices[0], Point(3, 2), "vertical start");
   expectNear(rec.primitives[3].vertices[1], Point(3, 8), "vertical end");
}

TEST(DrawPrimitives, RoundedRectanglesStayInsideTheirBox)
{
   const Point c(100, 60);
   {
      RecordingDrawBackend rec;
      drawRoundedRect(c, 80.0f, 40.0f, 10.0f);
      // One Lines primitive holds the four straight sides as eight vertices, and four arcs follow.
      // The box is 60..140 by 40..80, so a radius of 10 leaves the sides 70..130 across and 50..70
      // down.
      ASSERT_EQ(rec.primitives.size(), 5u);
      EXPECT_EQ(rec.primitives[0].mode, PrimitiveMode::Lines);
      EXPECT_EQ(rec.primitives[0].vertices.size(), 8u);
      expectNear(rec.primitives[0].vertices[0], Point(70, 40), "top side starts after the corner");
      expectNear(rec.primitives[0].vertices[1], Point(130, 40), "and ends before the next");
      // Top left corner: from pointing left to pointing up, about the inset corner point.
      expectNear(rec.primitives[1].vertices.front(), Point(60, 50), "top left arc start");
      expectNear(rec.primitives[1].vertices.back(), Point(70, 40), "top left arc end");
      expectNear(rec.primitives[3].vertices.front(), Point(140, 70), "bottom right arc start");
      expectNear(rec.primitives[3].vertices.back(), Point(130, 80), "bottom right arc end");
      // The bounds cover all the primitives together, so an arc that bulged the wrong way would
      // push them past the box.
      auto [lo, hi] = rec.placedBounds();
      expectNear(lo, Point(60, 40), "box");
      expectNear(hi, Point(140, 80), "box");
   }
   {
      // The whole-number form draws the same.
      std::vector<RecordedPrimitive> whole, floats;
      {
         // Each form is recorded in its own block and its primitives are copied out, so the first
         // recorder is gone before the second is made.
         RecordingDrawBackend rec;
         drawRoundedRect(c, 80, 40, 10);
         whole = rec.primitives;
      }
      {
         RecordingDrawBackend rec;
         drawRoundedRect(c, 80.0f, 40.0f, 10.0f);
         floats = rec.primitives;
      }
      ASSERT_EQ(whole.size(), floats.size());
      for(size_t i = 0; i < whole.size(); i++) {
         ASSERT_EQ(whole[i].vertices.size(), floats[i].vertices.size());
         for(size_t j = 0; j < whole[i].vertices.size(); j++)
            expectNear(whole[i].vertices[j], floats[i].vertices[j], "same vertex");
      }
   }
   {
      RecordingDrawBackend rec;
      drawFilledRoundedRect(Color(0, 0, 0.4f), c, 80, 40, Color(0, 0, 1), 10);
      // Six fills come first, four corner sectors and two crossing bands, then the five primitives
      // of the outline. The outline has to follow, or the fill would paint over it.
      ASSERT_EQ(rec.primitives.size(), 11u);
      for(int i = 0; i < 6; i++) {
         EXPECT_EQ(rec.primitives[i].mode, PrimitiveMode::Polygon) << i;
         EXPECT_EQ(rec.primitives[i].color, Color(0, 0, 0.4f)) << i;
      }
      expectNear(rec.primitives[0].vertices.front(), Point(60, 50), "top left sector from pi");
      expectNear(rec.primitives[0].vertices.back(), Point(70, 50), "closed at the inset corner");
      // Vertices 0 and 2 are opposite corners, enough to fix a band. This one covers 60..140 by
      // 50..70 and the next 70..130 by 40..80, and the sectors fill the four corners that are
      // left.
      expectNear(rec.primitives[4].vertices[0], Point(60, 50), "full-width band");
      expectNear(rec.primitives[4].vertices[2], Point(140, 70), "full-width band");
      expectNear(rec.primitives[5].vertices[0], Point(70, 40), "full-height band");
      expectNear(rec.primitives[5].vertices[2], Point(130, 80), "full-height band");
      for(size_t i = 6; i < rec.primitives.size(); i++)
         EXPECT_EQ(rec.primitives[i].color, Color(0, 0, 1)) << "outline " << i;
      auto [lo, hi] = rec.placedBounds();
      expectNear(lo, Point(60, 40), "box");
      expectNear(hi, Point(140, 80), "box");
   }
}

TEST(DrawPrimitives, VertexListsAndState)
{
   RecordingDrawBackend rec;
   std::vector<Point> pts = {{1, 2}, {3, 4}, {5, 6}};
   drawPointVector(pts, PrimitiveMode::LineStrip);
   drawPointVector({}, PrimitiveMode::Lines);
   drawOffsetPointVector(Point(10, 20), pts, PrimitiveMode::Triangles);
   const S16 shorts[] = {0, 0, 10, 0, 10, 10};
   // The count is in points, not numbers: six shorts make three points. The float form below
   // counts the same way.
   drawShortLineLoop(shorts, 3);
   const F32 floats[] = {1.5f, 2.5f, 3.5f, 4.5f};
   drawFloatVertexArray(floats, 2, PrimitiveMode::Lines);
   drawFloatVertexArray(floats, 0, PrimitiveMode::Lines);
   // Six calls were made, and the empty vector and the zero count must leave no primitive, so the
   // indices below skip them. The offset form is recorded as single vertices with the offset
   // already added: (5, 6) + (10, 20) = (15, 26).
   ASSERT_EQ(rec.primitives.size(), 4u) << "empty lists draw nothing";
   EXPECT_TRUE(rec.primitives[0].fromArray);
   EXPECT_EQ(rec.primitives[0].vertices.size(), 3u);
   EXPECT_FALSE(rec.primitives[1].fromArray);
   EXPECT_EQ(rec.primitives[1].mode, PrimitiveMode::Triangles);
   expectNear(rec.primitives[1].vertices[2], Point(15, 26), "offset point");
   EXPECT_EQ(rec.primitives[2].mode, PrimitiveMode::LineLoop);
   expectNear(rec.primitives[2].vertices[2], Point(10, 10), "short point");
   expectNear(rec.primitives[3].vertices[1], Point(3.5f, 4.5f), "float point");

   setColor(Colors::orange, 0.5f);
   EXPECT_EQ(rec.color, Color(1, 0.5f, 0));
   EXPECT_EQ(rec.alpha, 0.5f);
   setColor(Colors::white);
   EXPECT_EQ(rec.alpha, 1.0f) << "alpha 1 unless stated";

   // Drops the shapes recorded so far, so that index 0 below is the new primitive.
   rec.clearPrimitives();
   translateBy(Point(100, 50));
   scaleUniform(2);
   rec.begin(PrimitiveMode::Points);
   emitVertex(Point(1, 1));
   emitVertexY(3);
   rec.end();
   // The recorder keeps each vertex as it was given and, in placed, as the matrix moves it: (1, 1)
   // x 2 + (100, 50) = (102, 52).
   expectNear(rec.primitives[0].placed[0], Point(102, 52), "scaled then translated");
   expectNear(rec.primitives[0].vertices[1], Point(0, 3), "emitVertexY");
   setAlphaBlending();
   EXPECT_EQ(rec.blendMode, BlendMode::Alpha);
   EXPECT_EQ(rec.strayVertices, 0);
   EXPECT_EQ(rec.unbalanced, 0);
}

TEST(DrawPrimitives, EditorMarkers)
{
   struct TinyCase {
      F32 zoom;
      F32 half;
      bool highlighted;
      Color color;
   };
   // The half size goes in steps, not in proportion to the zoom: it is 1 at both 1 and 1.5.
   // Highlighting changes only the colour.
   const TinyCase tiny[] = {
      {0.5f, 2, false, Colors::red}, {4, 0.5f, true, Colors::magenta}, {1.5f, 1, false, Colors::red},
      {1, 1, true, Colors::magenta},
   };
   for(const TinyCase &k : tiny) {
      SCOPED_TRACE(testing::Message() << "zoom " << k.zoom);
      RecordingDrawBackend rec;
      renderTinyVertex(k.zoom, Point(10, 10), k.highlighted);
      ASSERT_EQ(rec.primitives.size(), 1u);
      EXPECT_EQ(rec.primitives[0].mode, PrimitiveMode::Polygon);
      EXPECT_EQ(rec.primitives[0].color, k.color);
      expectNear(rec.primitives[0].vertices[0], Point(10 - k.half, 10 - k.half), "corner");
   }
   {
      RecordingDrawBackend rec;
      renderTinyVertex(0, Point(10, 10), false);
      // The number 3 is passed on purpose: at zoom 0 neither the marker, whose half size is 5 /
      // zoom, nor its digits may appear.
      renderVertex(1, Point(10, 10), 3, 0);
      EXPECT_TRUE(rec.primitives.empty()) << "a zoom of 0 draws nothing";
   }

   struct VertexCase {
      S32 style;
      Color color;
      bool filled;
   };
   // Styles 0 to 3 are outlines, and the values outside them, 7 and -1, fall back to a filled
   // square. Style 3 is red as well, so only the mode tells it from the fallback.
   const VertexCase styles[] = {
      {0, Colors::magenta, false}, {1, Colors::white, false}, {2, Colors::yellow, false},
      {3, Colors::red, false},     {7, Colors::red, true},    {-1, Colors::red, true},
   };
   for(const VertexCase &k : styles) {
      SCOPED_TRACE(testing::Message() << "style " << k.style);
      RecordingDrawBackend rec;
      // A number of -1 stands for no number. At zoom 2 the half size is 5 / 2 = 2.5, which puts
      // the first corner at 47.5.
      renderVertex(k.style, Point(50, 50), -1, 2);
      ASSERT_EQ(rec.primitives.size(), 1u) << "no number: the marker alone";
      EXPECT_EQ(rec.primitives[0].color, k.color);
      EXPECT_EQ(rec.primitives[0].mode, k.filled ? PrimitiveMode::Polygon : PrimitiveMode::LineLoop);
      expectNear(rec.primitives[0].vertices[0], Point(47.5f, 47.5f), "half size 5 / zoom");
   }
   {
      // With a number: a grey backing, the outline, then the digits in white.
      RecordingDrawBackend rec;
      renderVertex(2, Point(50, 50), 12, 1);
      ASSERT_GE(rec.primitives.size(), 3u);
      EXPECT_EQ(rec.primitives[0].color, Color(0.25f, 0.25f, 0.25f));
      EXPECT_EQ(rec.primitives[0].mode, PrimitiveMode::Polygon);
      EXPECT_EQ(rec.primitives[1].color, Colors::yellow);
      EXPECT_EQ(rec.primitives[1].mode, PrimitiveMode::LineLoop);
      for(size_t i = 2; i < rec.primitives.size(); i++)
         EXPECT_EQ(rec.primitives[i].color, Colors::white);
      // The digits centred on x, between 3 above the centre and 3 below it (size 6).
      RecordingDrawBackend digits;
      renderVertex(2, Point(50, 50), 12, 1);
      // Removes the backing and the outline, leaving the digits. At zoom 1 the marker spans 45 to
      // 55 and would break the limits of 47 and 53 below.
      digits.primitives.erase(digits.primitives.begin(), digits.primitives.begin() + 2);
      auto [lo, hi] = digits.placedBounds();
      EXPECT_NEAR((lo.x + hi.x) / 2, 50, 0.6f);
      EXPECT_GE(lo.y, 47 - 0.01f);
      EXPECT_LE(hi.y, 53 + 0.01f);
      EXPECT_TRUE(digits.matrixStack.empty());
   }
   {
      RecordingDrawBackend rec;
      renderLetterSquare(Colors::blue, Point(30, 30), Colors::white, 'T');
      ASSERT_GE(rec.primitives.size(), 2u);
      EXPECT_EQ(rec.primitives[0].color, Colors::blue);
      expectNear(rec.primitives[0].vertices[0], Point(22, 22), "half size 8");
      // While this second recorder is in place it takes the calls instead of rec, so its bounds
      // are those of the letter alone.
      RecordingDrawBackend letter;
      drawCenteredLetter(Point(30, 30), 'T', Colors::white);
      auto [lo, hi] = letter.placedBounds();
      // 'T' at size 15: its top 8 above the centre; left edge the centre minus half its width.
      S32 width = S32(F32(getStrokeStringWidth("T")) * 15 / 120);
      EXPECT_NEAR(lo.y, 30 - 8 + 15 * (1 - 100.0f / 120), 0.01f) << "capitals stand 100 of the 120 units";
      // The width is a whole number and its half is rounded down, so the right edge is the left
      // edge plus the width. A width of 9 would run from 26 to 35, not to 34.
      EXPECT_LE(hi.x, 30 - width / 2 + width + 0.01f);
      EXPECT_GE(lo.x, 30 - width / 2 - 0.01f);
      RecordingDrawBackend lower;
      drawCenteredLetter(Point(30, 30), 'e', Colors::white);
      // The letter e does not reach below its baseline, so the bottom of its box shows where the
      // baseline is. For the capital above, the baseline is 30 - 8 + 15 = 37.
      auto [elo, ehi] = lower.placedBounds();
      EXPECT_NEAR(ehi.y, 30 - 10 + 15, 0.01f) << "a lower-case letter sits 2 higher: its baseline at 35";
   }
}
