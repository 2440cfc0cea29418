// The stroke font's metrics: widths of texts by line, characters without a glyph, sizes.
#include "core/StrokeFont.h"

#include <gtest/gtest.h>

using namespace Orv;

TEST(StrokeFont, WidthsOfTextsAndLines)
{
   EXPECT_NEAR(StrokeFont::getCharacterWidth(' '), 104.762f, 0.001f);
   // 31 is the code just below the space and 128 the first beyond seven-bit ASCII.
   EXPECT_EQ(StrokeFont::getCharacterWidth(31), 0);
   EXPECT_EQ(StrokeFont::getCharacterWidth(128), 0);
   EXPECT_EQ(StrokeFont::getCharacterWidth(-5), 0);

   Wexor::F32 ab = StrokeFont::getCharacterWidth('A') + StrokeFont::getCharacterWidth('B');
   Wexor::F32 m = StrokeFont::getCharacterWidth('M');
   Wexor::F32 widest = ab > m ? ab : m;
   // The widest line counts, not the sum of lines, and adding a half before truncating rounds to
   // the nearest whole number.
   EXPECT_EQ(StrokeFont::getStringWidth("AB\nM"), Wexor::S32(widest + 0.5f));
   EXPECT_EQ(StrokeFont::getStringWidth("\xc8"), 0) << "a byte without a glyph adds nothing";
   EXPECT_EQ(StrokeFont::getStringWidth(""), 0);
   EXPECT_EQ(StrokeFont::getStringWidth(static_cast<const char *>(nullptr)), 0);
   // Size 60 halves the already rounded width: 281 would give 140.5.
   EXPECT_FLOAT_EQ(StrokeFont::getStringWidth(60, "AB"), Wexor::F32(StrokeFont::getStringWidth("AB")) * 60 / 120);
}
