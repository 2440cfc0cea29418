// The real client in a game on a dedicated server (the real program, another process, on a
// bundled level with robots), with a stand-in master and headless clients (plaxor-probe) as the
// other people on the server. The player joins (PLAXOR_TEST_JOIN: the server browser's choice),
// flies, chats, changes the window's size and goes full screen and back during play, and is
// kicked by an administrator.
#include "support/PlayerSession.h"

#include <gtest/gtest.h>

#include <string>

using namespace TestSupport;

#if defined(PLAXOR_ADDRESS_SANITIZER)  // Mesa's driver leaks at unload (see TestWindow.h)
extern "C" const char *__lsan_default_options()
{
   return "detect_leaks=0";
}
#endif

namespace {

/// The walls' outline blue (0, 0, 1) drawn somewhere in the picture.
int wallPixels(const CanvasImage &image)
{
   int n = 0;
   for(int y = 0; y < image.height; y++)
      for(int x = 0; x < image.width; x++)
         n += image.isColorAt(x, y, Orv::Color(0, 0, 1), 24);
   return n;
}

class InPlay : public testing::Test {
protected:
   void SetUp() override
   {
      if(!player.canRun())
         GTEST_SKIP() << player.problem();
      ASSERT_FALSE(master.address().empty()) << master.output();
   }

   /// Starts the server (with an admin password) and the client, which joins it; true once the
   /// server has the player in its game.
   void join()
   {
      server = std::make_unique<DedicatedServer>(master.address(), std::vector<std::string>{"bastions.level"},
                                                 std::vector<std::string>{"-adminpassword", "s3cret"});
      ASSERT_FALSE(server->address().empty()) << server->output();
      player.writeKnownPlayerSettings("Tester");
      player.environment.push_back("PLAXOR_TEST_JOIN=" + server->address());
      ASSERT_TRUE(player.start({"-master", master.address()})) << player.problem();
      ASSERT_TRUE(server->outputShows("client \"Tester\" connected.")) << server->output() << player.log();
      ASSERT_TRUE(eventually([&] { return server->serverLog().find("Tester [IP:127.0.0.1:") != std::string::npos; }))
         << server->serverLog();
      pauseMs(1500);  // the level's information and the first frames of the game
   }

   PlayerSession player;
   MasterStandIn master{player.folder().path()};
   std::unique_ptr<DedicatedServer> server;
};

}  // namespace

TEST_F(InPlay, ResizeAndFullScreenDuringPlay)
{
   join();
   CanvasImage play = player.screenshot("in_play_window");
   ASSERT_EQ(play.width, 800) << player.log();
   EXPECT_GT(wallPixels(play), 200) << "the level's walls";

   // The window made larger by the window system: the game scales to it, keeping the canvas's
   // shape (4:3), so 1000 x 700 becomes 933 x 700.
   ASSERT_TRUE(player.xdotool({"windowsize", player.window(), "1000", "700"}));
   pauseMs(800);
   CanvasImage larger = player.screenshot("in_play_window_resized");
   EXPECT_EQ(larger.width, 933) << player.log();
   EXPECT_EQ(larger.height, 700);
   EXPECT_GT(wallPixels(larger), 200);

   // Alt+Enter walks the display modes: full screen stretched, full screen at the canvas's shape
   // (the same on this 4:3 screen), and back to the window, at its new size.
   ASSERT_TRUE(player.keys({"alt+Return"}, 1000));
   CanvasImage full = player.screenshot("in_play_full_screen");
   EXPECT_EQ(full.width, 1024) << player.log();
   EXPECT_EQ(full.height, 768);
   EXPECT_GT(wallPixels(full), 200);
   ASSERT_TRUE(player.keys({"alt+Return"}, 1000));
   CanvasImage unstretched = player.screenshot("in_play_full_screen_unstretched");
   EXPECT_EQ(unstretched.width, 1024);
   EXPECT_GT(wallPixels(unstretched), 200);
   ASSERT_TRUE(player.keys({"alt+Return"}, 1000));
   CanvasImage back = player.screenshot("in_play_window_again");
   EXPECT_EQ(back.width, 933);
   EXPECT_EQ(back.height, 700);
   EXPECT_GT(wallPixels(back), 200);

   // Still in the game: the player never left the server.
   EXPECT_EQ(server->output().find("client \"Tester\" disconnected."), std::string::npos) << server->output();
   player.child().signal(SIGTERM);
   ChildResult end = player.waitForExit();
   EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
   EXPECT_TRUE(server->outputShows("client \"Tester\" disconnected.")) << server->output();
}

TEST_F(InPlay, ChatReachesOthersAndAnAdminKicks)
{
   join();
   std::unique_ptr<Child> other =
      startProbe(player.folder().path(), {server->address(), "--name", "Other", "--seconds", "60"});
   ASSERT_TRUE(eventually([&] { return other->currentOut().find("joined Tester\n") != std::string::npos; }))
      << other->currentOut();

   // G opens the global chat line; Enter sends it.
   ASSERT_TRUE(player.keys({"g"}));
   ASSERT_TRUE(player.type("Hello from the cockpit"));
   CanvasImage typing = player.screenshot("in_play_chat_line");
   ASSERT_TRUE(player.keys({"Return"}));
   EXPECT_TRUE(eventually([&] {
      return other->currentOut().find("chat Tester: Hello from the cockpit\n") != std::string::npos;
   })) << other->currentOut();

   // An administrator kicks the player: back in the menus, with the reason.
   ChildResult admin =
      runChild(builtProgram("tools/probe/plaxor-probe"),
               {server->address(), "--name", "Boss", "--admin", "s3cret", "--kick", "Tester", "--seconds", "4"},
               player.folder().path());
   EXPECT_NE(admin.out.find("kick sent Tester\n"), std::string::npos) << admin.out;
   EXPECT_TRUE(server->outputShows("client \"Tester\" disconnected.")) << server->output();
   pauseMs(800);
   // Taken from the X server: the game's screenshot key would take the box away (any key does).
   CanvasImage kicked = player.capture("in_play_kicked");
   EXPECT_TRUE(showsCenteredText(kicked, "Connection Terminated", 30, 400)) << "the box's title";
   EXPECT_TRUE(showsCenteredText(kicked, "You were kicked off the server by an admin.", 18, 400));
   EXPECT_TRUE(showsCenteredText(kicked, "or try the server that kicked you again later.", 18, 400));

   // Any key takes the box away; under it the nickname entry (a kicked player may come back
   // under another name), and the program still answers.
   ASSERT_TRUE(player.keys({"space"}, 600));
   CanvasImage after = player.screenshot("in_play_after_kick");
   EXPECT_FALSE(showsCenteredText(after, "You were kicked off the server by an admin.", 18, 400));
   EXPECT_TRUE(showsCenteredText(after, "ENTER YOUR NICKNAME:", 30, 400));
   player.child().signal(SIGTERM);
   ChildResult end = player.waitForExit();
   EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
}
