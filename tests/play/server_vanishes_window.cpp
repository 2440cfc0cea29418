// The server a player is in vanishes mid-game (killed: no goodbye reaches the client). The real
// client first says it may have lost contact, then gives the connection up, returns to the menus
// with the reason and goes on answering; it never hangs. The connection's keep-alive gives up
// after ten unanswered pings five seconds apart: this case takes about a minute.
#include "support/PlayerSession.h"

#include <gtest/gtest.h>

#include <string>

using namespace TestSupport;

TEST(ServerVanishes, TheClientReturnsToTheMenusWithTheReason)
{
   PlayerSession player;
   if(!player.canRun())
      GTEST_SKIP() << player.problem();
   MasterStandIn master(player.folder().path());
   ASSERT_FALSE(master.address().empty()) << master.output();
   DedicatedServer server(master.address(), {"crossfire.level"});
   ASSERT_FALSE(server.address().empty()) << server.output();
   player.writeKnownPlayerSettings("Tester");
   player.environment.push_back("PLAXOR_TEST_JOIN=" + server.address());
   ASSERT_TRUE(player.start({"-master", master.address()})) << player.problem();
   ASSERT_TRUE(server.outputShows("client \"Tester\" connected.")) << server.output() << player.log();
   // In the game: Crossfire has open spawn points with no wall in sight, so the ship's module
   // boxes count as well as the walls.
   CanvasImage before = player.screenshotWhen("server_vanishes_before", showsPlay);
   EXPECT_TRUE(showsPlay(before)) << "in the game: the ship's module boxes or the level's walls "
                                  << loadoutPixels(before) << " " << wallPixels(before);

   // After four seconds without a word from the server the game says so over the play.
   server.vanish();
   CanvasImage lost = player.screenshotWhen("server_vanishes_lost_contact", [](const CanvasImage &image) {
      return showsCenteredText(image, "SERVER CONNECTION PROBLEMS", 30, 400);
   });
   EXPECT_TRUE(showsCenteredText(lost, "SERVER CONNECTION PROBLEMS", 30, 400)) << player.log();
   EXPECT_TRUE(showsCenteredText(lost, "We may have lost contact with the server...", 18, 400));

   // The keep-alive gives up: the menus, with the reason in a box. The window is read from the X
   // server every second (the game's screenshot key would take the box away: any key does).
   CanvasImage terminated = player.captureWhen(
      "server_vanishes_terminated",
      [](const CanvasImage &image) {
         return showsCenteredText(image, "Your connection timed out.  Please try again later.", 18, 400);
      },
      120);
   ASSERT_TRUE(showsCenteredText(terminated, "Your connection timed out.  Please try again later.", 18, 400))
      << player.log();
   EXPECT_TRUE(showsCenteredText(terminated, "Connection Terminated", 30, 400));
   EXPECT_FALSE(showsCenteredText(terminated, "SERVER CONNECTION PROBLEMS", 30, 400));

   ASSERT_TRUE(player.keys({"space"}));
   CanvasImage menu = player.screenshotWhen("server_vanishes_menu", [](const CanvasImage &image) {
      return showsCenteredText(image, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow);
   });
   EXPECT_TRUE(showsCenteredText(menu, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow));
   ASSERT_TRUE(player.keys({"q"}));
   ChildResult end = player.waitForExit();
   EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
}
