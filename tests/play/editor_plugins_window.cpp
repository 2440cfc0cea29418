// A level maker at the real client with two plug-ins in the settings: Ctrl+; opens the game's own
// draw_arcs.lua, whose menu "Make curves!" comes up over the editor at the canvas centre; its
// "Run plugin" adds the curved wall and Ctrl+S writes it (every corner on the circle the menu
// asked for). Ctrl+J runs a plug-in of the player's own that never ends: the script bound stops
// it, "Problem With Plugin" comes up over the editor, any key takes it away, the level is as it
// was and the editor goes on (Ctrl+; opens the arc menu again). The help's last page lists the
// plug-ins. Screenshots editor_plugins_play_*.png.
#include "support/PlayerSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

bool exists(const std::string &path)
{
   struct stat st;
   return stat(path.c_str(), &st) == 0;
}

/// The level's BarrierMaker lines, each as its numbers (width, then x y pairs).
std::vector<std::vector<double>> wallLines(const std::string &level)
{
   std::vector<std::vector<double>> walls;
   std::istringstream lines(level);
   std::string line;
   while(std::getline(lines, line)) {
      std::istringstream words(line);
      std::string word;
      if(!(words >> word) || word != "BarrierMaker")
         continue;
      std::vector<double> numbers;
      double n;
      while(words >> n)
         numbers.push_back(n);
      walls.push_back(numbers);
   }
   return walls;
}

/// Pixels in the walls' fill and outline blues, outside the dock.
int blueOfLevel(const CanvasImage &image)
{
   int blue = 0;
   for(int y = 0; y < image.height - 40; y++)
      for(int x = 0; x < image.width - 90; x++) {
         Rgb c = image.at(x, y);
         blue += c.b > 150 && c.r + 60 < c.b && c.g + 60 < c.b;  // not the menu's cyan values
      }
   return blue;
}

}  // namespace

TEST(EditorPluginsPlay, ArcsFromTheirMenuAndAPluginThatNeverEnds)
{
   PlayerSession player;
   if(!player.canRun())
      GTEST_SKIP() << player.problem();
   MasterStandIn master(player.folder().path());
   ASSERT_FALSE(master.address().empty()) << master.output();
   player.writeKnownPlayerSettings("Maker",
                                   "[EditorPlugins]\nPlugin1=Ctrl+;|draw_arcs.lua|Make curves!\n"
                                   "Plugin2=Ctrl+J|forever.lua|Never ends\n");
   mkdir(player.file("levels").c_str(), 0755);
   mkdir(player.file("editor_plugins").c_str(), 0755);
   writeFile(player.file("editor_plugins/forever.lua"),
             "function main() levelgen:addWall(20, nil, {vec.new(0, 0), vec.new(3, 0)}) while true do end end\n");
   ASSERT_TRUE(player.start({"-master", master.address(), "-rootdatadir", player.folder().path()})) << player.problem();

   ASSERT_TRUE(player.keys({"e"}, 600));
   ASSERT_TRUE(player.type("arcs"));
   ASSERT_TRUE(player.keys({"Return"}, 1500));
   const int blueBefore = blueOfLevel(player.capture("editor_plugins_play_empty_level"));
   const int centre = 400;
   // The menu's first row is chosen: its help line in green under the box.
   auto showsHelp = [&](const CanvasImage &i, const std::string &help) {
      return findCenteredText(i, help, 20, centre, nullptr, Orv::Colors::green) > 0.9;
   };
   auto showsArcMenu = [&](const CanvasImage &i) {
      return showsHelp(i, "Where the centre of the curve lies, left to right");
   };
   // The editor takes keys once it is up: Ctrl+; again if the first went to the name prompt.
   CanvasImage menu;
   for(int attempt = 0; attempt < 3 && !showsArcMenu(menu); attempt++) {
      ASSERT_TRUE(player.keys({"ctrl+semicolon"}, 600));
      menu = player.captureWhen("editor_plugins_play_arc_menu", showsArcMenu, 8);
   }
   ASSERT_TRUE(showsArcMenu(menu)) << player.log();

   // Up goes round to "Run plugin"; Enter runs the arc with the menu's values (centre (0, 0),
   // radius 5, half a circle in 12 pieces, width 50).
   ASSERT_TRUE(player.keys({"Up"}, 300));
   auto showsRunHelp = [&](const CanvasImage &i) { return showsHelp(i, "Saves values and runs plugin"); };
   EXPECT_TRUE(showsRunHelp(player.captureWhen("editor_plugins_play_run_item", showsRunHelp, 10)));
   ASSERT_TRUE(player.keys({"Return"}, 600));
   ASSERT_TRUE(player.keys({"z"}, 600));  // the whole level in view
   CanvasImage arc = player.captureWhen("editor_plugins_play_arc", [&](const CanvasImage &i) {
      return !showsRunHelp(i) && blueOfLevel(i) > blueBefore + 500;
   });
   EXPECT_FALSE(showsRunHelp(arc)) << "the menu closed";
   EXPECT_GT(blueOfLevel(arc), blueBefore + 500) << "the wall is drawn";

   const std::string levelFile = player.file("levels/arcs.level");
   ASSERT_TRUE(player.keys({"ctrl+s"}, 600));
   ASSERT_TRUE(eventually([&] { return exists(levelFile) && !wallLines(readFile(levelFile)).empty(); }, 10))
      << player.log();
   const std::string saved = readFile(levelFile);
   const auto walls = wallLines(saved);
   ASSERT_EQ(walls.size(), 1u) << saved;
   const std::vector<double> &wall = walls[0];
   ASSERT_EQ(wall.size(), 1u + 2 * 13) << saved;
   EXPECT_EQ(wall[0], 50);
   for(size_t i = 1; i + 1 < wall.size(); i += 2) {
      SCOPED_TRACE(i / 2);
      EXPECT_NEAR(std::hypot(wall[i], wall[i + 1]), 5, 0.02) << "a corner on the circle";
      EXPECT_GE(wall[i + 1], -0.01) << "half a circle";
   }

   // The plug-in that never ends: stopped, its box over the editor, nothing of it kept.
   ASSERT_TRUE(player.keys({"ctrl+j"}, 300));
   auto showsProblem = [&](const CanvasImage &i) { return showsCenteredText(i, "Problem With Plugin", 30, centre); };
   CanvasImage problem = player.captureWhen("editor_plugins_play_problem", showsProblem, 30);
   ASSERT_TRUE(showsProblem(problem)) << player.log();
   EXPECT_GT(findCenteredText(problem, "This plugin encountered an error while it ran.", 18, centre), 0.9);
   EXPECT_NE(player.log().find("script stopped: it ran past"), std::string::npos) << player.log();
   ASSERT_TRUE(player.keys({"space"}, 600));
   CanvasImage after =
      player.captureWhen("editor_plugins_play_after_problem", [&](const CanvasImage &i) { return !showsProblem(i); });
   EXPECT_FALSE(showsProblem(after));
   EXPECT_NEAR(blueOfLevel(after), blueOfLevel(arc), 300) << "the arc alone, as before";

   // The editor goes on: the arc menu opens again; Esc closes it.
   ASSERT_TRUE(player.keys({"ctrl+semicolon"}, 600));
   EXPECT_TRUE(showsArcMenu(player.captureWhen("editor_plugins_play_arc_menu_again", showsArcMenu, 10)));
   ASSERT_TRUE(player.keys({"Escape"}, 600));
   ASSERT_TRUE(player.keys({"ctrl+s"}, 600));

   // The help (F1), round to its last page: the plug-ins.
   ASSERT_TRUE(player.keys({"F1"}, 600));
   ASSERT_TRUE(player.keys({"Left"}, 600));
   auto showsPluginPage = [](const CanvasImage &i) { return findText(i, "INSTRUCTIONS - PLUGINS", 25, 3) > 0.9; };
   CanvasImage help = player.captureWhen("editor_plugins_play_help", showsPluginPage, 10);
   EXPECT_TRUE(showsPluginPage(help));
   EXPECT_GT(findText(help, "PAGE 5/5", 25, 650), 0.9);
   ASSERT_TRUE(player.keys({"Escape"}, 600));

   EXPECT_EQ(readFile(levelFile), saved) << "the stopped plug-in left nothing to save";

   // Out: the editor menu's QUIT (nothing unsaved), then Q at the main menu.
   ASSERT_TRUE(player.keys({"Escape"}, 600));
   ASSERT_TRUE(player.keys({"q"}, 800));
   for(int attempt = 0; attempt < 3 && player.running(); attempt++) {
      ASSERT_TRUE(player.keys({"q"}, 300));
      eventually([&] { return !player.running(); }, 5);
   }
   EXPECT_EQ(player.waitForExit().exitCode, 0) << player.log();
}
