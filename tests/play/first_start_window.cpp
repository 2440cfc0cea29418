// A newcomer's first start: the real client in an empty folder, on a virtual screen of its own,
// with its sound mixed into a file. It comes up at the main menu (after asking for a name, as it
// knows none), plays the menu music, and QUIT on the menu ends it with status 0, leaving a
// settings file readable by its owner only.
#include "support/PlayerSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using namespace TestSupport;

namespace {

/// The peak amplitude of a WAV file as sox measures it (0 silent, 1 full scale); -1 when sox
/// cannot read it.
double peakAmplitude(const std::string &wav)
{
   const std::string out = commandOutput("sox '" + wav + "' -n stat 2>&1");
   const size_t at = out.find("Maximum amplitude:");
   if(at == std::string::npos)
      return -1;
   return std::atof(out.c_str() + at + 18);
}

/// Whether the window shows an icon (SDL sets the window-manager hints' icon pixmap and mask).
bool windowHasIcon(PlayerSession &player)
{
   const std::string hints = commandOutput("xprop -id " + player.window() + " WM_HINTS 2>&1");
   return hints.find("bitmap id # to use for icon") != std::string::npos;
}

}  // namespace

TEST(FirstStart, EmptyFolderToMainMenuAndQuit)
{
   PlayerSession player;
   if(!player.canRun())
      GTEST_SKIP() << player.problem();
   // A master that answers, on this machine (one that never does says so in a box after a while,
   // over the menus, and the box takes the next key or click).
   MasterStandIn master(player.folder().path());
   ASSERT_FALSE(master.address().empty()) << master.output();
   player.sound = SoundOutput::Wave;
   ASSERT_TRUE(player.start({"-master", master.address()})) << player.problem();
   if(access("/usr/bin/xprop", X_OK) == 0) {
      EXPECT_TRUE(windowHasIcon(player)) << "the game's own icon, found beside the program";
   }

   // No name is known yet: the nickname entry comes first, with a name made up for the player.
   CanvasImage entry = player.screenshotWhen("first_start_name_entry", [](const CanvasImage &image) {
      return showsCenteredText(image, "ENTER YOUR NICKNAME:", 30, 400);
   });
   ASSERT_EQ(entry.width, 800) << player.log();
   ASSERT_EQ(entry.height, 600);
   EXPECT_TRUE(showsCenteredText(entry, "ENTER YOUR NICKNAME:", 30, 400));
   EXPECT_TRUE(showsCenteredText(entry, "OK >", 23, 400, Orv::Colors::yellow)) << "selected";
   EXPECT_FALSE(showsCenteredText(entry, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow));

   // Enter on OK takes the name: the main menu.
   ASSERT_TRUE(player.keys({"Return"}));
   CanvasImage menu = player.screenshotWhen("first_start_main_menu", [](const CanvasImage &image) {
      return showsCenteredText(image, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow);
   });
   EXPECT_TRUE(showsCenteredText(menu, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow)) << "selected";
   for(const char *row : {"HOST GAME >", "INSTRUCTIONS >", "OPTIONS >", "LEVEL EDITOR >", "QUIT >"}) {
      SCOPED_TRACE(row);
      EXPECT_TRUE(showsCenteredText(menu, row, 23, 400));
   }

   // QUIT, chosen with the mouse.
   int quitTop = -1;
   ASSERT_GT(findCenteredText(menu, "QUIT >", 23, 400, &quitTop), 0.97);
   ASSERT_TRUE(player.mouseTo(400, quitTop + 11));
   CanvasImage pointed = player.screenshotWhen("first_start_quit_selected", [](const CanvasImage &image) {
      return showsCenteredText(image, "QUIT >", 23, 400, Orv::Colors::yellow);
   });
   EXPECT_TRUE(showsCenteredText(pointed, "QUIT >", 23, 400, Orv::Colors::yellow)) << "the row under the pointer";
   ASSERT_TRUE(player.xdotool({"click", "1"}));
   ChildResult end = player.waitForExit();
   EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
   EXPECT_NE(end.out.find("Bye!\n"), std::string::npos) << end.out;

   // The settings file: written, readable by its owner only, with the name taken.
   struct stat info;
   ASSERT_EQ(stat(player.file("plaxor.ini").c_str(), &info), 0);
   EXPECT_TRUE(S_ISREG(info.st_mode));
   EXPECT_EQ(info.st_mode & 0777, 0600u);
   const std::string ini = readFile(player.file("plaxor.ini"));
   const std::string name = iniValue(ini, "LastName");
   EXPECT_NE(name, "<missing>") << ini;
   EXPECT_FALSE(name.empty());

   // The menu music played: the mix is not silence.
   if(access("/usr/bin/sox", X_OK) == 0) {
      EXPECT_GT(peakAmplitude(player.file("sound.wav")), 0.02) << "the menu music in the mix";
   }
}
