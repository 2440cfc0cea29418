// The line editor (filters, limit, masking, Tab completion, the cursor) and the full-screen text
// prompts: the generic prompt, the level-name entry with its cycling, and the password prompts.
#include "client/screen/FakeScreens.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/screen/EditorEntry.h"
#include "client/screen/LineEditor.h"
#include "client/screen/TextEntryUserInterface.h"
#include "client/screen/UserInterface.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "support/ChildProcess.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orv;

// Each filter is tried one character at a time, checking both the returned flag and the text,
// since a refused character must leave no trace.
TEST(LineEditor, FiltersTakeTheirCharacters)
{
   struct Case {
      LineEditorFilter filter;
      const char *accepted;
      const char *refused;
   };
   // Numeric judges characters and not whole numbers: minus and point pass, plus and e do not.
   // File names refuse the point and both slashes, so neither an extension nor a path can be
   // typed.
   const Case cases[] = {
      {LineEditorFilter::AnyChars, "aZ09 -.\"%_~", ""},
      {LineEditorFilter::DigitsOnly, "0123456789", "a-. Z"},
      {LineEditorFilter::Numeric, "0123456789-.", "a +e"},
      {LineEditorFilter::FileNameChars, "azAZ09_", " .-/\\:"},
      {LineEditorFilter::NoQuotes, "a '!#$&*()/", "\"%"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(int(c.filter));
      for(const char *p = c.accepted; *p; p++) {
         // A new editor for each character keeps the expected text at exactly that character and
         // the limit of 10 out of play.
         LineEditor editor(10);
         editor.setFilter(c.filter);
         EXPECT_TRUE(editor.addChar(*p)) << *p;
         EXPECT_EQ(editor.getString(), std::string(1, *p));
      }
      for(const char *p = c.refused; *p; p++) {
         LineEditor editor(10);
         editor.setFilter(c.filter);
         EXPECT_FALSE(editor.addChar(*p)) << *p;
         EXPECT_TRUE(editor.empty());
      }
      LineEditor editor(10);
      editor.setFilter(c.filter);
      // The loops above stop at the terminating 0 and so cannot try it themselves.
      EXPECT_FALSE(editor.addChar(0)) << "0 is never a character";
   }
}

// The return value of addChar says whether the filter takes the character, not whether there was
// room for it. A full editor therefore still answers true, and the attempt still ends a running
// completion.
TEST(LineEditor, LimitDropsButAcceptsAndStartsCompletionAfresh)
{
   LineEditor editor(3, "abc");
   // Puts the match index at 0, so that the -1 further down shows a real reset.
   editor.completePartial({"abcdef"}, "abc", 0, "");
   EXPECT_EQ(editor.getMatchIndex(), 0);
   editor.setString("abc");
   EXPECT_TRUE(editor.addChar('d')) << "accepted";
   EXPECT_EQ(editor.getString(), "abc") << "but dropped";
   EXPECT_EQ(editor.getMatchIndex(), -1);
   // Setting the text obeys the limit as typing does: six characters are cut to three.
   editor.setString("123456");
   EXPECT_EQ(editor.getString(), "123");
   editor.backspace();
   editor.backspace();
   editor.backspace();
   // The fourth backspace meets an empty text and must do nothing.
   editor.backspace();
   EXPECT_TRUE(editor.empty());
}

TEST(LineEditor, TabCyclesThroughMatchesInCandidateOrder)
{
   const std::vector<std::string> candidates = {"alpha", "beta", "alpine"};
   LineEditor editor(32, "al");
   struct Step {
      const char *typed;  // typed before the Tab (nothing for a bare Tab)
      const char *text;
   };
   // Bare Tabs walk the matches in the order of the candidates, pass over beta, and wrap from
   // alpine back to alpha.
   const Step steps[] = {{"", "alpha"}, {"", "alpine"}, {"", "alpha"}};
   for(const Step &s : steps) {
      // The partial word stays "al" although the text has become a full name by the second round;
      // the caller passes what was typed, and the match index tells which candidate comes next.
      editor.completePartial(candidates, "al", 0, "");
      EXPECT_EQ(editor.getString(), s.text);
   }
   // A typed character starts over from the first match of the new word.
   editor.setString("alp");
   // Typing is what drops the old position; the Tab after it searches with "alpi", which fits
   // alpine alone.
   editor.addChar('i');
   editor.completePartial(candidates, "alpi", 0, "");
   EXPECT_EQ(editor.getString(), "alpine");
   editor.completePartial(candidates, "alpi", 0, "");
   EXPECT_EQ(editor.getString(), "alpine") << "one match cycles to itself";

   // No match, no candidates: nothing happens.
   LineEditor none(32, "zz");
   none.completePartial(candidates, "zz", 0, "");
   EXPECT_EQ(none.getString(), "zz");
   // Even an empty word, which fits anything, leaves the text alone when there is nothing to
   // choose from.
   none.completePartial({}, "", 0, "");
   EXPECT_EQ(none.getString(), "zz");

   // An empty word matches everything.
   LineEditor all(32, "");
   all.completePartial(candidates, "", 0, "");
   EXPECT_EQ(all.getString(), "alpha");
   all.completePartial(candidates, "", 0, "");
   EXPECT_EQ(all.getString(), "beta");
}

TEST(LineEditor, CompletionKeepsThePrefixQuotesSpacesAndCuts)
{
   // The number passed below is the position where the completed word begins: 6 is the length of
   // "/kick " with its space. What stands before it is kept.
   LineEditor command(32, "/kick B");
   command.completePartial({"Bob Smith", "Bill"}, "B", 6, "");
   // A name with a space is put in quotes so that it remains one argument.
   EXPECT_EQ(command.getString(), "/kick \"Bob Smith\"");
   command.completePartial({"Bob Smith", "Bill"}, "B", 6, "");
   // The second Tab replaces everything from position 6, including the quotes of the first match.
   EXPECT_EQ(command.getString(), "/kick Bill");

   LineEditor appended(32, "/kick");
   // Here the word begins at the end of the text, position 5, and the last argument supplies the
   // space that is not there yet.
   appended.completePartial({"Ann"}, "", 5, " ");
   EXPECT_EQ(appended.getString(), "/kick Ann");

   LineEditor cut(8, "");
   cut.completePartial({"averylongname"}, "", 0, "");
   EXPECT_EQ(cut.getString(), "averylon");
   // The limit cuts the text to eight characters, but the match list keeps the full name.
   EXPECT_EQ(cut.getMatches(), std::vector<std::string>{"averylongname"});
}

TEST(LineEditor, MaskedTextAndTheCursorAfterIt)
{
   LineEditor editor(32, "secret7");
   editor.setMasked(true);
   // One asterisk per character, so the length shows but the text does not. Masking changes the
   // display alone; getString still gives the real text.
   EXPECT_EQ(editor.getDisplayString(), "*******");
   EXPECT_EQ(editor.getString(), "secret7");

   // The cursor glyph stands after the shown text plus size / 6, on the baseline.
   TestSupport::RecordingDrawBackend expected;
   // This must be drawn before the second recorder exists, or both glyphs would land in the same
   // list. The 5 is the size of 30 divided by 6.
   UserInterface::drawStringAtBaseline(100 + UserInterface::getStringWidth(30, "*******") + 5, 230, 30, "_");
   TestSupport::RecordingDrawBackend rec;
   // The width is that of the asterisks, since measuring the hidden text would put the cursor in
   // the wrong place.
   LineEditor::drawCursorGlyph(100, 230, 30, UserInterface::getStringWidth(30, editor.getDisplayString().c_str()));
   // Stops on a mismatch, because the loop indexes both lists by the same number.
   ASSERT_EQ(rec.primitives.size(), expected.primitives.size());
   for(std::size_t i = 0; i < rec.primitives.size(); i++)
      EXPECT_EQ(rec.primitives[i].placed, expected.primitives[i].placed);
}

// ---- the prompts -------------------------------------------------------------------------------

namespace {

// A prompt that notes accepts and escapes and stays open, so one object can go through several
// keys in a row.
struct Prompt : TextEntryUserInterface {
   using TextEntryUserInterface::TextEntryUserInterface;
   // A list and not a single string, so that accepting twice would show.
   std::vector<std::string> accepted;
   int escapes = 0;
   void onAccept(const std::string &text) override { accepted.push_back(text); }
   void onEscape() override { escapes++; }
};

// Every primitive's placed points, for comparing drawings.
std::vector<std::vector<Point>> placed(const TestSupport::RecordingDrawBackend &rec)
{
   std::vector<std::vector<Point>> out;
   for(const TestSupport::RecordedPrimitive &p : rec.primitives)
      out.push_back(p.placed);
   return out;
}

}  // namespace

// Checks the split of work in the prompt: editing keys change the text, while Enter and Esc go to
// the handlers of the derived class.
TEST(TextEntry, KeysEditAcceptAndEscape)
{
   // Declared before the prompt, so that the manager the prompt points to is destroyed after it.
   TestSupport::ScreenWorld w;
   Prompt prompt(&w.manager);
   EXPECT_EQ(prompt.getTitle(), "ENTER TEXT:");
   EXPECT_EQ(prompt.getInstruction2(), "Enter some text above");
   prompt.activate(true);
   // The key code is the same for the three letters; the text comes from the character that
   // accompanies it.
   for(char c : std::string("hey"))
      EXPECT_TRUE(prompt.onKeyDown(KeyA, c));
   EXPECT_TRUE(prompt.onKeyDown(KeyBackspace, 0));
   EXPECT_TRUE(prompt.onKeyDown(KeyEnter, 0));
   EXPECT_TRUE(prompt.onKeyDown(KeyEscape, 0));
   EXPECT_FALSE(prompt.onKeyDown(KeyF3, 0)) << "a key without a character is not taken";
   EXPECT_EQ(prompt.accepted, std::vector<std::string>{"he"});
   EXPECT_EQ(prompt.escapes, 1);

   // The text goes at each activation unless the prompt keeps it.
   prompt.activate(true);
   EXPECT_EQ(prompt.getText(), "");
   prompt.setText("kept");
   // Must be set before the next activation, which would otherwise clear the text again.
   prompt.setResetOnActivate(false);
   prompt.activate(true);
   EXPECT_EQ(prompt.getText(), "kept");
}

// Text typed by the player must not be used as a format. The prompt is compared with plain
// drawString calls, which do not interpret percent signs.
TEST(TextEntry, TypedPercentSignsAreShownLiterally)
{
   TestSupport::ScreenWorld w;
   Prompt prompt(&w.manager);
   prompt.setText("100%d %s");
   TestSupport::RecordingDrawBackend rec;
   prompt.render();
   // Made after the prompt has rendered; from here on the drawing goes to this recorder and the
   // first list stays as it is.
   TestSupport::RecordingDrawBackend expected;
   setColor(Colors::white);
   UserInterface::drawCenteredString(300 - 20, 20, "ENTER TEXT:");
   UserInterface::drawCenteredString(600 - 15 - 45, 20, "");
   UserInterface::drawCenteredString(600 - 15 - 20, 20, "Enter some text above");
   UserInterface::drawCenteredString(400, 300 + 25, 30, "100%d %s");
   // The prompt draws the same plus, perhaps, the blinking cursor.
   const auto drawn = placed(rec), wanted = placed(expected);
   // Needed before the next line, which would step past the end of a shorter list.
   ASSERT_GE(drawn.size(), wanted.size());
   // Compares just the leading part: the cursor comes last, and whether it shows depends on the
   // moment of the blink.
   EXPECT_EQ(std::vector<std::vector<Point>>(drawn.begin(), drawn.begin() + wanted.size()), wanted);
}

TEST(TextEntry, LongTextShrinksToAbout750Pixels)
{
   const std::string wide(80, 'W');
   const S32 width = UserInterface::getStringWidth(30, wide.c_str());
   ASSERT_GT(width, 750);
   // 22500 is the full size of 30 times the 750 pixels. A text 1500 wide at size 30 gets size 15
   // and so comes to about 750.
   EXPECT_EQ(TextEntryUserInterface::getTextSize(wide), 22500 / width);
   EXPECT_EQ(TextEntryUserInterface::getTextSize("short"), 30);
}

// Both password prompts share the masking but end differently: Esc in the server prompt leads to
// the main menu, Enter in the other leads back to the screen before it.
TEST(TextEntry, PasswordsAreMaskedAndDigested)
{
   TestSupport::ScreenWorld w;
   ServerPasswordEntryUserInterface *server = w.manager.getServerPasswordEntryUserInterface();
   EXPECT_EQ(server->getScreenId(), ScreenId::ServerPasswordScreen);
   EXPECT_EQ(server->getTitle(), "ENTER SERVER PASSWORD:");
   EXPECT_EQ(server->getInstruction2(), "Enter the password required for access to the server");
   server->setText("sesame");
   EXPECT_EQ(server->getLineEditor().getDisplayString(), "******");
   // The digest is taken from the real text and not from the asterisks on show.
   EXPECT_EQ(server->getSaltedHashText(), digestPassword("sesame"));
   server->activate(true);
   server->onKeyDown(KeyEscape, 0);
   EXPECT_EQ(UserInterface::current, w.mainMenu) << "Esc goes to the main menu";

   LevelChangeOrAdminPasswordEntryUserInterface *admin = w.manager.getLevelChangeOrAdminPasswordEntryUserInterface();
   EXPECT_EQ(admin->getTitle(), "ENTER PASSWORD:");
   EXPECT_EQ(admin->getInstruction1(), "");
   EXPECT_EQ(admin->getInstruction2(), "Enter the level change or admin password to change levels on this server");
   EXPECT_TRUE(admin->getLineEditor().isMasked());
   // Without a connection accepting only returns.
   TestSupport::CountingScreen *game = w.add(ScreenId::GameMenuScreen);
   // The game screen has to be active before the prompt, so that there is a screen to return to.
   game->activate(true);
   admin->activate(true);
   admin->onKeyDown(KeyEnter, 0);
   EXPECT_EQ(UserInterface::current, game);
}

namespace {

// Both a screen the manager can activate and an EditorEntry that takes the level name, so a test
// can see what is handed over without a real editor.
struct FakeEditor : TestSupport::CountingScreen, EditorEntry {
   explicit FakeEditor(UIManager *manager) : CountingScreen(manager, ScreenId::EditorScreen, false) {}
   void setLevelFileName(const std::string &name) override { levelFileName = name; }
   // The starting value shows when no name was handed over at all.
   std::string levelFileName = "unset";
};

}  // namespace

// The first arrow completes what was typed; those after it step through the whole list, including
// levels that do not fit the typed text.
TEST(LevelNameEntry, ArrowsCompleteThenCycleTheLevels)
{
   TestSupport::ScreenWorld w;
   LevelNameEntryUserInterface *entry = w.manager.getLevelNameEntryUserInterface();
   EXPECT_EQ(entry->getTitle(), "ENTER LEVEL TO EDIT:");
   w.mainMenu->activate(true);
   entry->activate(true);
   entry->setLevelNames({"arena", "base", "core"});
   entry->setText("b");
   // Looks up the typed "b", so that the first Down lands on base and not on the level after it.
   entry->findMatch();

   struct Step {
      InputCode code;
      const char *text;
   };
   // Down goes from core round to arena, and Up from arena back round to core. The wheel acts like
   // the arrows, and Right steps forward as Down does: base to core.
   const Step steps[] = {{KeyDown, "base"}, {KeyDown, "core"}, {KeyDown, "arena"}, {KeyUp, "core"},
                         {MouseWheelUp, "base"}, {KeyRight, "core"}};
   for(const Step &s : steps) {
      SCOPED_TRACE(s.text);
      EXPECT_TRUE(entry->onKeyDown(s.code, 0));
      EXPECT_EQ(entry->getText(), s.text);
   }

   // Typing and Tab: "a" completes to arena.
   entry->setText("");
   entry->onKeyDown(KeyA, 'a');
   entry->onKeyDown(KeyTab, 0);
   EXPECT_EQ(entry->getText(), "arena");
   // A space is not part of a file name.
   entry->onKeyDown(KeySpace, ' ');
   EXPECT_EQ(entry->getText(), "arena");

   // An empty list: the arrows do nothing.
   entry->setLevelNames({});
   // Text that fits no level has to survive an arrow when the list is empty; stepping through no
   // names must not touch it.
   entry->setText("x");
   entry->onKeyDown(KeyDown, 0);
   EXPECT_EQ(entry->getText(), "x");
}

// Follows Enter through its effects: the name reaches the editor, the editor becomes current, and
// the name is remembered in the settings and written to disk.
TEST(LevelNameEntry, AcceptOpensTheEditorAndKeepsTheName)
{
   TestSupport::TempDir dir;
   // The settings file is a global object, so it is pointed at the temporary directory before
   // Enter is pressed; accepting writes to it.
   settingsIniFile.setPath(dir.file("plaxor.ini"));
   TestSupport::ScreenWorld w;
   FakeEditor editor(&w.manager);
   // Hands out the address of a local object, so the manager must not delete what its makers
   // return.
   w.manager.setScreenMaker(ScreenId::EditorScreen, [&editor] { return &editor; });
   w.mainMenu->activate(true);
   LevelNameEntryUserInterface *entry = w.manager.getLevelNameEntryUserInterface();
   entry->activate(true);
   entry->setText("mylevel");
   entry->onKeyDown(KeyEnter, 0);
   EXPECT_EQ(editor.levelFileName, "mylevel");
   EXPECT_EQ(UserInterface::current, &editor);
   // The main menu came before the prompt and the prompt before the editor. Pushing both would
   // make two entries, and leaving the editor would lead back to the prompt.
   EXPECT_TRUE(w.manager.getBackStack().size() == 1) << "the prompt is not pushed";
   EXPECT_EQ(w.settings.getIniSettings()->lastEditorName, "mylevel");
   // The line breaks on both sides make this a match of the whole line, not of a longer key or
   // value that contains it.
   EXPECT_NE(TestSupport::readFile(dir.file("plaxor.ini")).find("\nLastEditorName=mylevel\n"), std::string::npos)
      << "the settings file is written";
   EXPECT_GE(w.boops, 1);
   // The global object outlives this test and its directory, so the path must not stay behind for
   // later tests.
   settingsIniFile.setPath("");
}
