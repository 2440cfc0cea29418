// The server a player is in vanishes mid-game (killed: no goodbye reaches the client). The real
// client first says it may have lost contact, then gives the connection up, returns to the menus
// with the reason and goes on answering; it never hangs. The connection's keep-alive gives up
// after ten unanswered pings five seconds apart: this case takes about a minute.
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
   pauseMs(1500);
   player.screenshot("server_vanishes_before");

   server.vanish();
   pauseMs(4000);
   CanvasImage lost = player.screenshot("server_vanishes_lost_contact");
   EXPECT_TRUE(showsCenteredText(lost, "SERVER CONNECTION PROBLEMS", 30, 400)) << player.log();
   EXPECT_TRUE(showsCenteredText(lost, "We may have lost contact with the server...", 18, 400));

   // The keep-alive gives up: the menus, with the reason in a box. The window is read from the X
   // server every second (the game's screenshot key would take the box away: any key does).
   CanvasImage terminated;
   bool shown = eventually(
      [&] {
         pauseMs(950);
         terminated = player.capture("server_vanishes_terminated");
         return showsCenteredText(terminated, "Your connection timed out.  Please try again later.", 18, 400);
      },
      90);
   ASSERT_TRUE(shown) << player.log();
   EXPECT_TRUE(showsCenteredText(terminated, "Connection Terminated", 30, 400));
   EXPECT_FALSE(showsCenteredText(terminated, "SERVER CONNECTION PROBLEMS", 30, 400));

   ASSERT_TRUE(player.keys({"space"}, 600));
   CanvasImage menu = player.screenshot("server_vanishes_menu");
   EXPECT_TRUE(showsCenteredText(menu, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow));
   ASSERT_TRUE(player.keys({"q"}));
   ChildResult end = player.waitForExit();
   EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
}
