/*
 * Runs a colour through its conversions: parsing text into three channels, writing it out as hex
 * and as RGB text, and blending two colours by a fraction.
 */
#include "core/Color.h"

#include <gtest/gtest.h>

using namespace Orv;

TEST(Color, SetFromText)
{
   struct Case {
      const char *text;
      Color expected;
   } cases[] = {
      {"0.5,1,0", Color(0.5f, 1, 0)},
      {"1 2", Color(0.1f, 0.2f, 0.3f)},  // too few: unchanged
      {"0.1 0.2 0.3 0.4", Color(0.1f, 0.2f, 0.3f)},
      {"  1   0  0 ", Color(1, 0, 0)},
      {"", Color(0.1f, 0.2f, 0.3f)},
      {"x y z", Color(0, 0, 0)},
   };
   for(const Case &c : cases) {
      Color col(0.1f, 0.2f, 0.3f);
      col.set(c.text);
      EXPECT_EQ(col, c.expected) << c.text;
   }
}

TEST(Color, TextForms)
{
   EXPECT_EQ(Color(1, 0.5f, 0).toHexString(), "FF7F00");
   // 1.2 * 255 is 306, hex 132, and the channel keeps its low byte, 32.
   EXPECT_EQ(Color(1.2f, 0, 0).toHexString(), "320000");
   EXPECT_EQ(Color(0, 0, 0).toHexString(), "000000");
   EXPECT_EQ(Color(1e20f, 0, 1).toHexString().size(), 6u);  // huge values stay defined
   EXPECT_EQ(Color(1, 0, 0.25f).toRGBString(), "1 0 0.25");
   EXPECT_EQ(Color(0.5f, 1, 0.1234f).toRGBString(), "0.5 1 0.123");
}

TEST(Color, Interp)
{
   Color c;
   // The fraction weights the first colour: red is 0.25 * 1 + 0.75 * 0 = 0.25.
   c.interp(0.25f, Color(1, 0, 1), Color(0, 1, 1));
   EXPECT_FLOAT_EQ(c.r, 0.25f);
   EXPECT_FLOAT_EQ(c.g, 0.75f);
   EXPECT_FLOAT_EQ(c.b, 1);
}
