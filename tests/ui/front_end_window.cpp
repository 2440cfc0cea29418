// A player's first minute with the real client on a virtual screen of its own, driven by xdotool:
// it starts at the main menu; the console opens with Ctrl+/, takes "help" and shows the answer;
// the keys walk to OPTIONS, change the sound volume and the display mode, and Esc goes back, after
// which the settings file holds the new values; Q leaves the program in order. What the window
// shows is taken with the game's own screenshot key (Ctrl+Q) and looked at pixel by pixel.
#include "client/game/ConsoleFont.h"
#include "support/CanvasImage.h"
#include "support/ChildProcess.h"
#include "support/MasterStandIn.h"
#include "support/RealClientWindow.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>


using namespace Orv;
using TestSupport::CanvasImage;
using TestSupport::Child;
using TestSupport::PixelBox;
using TestSupport::TempDir;

#if defined(PLAXOR_ADDRESS_SANITIZER)  // Mesa's driver leaks at unload (see TestWindow.h)
extern "C" const char *__lsan_default_options()
{
   return "detect_leaks=0";
}
#endif

namespace {

class FrontEndWindow : public testing::Test {
protected:
   void SetUp() override
   {
      if(!TestSupport::RealClientWindow::hasXdotool())
         GTEST_SKIP() << "needs xdotool";
      if(!display.ok())
         GTEST_SKIP() << display.problem();
      TestSupport::writeFile(dir.file("plaxor.ini"), "[Settings]\nNickname=Tester\nLastName=Tester\n"
                                                     "WindowXPos=0\nWindowYPos=0\nWindowMode=Window\n"
                                                     "[Updater]\nUseUpdater=No\n");
      // The pointer rests outside the window, so that no movement picks a menu row.
      player.xdotool({"mousemove", "1020", "760"});
      // The program loads the same Mesa driver: no leak check for it either.
      child = std::make_unique<Child>(TestSupport::plaxorExecutable(),
                                      std::vector<std::string>{"-rootdatadir", dir.path(), "-master",
                                                               master.address()},
                                      dir.path(), std::vector<std::string>{"ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"});
      ASSERT_TRUE(player.find(60)) << child->currentOut();
   }
   bool keys(const std::vector<std::string> &names) { return player.keys(names); }
   /// Ctrl+Q, then the screenshot it wrote (saved under the name for a person to look at).
   CanvasImage screenshot(const std::string &name) { return player.screenshot(name); }
   /// Screenshots until one shows what the test waits for (a loaded machine may take its time).
   CanvasImage screenshotWhen(const std::string &name, const std::function<bool(const CanvasImage &)> &shows)
   {
      return player.screenshotWhen(name, shows);
   }

   std::string settingsFile() { return TestSupport::readFile(dir.file("plaxor.ini")); }

   TestSupport::VirtualScreen display{1024, 768};
   TempDir dir;
   TestSupport::RealClientWindow player{dir.path()};
   // A local stand-in that answers: the client never reaches a real master, and no box about a
   // master that never answers comes up over the menus (it would take the next key).
   TestSupport::MasterStandIn master{dir.path()};
   std::unique_ptr<Child> child;
};

// Eight rows of 41 pixels, centred and 40 pixels lower than a plain menu: the first at 176.
const int FirstRow = (600 - 41 * 8) / 2 + 40;

/// Whether the image shows the main menu, faded in: the first row's highlight and yellow text.
bool showsMainMenu(const CanvasImage &image)
{
   return image.width == 800 && image.isColorAt(5, FirstRow + 11, Color(0, 0, 0.4f)) &&
      !image.boxOfColor(Colors::yellow, 40, PixelBox{0, FirstRow, 799, FirstRow + 23}).empty();
}

// Whether the console's text line `row` (0 the input line at the bottom) shows the text in the
// console font from column 0: every pixel of each cell inked exactly where the glyph is.
std::string consoleLineMismatch(const CanvasImage &image, int row, const std::string &text)
{
   const int top = image.height - ConsoleFontCellHeight * (row + 1);
   for(size_t c = 0; c < text.size(); c++)
      for(int y = 0; y < ConsoleFontCellHeight; y++)
         for(int x = 0; x < ConsoleFontCellWidth; x++) {
            const int px = int(c) * ConsoleFontCellWidth + x, py = top + y;
            const bool inked = image.at(px, py).g > 128;
            if(inked != isConsoleGlyphPixelSet(S32(U8(text[c])) - ConsoleFontFirstCode, x, y))
               return "'" + std::string(1, text[c]) + "' at pixel " + std::to_string(px) + "," + std::to_string(py);
         }
   return "";
}

}  // namespace

TEST_F(FrontEndWindow, MainMenuConsoleAndOptions)
{
   // ---- the main menu, after the splash and the menu's fade-in ------------------------------------
   CanvasImage menu = screenshotWhen("front_end_main_menu", showsMainMenu);
   ASSERT_EQ(menu.width, 800) << child->currentOut();
   ASSERT_EQ(menu.height, 600);
   const int firstRow = FirstRow;
   EXPECT_TRUE(menu.isColorAt(5, firstRow + 11, Color(0, 0, 0.4f))) << "the selected row's highlight";
   const PixelBox selected = menu.boxOfColor(Colors::yellow, 40, PixelBox{0, firstRow, 799, firstRow + 23});
   ASSERT_FALSE(selected.empty()) << "JOIN LAN/INTERNET GAME in yellow";
   EXPECT_NEAR((selected.left + selected.right) / 2, 400, 3);
   for(int i = 1; i < 8; i++) {
      SCOPED_TRACE(i);
      const int y = firstRow + 41 * i;
      const PixelBox row = menu.boxOfColor(Colors::white, 40, PixelBox{0, y - 2, 799, y + 25});
      ASSERT_FALSE(row.empty());
      EXPECT_NEAR((row.left + row.right) / 2, 400, 3) << "centred";
      EXPECT_GE(row.top, y - 1) << "within its row";
      EXPECT_LE(row.bottom, y + 24);
   }
   EXPECT_FALSE(menu.boxOfColor(Colors::white, 40, PixelBox{0, 565, 799, 590}).empty()) << "the web-site line";
   EXPECT_TRUE(menu.isBlank(PixelBox{0, 0, 799, firstRow - 20})) << "no title";

   // ---- the console ---------------------------------------------------------------------------
   ASSERT_TRUE(keys({"ctrl+slash"}));
   ASSERT_TRUE(keys({"h", "e", "l", "p", "Return"}));
   // The console slides down over a few frames.
   CanvasImage console = screenshotWhen("front_end_console_help", [](const CanvasImage &image) {
      return consoleLineMismatch(image, 2, "help").empty() &&
         consoleLineMismatch(image, 1, "Commands: help; quit").empty();
   });
   ASSERT_EQ(console.height, 600);
   EXPECT_EQ(consoleLineMismatch(console, 2, "help"), "") << "the line entered";
   EXPECT_EQ(consoleLineMismatch(console, 1, "Commands: help; quit"), "") << "the answer, just above the input";
   ASSERT_TRUE(keys({"Escape"}));  // the console slides away; the menu keeps its place

   // ---- the options ---------------------------------------------------------------------------
   ASSERT_TRUE(keys({"Down", "Down", "Down", "Return"}));
   CanvasImage options = screenshotWhen("front_end_options", [](const CanvasImage &image) {
      return !image.boxOfColor(Colors::white, 40, PixelBox{0, 10, 799, 50}).empty();
   });
   EXPECT_FALSE(options.boxOfColor(Colors::white, 40, PixelBox{0, 10, 799, 50}).empty()) << "OPTIONS MENU:";
   // S picks SFX VOLUME, Left turns it down from 10; G picks DISPLAY MODE, Right goes full screen.
   ASSERT_TRUE(keys({"s", "Left", "g", "Right"}));
   CanvasImage fullScreen = screenshotWhen("front_end_options_full_screen",
                                           [](const CanvasImage &image) { return image.width == 1024; });
   EXPECT_EQ(fullScreen.width, 1024) << "the window covers the screen";
   EXPECT_EQ(fullScreen.height, 768);
   ASSERT_TRUE(keys({"Escape"}));

   std::string ini;
   for(int i = 0; i < 300; i++) {
      ini = settingsFile();
      if(ini.find("\nEffectsVolume=9\n") != std::string::npos)
         break;
      TestSupport::pauseMs(100);
   }
   EXPECT_NE(ini.find("\nEffectsVolume=9\n"), std::string::npos) << ini;
   EXPECT_NE(ini.find("\nWindowMode=Fullscreen-Stretch\n"), std::string::npos);

   // ---- back at the main menu, Q leaves ---------------------------------------------------------
   CanvasImage back = screenshotWhen("front_end_main_menu_again", [](const CanvasImage &image) {
      return !image.boxOfColor(Colors::yellow, 40).empty();
   });
   EXPECT_FALSE(back.boxOfColor(Colors::yellow, 40).empty());
   keys({"q"});  // xdotool may find the window gone before it lets go of the key
   TestSupport::ChildResult r = child->wait(30);
   EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
   EXPECT_NE(r.out.find("Bye!\n"), std::string::npos) << r.out;
}
