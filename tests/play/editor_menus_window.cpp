// A level maker at the real client, in the level editor's menus: Esc opens the editor menu, its
// MANAGE TEAMS opens the team screen, where [Alt]+3 makes three teams and a name is edited; Esc
// applies them; F3 opens the game parameters, where the level's name is typed; the help key opens
// the editor's help pages; QUIT asks "SAVE YOUR EDITS?" and N goes to the main menu without
// writing the level; the program ends with status 0. Screenshots editor_menus_play_*.png.
#include "support/PlayerSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>

using namespace TestSupport;

namespace {

bool exists(const std::string &path)
{
   struct stat st;
   return stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(EditorMenusPlay, TeamsParametersHelpAndQuitWithoutSaving)
{
   PlayerSession player;
   if(!player.canRun())
      GTEST_SKIP() << player.problem();
   // A master that answers, on this machine (one that never does says so in a box after a
   // while, which takes the next key).
   MasterStandIn master(player.folder().path());
   ASSERT_FALSE(master.address().empty()) << master.output();
   player.writeKnownPlayerSettings("Maker");
   mkdir(player.file("levels").c_str(), 0755);
   ASSERT_TRUE(player.start({"-master", master.address(), "-rootdatadir", player.folder().path()})) << player.problem();

   ASSERT_TRUE(player.keys({"e"}, 600));
   ASSERT_TRUE(player.type("fort"));
   ASSERT_TRUE(player.keys({"Return"}, 800));
   // The editor takes keys once it is up (before, they go to the name prompt, where Esc leaves
   // for the main menu): its dock of templates along the right edge shows it is.
   auto showsDock = [](const CanvasImage &i) {
      int lit = 0;
      for(int y = 20; y < std::min(i.height, 510); y++)
         for(int x = std::max(0, i.width - 70); x < i.width - 5; x++) {
            const Rgb c = i.at(x, y);
            lit += c.r > 60 || c.g > 60 || c.b > 60;
         }
      return lit > 200;
   };
   ASSERT_TRUE(showsDock(player.captureWhen("editor_menus_play_editor", showsDock))) << player.log();

   // Esc: the editor menu.
   ASSERT_TRUE(player.keys({"Escape"}, 500));
   const int centre = 400;
   CanvasImage menu = player.captureWhen(
      "editor_menus_play_menu", [&](const CanvasImage &i) { return showsCenteredText(i, "EDITOR MENU", 30, centre); });
   ASSERT_EQ(menu.width, 800) << player.log();
   EXPECT_TRUE(showsCenteredText(menu, "EDITOR MENU", 30, centre)) << player.log();
   EXPECT_TRUE(showsCenteredText(menu, "RETURN TO EDITOR >", 23, centre, Orv::Colors::yellow));

   // M: the team screen; [Alt]+3, then the second team renamed.
   ASSERT_TRUE(player.keys({"m"}, 500));
   ASSERT_TRUE(player.keys({"alt+3"}, 300));
   ASSERT_TRUE(player.keys({"Down", "Return", "BackSpace", "BackSpace", "BackSpace"}, 200));
   ASSERT_TRUE(player.type("Rust"));
   ASSERT_TRUE(player.keys({"Return"}, 300));
   CanvasImage teams = player.captureWhen("editor_menus_play_teams", [&](const CanvasImage &i) {
      return showsCenteredText(i, "Team 2: Rust  (100, 0, 0)", 19, centre, Orv::Colors::red);
   });
   EXPECT_TRUE(showsCenteredText(teams, "Configure Teams", 30, centre));
   EXPECT_TRUE(showsCenteredText(teams, "Team 1: Blue  (0, 0, 100)", 19, centre, Orv::Colors::blue));
   EXPECT_TRUE(showsCenteredText(teams, "Team 2: Rust  (100, 0, 0)", 19, centre, Orv::Colors::red));
   EXPECT_TRUE(showsCenteredText(teams, "Team 3: Yellow  (100, 100, 0)", 19, centre, Orv::Colors::yellow));
   ASSERT_TRUE(player.keys({"Escape"}, 500));  // applied; back in the editor menu
   ASSERT_TRUE(player.keys({"Escape"}, 500));  // the editor

   // F3 in the editor: the game parameters; the level's name typed in.
   ASSERT_TRUE(player.keys({"F3"}, 500));
   ASSERT_TRUE(player.keys({"Down", "Down"}, 200));
   ASSERT_TRUE(player.type("Fort"));
   CanvasImage params = player.captureWhen("editor_menus_play_parameters", [&](const CanvasImage &i) {
      return showsCenteredText(i, "Game Parameters Menu", 30, centre);
   });
   EXPECT_TRUE(showsCenteredText(params, "Game Parameters Menu", 30, centre));
   ASSERT_TRUE(player.keys({"Escape"}, 500));

   // The help key (F1): the editor's first help page.
   ASSERT_TRUE(player.keys({"F1"}, 500));
   auto showsSpecialKeys = [&](const CanvasImage &i) {
      return findCenteredText(i, "These special keys are also usually active:", 20, centre, nullptr,
                              Orv::Colors::yellow) > 0.9;
   };
   CanvasImage help = player.captureWhen("editor_menus_play_help", showsSpecialKeys);
   EXPECT_GT(
      findCenteredText(help, "These special keys are also usually active:", 20, centre, nullptr, Orv::Colors::yellow),
      0.9);
   ASSERT_TRUE(player.keys({"Escape"}, 500));

   // QUIT with the edits: the question, then N.
   ASSERT_TRUE(player.keys({"Escape"}, 500));
   player.captureWhen("editor_menus_play_menu_again",
                      [&](const CanvasImage &i) { return showsCenteredText(i, "EDITOR MENU", 30, centre); });
   ASSERT_TRUE(player.keys({"q"}, 500));
   CanvasImage question = player.captureWhen("editor_menus_play_quit_question", [&](const CanvasImage &i) {
      return showsCenteredText(i, "SAVE YOUR EDITS?", 30, centre);
   });
   EXPECT_TRUE(showsCenteredText(question, "SAVE YOUR EDITS?", 30, centre)) << "the question's title";
   ASSERT_TRUE(player.keys({"n"}, 800));
   auto showsMainMenu = [&](const CanvasImage &i) {
      return showsCenteredText(i, "LEVEL EDITOR >", 23, centre, Orv::Colors::yellow);
   };
   CanvasImage main = player.captureWhen("editor_menus_play_main_menu", showsMainMenu);
   EXPECT_TRUE(showsMainMenu(main));
   EXPECT_FALSE(exists(player.file("levels/fort.level"))) << "N writes nothing";
   EXPECT_TRUE(exists(player.file("levels/auto.save")));
   const std::string autoSaved = readFile(player.file("levels/auto.save"));
   EXPECT_NE(autoSaved.find("Team Rust "), std::string::npos) << autoSaved;

   ASSERT_TRUE(player.keys({"q"}));
   ChildResult end = player.waitForExit();
   EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
}
