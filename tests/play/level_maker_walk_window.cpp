// A level maker at the real client opens a bundled level in the editor (LEVEL EDITOR, its name),
// looks at it at two zooms, opens the team screen and the game parameters, gives the level a new
// file name there and saves it with Ctrl+S. The saved file holds every object line, team, robot
// line and header value of the original (the header word for word), and a dedicated server loads
// it without an error.
#include "support/PlayerSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

using namespace TestSupport;

namespace {

bool exists(const std::string &path)
{
   struct stat st;
   return stat(path.c_str(), &st) == 0;
}

/// How many pixels of the box are the wall fill's blue (more blue than red by far).
int bluePixels(const CanvasImage &image, int x0, int y0, int x1, int y1)
{
   int count = 0;
   for(int y = std::max(0, y0); y < std::min(image.height, y1); y++)
      for(int x = std::max(0, x0); x < std::min(image.width, x1); x++) {
         Rgb c = image.at(x, y);
         count += c.b > 200 && c.r < c.b - 60;
      }
   return count;
}

/// The lines of the level text that are neither blank nor comments.
std::vector<std::string> levelLines(const std::string &text)
{
   std::vector<std::string> lines;
   std::istringstream in(text);
   std::string line;
   while(std::getline(in, line))
      if(line.find_first_not_of(" \t\r") != std::string::npos && line[line.find_first_not_of(" \t")] != '#')
         lines.push_back(line);
   return lines;
}

/// How many lines start with each first word.
std::map<std::string, int> keywordCounts(const std::string &text)
{
   std::map<std::string, int> counts;
   for(const std::string &line : levelLines(text))
      counts[line.substr(0, line.find(' '))]++;
   return counts;
}

/// The line that starts with the word and a blank ("" when none).
std::string lineOf(const std::string &text, const std::string &word)
{
   for(const std::string &line : levelLines(text))
      if(line.rfind(word + " ", 0) == 0)
         return line;
   return "";
}

}  // namespace

TEST(LevelMakerWalkWindow, BundledLevelOpenedLookedAtRenamedSavedAndServed)
{
   PlayerSession player;
   if(!player.canRun())
      GTEST_SKIP() << player.problem();
   // A master that answers, on this machine (one that does not says so in a box after a while,
   // over the editor).
   MasterStandIn master(player.folder().path());
   ASSERT_FALSE(master.address().empty()) << master.output();
   player.writeKnownPlayerSettings("Maker");
   mkdir(player.file("levels").c_str(), 0755);
   const std::string original = readFile(std::string(PLAXOR_SOURCE_DIR) + "/data/levels/bastions.level");
   ASSERT_FALSE(original.empty());
   writeFile(player.file("levels/bastions.level"), original);
   ASSERT_TRUE(player.start(
      {"-master", master.address(), "-rootdatadir", player.folder().path(), "-hostaddr", "IP:127.0.0.1:0"}))
      << player.problem();

   // LEVEL EDITOR, the level's name: the whole level fitted on the canvas, its walls drawn.
   ASSERT_TRUE(player.keys({"e"}, 600));
   ASSERT_TRUE(player.type("bastions"));
   ASSERT_TRUE(player.keys({"Return"}, 300));
   CanvasImage whole = player.screenshotWhen("level_maker_bastions_whole", [](const CanvasImage &image) {
      return bluePixels(image, 0, 0, image.width - 80, image.height - 90) > 2000;
   });
   ASSERT_GT(whole.width, 0) << player.log();
   const int w = whole.width, h = whole.height;
   EXPECT_GT(bluePixels(whole, 0, 0, w - 80, h - 90), 2000) << "the walls";

   // Zoomed in on the middle with the wheel: the central block fills much more of the canvas.
   ASSERT_TRUE(player.mouseTo(w / 2, h / 2));
   const int blockBefore = bluePixels(whole, w / 2 - 150, h / 2 - 120, w / 2 + 150, h / 2 + 120);
   for(int i = 0; i < 4; i++)
      ASSERT_TRUE(player.xdotool({"click", "4"}));
   ASSERT_TRUE(player.mouseTo(w / 2, h / 2 + 5));
   CanvasImage zoomed = player.screenshotWhen("level_maker_bastions_zoomed", [&](const CanvasImage &image) {
      return bluePixels(image, w / 2 - 150, h / 2 - 120, w / 2 + 150, h / 2 + 120) > 2 * blockBefore + 1000;
   });
   EXPECT_GT(bluePixels(zoomed, w / 2 - 150, h / 2 - 120, w / 2 + 150, h / 2 + 120), 2 * blockBefore + 1000);

   // The team screen (F2) and back; the game parameters (F3): the file name becomes "mybastion".
   ASSERT_TRUE(player.keys({"F2"}, 600));
   player.screenshot("level_maker_teams");
   ASSERT_TRUE(player.keys({"Escape"}, 600));
   ASSERT_TRUE(player.keys({"F3"}, 600));
   ASSERT_TRUE(player.keys({"Down"}, 200));
   std::vector<std::string> erase(12, "BackSpace");
   ASSERT_TRUE(player.keys(erase, 200));
   ASSERT_TRUE(player.type("mybastion"));
   player.screenshot("level_maker_parameters");
   ASSERT_TRUE(player.keys({"Escape"}, 600));
   ASSERT_TRUE(player.keys({"ctrl+s"}, 300));
   const std::string savedFile = player.file("levels/mybastion.level");
   ASSERT_TRUE(eventually([&] { return exists(savedFile) && !readFile(savedFile).empty(); }, 20)) << player.log();
   player.screenshot("level_maker_saved");
   EXPECT_EQ(readFile(player.file("levels/bastions.level")), original) << "the original was written over";

   // Nothing lost: every kind of line as often as before (the editor adds the grid size and an empty
   // specials line when they were left out), the header texts and the robot lines word for word.
   const std::string saved = readFile(savedFile);
   std::map<std::string, int> before = keywordCounts(original), after = keywordCounts(saved);
   after.erase("GridSize");
   before.erase("GridSize");
   EXPECT_EQ(after, before) << saved;
   for(const char *word : {"LevelName", "LevelDescription", "LevelCredits", "MinPlayers", "MaxPlayers", "Specials"})
      EXPECT_EQ(lineOf(saved, word), lineOf(original, word)) << word;
   std::vector<std::string> robotsBefore, robotsAfter;
   for(const std::string &line : levelLines(original))
      if(line.rfind("Robot ", 0) == 0 || line.rfind("Team ", 0) == 0)
         robotsBefore.push_back(line);
   for(const std::string &line : levelLines(saved))
      if(line.rfind("Robot ", 0) == 0 || line.rfind("Team ", 0) == 0)
         robotsAfter.push_back(line);
   EXPECT_EQ(robotsAfter, robotsBefore);

   // Out of the editor (its menu's QUIT, nothing unsaved) and out of the program.
   ASSERT_TRUE(player.keys({"Escape"}, 600));
   ASSERT_TRUE(player.keys({"q"}, 800));
   ASSERT_TRUE(player.keys({"q"}, 300));
   EXPECT_EQ(player.waitForExit().exitCode, 0) << player.log();

   // The saved level on a dedicated server of its own.
   TempDir serverFolder;
   mkdir(serverFolder.file("levels").c_str(), 0755);
   writeFile(serverFolder.file("levels/mybastion.level"), saved);
   Child server(
      plaxorExecutable(),
      {"-dedicated", "-hostaddr", "IP:127.0.0.1:0", "-master", master.address(), "-rootdatadir", serverFolder.path()},
      serverFolder.path(), {"ASAN_OPTIONS=detect_leaks=0"});
   ASSERT_FALSE(waitForMatch(server, "Server listening on (IP:127\\.0\\.0\\.1:[0-9]+)").empty()) << server.currentOut();
   auto logs = [&] {
      return server.currentOut() + readFile(serverFolder.file("plaxor.log")) +
         readFile(serverFolder.file("plaxor_server.log"));
   };
   EXPECT_TRUE(
      eventually([&] { return logs().find("Loading Bastions [mybastion.level]... Done.") != std::string::npos; }, 20))
      << logs();
   const std::string out = logs();
   EXPECT_EQ(out.find("level \"mybastion.level\""), std::string::npos) << "a level error:\n" << out;
   server.signal(SIGTERM);
   EXPECT_EQ(server.wait(20).exitCode, 0);
}
