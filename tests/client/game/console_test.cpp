// The drop-down console: layout, printing and wrapping, the scroll-back ring across a re-layout,
// its keys and history, sliding, and what it draws.
#include "client/game/ConsoleFont.h"
#include "client/game/ConsoleInputRouter.h"
#include "client/game/GameConsoleCommands.h"
#include "client/game/OglConsole.h"
#include "client/gfx/ScreenInfo.h"
#include "client/input/KeyState.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Orv;

namespace {

// A console laid out for a window of that size, the program's only one.
class ConsoleTest : public ::testing::Test {
protected:
   // Closes every console first, so the one returned is the sole one and becomes the current one.
   // The window size has to be set before opening, because columns and rows are worked out from it
   // as the console opens.
   OglConsole *open(S32 width, S32 height)
   {
      OglConsole::closeAll();
      gScreenInfo.setWindowSize(width, height);
      return OglConsole::open();
   }
   // The console, the screen size and the key state are global and outlive a test.
   // PagingAndShiftArrowsMoveTheView leaves Shift down, for example, which would turn the next
   // test's history keys into scrolling.
   void TearDown() override
   {
      OglConsole::closeAll();
      gScreenInfo.setWindowSize(800, 600);
      getKeyState().clear();
   }
   /// The scroll-back after the four lines the console prints when it opens (a re-layout
   /// prints them again: it keeps what was written).
   static std::vector<std::string> written(const OglConsole *console)
   {
      // Works while the four opening lines are still the oldest in the ring. Once more than 256
      // lines are written they are gone, and this would cut off four lines of real text. The min()
      // keeps the erase within a shorter scroll-back.
      std::vector<std::string> lines = console->getScrollBack();
      lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(4, lines.size()));
      return lines;
   }
   // Sends the same key code for every character, since the console inserts the character and not
   // the key. A hidden console refuses the keys, so call shown() first.
   void type(const std::string &text)
   {
      for(char c : text)
         OglConsole::takeKey(KeyA, c);
   }
   void enter(const std::string &text)
   {
      type(text);
      OglConsole::takeKey(KeyEnter, 0);
   }
   // The slide moves one step per draw(), so frames are drawn until the state reaches 1, fully
   // shown. Most key tests need this because a hidden console takes no keys.
   void shown(OglConsole *console)
   {
      OglConsole::slideIn();
      TestSupport::RecordingDrawBackend rec;
      while(console->getSlideState() != 1)
         OglConsole::draw();
   }

   // As a member it exists before the test body opens a console, and it is destroyed after
   // TearDown() has closed the last one.
   TestSupport::RecordingDrawBackend mRec;  // the font texture is made here
};

}  // namespace

TEST_F(ConsoleTest, LayoutFollowsTheWindowAndOpeningSaysSo)
{
   struct Case {
      S32 width, height, columns, rows;
   };
   // Cells are 6x13 pixels and partial cells are dropped: 1024 / 6 gives 170 columns and 768 / 13
   // gives 59 rows. A 5x5 window holds no whole cell, yet the layout still has one column and one
   // row.
   for(const Case &c : {Case{1024, 768, 170, 59}, Case{800, 600, 133, 46}, Case{5, 5, 1, 1}}) {
      SCOPED_TRACE(c.width);
      OglConsole *console = open(c.width, c.height);
      EXPECT_EQ(console->getColumns(), c.columns);
      EXPECT_EQ(console->getRows(), c.rows);
      EXPECT_EQ(OglConsole::getCurrentConsole(), console);
      EXPECT_EQ(OglConsole::getDefaultConsole(), console);
   }
   OglConsole *console = open(1024, 768);
   EXPECT_EQ(console->getScrollBack(),
             (std::vector<std::string>{"Console initialized", "Console display lines: 59",
                                       "Console display columns: 170", "Console input length: 256"}));
   EXPECT_EQ(console->getDisplayStartLine(), (256 - 59 + 1 + 3) % 256) << "three lines written since";
}

TEST_F(ConsoleTest, LongLinesWrapOneColumnShortOfTheWidth)
{
   // 798 pixels are exactly 133 columns, so lines break after 132 characters: 400 = 3 * 132 + 4.
   OglConsole *console = open(133 * 6, 600);
   OglConsole::printText(console, std::string(400, 'x'));
   const std::vector<std::string> lines = written(console);
   ASSERT_EQ(lines.size(), 4u);
   EXPECT_EQ(lines[0].size(), 132u);
   EXPECT_EQ(lines[1].size(), 132u);
   EXPECT_EQ(lines[2].size(), 132u);
   EXPECT_EQ(lines[3].size(), 4u);
}

TEST_F(ConsoleTest, TabsGoToTheNextMultipleOfEight)
{
   OglConsole *console = open(800, 600);
   struct Case {
      const char *text;
      const char *line;
   };
   const Case cases[] = {
      {"abc\tX", "abc     X"},               // column 3: 5 spaces
      {"abcdefgh\tX", "abcdefgh        X"},  // column 8: 8 spaces
      {"\tX", "        X"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.text);
      // No case ends in a newline, so without a new layout the next text would continue on the
      // same line, and its tab would start from the wrong column.
      console->layout();
      OglConsole::print(console, "%s", c.text);
      EXPECT_EQ(console->getLine(console->getCurrentLine()), c.line);
   }
   // Fewer than nine columns left: the tab ends the line instead.
   console = open(800, 600);
   // After 125 characters 8 of the 133 columns are left, so the tab becomes a line break and adds
   // no spaces to the first line.
   OglConsole::printText(console, std::string(125, 'y') + "\tZ");
   const std::vector<std::string> lines = written(console);
   ASSERT_EQ(lines.size(), 2u);
   EXPECT_EQ(lines[0], std::string(125, 'y'));
   EXPECT_EQ(lines[1], "Z");
}

TEST_F(ConsoleTest, NewlinesArePendingUntilTheNextCharacter)
{
   OglConsole *console = open(800, 600);
   OglConsole::print(console, "one\n");
   // The newline has not moved the writing position yet, so the current line is still the finished
   // one and no empty line takes up a slot.
   EXPECT_EQ(console->getLine(console->getCurrentLine()), "one");
   OglConsole::print(console, "\n\ntwo");
   // getScrollBack() leaves empty lines out, while getLine() reads the ring slot itself and does
   // see them.
   EXPECT_EQ(written(console), (std::vector<std::string>{"one", "two"}));
   // The index is not wrapped here. That works because the opening lines have already moved the
   // current line past 0.
   EXPECT_EQ(console->getLine(console->getCurrentLine() - 1), "") << "an empty line between";
   // A format's arguments are never formats: a typed "%d" prints as "%d".
   OglConsole::print(console, "\n%s", "100%d");
   EXPECT_EQ(console->getLine(console->getCurrentLine()), "100%d");
   // A null console must be accepted quietly; returning at all is what is tested.
   OglConsole::print(nullptr, "nothing");
}

TEST_F(ConsoleTest, ReLayoutKeepsTheScrollBackInOrderAfterTheRingWrapped)
{
   OglConsole *console = open(800, 600);
   console->layout();
   // Hides the fixture's written() in this test, which would drop four lines of real text once the
   // ring has wrapped.
   std::vector<std::string> written;
   for(int i = 0; i < 300; i++) {
      written.push_back("line " + std::to_string(i));
      OglConsole::print(console, "%s\n", written.back().c_str());
   }
   std::vector<std::string> last256(written.end() - 256, written.end());
   EXPECT_EQ(console->getScrollBack(), last256);

   // Narrower: every line still fits, in the same order.
   gScreenInfo.setWindowSize(600, 400);
   console->layout();
   EXPECT_EQ(console->getColumns(), 100);
   EXPECT_EQ(console->getScrollBack(), last256);

   // Much narrower: the lines are wrapped again; their text, joined, is what was written.
   gScreenInfo.setWindowSize(30, 400);
   console->layout();
   EXPECT_EQ(console->getColumns(), 5);
   std::string joined, expected;
   for(const std::string &line : console->getScrollBack())
      joined += line;
   for(std::size_t i = written.size() - 64; i < written.size(); i++)  // 4-character rows: 4 a line
      expected += written[i];
   // If too little text survived, the subtraction would wrap around and substr() would throw,
   // which also fails the test.
   EXPECT_EQ(joined.substr(joined.size() - expected.size()), expected);
}

TEST_F(ConsoleTest, HiddenConsoleTakesNoKey)
{
   OglConsole *console = open(800, 600);
   EXPECT_TRUE(console->isHidden());
   // The return value tells whether the console used the key; false leaves it to whoever is next
   // in line.
   EXPECT_FALSE(OglConsole::takeKey(KeyA, 'a'));
   EXPECT_FALSE(OglConsole::takeKey(KeyEnter, 0));
   EXPECT_STREQ(console->getInput(), "");
   OglConsole::closeAll();
   EXPECT_FALSE(OglConsole::takeKey(KeyA, 'a')) << "no console at all";
}

TEST_F(ConsoleTest, EditingTheInputLine)
{
   OglConsole *console = open(800, 600);
   shown(console);
   type("helo");
   // The cursor goes from 4 to 3, so the "l" lands before the "o" and the cursor ends up at 4
   // again.
   OglConsole::takeKey(KeyLeft, 0);
   type("l");
   EXPECT_STREQ(console->getInput(), "hello");
   OglConsole::takeKey(KeyHome, 0);
   OglConsole::takeKey(KeyDelete, 0);
   EXPECT_STREQ(console->getInput(), "ello");
   OglConsole::takeKey(KeyBackspace, 0);
   EXPECT_STREQ(console->getInput(), "ello") << "nothing before the cursor";
   OglConsole::takeKey(KeyEnd, 0);
   OglConsole::takeKey(KeyBackspace, 0);
   EXPECT_STREQ(console->getInput(), "ell");
   // The cursor is already behind the last character of "ell", so it stays at 3.
   OglConsole::takeKey(KeyRight, 0);
   EXPECT_EQ(console->getCursorPosition(), 3);
   EXPECT_FALSE(OglConsole::takeKey(KeyF3, 0)) << "a key without a character is left to the screen";

   // At most 255 characters.
   type(std::string(300, 'z'));
   // "ell" is already there, so 252 of the 300 characters fit and the rest are dropped. The 256
   // announced on opening leaves one place beyond these 255.
   EXPECT_EQ(std::string(console->getInput()).size(), 255u);
}

TEST_F(ConsoleTest, EnterRunsTheCallbackAndKeepsAHistory)
{
   OglConsole *console = open(800, 600);
   shown(console);
   enter("whatever");
   // Without a callback Enter reports this and still puts the line into the history, as the count
   // of 1 further down shows.
   EXPECT_EQ(console->getScrollBack().back(), "No enter key callback is registered for this console!");

   std::vector<std::string> lines;
   // The callback refers to a local vector, so Enter must not reach this console after the test
   // body has returned.
   console->setEnterKeyCallback([&](OglConsole *, const char *line) { lines.push_back(line); });
   enter("   \t ");
   EXPECT_EQ(lines, std::vector<std::string>{"   \t "}) << "a blank line still reaches the callback";
   EXPECT_EQ(console->getHistorySize(), 1) << "but not the history";
   EXPECT_STREQ(console->getInput(), "");

   for(int i = 0; i < 300; i++)
      enter("cmd " + std::to_string(i));
   // 301 lines that were not blank have been entered, "whatever" included; the oldest are dropped
   // to stay at 255.
   EXPECT_EQ(console->getHistorySize(), 255);
   OglConsole::takeKey(KeyUp, 0);
   // Browsing changes what is shown, not the input: getShownInput() gives the history entry while
   // getInput() keeps the line being typed.
   EXPECT_STREQ(console->getShownInput(), "cmd 299") << "Up browses the most recent line";
   EXPECT_EQ(console->getCursorPosition(), 7);
   OglConsole::takeKey(KeyUp, 0);
   EXPECT_STREQ(console->getShownInput(), "cmd 298");
   OglConsole::takeKey(KeyDown, 0);
   EXPECT_STREQ(console->getShownInput(), "cmd 299");
   OglConsole::takeKey(KeyDown, 0);
   EXPECT_EQ(console->getBrowseIndex(), -1) << "past the newest browsing stops";
   EXPECT_STREQ(console->getShownInput(), "");

   // A browsed line becomes the input when it is edited.
   OglConsole::takeKey(KeyUp, 0);
   // The first edit copies the shown entry into the input and ends browsing. The cursor stood at
   // its end, 7, so the character is appended.
   type("!");
   EXPECT_STREQ(console->getInput(), "cmd 299!");
   EXPECT_EQ(console->getBrowseIndex(), -1);
}

TEST_F(ConsoleTest, HistoryBrowsingBeforeTheRingFills)
{
   OglConsole *console = open(800, 600);
   shown(console);
   OglConsole::takeKey(KeyUp, 0);
   EXPECT_EQ(console->getBrowseIndex(), -1) << "an empty history: Up does nothing";
   OglConsole::takeKey(KeyDown, 0);
   EXPECT_EQ(console->getBrowseIndex(), -1);

   console->setEnterKeyCallback(nullptr);
   for(const char *line : {"first", "second", "third"})
      enter(line);
   // "first" comes twice because Up stops at the oldest entry and does not wrap round to the
   // newest.
   for(const char *expected : {"third", "second", "first", "first"}) {
      OglConsole::takeKey(KeyUp, 0);
      EXPECT_STREQ(console->getShownInput(), expected);
   }
   OglConsole::takeKey(KeyDown, 0);
   OglConsole::takeKey(KeyDown, 0);
   EXPECT_STREQ(console->getShownInput(), "third");
   OglConsole::takeKey(KeyDown, 0);
   EXPECT_EQ(console->getBrowseIndex(), -1);

   // A browsed line of 255 characters taken over leaves no room to type.
   enter(std::string(255, 'q'));
   OglConsole::takeKey(KeyUp, 0);
   type("w");
   // The entry is taken over even though the character that caused it no longer fits.
   EXPECT_EQ(std::string(console->getInput()), std::string(255, 'q'));
}

TEST_F(ConsoleTest, PagingAndShiftArrowsMoveTheView)
{
   OglConsole *console = open(800, 600);
   shown(console);
   const S32 start = console->getDisplayStartLine();
   OglConsole::takeKey(KeyPageUp, 0);
   // A page is half the 46 rows, 23 lines. The start is a ring index, so 256 is added before the
   // modulo to keep it from going negative.
   EXPECT_EQ(console->getDisplayStartLine(), (start - 23 + 256) % 256);
   OglConsole::takeKey(KeyPageDown, 0);
   OglConsole::takeKey(KeyPageDown, 0);
   EXPECT_EQ(console->getDisplayStartLine(), (start + 23) % 256);
   // The console reads Shift from the global key state, not from takeKey(). Without it Up and Down
   // would browse the history.
   setKeyDown(KeyShift, true);
   OglConsole::takeKey(KeyUp, 0);
   EXPECT_EQ(console->getDisplayStartLine(), (start + 22) % 256);
   OglConsole::takeKey(KeyDown, 0);
   OglConsole::takeKey(KeyDown, 0);
   EXPECT_EQ(console->getDisplayStartLine(), (start + 24) % 256);
}

TEST_F(ConsoleTest, SlidingTakesNineFramesEachWay)
{
   OglConsole *console = open(800, 600);
   OglConsole::draw();
   EXPECT_TRUE(mRec.primitives.empty()) << "hidden: nothing drawn";

   OglConsole::slideIn();
   std::vector<S32> states;
   std::vector<float> shifts;
   // State 1 is fully shown and 0 hidden; values above 1 are sliding in and negative ones sliding
   // out, counting up to 0.
   while(console->getSlideState() != 1) {
      // Clearing before each draw makes primitive 0 this frame's background. Its lower edge falls
      // as the console comes down from the top.
      mRec.clearPrimitives();
      OglConsole::draw();
      states.push_back(console->getSlideState());
      shifts.push_back(mRec.primitives.at(0).placed.at(0).y);  // the background's lower edge
   }
   EXPECT_EQ(states.size(), 9u);
   EXPECT_GT(shifts.front(), shifts.back());
   EXPECT_TRUE(console->isShown());
   EXPECT_TRUE(OglConsole::takeKey(KeyEscape, 0));
   EXPECT_EQ(console->getSlideState(), -9);
   int frames = 0;
   while(console->getSlideState() != 0) {
      OglConsole::draw();
      frames++;
   }
   EXPECT_EQ(frames, 9);
   EXPECT_FALSE(OglConsole::takeKey(KeyA, 'a'));
}

TEST_F(ConsoleTest, DrawsGlyphQuadsFromTheFontTexture)
{
   OglConsole *console = open(800, 600);
   shown(console);
   // The opening lines scrolled out of the view, empty lines above the text.
   OglConsole::printText(console, std::string(60, '\n') + "AB C");
   type("hi");
   // A visible cursor would add a quad to the input line and spoil the vertex count below.
   console->setCursorVisible(false);
   mRec.clearPrimitives();
   OglConsole::draw();

   // The overlay is measured in character cells, not pixels: about 133.3 across and 46.2 up, so a
   // glyph on the row above the input has y = 1.
   EXPECT_EQ(mRec.overlayProjection[1], 800.0f / 6);
   EXPECT_EQ(mRec.overlayProjection[3], 600.0f / 13);
   EXPECT_EQ(mRec.overlayDepth, 0) << "the overlay is closed again";
   // Drawn in this order: background, scroll-back text, input line.
   ASSERT_EQ(mRec.primitives.size(), 3u);
   const TestSupport::RecordedPrimitive &background = mRec.primitives[0];
   EXPECT_EQ(background.color, Color(0.1f, 0, 0));
   EXPECT_FLOAT_EQ(background.alpha, 0.75f);
   const TestSupport::RecordedPrimitive &text = mRec.primitives[1];
   EXPECT_EQ(text.color, Colors::green);
   EXPECT_EQ(text.blendMode, BlendMode::Additive);
   EXPECT_EQ(text.texture, OglConsole::getFontTexture());
   EXPECT_EQ(text.vertices.size(), 3u * 4) << "A, B and C: spaces draw nothing";
   // The line being written sits just above the input line, at the left edge (in cells).
   EXPECT_FLOAT_EQ(text.placed[0].x, 0);
   EXPECT_NEAR(text.placed[0].y, 1, 0.001);
   // 'A' is glyph 33: column 33, row 0 of the texture.
   EXPECT_NEAR(text.uvs[0].x, 6 * 33 / 256.0f, 1e-6);
   EXPECT_NEAR(text.uvs[2].y, 1.0f, 1e-6);
   EXPECT_NEAR(text.uvs[0].y, 1 - 13 / 64.0f, 1e-6);
   const TestSupport::RecordedPrimitive &input = mRec.primitives[2];
   EXPECT_EQ(input.color, Colors::cyan);
   EXPECT_EQ(input.vertices.size(), 2u * 4);
   EXPECT_NEAR(input.placed[0].y, 0, 0.01) << "the input on the bottom row";

   // A browsed entry shows in red; the cursor adds its glyph.
   console->setEnterKeyCallback(nullptr);
   // Enter moves "hi" into the history and empties the input, so Up has an entry to show.
   OglConsole::takeKey(KeyEnter, 0);
   OglConsole::takeKey(KeyUp, 0);
   console->setCursorVisible(true);
   mRec.clearPrimitives();
   OglConsole::draw();
   EXPECT_EQ(mRec.primitives.back().color, Colors::red);
   // "h", "i" and the cursor, four vertices each.
   EXPECT_EQ(mRec.primitives.back().vertices.size(), 3u * 4);
}

TEST_F(ConsoleTest, TheFontTextureHoldsTheGlyphs)
{
   open(800, 600);
   ASSERT_FALSE(mRec.textures.empty());
   const TestSupport::RecordedTexture &texture = mRec.textures.back();
   EXPECT_EQ(texture.width, 256);
   EXPECT_EQ(texture.height, 64);
   // Every inked pixel of a few glyphs is white in its cell; the blank has none.
   for(char c : {'A', 'g', '_', '~', ' '}) {
      SCOPED_TRACE(c);
      const S32 glyph = c - ConsoleFontFirstCode;
      int inked = 0;
      for(S32 y = 0; y < ConsoleFontCellHeight; y++)
         for(S32 x = 0; x < ConsoleFontCellWidth; x++) {
            // The texture is stored bottom row first, hence the 63 minus. 'g' is glyph 71, so 71 /
            // 42 = 1 and 71 % 42 = 29: its top pixel row is texture row 50 and its left column is
            // 174.
            const S32 row = 63 - (13 * (glyph / 42) + y);
            const S32 column = 6 * (glyph % 42) + x;
            const bool white = texture.rgb[(row * 256 + column) * 3] == 255;
            EXPECT_EQ(white, isConsoleGlyphPixelSet(glyph, x, y));
            inked += white;
         }
      if(c == ' ')
         EXPECT_EQ(inked, 0);
      else
         EXPECT_GT(inked, 3);
   }
}

TEST_F(ConsoleTest, GameCommandsAnswerInTheConsole)
{
   OglConsole *console = open(800, 600);
   shown(console);
   console->setEnterKeyCallback(runGameConsoleCommand);
   struct Case {
      const char *line;
      const char *answer;
   };
   // "helpme" shows that help matches by its beginning, and "0x10" that add reads hexadecimal. The
   // "%s%n" line must come back unchanged, so user text may not be used as a format.
   const Case cases[] = {
      {"help", "Commands: help; quit"},       {"?", "Commands: help; quit"},
      {"helpme", "Commands: help; quit"},     {"add 2 3", "2 + 3 = 5"},
      {"add 2", "usage: add INT INT"},        {"add -7 0x10", "-7 + 16 = 9"},
      {"foo", "Unknown command: foo"},        {"100%s%n", "Unknown command: 100%s%n"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      enter(c.line);
      const std::vector<std::string> lines = console->getScrollBack();
      // The index below subtracts 2 from an unsigned size, so this has to stop the test first when
      // there are fewer lines.
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[lines.size() - 2], c.line) << "the line itself first";
      EXPECT_EQ(lines.back(), c.answer);
   }
   enter("quit");
   EXPECT_LT(console->getSlideState(), 0) << "quit slides the console away";
}

TEST_F(ConsoleTest, RouterOpensTheConsoleOverScreensThatDoNotOwnIt)
{
   OglConsole *console = open(800, 600);
   ConsoleInputRouter router;
   EXPECT_FALSE(router.onKeyDown(KeyA, 'a')) << "no screen, console hidden";
   setKeyDown(KeyCtrl, true);
   EXPECT_TRUE(router.onKeyDown(KeySlash, '/'));
   // Lets go of Ctrl so that it does not affect the keys that follow.
   getKeyState().clear();
   EXPECT_GT(console->getSlideState(), 1);
   while(console->getSlideState() != 1)
      OglConsole::draw();
   type("help");
   EXPECT_STREQ(console->getInput(), "help");
   EXPECT_TRUE(router.onKeyDown(KeyEnter, 0));
   // This test sets no callback and open() installs none, so the answer shows that the router
   // connected the game commands.
   EXPECT_EQ(console->getScrollBack().back(), "Commands: help; quit");
   EXPECT_TRUE(router.onKeyDown(KeyEscape, 0));
   EXPECT_LT(console->getSlideState(), 0);
   // Still sliding out, the console already refuses keys, so they go past it before it is fully
   // hidden.
   EXPECT_FALSE(router.onKeyDown(KeyA, 'a'));
}
