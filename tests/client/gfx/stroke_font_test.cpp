// The stroke font: the generated glyph table's metrics, drawing one character and a line of text,
// widths, and that the committed table is what the generator makes of the Hershey data.
#include "client/gfx/StrokeFontGlyph.h"
#include "client/gfx/StrokeText.h"
#include "core/StrokeFont.h"
#include "support/ChildProcess.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace Orv;
using TestSupport::RecordingDrawBackend;

// The tests move from data to use. The first reads gStrokeFontGlyphs entry by entry, and the later
// ones draw characters and strings while a RecordingDrawBackend captures the primitives and the
// matrix. Expected values come partly from the table itself (advance widths, point counts) and
// partly from fixed numbers in font units, so a table that agrees with itself at the wrong scale
// still fails. The last test compares source text, so it notices an edit that leaves the metrics
// intact.
TEST(StrokeFontGlyphs, NinetySixGlyphsWithTheFontsMetrics)
{
   int glyphs = 0;
   // The start values lie far outside the font's range, so the first point read replaces them.
   F32 top = -1000, bottom = 1000, capitalTop = -1000;
   for(int code = 0; code < 128; code++) {
      SCOPED_TRACE(code);
      const StrokeFontGlyph *g = gStrokeFontGlyphs[code];
      if(code < 32) {
         EXPECT_EQ(g, nullptr);
         continue;
      }
      // A fatal check, because the lines below dereference the glyph.
      ASSERT_NE(g, nullptr);
      glyphs++;
      // Server and client measure with the same widths.
      EXPECT_EQ(g->advanceWidth, StrokeFont::getCharacterWidth(code));
      EXPECT_GE(g->strokeCount, code == ' ' ? 0 : 1);
      for(int s = 0; s < g->strokeCount; s++) {
         ASSERT_GE(g->strokes[s].pointCount, 1);
         for(int p = 0; p < g->strokes[s].pointCount; p++) {
            // Points are stored flat as x, y pairs: point 3 has its y at index 7.
            F32 y = g->strokes[s].points[2 * p + 1];
            top = std::fmax(top, y);
            bottom = std::fmin(bottom, y);
            if(code >= 'A' && code <= 'Z')
               capitalTop = std::fmax(capitalTop, y);
         }
      }
   }
   // Codes 32 to 127 inclusive, so 127 has a glyph too.
   EXPECT_EQ(glyphs, 96);
   EXPECT_NEAR(gStrokeFontGlyphs[' ']->advanceWidth, 104.76f, 0.005f);
   EXPECT_EQ(gStrokeFontGlyphs[' ']->strokeCount, 0);
   EXPECT_NEAR(top, 119.05f, 0.005f) << "the tallest glyphs (brackets) reach the font's top";
   EXPECT_NEAR(bottom, -33.33f, 0.005f) << "descenders";
   EXPECT_NEAR(capitalTop, 100, 0.005f);
   // The baseline: a capital without a descender stands on y = 0.
   F32 low = 1000;
   // Only the first stroke of E is read, so the check relies on that stroke reaching the baseline.
   for(int p = 0; p < gStrokeFontGlyphs['E']->strokes[0].pointCount; p++)
      low = std::fmin(low, gStrokeFontGlyphs['E']->strokes[0].points[2 * p + 1]);
   EXPECT_NEAR(low, 0, 0.005f);
}

TEST(StrokeFontGlyphs, DrawingACharacterStrokesThenAdvances)
{
   RecordingDrawBackend rec;
   drawStrokeCharacter('A');
   const StrokeFontGlyph *a = gStrokeFontGlyphs['A'];
   ASSERT_EQ(rec.primitives.size(), size_t(a->strokeCount));
   for(size_t i = 0; i < rec.primitives.size(); i++) {
      EXPECT_EQ(rec.primitives[i].mode, PrimitiveMode::LineStrip);
      EXPECT_EQ(rec.primitives[i].vertices.size(), size_t(a->strokes[i].pointCount));
   }
   // The matrix is left moved by the advance, so a next character drawn straight after lands
   // beside this one.
   EXPECT_FLOAT_EQ(rec.matrix.tx, a->advanceWidth);
   EXPECT_FLOAT_EQ(rec.matrix.ty, 0);

   // Codes without a glyph: nothing drawn, the matrix untouched.
   for(int code : {300, -5, 128, 31, 0, 10, 255}) {
      SCOPED_TRACE(code);
      RecordingDrawBackend none;
      // Starting away from the origin shows up a reset to identity as well as a move.
      none.translate(3, 4);
      TestSupport::Matrix2D before = none.matrix;
      drawStrokeCharacter(code);
      EXPECT_TRUE(none.primitives.empty());
      EXPECT_EQ(none.matrix, before);
   }

   RecordingDrawBackend space;
   drawStrokeCharacter(' ');
   EXPECT_TRUE(space.primitives.empty());
   EXPECT_NEAR(space.matrix.tx, 104.76f, 0.005f) << "the space only moves";
}

TEST(StrokeFontGlyphs, WidthsOfTexts)
{
   F32 ab = StrokeFont::getCharacterWidth('A') + StrokeFont::getCharacterWidth('B');
   F32 m = StrokeFont::getCharacterWidth('M');
   // A text is as wide as its widest line, rounded to the nearest whole number. Both line orders
   // are tried, so measuring just the first or the last line would fail.
   EXPECT_EQ(getStrokeStringWidth("AB\nM"), S32(std::fmax(ab, m) + 0.5f));
   EXPECT_EQ(getStrokeStringWidth("M\nAB"), S32(std::fmax(ab, m) + 0.5f));
   EXPECT_EQ(getStrokeStringWidth("\xc8"), 0) << "the byte 200 has no glyph";
   EXPECT_EQ(getStrokeStringWidth(""), 0);
   EXPECT_EQ(getStrokeStringWidth(static_cast<const char *>(nullptr)), 0);
   // The sized overload scales the width already rounded: a space is 104.76, becomes 105, and
   // gives 52.5 at size 60.
   EXPECT_FLOAT_EQ(getStrokeStringWidth(60, std::string("AB")), F32(getStrokeStringWidth("AB")) * 60 / 120);
}

TEST(StrokeFontGlyphs, AStringIsPlacedAtItsTopAndMeasuredWidth)
{
   RecordingDrawBackend rec;
   drawStrokeString(100, 50, 24, "HI\xc8 there");
   EXPECT_TRUE(rec.matrixStack.empty()) << "the matrix is restored";
   EXPECT_EQ(rec.matrix, TestSupport::Matrix2D());
   auto [lo, hi] = rec.placedBounds();
   // Size 24: scale 0.2, the baseline at 74, capitals 20 high; y is flipped onto the canvas.
   EXPECT_NEAR(lo.y, 54, 0.01f);
   EXPECT_NEAR(hi.y, 74, 0.01f) << "no descender in the text";
   EXPECT_GE(lo.x, 100);
   // The byte without a glyph takes no room, so the limit is the width without it. The next check
   // shows that the last letter was drawn too.
   EXPECT_LE(hi.x, 100 + getStrokeStringWidth(24, std::string("HI there")));
   EXPECT_GT(hi.x, 100 + getStrokeStringWidth(24, std::string("HI ther")));
}

// The committed table is the generator's output for the Hershey data (Debian's
// hershey-fonts-data, which the tests install).
TEST(StrokeFontGlyphs, CommittedTableIsWhatTheGeneratorMakes)
{
   const std::string font = "/usr/share/hershey-fonts/rowmans.jhf";
   if(!std::ifstream(font))
      GTEST_SKIP() << "hershey-fonts-data is not installed";
   std::string generated = TestSupport::commandOutput(
      TestSupport::builtProgram("tools/strokefontgen/plaxor-strokefontgen") + " " + font);
   std::ifstream committed(std::string(PLAXOR_SOURCE_DIR) + "/client/gfx/StrokeFontGlyphTable.cpp");
   std::stringstream text;
   text << committed.rdbuf();
   // Without this, a generator that printed nothing would match a table file that could not be
   // read.
   ASSERT_FALSE(generated.empty());
   // Comparing inside EXPECT_TRUE keeps both whole tables out of the failure message.
   EXPECT_TRUE(generated == text.str()) << "regenerate client/gfx/StrokeFontGlyphTable.cpp (tools/strokefontgen)";
}
