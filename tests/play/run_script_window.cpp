// The README's command on a machine with a display: scripts/run.sh (its build skipped: the test
// runs what this build made) starts the game itself, which comes up at its menus and quits in
// order. Its files go to a folder of the test's (-rootdatadir), not into the source tree.
#include "support/PlayerSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace TestSupport;

TEST(RunScript, WithADisplayStartsTheGame)
{
   PlayerSession player;
   if(!player.canRun())
      GTEST_SKIP() << player.problem();
   MasterStandIn master(player.folder().path());  // one that answers: no box about it over the menus
   ASSERT_FALSE(master.address().empty()) << master.output();
   const std::string binaryDir =
      std::getenv("PLAXOR_BINARY_DIR") ? std::getenv("PLAXOR_BINARY_DIR") : PLAXOR_BINARY_DIR;
   player.environment = {"PLAXOR_NO_BUILD=1", "PLAXOR_BUILD_DIR=" + binaryDir};
   ASSERT_TRUE(player.start({std::string(PLAXOR_SOURCE_DIR) + "/scripts/run.sh", "-rootdatadir", player.folder().path(),
                             "-master", master.address()},
                            "/bin/bash"))
      << player.problem();

   CanvasImage entry = player.screenshotWhen("run_script_first_screen", [](const CanvasImage &image) {
      return showsCenteredText(image, "ENTER YOUR NICKNAME:", 30, 400);
   });
   EXPECT_TRUE(showsCenteredText(entry, "ENTER YOUR NICKNAME:", 30, 400)) << player.log();
   ASSERT_TRUE(player.keys({"Return"}));
   CanvasImage menu = player.screenshotWhen("run_script_main_menu", [](const CanvasImage &image) {
      return showsCenteredText(image, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow);
   });
   EXPECT_TRUE(showsCenteredText(menu, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow));
   ASSERT_TRUE(player.keys({"q"}));
   ChildResult end = player.waitForExit();
   EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
   EXPECT_EQ(end.out.find("dedicated server"), std::string::npos) << "the game, not a server: " << end.out;
   struct stat info;
   ASSERT_EQ(stat(player.file("plaxor.ini").c_str(), &info), 0);
   EXPECT_EQ(info.st_mode & 0777, 0600u);
}
