// A player hosts a game from the client, on a virtual screen of its own, driven by xdotool: HOST
// GAME on the main menu starts a server in the same process on two bundled levels with robots
// and joins it; the player flies and fires for a few seconds; the in-game menu changes the level
// (the server log shows the other level loading); the player menu kicks a robot (one more robot
// ends than the level change ended); QUIT GAME returns to the main menu and Q leaves the program
// with status 0 and its settings file whole. What the window shows is taken with the game's own
// screenshot key (Ctrl+Q) and looked at.
#include "support/CanvasImage.h"
#include "support/ChildProcess.h"
#include "support/MasterStandIn.h"
#include "support/PngFile.h"
#include "support/RealClientWindow.h"
#include "support/VirtualScreen.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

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

void pause(int ms)
{
   std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

size_t countOf(const std::string &text, const std::string &what)
{
   size_t n = 0;
   for(size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      n++;
   return n;
}

class HostGameWindow : public testing::Test {
protected:
   void SetUp() override
   {
      if(access("/usr/bin/xdotool", X_OK) != 0)
         GTEST_SKIP() << "needs xdotool";
      if(!display.ok())
         GTEST_SKIP() << display.problem();
      mkdir(dir.file("levels").c_str(), 0755);
      mkdir(dir.file("shots").c_str(), 0755);
      for(const char *level : {"bastions.level", "crossfire.level"})
         TestSupport::writeFile(dir.file(std::string("levels/") + level),
                                TestSupport::readFile(std::string(PLAXOR_SOURCE_DIR) + "/data/levels/" + level));
      TestSupport::writeFile(dir.file("plaxor.ini"),
                             "[Settings]\nNickname=Tester\nLastName=Tester\n"
                             "WindowXPos=0\nWindowYPos=0\nWindowMode=Window\n"
                             "[Host]\nServerName=Window host\n"
                             "[Diagnostics]\nLogLuaObjectLifecycle=Yes\n"
                             "[Updater]\nUseUpdater=No\n");
      xdotool({"mousemove", "1020", "760"});  // the pointer rests outside the window
      child = std::make_unique<Child>(
         TestSupport::plaxorExecutable(),
         std::vector<std::string>{"-inidir", dir.path(), "-logdir", dir.path(), "-screenshotdir", dir.file("shots"),
                                  "-leveldir", dir.file("levels"), "-robotdir", PLAXOR_SOURCE_DIR "/data/robots",
                                  "-scriptsdir", PLAXOR_SOURCE_DIR "/data/scripts", "-hostaddr", "IP:127.0.0.1:0",
                                  "-master", master.address()},
         dir.path(), std::vector<std::string>{"ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"});
      // Found and focused, each step again while the program is still bringing its window up (a
      // window not mapped yet fails the focus at once).
      TestSupport::RealClientWindow finder(dir.path());
      ASSERT_TRUE(finder.find(60)) << child->currentOut();
      window = finder.getWindowId();
   }
   bool xdotool(const std::vector<std::string> &args, std::string *out = nullptr)
   {
      Child tool("/usr/bin/xdotool", args, dir.path(), {});
      TestSupport::ChildResult r = tool.wait(20);
      if(out)
         *out = r.out;
      return r.exitCode == 0;
   }
   /// Each key pressed for 100 ms as a person would (a press and release sent at once can be
   /// lost to the window), then a pause.
   bool keys(const std::vector<std::string> &names, int after = 300)
   {
      bool ok = true;
      for(const std::string &name : names) {
         ok = xdotool({"keydown", name}) && ok;
         pause(100);
         ok = xdotool({"keyup", name}) && ok;
         pause(80);
      }
      pause(after);
      return ok;
   }
   bool hold(const std::string &what, bool down)
   {
      if(what == "fire")
         return xdotool({down ? "mousedown" : "mouseup", "1"});
      return xdotool({down ? "keydown" : "keyup", what});
   }
   /// Ctrl+Q, then the screenshot it wrote (saved under the name for a person to look at). The
   /// game writes each one whole under the first free number of its folder: that file is waited
   /// for (a loaded machine may take several seconds).
   CanvasImage screenshot(const std::string &name)
   {
      std::string path;
      for(int n = 0; path.empty(); n++)
         if(access(dir.file("shots/screenshot_" + std::to_string(n) + ".png").c_str(), F_OK) != 0)
            path = dir.file("shots/screenshot_" + std::to_string(n) + ".png");
      CanvasImage image;
      if(!keys({"ctrl+q"}, 100))
         return image;
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while(access(path.c_str(), R_OK) != 0 && std::chrono::steady_clock::now() < end)
         pause(50);
      TestSupport::PngFile png(path);
      if(!png.ok())
         return image;
      image.width = png.width;
      image.height = png.height;
      image.rgb = png.pixels;
      image.save(name);
      return image;
   }
   /// Screenshots a second apart until one shows what the test waits for (at most about half a
   /// minute: a loaded machine may take its time); the last one is kept under the name.
   CanvasImage screenshotWhen(const std::string &name, const std::function<bool(const CanvasImage &)> &shows)
   {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      CanvasImage image;
      do {
         pause(1000);
         image = screenshot(name);
         if(image.width > 0 && shows(image))
            break;
      } while(std::chrono::steady_clock::now() < end);
      return image;
   }
   /// Waits until the file holds the text (or ten seconds are over).
   bool waitFor(const std::string &file, const std::function<bool(const std::string &)> &done, int seconds = 20)
   {
      for(int i = 0; i < seconds * 10; i++) {
         if(done(TestSupport::readFile(dir.file(file))))
            return true;
         pause(100);
      }
      return false;
   }
   std::string clientLog() { return TestSupport::readFile(dir.file("plaxor.log")); }
   std::string serverLog() { return TestSupport::readFile(dir.file("plaxor_server.log")); }

   TestSupport::VirtualScreen display{1024, 768};
   TempDir dir;
   // A master that answers, on this machine (one that never does says so in a box after a while,
   // over the game, and the box takes the next key).
   TestSupport::MasterStandIn master{dir.path()};
   std::unique_ptr<Child> child;
   std::string window;
};

int count(const CanvasImage &image, const Color &c, const PixelBox &box, int tolerance = 24)
{
   int n = 0;
   for(int y = std::max(0, box.top); y <= std::min(image.height - 1, box.bottom); y++)
      for(int x = std::max(0, box.left); x <= std::min(image.width - 1, box.right); x++)
         n += image.isColorAt(x, y, c, tolerance);
   return n;
}

/// Whether the image shows a screen's white title at the top (the menus' titles; the main menu
/// has none).
bool showsTitle(const CanvasImage &image)
{
   return !image.boxOfColor(Colors::white, 40, PixelBox{0, 10, 799, 50}).empty();
}

/// Whether the image shows the game's HUD: the active weapon's box and the clock.
bool showsHud(const CanvasImage &image)
{
   return count(image, Color(0.8f, 0, 0), PixelBox{15, 15, 200, 37}) > 20 &&
      count(image, Color(1, 1, 1), PixelBox{700, 570, 799, 599}, 40) > 20;
}

}  // namespace

TEST_F(HostGameWindow, HostPlayChangeLevelKickARobotAndLeave)
{
   // ---- the splash, then HOST GAME (H during the splash goes on to the main menu), START HOSTING --
   CanvasImage splash = screenshot("host_game_splash");
   ASSERT_EQ(splash.width, 800) << child->currentOut();
   EXPECT_FALSE(splash.boxOfColor(Color(0, 0, 1), 200, PixelBox{0, 0, 799, 599}).empty()) << "the logo";
   ASSERT_TRUE(keys({"h"}, 500));
   CanvasImage hostMenu = screenshotWhen("host_game_host_menu", showsTitle);
   ASSERT_EQ(hostMenu.width, 800) << child->currentOut();
   EXPECT_FALSE(hostMenu.boxOfColor(Colors::white, 40, PixelBox{0, 10, 799, 50}).empty()) << "HOST A GAME:";
   ASSERT_TRUE(keys({"h"}, 500));
   ASSERT_TRUE(waitFor(
      "plaxor_server.log",
      [](const std::string &log) { return log.find("Loading Bastions [bastions.level]") != std::string::npos; }))
      << serverLog() << clientLog();
   // In the game once the HUD is drawn; the level's information shows over it for six seconds,
   // while the robots spawn.
   ASSERT_TRUE(showsHud(screenshotWhen("host_game_joined", showsHud))) << clientLog();
   pause(6000);

   // ---- play a few seconds -----------------------------------------------------------------------
   hold("w", true);
   hold("fire", true);
   pause(2500);
   CanvasImage play = screenshot("host_game_playing");
   hold("w", false);
   hold("fire", false);
   ASSERT_EQ(play.width, 800);
   EXPECT_GT(count(play, Color(0, 0, 1), PixelBox{0, 0, 799, 599}), 200) << "the level's wall outlines";
   EXPECT_GT(count(play, Color(0.8f, 0, 0), PixelBox{15, 15, 200, 37}), 20) << "the HUD's active weapon box";
   EXPECT_GT(count(play, Color(1, 1, 1), PixelBox{700, 570, 799, 599}, 40), 20) << "the HUD's clock";

   // The scoreboard lists the player and the level's four robots.
   hold("Tab", true);
   pause(500);
   CanvasImage board = screenshot("host_game_scoreboard");
   hold("Tab", false);
   EXPECT_FALSE(board.boxOfColor(Colors::white, 40).empty());

   // ---- the game menu: PLAY DIFFERENT LEVEL, All Levels, Crossfire ------------------------------
   ASSERT_TRUE(keys({"Escape"}, 500));
   CanvasImage gameMenu = screenshotWhen("host_game_game_menu", showsTitle);
   EXPECT_FALSE(gameMenu.boxOfColor(Colors::white, 40, PixelBox{0, 10, 799, 50}).empty()) << "GAME MENU:";
   const size_t endedBefore = countOf(clientLog(), "Robot terminated");
   ASSERT_TRUE(keys({"l"}, 400));  // PLAY DIFFERENT LEVEL
   ASSERT_TRUE(keys({"a"}, 400));  // All Levels
   ASSERT_TRUE(keys({"c"}, 400));  // selects Crossfire, the only level with a C
   CanvasImage levels = screenshotWhen("host_game_level_menu", [](const CanvasImage &image) {
      return !image.boxOfColor(Colors::yellow, 40).empty();
   });
   EXPECT_FALSE(levels.boxOfColor(Colors::yellow, 40).empty()) << "the selected level";
   ASSERT_TRUE(keys({"Return"}, 500));
   ASSERT_TRUE(waitFor("plaxor_server.log", [](const std::string &log) {
      return log.find("Loading Crossfire [crossfire.level]") != std::string::npos;
   })) << serverLog();
   // Bastions' four robots end with their level; Crossfire brings three.
   ASSERT_TRUE(waitFor("plaxor.log", [&](const std::string &log) {
      return countOf(log, "Robot terminated") >= endedBefore + 4;
   })) << clientLog();
   CanvasImage crossfire = screenshotWhen("host_game_crossfire", showsHud);
   EXPECT_GT(count(crossfire, Color(0.8f, 0, 0), PixelBox{15, 15, 200, 37}), 20) << "playing the new level: the HUD";
   EXPECT_GT(count(crossfire, Color(1, 1, 1), PixelBox{700, 570, 799, 599}, 40), 20) << "and its clock";
   const size_t endedAtChange = countOf(clientLog(), "Robot terminated");

   // ---- the player menu: KICK A PLAYER, the first name (S_Bot, sorted before Tester) ------------
   ASSERT_TRUE(keys({"Escape"}, 500));
   ASSERT_TRUE(keys({"k"}, 500));
   CanvasImage players = screenshotWhen("host_game_player_menu", showsTitle);
   EXPECT_FALSE(players.boxOfColor(Colors::white, 40, PixelBox{0, 10, 799, 50}).empty()) << "CHOOSE PLAYER TO KICK:";
   ASSERT_TRUE(keys({"Return"}, 800));
   EXPECT_TRUE(waitFor("plaxor.log", [&](const std::string &log) {
      return countOf(log, "Robot terminated") == endedAtChange + 1;
   })) << clientLog();
   CanvasImage afterKick = screenshotWhen("host_game_after_kick", [](const CanvasImage &image) {
      return showsHud(image) && image.boxOfColor(Colors::cyan, 40, PixelBox{0, 40, 500, 160}).right > 300;
   });
   EXPECT_GT(count(afterKick, Color(0.8f, 0, 0), PixelBox{15, 15, 200, 37}), 20) << "back in the game: its HUD";
   EXPECT_TRUE(afterKick.boxOfColor(Colors::cyan, 40, PixelBox{0, 40, 500, 160}).right > 300)
      << "the kick announced in the message area";

   // ---- QUIT GAME, then Q on the main menu --------------------------------------------------------
   ASSERT_TRUE(keys({"Escape"}, 500));
   ASSERT_TRUE(keys({"q"}, 1000));
   CanvasImage mainMenu = screenshotWhen("host_game_main_menu_again", [](const CanvasImage &image) {
      return !showsTitle(image) && !image.boxOfColor(Colors::yellow, 40).empty();
   });
   EXPECT_FALSE(mainMenu.boxOfColor(Colors::yellow, 40).empty()) << "the main menu's selected row";
   keys({"q"});
   TestSupport::ChildResult r = child->wait(30);
   EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
   const std::string ini = TestSupport::readFile(dir.file("plaxor.ini"));
   EXPECT_NE(ini.find("\nLastName=Tester\n"), std::string::npos) << ini;
   EXPECT_NE(ini.find("ServerName=Window host"), std::string::npos) << ini;
   EXPECT_NE(ini.find("[KeyboardKeyBindings]"), std::string::npos) << "written whole";
}
