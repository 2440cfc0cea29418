// A player finds a dedicated server in the server browser and joins it: the real client and the
// real server (another process) both report to the stand-in master, which lists the server; the
// player picks it with the mouse. The server logs the player; another player on the server (a
// headless client) reads the chat line typed in the client; an administrator (another headless
// client, with the admin password) kicks the player, who is back in the menus with the reason.
#include "support/PlayerSession.h"

#include <gtest/gtest.h>

#include <string>

using namespace TestSupport;

TEST(ServerBrowserJoin, ThroughTheListToChatAndAKick)
{
   PlayerSession player;
   if(!player.canRun())
      GTEST_SKIP() << player.problem();
   MasterStandIn master(player.folder().path());
   ASSERT_FALSE(master.address().empty()) << master.output();
   DedicatedServer server(master.address(), {"bastions.level"},
                          {"-adminpassword", "s3cret", "-hostname", "Case Three"});
   ASSERT_FALSE(server.address().empty()) << server.output();
   ASSERT_TRUE(eventually([&] { return master.output().find("\"isServer\":true") != std::string::npos; }, 30))
      << master.output();

   player.writeKnownPlayerSettings("Tester");
   ASSERT_TRUE(player.start({"-master", master.address()})) << player.problem();
   // J on the main menu opens the server browser, which asks the master for its list and pings
   // what it gets. The browser is read from the X server: a key would go to its chat line.
   ASSERT_TRUE(player.keys({"j"}));
   // The row's small white name over the selection's blue: its smoothed edges blend, hence the
   // wider tolerance.
   auto findRow = [](const CanvasImage &image, int *top) {
      return findText(image, "Case Three", 14, 3, top, Orv::Colors::white, 80);
   };
   int rowTop = -1;
   CanvasImage lobby = player.captureWhen(
      "server_browser_join_list", [&](const CanvasImage &image) { return findRow(image, &rowTop) >= 0.97; }, 60);
   ASSERT_GE(findRow(lobby, &rowTop), 0.97) << master.output() << player.log();
   EXPECT_TRUE(showsCenteredText(lobby, "PLAXOR GAME LOBBY", 35, 400));

   // A click on the server's row joins it.
   ASSERT_TRUE(player.mouseTo(200, rowTop + 7));
   ASSERT_TRUE(player.xdotool({"click", "1"}));
   ASSERT_TRUE(server.outputShows("client \"Tester\" connected.", 30)) << server.output() << player.log();
   ASSERT_TRUE(eventually([&] { return server.serverLog().find("Tester [IP:127.0.0.1:") != std::string::npos; }))
      << server.serverLog();
   CanvasImage playing = player.screenshotWhen("server_browser_join_playing",
                                               showsPlay);
   EXPECT_TRUE(showsPlay(playing)) << "in the game: the module boxes or the walls";

   std::unique_ptr<Child> other =
      startProbe(player.folder().path(), {server.address(), "--name", "Other", "--seconds", "90"});
   ASSERT_TRUE(eventually([&] { return other->currentOut().find("joined Tester\n") != std::string::npos; }, 30))
      << other->currentOut();

   // G opens the global chat line; Enter sends it.
   ASSERT_TRUE(player.keys({"g"}));
   ASSERT_TRUE(player.type("Hello from the cockpit"));
   player.screenshot("server_browser_join_chat_line");
   ASSERT_TRUE(player.keys({"Return"}));
   EXPECT_TRUE(eventually(
      [&] { return other->currentOut().find("chat Tester: Hello from the cockpit\n") != std::string::npos; }, 30))
      << other->currentOut();

   // An administrator kicks the player: back in the menus, with the reason.
   ChildResult admin =
      runChild(builtProgram("tools/probe/plaxor-probe"),
               {server.address(), "--name", "Boss", "--admin", "s3cret", "--kick", "Tester", "--seconds", "10"},
               player.folder().path());
   EXPECT_NE(admin.out.find("kick sent Tester\n"), std::string::npos) << admin.out;
   EXPECT_TRUE(server.outputShows("client \"Tester\" disconnected.", 30)) << server.output();
   EXPECT_TRUE(eventually(
      [&] {
         return other->currentOut().find("message Tester was kicked from the game by Boss.\n") != std::string::npos;
      },
      30))
      << other->currentOut();
   // Taken from the X server: the game's screenshot key would take the box away (any key does).
   CanvasImage kicked = player.captureWhen("server_browser_join_kicked", [](const CanvasImage &image) {
      return showsCenteredText(image, "You were kicked off the server by an admin.", 18, 400);
   });
   EXPECT_TRUE(showsCenteredText(kicked, "Connection Terminated", 30, 400)) << "the box's title";
   EXPECT_TRUE(showsCenteredText(kicked, "You were kicked off the server by an admin.", 18, 400));
   EXPECT_TRUE(showsCenteredText(kicked, "or try the server that kicked you again later.", 18, 400));

   // Any key takes the box away; under it the nickname entry (a kicked player may come back
   // under another name), and the program still answers.
   ASSERT_TRUE(player.keys({"space"}));
   CanvasImage after = player.screenshotWhen("server_browser_join_after_kick", [](const CanvasImage &image) {
      return showsCenteredText(image, "ENTER YOUR NICKNAME:", 30, 400);
   });
   EXPECT_FALSE(showsCenteredText(after, "You were kicked off the server by an admin.", 18, 400));
   EXPECT_TRUE(showsCenteredText(after, "ENTER YOUR NICKNAME:", 30, 400));
   player.child().signal(SIGTERM);
   ChildResult end = player.waitForExit();
   EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
}
