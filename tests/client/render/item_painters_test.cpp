// What the text item and logo painters emit, recorded without a window: the game's name spelt
// exactly draws the logo, its letters one mask bit each within the logo's extent.
#include "client/render/Logo.h"
#include "client/render/items/TextItemPainter.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using TestSupport::RecordedPrimitive;
using TestSupport::RecordingDrawBackend;

TEST(TextItemPainter, OnlyTheNameSpeltExactlyDrawsTheLogo)
{
   struct Case {
      const char *text;
      bool logo;
   } cases[] = {{"Plaxor", true}, {"plaxor", false}, {"PLAXOR", false}, {"Plaxor ", false}, {"Hello", false}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.text);
      RecordingDrawBackend rec;
      renderTextItem(c.text, Point(100, 100), Point(200, 100), 30, Colors::blue);
      ASSERT_FALSE(rec.primitives.empty());
      size_t loops = 0;
      for(const RecordedPrimitive &p : rec.primitives) {
         if(p.mode == PrimitiveMode::LineLoop)
            loops++;
         EXPECT_EQ(p.color, c.logo ? Colors::green : Colors::blue);
      }
      EXPECT_EQ(loops, c.logo ? size_t(LogoOutlineCount) : 0u);
      EXPECT_TRUE(rec.matrixStack.empty());
   }
}

TEST(TextItemPainter, TheTextStandsOnItsLineFromTheStart)
{
   RecordingDrawBackend rec;
   renderTextItem("A", Point(100, 100), Point(100, 300), 30, Colors::white);
   auto [lo, hi] = rec.placedBounds();
   // Turned to run down the screen: the letter's baseline lies on x = 100 and its top faces +x.
   EXPECT_GE(lo.y, 99.9f);
   EXPECT_GT(hi.y, 110);
   EXPECT_GE(lo.x, 99.9f);
   EXPECT_LE(lo.x, 100.1f);
   EXPECT_GT(hi.x, 120);
   EXPECT_LT(hi.x, 131);
}

TEST(Logo, OutlinesSpanTheirExtentWithOneBitPerLetter)
{
   S16 minX = 32767, maxX = -32768, minY = 32767, maxY = -32768;
   std::vector<int> perLetter(LogoLetterCount, 0);
   for(S32 i = 0; i < LogoOutlineCount; i++) {
      const LogoOutline &o = LogoOutlines[i];
      ASSERT_GE(o.letter, 0);
      ASSERT_LT(o.letter, LogoLetterCount);
      ASSERT_GE(o.count, 3) << "a closed outline";
      perLetter[size_t(o.letter)]++;
      for(S32 k = 0; k < o.count; k++) {
         minX = std::min(minX, o.points[2 * k]);
         maxX = std::max(maxX, o.points[2 * k]);
         minY = std::min(minY, o.points[2 * k + 1]);
         maxY = std::max(maxY, o.points[2 * k + 1]);
      }
   }
   EXPECT_EQ(minX, 0);
   EXPECT_EQ(maxX, LogoWidth);
   EXPECT_EQ(minY, LogoTop);
   EXPECT_EQ(maxY, LogoBottom);
   // P, a and o have counters; l, x and r are one outline each.
   EXPECT_EQ(perLetter, (std::vector<int>{2, 1, 2, 1, 2, 1}));

   // Each bit draws its own letter, left to right.
   F32 lastRight = -1;
   for(S32 letter = 0; letter < LogoLetterCount; letter++) {
      SCOPED_TRACE(letter);
      RecordingDrawBackend rec;
      drawLogoOutlines(1u << letter);
      ASSERT_EQ(rec.primitives.size(), size_t(perLetter[size_t(letter)]));
      auto [lo, hi] = rec.placedBounds();
      EXPECT_GT(lo.x, lastRight);
      lastRight = hi.x;
   }
   RecordingDrawBackend rec;
   drawLogoOutlines(0);
   EXPECT_TRUE(rec.primitives.empty());
}

TEST(Logo, TheMainMenuLogoIsCentredOnTheCanvas)
{
   RecordingDrawBackend rec;
   renderMainMenuLogo();
   auto [lo, hi] = rec.placedBounds();
   EXPECT_NEAR((lo.x + hi.x) / 2, 400, 1);
   EXPECT_NEAR(hi.x - lo.x, 3609 * 0.15f, 1);
   EXPECT_NEAR(lo.y, 73 - 304 * 0.15f, 1);
   EXPECT_GE(hi.y, 129) << "the release line under it";
   EXPECT_EQ(rec.primitives[0].color, Colors::green);
}
