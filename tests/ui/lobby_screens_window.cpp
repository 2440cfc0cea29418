// The lobby screens drawn in a real window (SDL and OpenGL on a virtual screen), read back and
// looked at: the lobby chat without a master (its red notice, the header, the lines and the
// players), the server browser's table with three servers and the chat below it, and the high
// scores in two columns (and the box shown while they are missing).
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "multiplayer/ClientGame.h"
#include "support/CanvasImage.h"
#include "support/TestWindow.h"
#include "support/VirtualScreen.h"
#include "ui/ChatUserInterface.h"
#include "ui/ClientScreens.h"
#include "ui/HighScoresUserInterface.h"
#include "ui/QueryServersUserInterface.h"

#include "RecordingBrowser.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Orv;
using TestSupport::CanvasImage;
using TestSupport::PixelBox;
using Wexor::Address;
using Wexor::Nonce;

namespace {

struct Screens {
   GameSettings settings;
   std::unique_ptr<ClientGame> game;
   std::unique_ptr<ClientScreens> screens;
   Screens()
   {
      settings.resolveSettings();
      game = std::make_unique<ClientGame>(Address("IP:127.0.0.1:0"), &settings);
      game->getLocalClientInfo()->setName(Wexor::StringTableEntry("Tester"));
      screens = std::make_unique<ClientScreens>(&settings, game.get());
      AbstractChat::resetChatState();
   }
   ~Screens()
   {
      screens.reset();
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
      AbstractChat::resetChatState();
   }
};

// A window on a virtual screen of its own, and the screens over a client game.
class LobbyScreensWindow : public testing::Test {
protected:
   void SetUp() override
   {
      if(!display.ok())
         GTEST_SKIP() << display.problem();
      window = std::make_unique<TestSupport::TestWindow>(0);
      ASSERT_TRUE(window->ok()) << window->problem();
   }
   /// The screen drawn, read back (saved under the name) and shown.
   CanvasImage frame(UserInterface *screen, const std::string &name)
   {
      window->clear();
      screen->render();
      CanvasImage image = CanvasImage::read();
      image.save(name);
      window->swap();
      return image;
   }

   TestSupport::VirtualScreen display{1024, 768};
   std::unique_ptr<TestSupport::TestWindow> window;
   Screens s;
};

}  // namespace

TEST_F(LobbyScreensWindow, TheChatWithoutAMaster)
{
   ChatUserInterface *chat = s.screens->getGlobalChat();
   chat->activate(false);
   chat->onPlayerJoinedChat("Bob");
   chat->addMessage("Bob", "anyone up for a game of Nexus tonight?", false, false, false);
   for(char c : std::string("hi"))
      chat->onKeyDown(KeyA, c);
   chat->onKeyDown(KeyEnter, 0);
   for(char c : std::string("typing"))
      chat->onKeyDown(KeyA, c);

   CanvasImage image = frame(chat, "lobby_chat_no_master");
   ASSERT_EQ(image.width, 800);
   // The header: the white title at the top, the green game-server line under it.
   const PixelBox title = image.boxOfColor(Colors::white, 40, PixelBox{0, 10, 799, 48});
   ASSERT_FALSE(title.empty());
   EXPECT_NEAR((title.left + title.right) / 2, 400, 4);
   EXPECT_FALSE(image.boxOfColor(Colors::green, 60, PixelBox{0, 48, 799, 72}).empty());
   // The red notice, two centred lines at 200 and 230.
   const PixelBox first = image.boxOfColor(Colors::red, 60, PixelBox{0, 195, 799, 224});
   const PixelBox second = image.boxOfColor(Colors::red, 60, PixelBox{0, 226, 799, 256});
   ASSERT_FALSE(first.empty());
   ASSERT_FALSE(second.empty());
   EXPECT_NEAR((first.left + first.right) / 2, 400, 4);
   EXPECT_NEAR((second.left + second.right) / 2, 400, 4);
   // Three chat lines from the top of the area (75): the join, Bob's line, the local "hi".
   for(int row = 0; row < 3; row++)
      EXPECT_GT(image.countDrawn(PixelBox{0, 75 + 17 * row, 799, 75 + 17 * row + 14}), 20) << row;
   EXPECT_TRUE(image.isBlank(PixelBox{0, 75 + 17 * 3 + 2, 799, 190})) << "nothing below the last line";
   // Bob's name in his colour (the palette's first), the typed line in white after the cyan "> ".
   EXPECT_FALSE(image.boxOfColor(AbstractChat::getPaletteColor(1), 40, PixelBox{0, 92, 200, 108}).empty());
   EXPECT_FALSE(image.boxOfColor(Colors::cyan, 40, PixelBox{10, 520, 40, 540}).empty()) << "the prompt";
   EXPECT_FALSE(image.boxOfColor(Colors::white, 40, PixelBox{40, 520, 200, 540}).empty()) << "the typed text";
   EXPECT_FALSE(image.boxOfColor(Colors::green, 60, PixelBox{0, 560, 799, 585}).empty()) << "the hint";
}

TEST_F(LobbyScreensWindow, TheBrowsersTable)
{
   UIManager &manager = s.screens->getUIManager();
   RecordingBrowser *browser = manager.makeScreen<RecordingBrowser>();
   browser->activate(false);
   const Address servers[3] = {Address("IP:10.0.0.3:28000"), Address("IP:10.0.0.1:28000"),
                               Address("IP:10.0.0.2:28001")};
   browser->gotServerListFromMaster({servers[0], servers[1], servers[2]});
   browser->idle(10);
   const char *names[3] = {"Gamma", "Alpha", "Beta"};
   for(const auto &send : std::vector<RecordingBrowser::Send>(browser->sends))
      for(int i = 0; i < 3; i++)
         if(!send.query && send.address == servers[i])
            browser->gotPingResponse(servers[i], send.nonce, 5);
   browser->idle(10);
   for(const auto &send : std::vector<RecordingBrowser::Send>(browser->sends))
      for(int i = 0; i < 3; i++)
         if(send.query && send.address == servers[i])
            browser->gotQueryResponse(servers[i], send.nonce, names[i], std::string(names[i]) + " -- a test server",
                                      U32(i), 8, 1, true, false, i == 1);
   AbstractChat::setPlayersInGlobalChat({"Bob", "Carol"});

   CanvasImage image = frame(browser, "lobby_browser_table");
   // The title band, dark green across the top.
   EXPECT_TRUE(image.isColorAt(5, 70, Color(0, 0.35f, 0)));
   EXPECT_TRUE(image.isColorAt(795, 5, Color(0, 0.35f, 0)));
   // The sort column's head filled dark yellow.
   EXPECT_TRUE(image.isColorAt(200, 88, Color(0.4f, 0.4f, 0), 12));
   // Three rows, sorted by name: each has its address in white in the last column; the fourth
   // row is empty. The selected (first) row has the highlight and its description below.
   for(int row = 0; row < 3; row++)
      EXPECT_GT(image.countDrawn(PixelBox{616, 101 + 18 * row, 799, 101 + 18 * row + 14}), 20) << row;
   EXPECT_TRUE(image.isBlank(PixelBox{3, 101 + 18 * 3 + 1, 390, 101 + 18 * 4 - 2}))
      << image.boundingBox(Colors::black, 8, PixelBox{3, 101 + 18 * 3 + 1, 390, 101 + 18 * 4 - 2});
   EXPECT_TRUE(image.isColorAt(2, 108, Color(0, 0, 0.4f), 12)) << "the highlight behind row 0";
   EXPECT_FALSE(image.boxOfColor(Colors::yellow, 40, PixelBox{0, 8 * 18 + 101, 799, 8 * 18 + 101 + 20}).empty())
      << "the description, yellow after the answer";
   // Pings of 0 ms in green; players: 0 of 8 (yellow) for Alpha... row order Alpha(1), Beta(2), Gamma(0).
   EXPECT_FALSE(image.boxOfColor(Colors::green, 60, PixelBox{449, 101, 489, 101 + 16}).empty());
   EXPECT_FALSE(image.boxOfColor(Colors::green, 60, PixelBox{493, 101, 520, 101 + 16}).empty())
      << "Alpha has a player: green";
   EXPECT_FALSE(image.boxOfColor(Colors::yellow, 40, PixelBox{493, 101 + 36, 520, 101 + 36 + 16}).empty())
      << "Gamma has none: yellow";
   // The chat part: the white divider and the players listed at the bottom.
   const int divider = browser->getDividerY();
   EXPECT_GT(image.countDrawn(PixelBox{100, divider, 700, divider}), 500) << "the divider";
   EXPECT_FALSE(image.boundingBox(Colors::black, 8, PixelBox{0, 578, 799, 595}).empty()) << "the players";
}

TEST_F(LobbyScreensWindow, HighScoresAndTheWaitingBox)
{
   HighScoresUserInterface *scores = s.screens->getHighScores();
   scores->activate(false);

   CanvasImage waiting = frame(scores, "lobby_high_scores_no_master");
   const PixelBox box = waiting.boundingBox();
   ASSERT_FALSE(box.empty());
   EXPECT_NEAR((box.left + box.right) / 2, 400, 4) << "a centred box";
   EXPECT_FALSE(waiting.boxOfColor(Colors::white, 40, box).empty()) << "its white texts";

   scores->setHighScores({"Official Wins Last Week", "Official Wins This Week, So Far", "Games Played Last Week"},
                         {"Ace", "Bishop", "Comet", "Dart", "Ember", "Flux", "Gale", "Halo", "Ion"},
                         {"42", "17", "9", "12", "8", "3", "120", "77", "5"});
   CanvasImage shown = frame(scores, "lobby_high_scores");
   const Color pink(1, 0.5f, 1);
   const auto placed = scores->layOutGroups();
   ASSERT_EQ(placed.size(), 3u);
   for(size_t g = 0; g < 3; g++) {
      SCOPED_TRACE(g);
      const PixelBox title =
         shown.boxOfColor(pink, 40, PixelBox{placed[g].x, placed[g].y, placed[g].x + 390, placed[g].y + 22});
      ASSERT_FALSE(title.empty());
      EXPECT_NEAR(title.left, placed[g].x, 3);
      // Three rows of names in yellow and scores in cyan.
      for(int row = 0; row < 3; row++) {
         const int y = placed[g].y + 30 + 21 * row;
         EXPECT_FALSE(shown.boxOfColor(Colors::yellow, 40, PixelBox{placed[g].x, y, placed[g].x + 390, y + 17}).empty())
            << row;
         EXPECT_FALSE(shown.boxOfColor(Colors::cyan, 40, PixelBox{placed[g].x, y, placed[g].x + 60, y + 17}).empty())
            << row;
      }
   }
   EXPECT_FALSE(shown.boxOfColor(Colors::green, 60, PixelBox{0, 12, 799, 50}).empty()) << "the title";
   EXPECT_FALSE(shown.boxOfColor(Color(0.8f, 0, 0), 40, PixelBox{0, 560, 799, 590}).empty()) << "the week line";
}
