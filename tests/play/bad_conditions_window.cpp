// The real client under bad conditions a player may meet: no sound device at all (the game runs
// silent and says so once), and a settings file that is a folder or a link (the program says it
// cannot read or write it, runs on its defaults, and leaves the folder, the link and the file the
// link points to as they were).
#include "support/PlayerSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

using namespace TestSupport;

namespace {

int countLines(const std::string &text, const std::string &part)
{
   int n = 0;
   size_t start = 0;
   while(start < text.size()) {
      size_t end = text.find('\n', start);
      if(end == std::string::npos)
         end = text.size();
      n += text.substr(start, end - start).find(part) != std::string::npos;
      start = end + 1;
   }
   return n;
}

}  // namespace

TEST(BadConditions, NoSoundDeviceRunsSilent)
{
   PlayerSession player;
   if(!player.canRun())
      GTEST_SKIP() << player.problem();
   MasterStandIn master(player.folder().path());  // one that answers: no box about it over the menu
   ASSERT_FALSE(master.address().empty()) << master.output();
   player.writeKnownPlayerSettings("Quiet");
   player.sound = SoundOutput::NoDevice;
   ASSERT_TRUE(player.start({"-master", master.address()})) << player.problem();

   CanvasImage menu = player.screenshotWhen("bad_conditions_no_sound_menu", [](const CanvasImage &image) {
      return showsCenteredText(image, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow);
   });
   EXPECT_TRUE(showsCenteredText(menu, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow)) << player.log();
   // Walking the menu plays its click: with no device, nothing happens.
   ASSERT_TRUE(player.keys({"Down", "Down", "Up", "Up"}));
   ASSERT_TRUE(player.keys({"q"}));
   ChildResult end = player.waitForExit();
   EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
   const std::string log = player.log();
   EXPECT_EQ(countLines(log, "Failed to open OpenAL device"), 1) << log;
   EXPECT_EQ(countLines(log, "OpenAL"), 1) << "one line about it: " << log;
   EXPECT_EQ(countLines(log, "sound"), 0) << log;
}

TEST(BadConditions, SettingsFileThatIsAFolderOrALink)
{
   struct Case {
      const char *name;
      bool link;
      const char *message;
   } cases[] = {
      {"folder", false, "Could not read file plaxor.ini: plaxor.ini is not a regular file"},
      {"link", true, "Could not read file plaxor.ini: plaxor.ini is a symbolic link"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      PlayerSession player;
      if(!player.canRun())
         GTEST_SKIP() << player.problem();
      MasterStandIn master(player.folder().path());
      ASSERT_FALSE(master.address().empty()) << master.output();
      const std::string elsewhere = "[Settings]\nNickname=Elsewhere\n";
      writeFile(player.file("elsewhere.ini"), elsewhere);
      if(c.link)
         ASSERT_EQ(symlink("elsewhere.ini", player.file("plaxor.ini").c_str()), 0);
      else
         ASSERT_EQ(mkdir(player.file("plaxor.ini").c_str(), 0755), 0);
      ASSERT_TRUE(player.start({"-master", master.address()})) << player.problem();

      EXPECT_TRUE(player.logShows(c.message)) << player.log();
      // Nothing was read: the game asks for a name, and goes on to its menu.
      CanvasImage entry =
         player.screenshotWhen(std::string("bad_conditions_settings_") + c.name, [](const CanvasImage &image) {
            return showsCenteredText(image, "ENTER YOUR NICKNAME:", 30, 400);
         });
      EXPECT_TRUE(showsCenteredText(entry, "ENTER YOUR NICKNAME:", 30, 400));
      ASSERT_TRUE(player.keys({"Return"}));
      CanvasImage menu = player.screenshotWhen(
         std::string("bad_conditions_settings_") + c.name + "_menu", [](const CanvasImage &image) {
            return showsCenteredText(image, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow);
         });
      EXPECT_TRUE(showsCenteredText(menu, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow));
      ASSERT_TRUE(player.keys({"q"}));
      ChildResult end = player.waitForExit();
      EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
      EXPECT_NE(player.log().find("Could not write file plaxor.ini"), std::string::npos) << player.log();

      struct stat info;
      ASSERT_EQ(lstat(player.file("plaxor.ini").c_str(), &info), 0);
      if(c.link) {
         EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
         EXPECT_EQ(readFile(player.file("elsewhere.ini")), elsewhere) << "and what it points to is untouched";
      }
      else {
         EXPECT_TRUE(S_ISDIR(info.st_mode));
         EXPECT_EQ(commandOutput("ls -A '" + player.file("plaxor.ini") + "'"), "") << "nothing written into it";
      }
   }
}
