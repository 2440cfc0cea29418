/*
 * Checks the arithmetic of turning, mirroring, scaling and pasting a selection on bare points,
 * without a document or level. Mirroring takes three steps: computeExtents() finds the corners of
 * the whole selection, flipLine() takes the middle between them on one axis, and flip() reflects
 * each object's vertices about that line. The size limit for scaling works from such corners too.
 */
#include "editor/SelectionTransform.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace Orv;

typedef SelectionTransform::Vertices Vertices;

TEST(SelectionTransform, RotatesAboutTheOrigin)
{
   struct Case {
      const char *name;
      Point from;
      float degrees;
      Point to;
   };
   // A positive angle takes a point on the positive x axis towards negative y: 15 degrees turns
   // (100, 0) into (96.59, -25.88).
   const Case cases[] = {
      {"key R", Point(100, 0), -15, Point(96.59f, 25.88f)},
      {"Shift+R", Point(100, 0), 15, Point(96.59f, -25.88f)},
      {"prompt 90 (turned by -90)", Point(100, 0), -90, Point(0, 100)},
      {"far from the origin", Point(1000, 1000), -90, Point(-1000, 1000)},
      {"full turn", Point(30, -40), 360, Point(30, -40)},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      const Point p = SelectionTransform::rotate(c.from, c.degrees);
      EXPECT_NEAR(c.to.x, p.x, 0.01);
      EXPECT_NEAR(c.to.y, p.y, 0.01);
   }
   // An object away from the origin moves around it, not around its own centre.
   Vertices square = {Point(100, 100), Point(110, 100), Point(110, 110), Point(100, 110)};
   // A half turn about the square's own centre (105, 105) would take (100, 100) to (110, 110), not
   // (-100, -100).
   SelectionTransform::rotate(square, 180);
   EXPECT_NEAR(-100, square[0].x, 0.01);
   EXPECT_NEAR(-100, square[0].y, 0.01);
   EXPECT_NEAR(-110, square[2].x, 0.01);
}

TEST(SelectionTransform, MirrorsAboutTheMiddleOfTheSelection)
{
   std::vector<Vertices> selection = {{Point(100, 10), Point(150, 60)}, {Point(300, 30)}};
   Point min, max;
   SelectionTransform::computeExtents(selection, min, max);
   EXPECT_EQ(Point(100, 10), min);
   EXPECT_EQ(Point(300, 60), max);
   // The line is x = (100 + 300) / 2 = 200, and each x becomes 400 - x: 100 goes to 300 and 150 to
   // 250.
   const float cx = SelectionTransform::flipLine(min, max, true);
   EXPECT_EQ(200, cx);
   for(Vertices &v : selection)
      SelectionTransform::flip(v, cx, true);
   EXPECT_EQ(Point(300, 10), selection[0][0]);
   EXPECT_EQ(Point(250, 60), selection[0][1]);
   EXPECT_EQ(Point(100, 30), selection[1][0]);

   const float cy = SelectionTransform::flipLine(min, max, false);
   EXPECT_EQ(35, cy);
   SelectionTransform::flip(selection[1], cy, false);
   EXPECT_EQ(Point(100, 40), selection[1][0]);
}

TEST(SelectionTransform, EmptySelectionExtents)
{
   Point min, max;
   // With no points the corners stay inverted, min above max, so they must not be used as a real
   // box.
   SelectionTransform::computeExtents({}, min, max);
   EXPECT_EQ(FLT_MAX, min.x);
   EXPECT_EQ(FLT_MAX, min.y);
   EXPECT_EQ(-FLT_MAX, max.x);
   EXPECT_EQ(-FLT_MAX, max.y);
}

TEST(SelectionTransform, ScaleLimits)
{
   // A selection 300 x 400 across (diagonal 500) with grid size 255: 50 grid units = 12750.
   const Point min(0, 0), max(300, 400);
   struct Case {
      const char *name;
      float factor;
      bool ignored;
      bool tooLarge;
   };
   // The limit itself is allowed: 25.5 * 500 = 12750 passes, while 25.6 * 500 = 12800 is too
   // large.
   const Case cases[] = {
      {"one exactly", 1.0f, true, false},
      {"below 0.01", 0.009f, true, false},
      {"0.01", 0.01f, false, false},
      {"shrinking", 0.5f, false, false},
      {"up to the limit", 25.5f, false, false},
      {"past the limit", 25.6f, false, true},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(c.ignored, SelectionTransform::isIgnoredScale(c.factor));
      EXPECT_EQ(c.tooLarge, SelectionTransform::isTooLarge(c.factor, min, max, 255));
   }
   Vertices v = {Point(0, 0), Point(300, 400)};
   SelectionTransform::scale(v, Point(150, 200), 2);
   EXPECT_EQ(Point(-150, -200), v[0]);
   EXPECT_EQ(Point(450, 600), v[1]);
}

TEST(SelectionTransform, PasteKeepsOffsetsFromTheTarget)
{
   const std::vector<Point> firsts = {Point(10, 20), Point(50, 20), Point(10, -30)};
   // The first point lands on the target and the others keep their distance from it: (50, 20) lies
   // 40 to the right of (10, 20), so it goes to (440, 300).
   const std::vector<Point> at = SelectionTransform::pastePositions(firsts, Point(400, 300));
   ASSERT_EQ(3u, at.size());
   EXPECT_EQ(Point(400, 300), at[0]);
   EXPECT_EQ(Point(440, 300), at[1]);
   EXPECT_EQ(Point(400, 250), at[2]);
   EXPECT_TRUE(SelectionTransform::pastePositions({}, Point(1, 1)).empty());
}
