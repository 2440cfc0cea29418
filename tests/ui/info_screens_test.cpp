// The diagnostics pages, the credits and the splash over the real screen set: paging, the folder
// and hosting texts (never a password), the joystick axis bars, the credits' scrolling and
// wrapping, the splash's phases and the key that ends it.
#include "client/screen/UserInterface.h"
#include "config/SecretStore.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "support/ChildProcess.h"
#include "support/RecordingDrawBackend.h"
#include "ui/ClientScreens.h"
#include "ui/CreditsUserInterface.h"
#include "ui/DiagnosticUserInterface.h"
#include "ui/HostMenuUserInterface.h"
#include "ui/MainMenuUserInterface.h"
#include "ui/SplashUserInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Orv;

namespace {

// Drives the diagnostics, credits and splash screens with key presses and stated amounts of time,
// then checks which screen is current and what it draws. Screens holds the set under test: its
// constructor points the global ini file and secret store into a temporary folder before the
// screens are built, and its destructor undoes this. Input goes through UserInterface::current, a
// static pointer that the screens change as they open and close, so each press acts on whatever
// the previous one left in front. Bar layout and row cutting are static functions, tested without
// any screens.
struct Screens {
   TestSupport::TempDir dir;
   GameSettings settings;
   std::unique_ptr<ClientScreens> screens;

   Screens()
   {
      settingsIniFile.setPath(dir.file("plaxor.ini"));
      Wexor::setUserSecretStorePath(dir.file("secret.key"));
      screens = std::make_unique<ClientScreens>(&settings);
   }
   ~Screens()
   {
      // The screens go first, while the settings they were given still exist. The static pointers
      // and the global ini file outlive this fixture, so they are reset or the next test would
      // start with dangling screens and a path into a deleted folder.
      screens.reset();
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
      settingsIniFile.clear();
      settingsIniFile.setPath("");
      Wexor::setUserSecretStorePath("");
   }
   UIManager &manager() { return screens->getUIManager(); }
   template <class T> T *screen() { return manager().getScreen<T>(); }
   /// The main menu after its start-up splash.
   MainMenuUserInterface *mainMenu()
   {
      // With this flag still set, activating the main menu would bring up the splash instead.
      // Tests that want the splash at start-up must not go through this helper.
      manager().setFirstMainMenuFadePending(false);
      screens->getMainMenu()->activate(false);
      return screens->getMainMenu();
   }
   void press(InputCode code, char ascii = 0)
   {
      // UserInterface::current is read again for the key up, so when the key down switches screens
      // the release goes to the new one.
      UserInterface::current->onKeyDown(code, ascii);
      UserInterface::current->onKeyUp(code);
   }
   /// Every vertex the screen draws now, in order.
   std::vector<Point> drawn(UserInterface *screen)
   {
      TestSupport::RecordingDrawBackend rec;
      screen->render();
      std::vector<Point> points;
      // Only positions are kept. Colours and the borders between primitives are lost, so two equal
      // results mean the same vertices in the same order.
      for(const auto &p : rec.primitives)
         points.insert(points.end(), p.placed.begin(), p.placed.end());
      return points;
   }
};

}  // namespace

TEST(Diagnostics, TheKeyTurnsThePagesEscLeaves)
{
   Screens s;
   MainMenuUserInterface *menu = s.mainMenu();
   // Looked up from the bindings rather than written as a fixed key, so the test follows the
   // configured key.
   const InputCode key = UserInterface::getInputCode(&s.settings, BoundAction::Diagnostics);
   s.press(key);
   DiagnosticUserInterface *diagnostics = s.screen<DiagnosticUserInterface>();
   ASSERT_EQ(UserInterface::current, diagnostics) << "the key opens it from any screen";
   EXPECT_TRUE(diagnostics->isActive());
   const char *names[] = {"PLAYING", "FOLDERS", "HOSTING", "PLAYING"};
   // Four rounds but three presses: the last round checks the wrap, where 3 % 3 is page 0, PLAYING
   // again.
   for(int i = 0; i < 4; i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(diagnostics->getPage(), i % 3);
      EXPECT_STREQ(DiagnosticUserInterface::getPageName(diagnostics->getPage()), names[i]);
      EXPECT_GT(s.drawn(diagnostics).size(), 100u);
      if(i < 3) {
         s.press(key);
      }
   }
   s.press(UserInterface::getInputCode(&s.settings, BoundAction::OutOfGameChat));
   EXPECT_EQ(UserInterface::current, diagnostics) << "the lobby chat does not open over it";
   s.press(KeyA, 'a');
   EXPECT_EQ(UserInterface::current, diagnostics);
   s.press(KeyEscape);
   EXPECT_EQ(UserInterface::current, menu);
   EXPECT_FALSE(diagnostics->isActive());
   s.press(key);
   EXPECT_EQ(diagnostics->getPage(), 0) << "every visit starts at PLAYING";
}

TEST(Diagnostics, FoldersShowWhatIsMissing)
{
   Screens s;
   // The folders must be set before the first getFolderRows() call, because that call fixes the
   // rows for the life of the screen.
   FolderManager *folders = s.settings.getFolderManager();
   folders->levelDir = "";
   folders->rootDataDir = "";
   folders->iniDir = "/ini";
   const auto &rows = s.screen<DiagnosticUserInterface>()->getFolderRows();
   ASSERT_EQ(rows.size(), 11u);
   EXPECT_EQ(rows[0], (DiagnosticUserInterface::Row{"Level Dir:", "<<Unresolvable>>"}));
   EXPECT_EQ(rows[1], (DiagnosticUserInterface::Row{"", ""}));
   EXPECT_EQ(rows[2], (DiagnosticUserInterface::Row{"INI Dir:", "/ini"}));
   EXPECT_EQ(rows[10], (DiagnosticUserInterface::Row{"Root Data Dir:", "None specified"}));
   folders->levelDir = "/levels";
   EXPECT_EQ(s.screen<DiagnosticUserInterface>()->getFolderRows()[0].second, "<<Unresolvable>>")
      << "built once per run";
}

TEST(Diagnostics, PasswordsAreNeverShown)
{
   Screens s;
   DiagnosticUserInterface *diagnostics = s.screen<DiagnosticUserInterface>();
   std::vector<DiagnosticUserInterface::Row> none = diagnostics->getPasswordRows();
   ASSERT_EQ(none.size(), 3u);
   EXPECT_EQ(none[0], (DiagnosticUserInterface::Row{"Lvl Change PW:", "None - anyone can change"}));
   EXPECT_EQ(none[1], (DiagnosticUserInterface::Row{"Admin PW:", "None - no one can get admin"}));
   EXPECT_EQ(none[2], (DiagnosticUserInterface::Row{"Server PW:", "None needed to play"}));

   // Activation starts at page 0, so two key presses reach page 2, HOSTING, the page that is drawn
   // below.
   diagnostics->activate(true);
   diagnostics->onKeyDown(UserInterface::getInputCode(&s.settings, BoundAction::Diagnostics), 0);
   diagnostics->onKeyDown(UserInterface::getInputCode(&s.settings, BoundAction::Diagnostics), 0);
   ASSERT_EQ(diagnostics->getPage(), 2);

   // Passwords of any length draw exactly the same page: nothing of them is drawn.
   std::vector<std::vector<Point>> pages;
   for(const char *password : {"x", "a much longer password of 32 ch"}) {
      SCOPED_TRACE(password);
      s.settings.setLevelChangePassword(password, false);
      // The suffixes make the three passwords differ, such as x, x1 and x2. All contain the base
      // text, so one search per row covers them all.
      s.settings.setAdminPassword(std::string(password) + "1", false);
      s.settings.setServerPassword(std::string(password) + "2", false);
      for(const DiagnosticUserInterface::Row &row : diagnostics->getPasswordRows()) {
         EXPECT_EQ(row.second, DiagnosticUserInterface::PasswordSetText);
         EXPECT_EQ(row.second.find(password), std::string::npos);
      }
      pages.push_back(s.drawn(diagnostics));
   }
   // One mark per character would already make these vertex lists differ, since the two passwords
   // have different lengths.
   EXPECT_EQ(pages[0], pages[1]);
}

TEST(Diagnostics, AxisBarsAndTheLevelRows)
{
   // The braces zero the axes not set here, so they count as at rest. Axis 2 sits exactly on the
   // limit, which leaves only axes 1 and 5.
   DiagnosticUserInterface::Axes axes{};
   axes[0] = 0.05f;
   axes[1] = -1;
   axes[2] = 0.1f;
   axes[5] = 0.5f;
   std::vector<DiagnosticUserInterface::AxisBar> bars = DiagnosticUserInterface::getAxisBars(axes);
   ASSERT_EQ(bars.size(), 2u) << "an axis at rest (|v| <= 0.1) draws no bar";
   EXPECT_EQ(bars[0].axis, 1);
   EXPECT_FLOAT_EQ(bars[0].x, 500);
   EXPECT_FLOAT_EQ(bars[0].end, 500) << "-1 goes half a label width left of the middle";
   EXPECT_EQ(bars[1].axis, 5);
   // Bars are packed by their place in the list, not by axis number: axis 5 follows axis 1
   // directly, 8 pixels after its label, with no gap for axes 2 to 4.
   EXPECT_FLOAT_EQ(bars[1].x, 500 + bars[0].width + 8);
   // A bar ends at x + width * (0.5 + v / 2), so 0.5 gives three quarters of the width and -1
   // gives x itself.
   EXPECT_FLOAT_EQ(bars[1].end, bars[1].x + bars[1].width * 0.75f);

   std::string levels = "Levels: ";
   for(int i = 0; i < 80; i++)
      levels += "Level " + std::to_string(i) + "; ";
   // The last argument caps the number of rows. This list fills all four, while the short text
   // below never reaches the width and stays one row.
   std::vector<std::string> rows = DiagnosticUserInterface::cutIntoRows(levels, 770, 10, 4);
   ASSERT_EQ(rows.size(), 4u);
   for(const std::string &row : rows) {
      EXPECT_GE(UserInterface::getStringWidth(10, row.c_str()), 770);
      EXPECT_LT(UserInterface::getStringWidth(10, row.substr(0, row.size() - 1).c_str()), 770)
         << "the character that reaches the width ends its row";
   }
   EXPECT_EQ(DiagnosticUserInterface::cutIntoRows("Levels: A; ", 770, 10, 4),
             (std::vector<std::string>{"Levels: A; "}));
}

TEST(Credits, ScrollsAnEighthOfAPixelAMillisecondAndComesRound)
{
   Screens s;
   CreditsScroller scroller;
   // A reference into the scroller, so the positions read below change with each updateFX() call.
   const std::vector<CreditsScroller::Section> &sections = scroller.getSections();
   ASSERT_EQ(sections.size(), 8u);
   const size_t lines[] = {4, 1, 3, 4, 6, 3, 2, 3};
   // Each section takes 45 pixels a line plus a gap of 100. The first has 4 lines, so the second
   // starts at 600 + 180 + 100 = 880; all 26 lines bring the total to 2570.
   F32 y = 600, total = 600;
   for(size_t i = 0; i < 8; i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(sections[i].lines.size(), lines[i]);
      EXPECT_FLOAT_EQ(sections[i].y, y);
      y += 45 * F32(lines[i]) + 100;
      total = y;
   }
   EXPECT_FLOAT_EQ(scroller.getTotalHeight(), total);

   const F32 first = sections[0].y;
   scroller.updateFX(8);
   EXPECT_FLOAT_EQ(sections[0].y, first - 1) << "8 ms, 1 pixel";
   // Run the first section up to just above -45: it comes back at total height - 200 + its y.
   scroller.updateFX(U32((first - 1 + 45) / 0.125f));
   // From 599 the step is 644 / 0.125 = 5152 ms, landing exactly on -45. That is not yet far
   // enough to come round.
   EXPECT_FLOAT_EQ(sections[0].y, -45);
   scroller.updateFX(8);
   // One more pixel gives -46, which is past the limit, so the section moves to 2570 - 200 - 46 =
   // 2324. Adding the overshoot keeps the spacing between sections.
   EXPECT_FLOAT_EQ(sections[0].y, total - 200 - 46);
}

TEST(Credits, TheSplashFirstAKeyLeaves)
{
   Screens s;
   MainMenuUserInterface *menu = s.mainMenu();
   CreditsUserInterface *credits = s.screen<CreditsUserInterface>();
   SplashUserInterface *splash = s.screen<SplashUserInterface>();

   credits->activate(true);
   ASSERT_EQ(UserInterface::current, splash) << "the splash plays in front";
   EXPECT_EQ(splash->getPhase(), 1);
   EXPECT_EQ(splash->getTimer().getCurrent(), 1500u);
   splash->idle(1500);
   EXPECT_EQ(splash->getPhase(), 2);
   EXPECT_EQ(splash->getTimer().getCurrent(), 150u);
   splash->idle(150);
   EXPECT_EQ(splash->getPhase(), 3);
   EXPECT_EQ(splash->getTimer().getCurrent(), 800u);
   // One millisecond short of the 800, to show that the last phase runs its full time before the
   // credits take over.
   splash->idle(799);
   EXPECT_EQ(UserInterface::current, splash);
   EXPECT_GT(s.drawn(splash).size(), 100u) << "the logo";
   splash->idle(1);
   ASSERT_EQ(UserInterface::current, credits) << "then the credits";
   EXPECT_GT(s.drawn(credits).size(), 100u);
   s.press(KeyA, 'a');
   EXPECT_EQ(UserInterface::current, menu);
   ASSERT_EQ(credits->getEffects().size(), 1u);

   // A key during the splash leaves the credits out; each visit adds one scroller, one active.
   credits->activate(true);
   ASSERT_EQ(UserInterface::current, splash);
   s.press(KeyEscape);
   EXPECT_EQ(UserInterface::current, menu);
   ASSERT_EQ(credits->getEffects().size(), 2u);
   // Comparing the two flags for inequality proves that exactly one scroller is active, without
   // relying on which.
   EXPECT_NE(credits->getEffects()[0]->isActive(), credits->getEffects()[1]->isActive());
}

TEST(Splash, AKeyAtStartUpReachesTheMainMenu)
{
   // The reaches field tells whether the key that ends the splash is also acted on by the main
   // menu behind it.
   struct Case {
      InputCode key;
      char ascii;
      bool reaches;
   };
   const Case cases[] = {
      {KeyH, 'h', true}, {KeyEnter, 0, false}, {KeyEscape, 0, false}, {MouseLeft, 0, false}, {MouseRight, 0, false}};
   for(const Case &c : cases) {
      SCOPED_TRACE(getInputCodeName(c.key));
      // A new set for each key, because the press uses up the splash and may leave another screen
      // current.
      Screens s;
      s.screens->activateStartScreen(false, "");
      ASSERT_EQ(UserInterface::current, s.screen<SplashUserInterface>()) << "the main menu opens the splash";
      int quits = 0;
      // Set before the press, so that a quit request would be counted here.
      s.manager().setQuitHandler([&] { quits++; });
      s.press(c.key, c.ascii);
      EXPECT_TRUE(SplashUserInterface::skipped);
      // The casts give both branches one type; the two screen pointers have no common type of
      // their own for the conditional.
      UserInterface *expected = c.reaches ? static_cast<UserInterface *>(s.screen<HostMenuUserInterface>())
                                          : static_cast<UserInterface *>(s.screens->getMainMenu());
      EXPECT_EQ(UserInterface::current, expected) << "H goes on to the main menu, the others stop there";
      EXPECT_EQ(quits, 0) << "Esc ends the splash, not the program";
   }
}
