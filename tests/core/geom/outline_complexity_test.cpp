// The measure of what uniting outlines costs: edges, crossings and the pairs of edges it looks
// at, each with its limit, and the text that names the limit passed.
#include "core/geom/OutlineComplexity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orv;

namespace {

using Outlines = std::vector<std::vector<Point>>;

std::vector<Point> square(F32 x, F32 y, F32 size)
{
   return {Point(x, y), Point(x + size, y), Point(x + size, y + size), Point(x, y + size)};
}

}  // namespace

TEST(OutlineComplexity, CountsEdgesAndProperCrossings)
{
   struct Case {
      const char *name;
      Outlines outlines;
      size_t edges;
      size_t crossings;
   } cases[] = {
      {"nothing", {}, 0, 0},
      {"a lone point", {{Point(1, 1)}}, 0, 0},
      {"one segment", {{Point(0, 0), Point(10, 0)}}, 1, 0},
      {"two segments crossing", {{Point(0, 0), Point(10, 10)}, {Point(0, 10), Point(10, 0)}}, 2, 1},
      {"meeting at an end", {{Point(0, 0), Point(10, 10)}, {Point(10, 10), Point(20, 0)}}, 2, 0},
      {"one end on the other", {{Point(0, 0), Point(10, 0)}, {Point(5, 0), Point(5, 10)}}, 2, 0},
      {"overlapping along a line", {{Point(0, 0), Point(10, 0)}, {Point(5, 0), Point(15, 0)}}, 2, 0},
      {"parallel", {{Point(0, 0), Point(10, 0)}, {Point(0, 1), Point(10, 1)}}, 2, 0},
      {"a square", {square(0, 0, 10)}, 4, 0},
      {"squares apart", {square(0, 0, 10), square(20, 0, 10)}, 8, 0},
      {"squares sharing a side", {square(0, 0, 10), square(10, 0, 10)}, 8, 0},
      {"squares overlapping at a corner", {square(0, 0, 10), square(5, 5, 10)}, 8, 2},
      {"a square across another", {square(0, 0, 10), {Point(-5, 3), Point(15, 3), Point(15, 7), Point(-5, 7)}}, 8, 4},
      {"a self-crossing outline", {{Point(0, 0), Point(10, 10), Point(10, 0), Point(0, 10)}}, 4, 1},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      OutlineComplexity complexity(c.outlines);
      EXPECT_TRUE(complexity.isWithinLimits());
      EXPECT_EQ(complexity.getEdges(), c.edges);
      EXPECT_EQ(complexity.getCrossings(), c.crossings);
      EXPECT_EQ(complexity.describeExcess(), "");
   }
}

// Each limit stops the count as soon as it is passed, and the text names it.
TEST(OutlineComplexity, EachLimitStopsTheCountAndIsNamed)
{
   // Chords of a square from its left side to its right, each crossing nearly every other: 1000
   // of them cross about 250,000 times.
   Outlines chords;
   for(int i = 0; i < 1000; i++)
      chords.push_back({Point(0, F32((i * 7919) % 1000)), Point(1000, F32((i * 104729 + 500) % 1000))});
   OutlineComplexity crossing(chords);
   EXPECT_FALSE(crossing.isWithinLimits());
   EXPECT_EQ(crossing.getCrossings(), OutlineComplexity::MaxCrossings + 1);
   EXPECT_EQ(crossing.describeExcess(), "more than 200000 crossings of wall edges (the limit is 200000)");

   // More edges than the limit, none of them crossing: not even looked at pairwise.
   Outlines posts;
   for(int i = 0; i < 50001; i++)
      posts.push_back(square(F32(i % 1000) * 20, F32(i / 1000) * 20, 10));
   OutlineComplexity many(posts);
   EXPECT_FALSE(many.isWithinLimits());
   EXPECT_EQ(many.getEdges(), 200004u);
   EXPECT_EQ(many.getClosePairs(), 0u);
   EXPECT_EQ(many.describeExcess(), "200004 wall edges (the limit is 200000)");

   // Long edges side by side over the whole width: no crossing, but every pair is looked at.
   Outlines rails;
   for(int i = 0; i < 11000; i++)
      rails.push_back({Point(0, F32(i)), Point(100000, F32(i))});
   OutlineComplexity side(rails);
   EXPECT_FALSE(side.isWithinLimits());
   EXPECT_EQ(side.getCrossings(), 0u);
   EXPECT_EQ(side.describeExcess(),
             "more than 50000000 pairs of wall edges side by side (the limit is 50000000)");

   // Just within: 10,000 rails make 49,995,000 pairs.
   rails.resize(10000);
   EXPECT_TRUE(OutlineComplexity(rails).isWithinLimits());
}
