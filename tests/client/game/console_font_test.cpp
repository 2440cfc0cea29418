// The console's glyph table: what the generator makes of xfonts-base's 6x13 font, committed.
#include "client/game/ConsoleFont.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace Orv;

namespace {

// A glyph as rows of '#' and '.', top first.
std::string picture(char c)
{
   std::string rows;
   for(S32 y = 0; y < ConsoleFontCellHeight; y++) {
      for(S32 x = 0; x < ConsoleFontCellWidth; x++)
         rows += isConsoleGlyphPixelSet(c - ConsoleFontFirstCode, x, y) ? '#' : '.';
      rows += '\n';
   }
   return rows;
}

}  // namespace

TEST(ConsoleFont, GlyphsSitOnTheBaseline)
{
   EXPECT_EQ(picture('A'), "......\n......\n..#...\n.#.#..\n#...#.\n#...#.\n#...#.\n#####.\n#...#.\n#...#.\n"
                           "#...#.\n......\n......\n");
   // Descenders go below the baseline (row 10), the underscore just under it.
   EXPECT_EQ(picture('g').substr(7 * 10), "....#.\n#...#.\n.###..\n");
   EXPECT_EQ(picture('_').substr(7 * 11, 7), "#####.\n");
   std::string blank;
   for(int row = 0; row < 13; row++)
      blank += "......\n";
   EXPECT_EQ(picture(' '), blank);
   EXPECT_EQ(picture(char(127)), blank) << "a code the font has no glyph for";
}

// The committed table is the generator's output for xfonts-base (which the tests install).
TEST(ConsoleFont, CommittedTableIsWhatTheGeneratorMakes)
{
   const std::string font = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";
   if(!std::ifstream(font))
      GTEST_SKIP() << "xfonts-base is not installed";
   const std::string generated = TestSupport::commandOutput(
      TestSupport::builtProgram("tools/consolefontgen/plaxor-consolefontgen") + " " + font);
   std::ifstream committed(std::string(PLAXOR_SOURCE_DIR) + "/client/game/ConsoleFontData.cpp");
   std::stringstream text;
   text << committed.rdbuf();
   ASSERT_FALSE(generated.empty());
   EXPECT_TRUE(generated == text.str()) << "regenerate client/game/ConsoleFontData.cpp (tools/consolefontgen)";
}
