// The helper menus drawn in a real window (Mesa's software renderer under a virtual X screen),
// opened by a player's keys on a client joined over UDP on 127.0.0.1: the quick-chat menu with
// its groups in their team and global colours, a group's messages, the misconfigured list's
// warning, the loadout menu with a picked module, the Engineer's menu and the marker on the wall,
// and the team shuffle's panels. The screenshots are in the test output folder.
#include "GameScreenWindow.h"
#include "HelperMenuScenes.h"

#include "client/game/TeamShuffleHelper.h"
#include "core/IniSettings.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace TestSupport;

namespace {

const char *const TwoTeams =
   "GameType 10 8\nLevelName Helpers\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 1 1\nSpawn 1 9 9\n";
const Color Grey(0.9f, 0.9f, 0.9f);
const Color Pink(1, 0.5f, 0.5f);

/// The band of one menu row (rows from y 205, 22 apart) right of x.
PixelBox row(int index, int left = 15, int right = 420)
{
   const int top = 205 + 22 * index;
   return PixelBox{left, top - 2, right, top + 17};
}

/// Past the level information that covers the middle of the screen at first.
void pastLevelInfo(ScreenedClient *player)
{
   player->ui->activate(false);
   for(int i = 0; i < 70; i++)
      player->ui->idle(100);
}

}  // namespace

TEST(HelperMenusWindow, QuickChatAndLoadoutMenus)
{
   OPEN_WINDOW();
   DefaultQuickChat defaults;
   InGameHost host({}, {{"a.level", TwoTeams}});
   ScreenedClient *ann = host.play("Ann");
   host.settle();
   pastLevelInfo(ann);

   press(ann, bound(ann, BoundAction::QuickChat));
   CanvasImage root = frame(window, ann->ui, "helper_quick_chat_root");
   PixelBox title = root.boxOfColor(Colors::red, 8, PixelBox{0, 175, 400, 199});
   ASSERT_FALSE(title.empty()) << "the red title";
   EXPECT_NEAR(title.left, 15, 3);
   EXPECT_NEAR(title.width(), UserInterface::getStringWidth(15, "QuickChat menu"), 6);
   // Global, Defense, Flag, Incoming Enemies - Direction, Quick, Reponses, Taunts: the global
   // groups grey, the team groups green, each with its key in brackets at the left.
   const bool team[] = {false, true, true, true, true, true, false};
   for(int i = 0; i < 7; i++) {
      SCOPED_TRACE("row " + std::to_string(i));
      const Color &color = team[i] ? Colors::green : Grey;
      const Color &other = team[i] ? Grey : Colors::green;
      PixelBox text = root.boxOfColor(color, 12, row(i));
      ASSERT_FALSE(text.empty());
      EXPECT_LE(text.left, 15 + 30 - 10 + 3) << "the key glyph";
      EXPECT_TRUE(root.boxOfColor(other, 12, row(i)).empty());
   }
   EXPECT_FALSE(root.boxOfColor(Colors::green, 12, row(7, 30, 130)).empty()) << "the legend's Team Message";
   EXPECT_FALSE(root.boxOfColor(Grey, 12, row(7, 130, 300)).empty()) << "and Global Message";
   EXPECT_FALSE(root.boxOfColor(Colors::red, 8, PixelBox{15, 205 + 22 * 7 + 18, 300, 205 + 22 * 7 + 34}).empty())
      << "the cancel footer";

   // Taunts: seven global messages.
   press(ann, KeyT);
   CanvasImage taunts = frame(window, ann->ui, "helper_quick_chat_taunts");
   for(int i = 0; i < 7; i++)
      EXPECT_FALSE(taunts.boxOfColor(Grey, 12, row(i)).empty()) << "message " << i;
   EXPECT_TRUE(taunts.boxOfColor(Grey, 12, row(7, 15, 110)).empty()) << "no eighth message, the legend below";
   press(ann, KeyEscape);

   // No list at all: the warning, centred, and nothing else of the menu.
   quickChatEntries.clear();
   press(ann, bound(ann, BoundAction::QuickChat));
   CanvasImage broken = frame(window, ann->ui, "helper_quick_chat_misconfigured");
   PixelBox warning = broken.boxOfColor(Pink, 12, PixelBox{0, 175, 799, 199});
   ASSERT_FALSE(warning.empty());
   EXPECT_NEAR((warning.left + warning.right) / 2, 400, 4);
   EXPECT_TRUE(broken.boxOfColor(Colors::red, 8, PixelBox{0, 175, 400, 199}).empty()) << "no title";
   press(ann, KeyEscape);

   // The loadout menu: six modules without the Engineer; a picked one turns red.
   press(ann, bound(ann, BoundAction::ShowLoadoutMenu));
   press(ann, Key2);
   CanvasImage loadout = frame(window, ann->ui, "helper_loadout_modules");
   const Color picked(1, 0.1f, 0.1f), offered(0.1f, 1, 0.1f);
   EXPECT_FALSE(loadout.boxOfColor(Colors::red, 8, PixelBox{0, 175, 400, 199}).empty()) << "the title";
   for(int i = 0; i < 6; i++) {
      SCOPED_TRACE("module " + std::to_string(i));
      EXPECT_FALSE(loadout.boxOfColor(i == 1 ? picked : offered, 30, row(i, 60)).empty());
      EXPECT_FALSE(loadout.boxOfColor(Colors::white, 12, row(i, 15, 60)).empty()) << "its key";
   }
   EXPECT_TRUE(loadout.boxOfColor(offered, 30, row(6, 60)).empty()) << "no seventh module";
   EXPECT_FALSE(loadout.boxOfColor(Color(0.2f, 0.8f, 0.8f), 20, row(5, 120, 799)).empty()) << "Armor's help";
}

TEST(HelperMenusWindow, EngineerMenuAndItsMarkerOnTheWall)
{
   OPEN_WINDOW();
   Workshop w;
   pastLevelInfo(w.ann);
   press(w.ann, w.moduleKey());
   CanvasImage choosing = frame(window, w.ann->ui, "helper_engineer_choosing");
   EXPECT_FALSE(choosing.boxOfColor(Colors::red, 8, PixelBox{0, 175, 400, 199}).empty()) << "the title";
   for(int i = 0; i < 2; i++)
      EXPECT_FALSE(choosing.boxOfColor(Color(0.1f, 1, 0.1f), 30, row(i, 60)).empty()) << "item " << i;

   press(w.ann, Key1);
   CanvasImage placing = frame(window, w.ann->ui, "helper_engineer_placing");
   EXPECT_FALSE(placing.boxOfColor(Colors::green, 8, PixelBox{15, 178, 400, 198}).empty()) << "Placing Turret.";
   EXPECT_FALSE(placing.boxOfColor(Colors::green, 8, PixelBox{15, 200, 700, 220}).empty()) << "Aim at a spot";
   // The ship is drawn in the middle; the wall's face is 50 units to its right: the marker is a
   // green square there.
   PixelBox marker = placing.boxOfColor(Colors::green, 8, PixelBox{410, 250, 560, 350});
   ASSERT_FALSE(marker.empty());
   EXPECT_NEAR((marker.top + marker.bottom) / 2, 300, 4);
   EXPECT_GT(marker.left, 420);
}

TEST(HelperMenusWindow, TeamShufflePanels)
{
   OPEN_WINDOW();
   InGameHost host({}, {{"a.level", TwoTeams}});
   ScreenedClient *ann = host.play("Ann");
   host.play("Bob");
   host.play("Cleo");
   ASSERT_TRUE(host.games->pump([&] { return ann->game()->getClientCount() == 3; }));
   pastLevelInfo(ann);
   ann->ui->switchMode(HelperMode::TeamShuffleMode);
   TeamShuffleHelper *menu = ann->ui->getTeamShuffleHelper();
   CanvasImage image = frame(window, ann->ui, "helper_team_shuffle");

   // Blue's panel left of Red's, filled with a fifth of the team colour, the names in white.
   PixelBox blue = image.boxOfColor(Color(0, 0, 0.2f), 6, PixelBox{0, 60, 799, 500});
   PixelBox red = image.boxOfColor(Color(0.2f, 0, 0), 6, PixelBox{0, 60, 799, 500});
   ASSERT_FALSE(blue.empty());
   ASSERT_FALSE(red.empty());
   EXPECT_LT(blue.right, red.left);
   EXPECT_NEAR(blue.top, red.top, 1);
   EXPECT_NEAR(blue.left, menu->getLeftX(), 2);
   EXPECT_NEAR(blue.height(), menu->getPanelHeight(), 3);
   for(size_t t = 0; t < 2; t++) {
      const PixelBox &panel = t == 0 ? blue : red;
      SCOPED_TRACE("team " + std::to_string(t));
      for(size_t k = 0; k < 2; k++) {
         const int y = panel.top + int(26.4 * double(k + 1) + 13);
         const bool named = k < menu->getProposal()[t].size();
         EXPECT_EQ(!image.boxOfColor(Colors::white, 30, PixelBox{panel.left + 10, y, panel.right - 10, y + 20}).empty(),
                   named)
            << "member " << k;
      }
   }
   EXPECT_FALSE(image.boxOfColor(Colors::green, 8, PixelBox{0, 515, 799, 545}).empty()) << "the key line";
}

// With a controller and ShowKeyboardKeysInStickMode off, entries without a button are left out
// (the Incoming group here) and each row shows its button's glyph instead of a key; the footer
// names the Back button.
TEST(HelperMenusWindow, QuickChatWithAController)
{
   OPEN_WINDOW();
   DefaultQuickChat defaults;
   InGameHost host({}, {{"a.level", TwoTeams}});
   ScreenedClient *ann = host.play("Ann");
   host.settle();
   pastLevelInfo(ann);
   ann->client->settings.getIniSettings()->showKeyboardKeysInStickMode = false;
   ann->client->settings.getKeyBindings()->inputMode = InputModeJoystick;

   ann->ui->switchMode(HelperMode::QuickChatMode);
   CanvasImage image = frame(window, ann->ui, "helper_quick_chat_controller");
   // Global, Defense, Flag, Quick, Reponses, Taunts; then the legend.
   const bool team[] = {false, true, true, true, true, false};
   for(int i = 0; i < 6; i++) {
      SCOPED_TRACE("row " + std::to_string(i));
      EXPECT_FALSE(image.boxOfColor(team[i] ? Colors::green : Grey, 12, row(i, 60)).empty());
      EXPECT_FALSE(image.isBlank(row(i, 15, 50))) << "the button's glyph";
   }
   EXPECT_FALSE(image.boxOfColor(Colors::green, 12, row(6, 30, 130)).empty()) << "the legend one row up";
   EXPECT_FALSE(image.boxOfColor(Colors::red, 8, row(7, 15, 300)).empty()) << "the footer one row up";
   ann->client->settings.getKeyBindings()->inputMode = InputModeKeyboard;
}
