// The real client in a game on a dedicated server (the real program, another process, on a
// bundled level with robots), with a stand-in master. The player joins (PLAXOR_TEST_JOIN: the
// server browser's choice, made in server_browser_join_window.cpp), changes the window's size and
// goes full screen and back during play.
#include "support/PlayerSession.h"

#include <gtest/gtest.h>

#include <string>

using namespace TestSupport;

namespace {

class InPlay : public testing::Test {
protected:
   void SetUp() override
   {
      if(!player.canRun())
         GTEST_SKIP() << player.problem();
      ASSERT_FALSE(master.address().empty()) << master.output();
   }

   /// Starts the server and the client, which joins it; true once the server has the player in
   /// its game.
   void join()
   {
      server = std::make_unique<DedicatedServer>(master.address(), std::vector<std::string>{"bastions.level"});
      ASSERT_FALSE(server->address().empty()) << server->output();
      player.writeKnownPlayerSettings("Tester");
      player.environment.push_back("PLAXOR_TEST_JOIN=" + server->address());
      ASSERT_TRUE(player.start({"-master", master.address()})) << player.problem();
      ASSERT_TRUE(server->outputShows("client \"Tester\" connected.")) << server->output() << player.log();
      ASSERT_TRUE(eventually([&] { return server->serverLog().find("Tester [IP:127.0.0.1:") != std::string::npos; }))
         << server->serverLog();
   }

   PlayerSession player;
   MasterStandIn master{player.folder().path()};
   std::unique_ptr<DedicatedServer> server;
};

}  // namespace

TEST_F(InPlay, ResizeAndFullScreenDuringPlay)
{
   join();
   CanvasImage play =
      player.screenshotWhen("in_play_window", showsPlay);
   ASSERT_EQ(play.width, 800) << player.log();
   EXPECT_TRUE(showsPlay(play)) << "in the game: the module boxes or the walls";

   // The window made larger by the window system: the game scales to it, keeping the canvas's
   // shape (4:3), so 1000 x 700 becomes 933 x 700.
   ASSERT_TRUE(player.xdotool({"windowsize", player.window(), "1000", "700"}));
   CanvasImage larger =
      player.screenshotWhen("in_play_window_resized", [](const CanvasImage &image) { return image.width == 933; });
   EXPECT_EQ(larger.width, 933) << player.log();
   EXPECT_EQ(larger.height, 700);
   EXPECT_TRUE(showsPlay(larger));

   // Alt+Enter walks the display modes: full screen stretched, full screen at the canvas's shape
   // (the same on this 4:3 screen), and back to the window, at its new size.
   ASSERT_TRUE(player.keys({"alt+Return"}));
   CanvasImage full =
      player.screenshotWhen("in_play_full_screen", [](const CanvasImage &image) { return image.width == 1024; });
   EXPECT_EQ(full.width, 1024) << player.log();
   EXPECT_EQ(full.height, 768);
   EXPECT_TRUE(showsPlay(full));
   // Unstretched looks the same on this screen: nothing to wait for but the key's turn.
   ASSERT_TRUE(player.keys({"alt+Return"}, 1000));
   CanvasImage unstretched = player.screenshot("in_play_full_screen_unstretched");
   EXPECT_EQ(unstretched.width, 1024);
   EXPECT_TRUE(showsPlay(unstretched));
   ASSERT_TRUE(player.keys({"alt+Return"}));
   CanvasImage back =
      player.screenshotWhen("in_play_window_again", [](const CanvasImage &image) { return image.width == 933; });
   EXPECT_EQ(back.width, 933);
   EXPECT_EQ(back.height, 700);
   EXPECT_TRUE(showsPlay(back));

   // Still in the game: the player never left the server.
   EXPECT_EQ(server->output().find("client \"Tester\" disconnected."), std::string::npos) << server->output();
   player.child().signal(SIGTERM);
   ChildResult end = player.waitForExit();
   EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
   EXPECT_TRUE(server->outputShows("client \"Tester\" disconnected.")) << server->output();
}
