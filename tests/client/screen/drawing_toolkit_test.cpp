// The screens' drawing vocabulary on the recording back end: text placement and widths, the
// clock, text pairs, word wrapping and the message boxes.
#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"
#include "client/screen/UserInterface.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Orv;
using TestSupport::RecordedPrimitive;
using TestSupport::RecordingDrawBackend;

namespace {

// Every placed vertex of what the drawing call emits, primitive by primitive.
std::vector<std::vector<Point>> strokes(const std::function<void()> &draw)
{
   // The recorder lives only for this call and catches what draw emits; the points are copied out
   // before it goes. Comparing two results compares exact positions, stroke by stroke, but not
   // colours.
   RecordingDrawBackend rec;
   draw();
   std::vector<std::vector<Point>> out;
   for(const RecordedPrimitive &p : rec.primitives)
      out.push_back(p.placed);
   return out;
}

// The box of the first filled quad drawn.
std::pair<Point, Point> firstQuad(const RecordingDrawBackend &rec)
{
   // Corners 0 and 2 lie opposite each other, so they span the box. Line quads with more or fewer
   // than four points are passed over.
   for(const RecordedPrimitive &p : rec.primitives)
      if(p.mode == PrimitiveMode::Quads && p.placed.size() == 4)
         return {p.placed[0], p.placed[2]};
   return {};
}

}  // namespace

// The clock is checked by drawing the expected text as a plain string at the same place; equal
// strokes mean equal text, size and position.
TEST(DrawingToolkit, ClockShowsWholeMinutesAndSeconds)
{
   struct Case {
      U32 ms;
      const char *shown;
   };
   // Milliseconds are cut, not rounded: 65432 is 65 whole seconds, shown as 01:05, and 59999 stays
   // at 00:59. Minutes have at least two digits and are not carried into hours, so 6000000 shows
   // 100:00.
   const Case cases[] = {{65432, "01:05"}, {0, "00:00"}, {59999, "00:59"}, {600000, "10:00"}, {6000000, "100:00"}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.shown);
      const std::string expected = std::string("Time ") + c.shown;
      EXPECT_EQ(strokes([&] { UserInterface::drawTime(10, 20, c.ms, "Time "); }),
                strokes([&] { UserInterface::drawString(10, 20, 20, expected.c_str()); }));
   }
}

// Menus line up by whole-pixel widths, so the truncation is part of the contract: right-aligned
// and centred text must start exactly where the integer arithmetic says.
TEST(DrawingToolkit, PlacementUsesIntegerWidths)
{
   const char *texts[] = {"A", "WIDE MENU ITEM", "i", "Hello, world!", ""};
   const S32 sizes[] = {15, 18, 23, 30, 7};
   for(const char *text : texts)
      for(S32 size : sizes) {
         SCOPED_TRACE(std::string(text) + " at " + std::to_string(size));
         // This width is in font units, 120 to the height of the text, so size / 120 scales it to
         // pixels.
         const S32 strokeWidth = getStrokeStringWidth(text);
         // The product is formed before the division. A stroke width of 100 at size 15 gives 1500
         // / 120 = 12; dividing first would give 0.
         EXPECT_EQ(UserInterface::getStringWidth(size, text), size * strokeWidth / 120);
         // The F32 argument picks the other overload, which keeps the fraction: 12.5 in the same
         // example.
         EXPECT_FLOAT_EQ(UserInterface::getStringWidth(F32(size), text), F32(strokeWidth) * size / 120.0f);

         // Right-aligned text ends at x: it is the text drawn from x minus its integer width.
         S32 width = -1;
         // The lambda runs inside strokes, so width holds the returned value only after this
         // statement.
         auto right = strokes([&] { width = UserInterface::drawStringRightAligned(400, 50, size, text); });
         EXPECT_EQ(width, size * strokeWidth / 120);
         EXPECT_EQ(right, strokes([&] { UserInterface::drawString(400 - width, 50, size, text); }));

         // Centred text starts at x - size x width / 240, truncated.
         S32 left = -1;
         auto centred = strokes([&] { left = UserInterface::drawCenteredString(401, 50, size, text); });
         // With a stroke width of 100 at size 15 the shift is 1500 / 240 = 6, so the text starts
         // at 395.
         EXPECT_EQ(left, 401 - size * strokeWidth / 240);
         EXPECT_EQ(centred, strokes([&] { UserInterface::drawString(left, 50, size, text); }));
      }
}

TEST(DrawingToolkit, TextTopIsAtYAndBaselineBelow)
{
   // An E has strokes along its top and along the baseline, so its bounds show both heights.
   RecordingDrawBackend rec;
   UserInterface::drawString(100, 200, 30, "E");
   auto [lo, hi] = rec.placedBounds();
   // The font is 120 units high with capitals of 100: a capital's top lies size / 6 below y.
   EXPECT_NEAR(lo.y, 205, 0.5);
   EXPECT_NEAR(hi.y, 230, 0.5) << "the baseline at y + size";
   // The text is scaled and moved through the matrix stack, and what was pushed has to be popped
   // again, or later drawing would be displaced.
   EXPECT_TRUE(rec.matrixStack.empty());
   EXPECT_EQ(rec.unbalanced, 0);
   EXPECT_FLOAT_EQ(rec.lineWidth, getDefaultLineWidth()) << "the line width comes back after the text";
}

TEST(DrawingToolkit, PrintfFormsCutAt2047AndNeverFormatTheirArguments)
{
   // A typed "%d" drawn through a format's argument shows as "%d".
   EXPECT_EQ(strokes([] { UserInterface::drawStringf(5, 5, 20, "%s", "100%d"); }),
             strokes([] { UserInterface::drawString(5, 5, 20, "100%d"); }));
   // Longer than the limit, and made of one repeated letter, so comparing widths is enough to
   // count the characters kept.
   const std::string longText(3000, 'x');
   EXPECT_EQ(UserInterface::getStringWidthf(10, "%s", longText.c_str()),
             UserInterface::getStringWidth(10, std::string(2047, 'x').c_str()));
}

TEST(DrawingToolkit, PairsDrawEachPartInItsColour)
{
   RecordingDrawBackend rec;
   // The returned x is where the second part starts, so a caller can go on from there.
   const S32 rightX =
      UserInterface::drawCenteredStringPair(400, 100, 20, Colors::yellow, Colors::cyan, "SFX VOLUME:", "7");
   const S32 pairWidth = UserInterface::getStringPairWidth(20, "SFX VOLUME:", "7");
   // The pair is as wide as the two parts joined by one space, measured as a single string. Adding
   // separately truncated widths could come out a pixel short.
   EXPECT_EQ(pairWidth, UserInterface::getStringWidth(20, "SFX VOLUME: 7"));
   // The whole pair is centred on 400, not its parts: half the pair's width to the left, then the
   // first part with its trailing space.
   EXPECT_EQ(rightX, 400 - pairWidth / 2 + UserInterface::getStringWidth(20, "SFX VOLUME: "));
   ASSERT_FALSE(rec.primitives.empty());
   EXPECT_EQ(rec.primitives.front().color, Colors::yellow);
   EXPECT_EQ(rec.primitives.back().color, Colors::cyan);
   // The second part must not run back into the first; one pixel is allowed for rounding.
   for(const RecordedPrimitive &p : rec.primitives)
      if(p.color == Colors::cyan) {
         for(const Point &v : p.placed)
            EXPECT_GE(v.x, F32(rightX) - 1);
      }
}

// Covers both kinds of break. At a space the space itself is dropped, so the lines are joined with
// one again; inside a long word nothing is dropped, so they are joined directly. Either way the
// original text must come back.
TEST(DrawingToolkit, WrappingBreaksAtSpacesAndInsideLongWords)
{
   struct Case {
      const char *name;
      std::string text;
      S32 width;
      S32 indent;
      bool joinsWithSpaces;
   };
   const Case cases[] = {
      {"no spaces, several times the width", std::string(200, 'W') + "abcdefghijklmnopqrstuvwxyz", 120, 0, false},
      {"no spaces with an indent", std::string(60, 'm') + "0123456789", 200, 40, false},
      {"words", "the quick brown fox jumps over the lazy dog and runs far away into the woods", 150, 0, true},
      {"a width too small for any character", "abc", 1, 0, false},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      // The width comes before the font size here, and the indent last.
      const std::vector<std::string> lines = UserInterface::wrapText(c.text, c.width, 15, c.indent);
      ASSERT_GT(lines.size(), 1u);
      std::string joined;
      for(std::size_t i = 0; i < lines.size(); i++) {
         // A width of 1 is too small for a letter, yet each line must take at least one, or
         // wrapping could not advance: "abc" becomes three lines.
         EXPECT_FALSE(lines[i].empty()) << "line " << i;
         // A line is broken once it is too wide, so without its last character it fits.
         const std::string shorter = lines[i].substr(0, lines[i].size() - 1);
         // The indent narrows the room: a width of 200 with an indent of 40 leaves 160. The 0.01
         // absorbs float error.
         EXPECT_LE(UserInterface::getStringWidth(15.0f, shorter.c_str()), F32(c.width - c.indent) + 0.01f)
            << lines[i];
         joined += (i && c.joinsWithSpaces ? " " : "") + lines[i];
      }
      EXPECT_EQ(joined, c.text) << "nothing lost at a break";
   }
}

// Callers can lay out text by a dry run first, so its count must match that of a real drawing in
// both directions and with or without a limit that cuts.
TEST(DrawingToolkit, DryRunCountsWhatDrawingDraws)
{
   const std::string text = "A message of the day that runs on and on, far wider than the box it is shown in";
   struct Case {
      const char *name;
      S32 y;
      S32 yLimit;
      bool alignBottom;
   };
   // The second row has a limit beyond the starting line and still has to draw something.
   const Case cases[] = {
      {"top down, limit above", 100, 0, false},
      {"top down, limit below the first line", 100, 500, false},
      {"from the bottom, all fit", 500, 0, true},
      {"from the bottom, cut at the limit", 500, 470, true},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      S32 drawnCount = 0, dryCount = 0;
      RecordingDrawBackend rec;
      drawnCount = UserInterface::drawWrapText(text, 10, c.y, 200, c.yLimit, 20, 15, 0, c.alignBottom, true);
      // Taken before the list is cleared for the dry run, since the recorder is shared by both
      // passes.
      const std::size_t drawn = rec.primitives.size();
      rec.clearPrimitives();
      dryCount = UserInterface::drawWrapText(text, 10, c.y, 200, c.yLimit, 20, 15, 0, c.alignBottom, false);
      EXPECT_EQ(dryCount, drawnCount);
      EXPECT_TRUE(rec.primitives.empty()) << "a dry run draws nothing";
      EXPECT_GT(drawn, 0u);
   }
   // From the bottom the last line ends at y: the count drops as the limit rises.
   const S32 all = UserInterface::drawWrapText(text, 10, 500, 200, 0, 20, 15, 0, true, false);
   const S32 some = UserInterface::drawWrapText(text, 10, 500, 200, 470, 20, 15, 0, true, false);
   // With the limit at 0 there is room for the whole text above y = 500, so the count equals the
   // number of wrapped lines. The limit of 470 leaves only 30 pixels.
   EXPECT_EQ(all, S32(UserInterface::wrapText(text, 200, 15).size()));
   EXPECT_LT(some, all);
}

TEST(DrawingToolkit, MessageBoxShrinksWithoutTitleAndInstructions)
{
   const std::string lines[3] = {"one", "two", "three"};
   struct Case {
      S32 style;
      S32 lineHeight;
   };
   for(const Case &c : {Case{1, 18}, Case{2, 30}}) {
      SCOPED_TRACE(c.style);
      // The recorder made last receives the drawing, so each box has to be drawn before the next
      // recorder is made. The first keeps its list and can still be read afterwards.
      RecordingDrawBackend full;
      UserInterface::renderMessageBox("TITLE", "Press a key", lines, 3, 0, c.style);
      RecordingDrawBackend bare;
      UserInterface::renderMessageBox("", "", lines, 3, 0, c.style);

      // The box is the first filled quad (style 1) or the first line loop (style 2).
      auto boxOf = [](const RecordingDrawBackend &rec) {
         for(const RecordedPrimitive &p : rec.primitives)
            if((p.mode == PrimitiveMode::Quads || p.mode == PrimitiveMode::LineLoop) && p.placed.size() == 4)
               return p.placed[2].y - p.placed[0].y;
         return 0.0f;
      };
      // A line step is the line height plus a third of it: 18 + 6 = 24 for style 1, 30 + 10 = 40
      // for style 2.
      const S32 lineStep = c.lineHeight + c.lineHeight / 3;
      // Three lines of text count as four steps. Style 1 gives 96 and style 2 gives 160, both plus
      // the two margins and 55.
      EXPECT_EQ(S32(boxOf(full)), lineStep * 4 + 2 * UserInterface::vertMargin + 55);
      // Leaving out title and instructions saves 55 plus one line height: 73 for style 1, 88 for
      // style 2. The margins cancel out in the difference.
      EXPECT_EQ(S32(boxOf(full) - boxOf(bare)), 40 + 15 + c.lineHeight);
   }
}

TEST(DrawingToolkit, MessageBoxStyleOneIsDarkRedWithoutBlending)
{
   const std::string lines[1] = {"Something went wrong"};
   RecordingDrawBackend rec;
   // Switched on beforehand so that the test can tell two things apart: the box is drawn with
   // blending off, and the earlier state returns afterwards.
   rec.setBlending(true);
   UserInterface::renderMessageBox("WE HAVE A PROBLEM", "Hit any key to continue", lines, 1, 0, 1);
   ASSERT_FALSE(rec.primitives.empty());
   EXPECT_EQ(rec.primitives[0].mode, PrimitiveMode::Quads);
   EXPECT_EQ(rec.primitives[0].color, Color(0.3f, 0, 0));
   EXPECT_FALSE(rec.primitives[0].blending);
   EXPECT_EQ(rec.primitives[1].color, Colors::white) << "white outline";
   EXPECT_TRUE(rec.blending) << "blending comes back on";
   // Corners 0 and 2 of the quad give the left and right edges; 800 less the inset of 100 puts the
   // right one at 700.
   auto [lo, hi] = firstQuad(rec);
   EXPECT_EQ(lo.x, 100) << "inset 100 on the 800-pixel canvas";
   EXPECT_EQ(hi.x, 700);
}

TEST(DrawingToolkit, HighlightAndDimming)
{
   RecordingDrawBackend rec;
   UserInterface::drawMenuItemHighlight(0, 10, 800, 50);
   UserInterface::drawMenuItemHighlight(0, 10, 800, 50, true);
   UserInterface::dimUnderlyingScreen();
   // Two primitives for each highlight and one for the dimming. The extra true argument turns the
   // blue pair into greys.
   ASSERT_EQ(rec.primitives.size(), 5u);
   EXPECT_EQ(rec.primitives[0].color, Color(0, 0, 0.4f));
   EXPECT_EQ(rec.primitives[1].color, Colors::blue);
   EXPECT_EQ(rec.primitives[2].color, Colors::gray40);
   EXPECT_EQ(rec.primitives[3].color, Colors::gray80);
   EXPECT_EQ(rec.primitives[4].color, Colors::black);
   EXPECT_FLOAT_EQ(rec.primitives[4].alpha, 0.75f);
   // The corner opposite the origin is that of the whole canvas, so the dimming leaves no strip
   // uncovered.
   EXPECT_EQ(rec.primitives[4].placed[2], Point(800, 600));
}
