// A level maker at the real client: from the main menu into the level editor on a new level,
// a spawn and a wall placed with the mouse, Ctrl+S, a test game of the level (the ship appears
// in it, editor.tmp exists while it runs), back to the editor (editor.tmp gone), and out of the
// program with status 0. The saved file then loads on a dedicated server without an error and
// holds the wall and the spawn.
#include "support/PlayerSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iostream>
#include <string>

using namespace TestSupport;

namespace {

bool exists(const std::string &path)
{
   struct stat st;
   return stat(path.c_str(), &st) == 0;
}

/// How many pixels of the box are lit (any channel above the threshold).
int litPixels(const CanvasImage &image, int x0, int y0, int x1, int y1, int threshold = 60)
{
   int lit = 0;
   for(int y = std::max(0, y0); y < std::min(image.height, y1); y++)
      for(int x = std::max(0, x0); x < std::min(image.width, x1); x++) {
         Rgb c = image.at(x, y);
         if(c.r > threshold || c.g > threshold || c.b > threshold)
            lit++;
      }
   return lit;
}

/// The number of lines of the text that start with the word.
int linesStartingWith(const std::string &text, const std::string &word)
{
   int count = 0;
   size_t at = 0;
   while(at < text.size()) {
      size_t end = text.find('\n', at);
      if(end == std::string::npos)
         end = text.size();
      if(text.compare(at, word.size(), word) == 0 && (at + word.size() == end || text[at + word.size()] == ' '))
         count++;
      at = end + 1;
   }
   return count;
}

}  // namespace

TEST(LevelEditorWindow, NewLevelSavedTestPlayedAndLoadedByADedicatedServer)
{
   PlayerSession player;
   if(!player.canRun())
      GTEST_SKIP() << player.problem();
   // Neither the client nor its test game reaches a real master; this one answers (one that never
   // does says so in a box after a while, which takes the next key).
   MasterStandIn master(player.folder().path());
   ASSERT_FALSE(master.address().empty()) << master.output();
   player.writeKnownPlayerSettings("Maker");
   mkdir(player.file("levels").c_str(), 0755);
   ASSERT_TRUE(
      player.start({"-master", master.address(), "-rootdatadir", player.folder().path(), "-hostaddr", "IP:Any:0"}))
      << player.problem();

   // LEVEL EDITOR asks for the level's name first.
   ASSERT_TRUE(player.keys({"e"}, 600));
   ASSERT_TRUE(player.type("castle"));
   ASSERT_TRUE(player.keys({"Return"}, 800));
   // The dock along the right edge shows its templates.
   CanvasImage empty = player.captureWhen(
      "level_editor_new_level",
      [](const CanvasImage &i) { return litPixels(i, i.width - 70, 20, i.width - 5, 510) > 200; }, 20);
   ASSERT_GT(empty.width, 0) << player.log();
   const int w = empty.width, h = empty.height;
   EXPECT_GT(litPixels(empty, w - 70, 20, w - 5, 510), 200) << "the dock";

   // A spawn from the dock (its second row) dragged into the level.
   ASSERT_TRUE(player.mouseTo(w - 40, 70));
   pauseMs(300);
   ASSERT_TRUE(player.mouseDown(1));
   pauseMs(300);
   ASSERT_TRUE(player.mouseTo(w / 2 - 150, h / 2));
   pauseMs(300);
   ASSERT_TRUE(player.mouseTo(w / 2 - 100, h / 2));
   pauseMs(300);
   ASSERT_TRUE(player.mouseUp(1));
   pauseMs(300);
   player.capture("level_editor_spawn_placed");

   // A wall of three points with the right button, ended with the left.
   const int wallPoints[3][2] = {{w / 2 - 50, h / 2 - 100}, {w / 2 + 100, h / 2 - 100}, {w / 2 + 100, h / 2 + 50}};
   for(const auto &p : wallPoints) {
      ASSERT_TRUE(player.mouseTo(p[0], p[1]));
      pauseMs(300);
      ASSERT_TRUE(player.xdotool({"click", "3"}));
      pauseMs(300);
   }
   ASSERT_TRUE(player.xdotool({"click", "1"}));
   pauseMs(300);
   ASSERT_TRUE(player.mouseTo(w / 2 - 200, h - 60));  // out of the way of the drawing
   // The wall is drawn in the team's blue where the mouse put it (the grid is grey).
   auto blueOfWall = [w, h](const CanvasImage &image) {
      int blue = 0;
      for(int y = h / 2 - 110; y < h / 2 + 60; y++)
         for(int x = w / 2 - 60; x < w / 2 + 110; x++) {
            Rgb c = image.at(x, y);
            blue += c.b > 200 && c.r < c.b - 60;
         }
      return blue;
   };
   CanvasImage drawn = player.captureWhen(
      "level_editor_spawn_and_wall", [&](const CanvasImage &i) { return blueOfWall(i) > 1000; }, 20);
   EXPECT_GT(blueOfWall(drawn), 1000) << "the wall";

   const std::string levelFile = player.file("levels/castle.level");
   ASSERT_TRUE(player.keys({"ctrl+s"}, 600));
   ASSERT_TRUE(eventually([&] { return exists(levelFile); }, 10)) << player.log();
   player.capture("level_editor_saved");
   const std::string text = readFile(levelFile);
   EXPECT_EQ(linesStartingWith(text, "Spawn"), 1) << text;
   EXPECT_EQ(linesStartingWith(text, "BarrierMaker"), 1) << text;
   std::cout << "The saved level:\n" << text;

   // Test play: the editor menu's TEST LEVEL (each key again if a loaded machine lost it).
   auto showsMenuRow = [](const std::string &row) {
      return [row](const CanvasImage &i) { return showsCenteredText(i, row, 23, 400); };
   };
   ASSERT_TRUE(player.keys({"Escape"}, 600));
   player.captureWhen("level_editor_menu", showsMenuRow("TEST LEVEL >"), 10);
   for(int attempt = 0; attempt < 3 && !exists(player.file("levels/editor.tmp")); attempt++) {
      ASSERT_TRUE(player.keys({"t"}, 600));
      eventually([&] { return exists(player.file("levels/editor.tmp")); }, 8);
   }
   ASSERT_TRUE(exists(player.file("levels/editor.tmp"))) << player.log();
   // The level is read, the client joins and its ship spawns: drawn in the middle of the view.
   CanvasImage playing = player.captureWhen(
      "level_editor_test_game", [](const CanvasImage &image) { return litPixels(image, 380, 280, 420, 320) > 20; }, 30);
   EXPECT_GT(litPixels(playing, 380, 280, 420, 320), 20) << "no ship in the middle";
   EXPECT_TRUE(exists(player.file("levels/editor.tmp")));

   // The game menu's RETURN TO EDITOR.
   for(int attempt = 0; attempt < 3 && exists(player.file("levels/editor.tmp")); attempt++) {
      if(!showsMenuRow("RETURN TO EDITOR >")(player.capture("level_editor_game_menu"))) {
         ASSERT_TRUE(player.keys({"Escape"}, 600));
      }
      player.captureWhen("level_editor_game_menu", showsMenuRow("RETURN TO EDITOR >"), 10);
      ASSERT_TRUE(player.keys({"q"}, 600));
      eventually([&] { return !exists(player.file("levels/editor.tmp")); }, 8);
   }
   EXPECT_FALSE(exists(player.file("levels/editor.tmp")));
   player.captureWhen(
      "level_editor_back_from_test", [&](const CanvasImage &i) { return blueOfWall(i) > 1000; }, 10);

   // Out of the editor (its menu's QUIT, nothing unsaved) and out of the program.
   ASSERT_TRUE(player.keys({"Escape"}, 600));
   player.captureWhen("level_editor_menu_again", showsMenuRow("QUIT >"), 10);
   ASSERT_TRUE(player.keys({"q"}, 800));
   // At the main menu Q quits (again only while the program still runs: a key lost to a busy
   // machine).
   player.captureWhen("level_editor_main_menu", showsMenuRow("LEVEL EDITOR >"), 10);
   for(int attempt = 0; attempt < 3 && player.running(); attempt++) {
      ASSERT_TRUE(player.keys({"q"}, 300));
      eventually([&] { return !player.running(); }, 5);
   }
   ChildResult result = player.waitForExit();
   EXPECT_EQ(result.exitCode, 0) << player.log();
   EXPECT_EQ(readFile(levelFile), text) << "the test game changed the saved file";

   // The saved level on a dedicated server of its own.
   TempDir serverFolder;
   mkdir(serverFolder.file("levels").c_str(), 0755);
   writeFile(serverFolder.file("levels/castle.level"), text);
   Child server(
      plaxorExecutable(),
      {"-dedicated", "-hostaddr", "IP:127.0.0.1:0", "-master", master.address(), "-rootdatadir", serverFolder.path()},
      serverFolder.path(), {"ASAN_OPTIONS=detect_leaks=0"});
   const std::string address = waitForMatch(server, "Server listening on (IP:127\\.0\\.0\\.1:[0-9]+)");
   ASSERT_FALSE(address.empty()) << server.currentOut();
   auto logs = [&] {
      return server.currentOut() + readFile(serverFolder.file("plaxor.log")) +
         readFile(serverFolder.file("plaxor_server.log"));
   };
   EXPECT_TRUE(eventually([&] { return logs().find("[castle.level]") != std::string::npos; }, 20)) << logs();
   pauseMs(500);
   const std::string out = logs();
   EXPECT_EQ(out.find("level \"castle.level\""), std::string::npos) << "a level error:\n" << out;
   server.signal(SIGTERM);
   EXPECT_EQ(server.wait(20).exitCode, 0);
}
