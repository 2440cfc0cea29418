// The in-game screen drawn in a real window (Mesa's software renderer under a virtual X screen),
// for players joined over UDP on 127.0.0.1 to a server game: the message areas, the chat line,
// the level information, the clock and the scoreboard land where a player looks for them, in
// their colours. The screenshots are in the test output folder.
#include "GameScreenWindow.h"
#include "InGameScreens.h"

#include "client/gfx/ScreenInfo.h"
#include "core/GameSettings.h"
#include "core/KeyBindings.h"
#include "core/Team.h"
#include "multiplayer/ClientInfo.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace TestSupport;

namespace {

const char *const TwoTeams = "GameType 10 8\nLevelName Window Level\nLevelDescription Two teams\n"
                             "Team Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 1 1\nSpawn 1 9 9\n";

}  // namespace

TEST(GameScreenWindow, MessagesChatLineAndLevelInformation)
{
   OPEN_WINDOW();
   InGameHost host({}, {{"a.level", TwoTeams}});
   ScreenedClient *ann = host.play("Ann");
   ann->ui->activate(false);
   host.settle();

   // The level's information is shown as the level arrives (it fades within 6 s).
   CanvasImage start = frame(window, ann->ui, "game_screen_level_info");
   const std::string press = "Press [" + ann->ui->getMissionKeyName() + "] to see this information again";
   EXPECT_EQ(press, "Press [F2] to see this information again");
   PixelBox pressBox = start.boxOfColor(Colors::green, 8, PixelBox{0, 480, 799, 520});
   ASSERT_FALSE(pressBox.empty());
   EXPECT_NEAR(pressBox.width(), UserInterface::getStringWidth(20, press.c_str()), 6);
   EXPECT_NEAR((pressBox.left + pressBox.right) / 2, 400, 3) << "centred";
   EXPECT_FALSE(start.boxOfColor(Colors::yellow, 8, PixelBox{0, 230, 799, 270}).empty()) << "Score to Win";

   // After the level information: a red refusal, a green confirmation, and a chat line.
   for(int i = 0; i < 70; i++)
      ann->ui->idle(100);
   ann->ui->displayMessagef("%s", "!!! Refused in red");
   ann->ui->displayConfirmationf("%s", "Confirmed in green");
   ann->ui->displayChatMessage(Colors::yellow, "Ann: chat in yellow");
   ann->ui->onKeyDown(bound(ann, BoundAction::TeamChat), 0);
   ann->type("hello team");
   CanvasImage image = frame(window, ann->ui, "game_screen_messages_and_chat_line");

   // The older message above the newer one, both at the left margin below the loadout boxes.
   PixelBox red = image.boxOfColor(Colors::red, 8, PixelBox{0, 30, 799, 160});
   PixelBox green = image.boxOfColor(Color(0.6f, 1, 0.8f), 8, PixelBox{0, 30, 799, 160});
   ASSERT_FALSE(red.empty());
   ASSERT_FALSE(green.empty());
   EXPECT_LT(red.bottom, green.top);
   EXPECT_NEAR(red.left, UserInterface::horizMargin, 3);
   EXPECT_GE(red.top, UserInterface::vertMargin + 26);
   // The chat line above the chat entry box, the box in the team's green at y 535..557.
   PixelBox chat = image.boxOfColor(Colors::yellow, 8, PixelBox{0, 400, 799, 530});
   ASSERT_FALSE(chat.empty());
   EXPECT_LE(chat.bottom, 516);
   PixelBox entry = image.boxOfColor(Colors::green, 8, PixelBox{0, 530, 799, 560});
   ASSERT_FALSE(entry.empty());
   EXPECT_GT(entry.left, UserInterface::horizMargin) << "the prompt starts inside the box";
   EXPECT_LT(entry.left, UserInterface::horizMargin + 15);
   EXPECT_FALSE(image.isBlank(PixelBox{20, 536, 400, 556})) << "prompt and typed text";
   // The clock at the bottom right: white "mm:ss" and the cyan [type/score].
   EXPECT_FALSE(image.boxOfColor(Colors::cyan, 8, PixelBox{600, 560, 799, 599}).empty());
   EXPECT_FALSE(image.boxOfColor(Colors::white, 8, PixelBox{700, 560, 799, 599}).empty());
}

TEST(GameScreenWindow, TheScoreboardShowsEveryTeamAndPlayer)
{
   OPEN_WINDOW();
   InGameHost host({}, {{"a.level", TwoTeams}});
   ScreenedClient *ann = host.play("Ann");
   host.play("Bob");
   host.play("Cleo");
   ann->ui->activate(false);
   ASSERT_TRUE(host.games->pump([&] { return ann->game()->getClientCount() == 3; }));
   for(int i = 0; i < 70; i++)
      ann->ui->idle(100);

   ann->ui->onKeyDown(bound(ann, BoundAction::ShowScoreboard), 0);
   ASSERT_TRUE(ann->ui->isShowingScoreboard());
   host.settle();
   CanvasImage image = frame(window, ann->ui, "game_screen_scoreboard");

   // Two panels side by side, blue on the left and red on the right, at alpha 0.6 over black.
   const PixelBox below{0, 60, 799, 599};  // under the loadout boxes
   PixelBox blue = image.boxOfColor(Color(0, 0, 0.6f), 12, below);
   PixelBox red = image.boxOfColor(Color(0.6f, 0, 0), 12, below);
   ASSERT_FALSE(blue.empty());
   ASSERT_FALSE(red.empty());
   EXPECT_NEAR(blue.left, 10, 2);
   EXPECT_NEAR(red.left, 10 + (800 - 30) / 2, 2);
   EXPECT_NEAR(blue.top, red.top, 1) << "one panel row";
   // Every panel holds its team's players in white, and the team name at size 30.
   for(const PixelBox &panel : {blue, red}) {
      SCOPED_TRACE(panel.left);
      EXPECT_FALSE(image.boxOfColor(Colors::white, 30, PixelBox{panel.left, panel.top, panel.right, panel.top + 39}).empty());
      EXPECT_FALSE(image.boxOfColor(Colors::white, 30, PixelBox{panel.left, panel.top + 41, panel.right, panel.bottom}).empty());
   }

   // Released, the scoreboard goes.
   ann->ui->onKeyUp(bound(ann, BoundAction::ShowScoreboard));
   CanvasImage after = frame(window, ann->ui, "game_screen_scoreboard_closed");
   EXPECT_TRUE(after.boxOfColor(Color(0, 0, 0.6f), 12, below).empty());
}

TEST(GameScreenWindow, ShutdownNoticeAndItsCancellation)
{
   OPEN_WINDOW();
   InGameHost host({"-adminpassword", "pw"}, {{"a.level", TwoTeams}});
   ScreenedClient *ann = host.play("Ann");
   ann->ui->activate(false);
   for(int i = 0; i < 70; i++)
      ann->ui->idle(100);
   ann->ui->runCommand("/password pw");
   ASSERT_TRUE(host.games->pump([&] { return ann->game()->getLocalClientInfo()->isAdmin(); }));
   ann->ui->runCommand("/shutdown 30 maintenance");
   ASSERT_TRUE(host.games->pump([&] { return ann->ui->getShutdownState() == ShutdownState::ShuttingDown; }));
   CanvasImage notice = frame(window, ann->ui, "game_screen_shutdown_notice");
   // A dark red box outlined in white in the middle of the screen.
   PixelBox box = notice.boxOfColor(Color(0.3f, 0, 0), 40, PixelBox{100, 100, 700, 500});
   ASSERT_FALSE(box.empty());
   EXPECT_NEAR((box.left + box.right) / 2, 400, 4);

   ann->ui->onKeyDown(KeyEscape, 0);
   EXPECT_EQ(ann->ui->getShutdownState(), ShutdownState::Canceled);
   CanvasImage canceled = frame(window, ann->ui, "game_screen_shutdown_canceled");
   EXPECT_FALSE(canceled.boxOfColor(Color(0.3f, 0, 0), 40, PixelBox{100, 100, 700, 500}).empty());
   ann->ui->onKeyDown(KeyEscape, 0);
   CanvasImage dismissed = frame(window, ann->ui, "game_screen_shutdown_dismissed");
   EXPECT_TRUE(dismissed.boxOfColor(Color(0.3f, 0, 0), 40, PixelBox{100, 100, 700, 500}).empty());
}
