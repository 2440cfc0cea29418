// The lobby chat: the ring of lines shared by every chat view, the sender colours, joins and
// leaves with their sounds, muted senders, typing without a master, the screen's keys, and a line
// relayed by the stand-in master from one client game to another over loopback.
#include "client/screen/UIManager.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameScreenSink.h"
#include "multiplayer/MasterServerConnection.h"
#include "net/platform/Platform.h"
#include "support/ChildProcess.h"
#include "support/RecordingDrawBackend.h"
#include "support/RecordingSoundSink.h"
#include "ui/ChatUserInterface.h"
#include "ui/ClientScreens.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Orv;
using Wexor::Address;

namespace {

// A client game (on a free loopback port, never connected) with the chat screen over it.
struct ChatFixture {
   GameSettings settings;
   std::unique_ptr<ClientGame> game;
   std::unique_ptr<UIManager> manager;
   TestSupport::RecordingSoundSink sounds;
   ChatUserInterface *chat = nullptr;

   ChatFixture()
   {
      settings.resolveSettings();
      game = std::make_unique<ClientGame>(Address("IP:127.0.0.1:0"), &settings);
      game->getLocalClientInfo()->setName(Wexor::StringTableEntry("Me"));
      game->setSoundSink(&sounds);
      manager = std::make_unique<UIManager>(&settings, game.get());
      chat = manager->getScreen<ChatUserInterface>();
      AbstractChat::resetChatState();
   }
   ~ChatFixture()
   {
      game->setSoundSink(nullptr);
      manager.reset();
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
      AbstractChat::resetChatState();
   }
   ChatMessage newest() const { return AbstractChat::getMessage(AbstractChat::getMessageCount() - 1); }
   void type(const std::string &text)
   {
      for(char c : text)
         chat->onKeyDown(KeyA, c);  // the code does not matter for a typed character
   }
};

bool sameColor(const Color &a, const Color &b)
{
   return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f;
}

}  // namespace

TEST(LobbyChat, TheRingKeepsTheLastEightyLines)
{
   ChatFixture f;
   for(int i = 1; i <= 81; i++)
      f.chat->addMessage("Ann", "line " + std::to_string(i), false, false, false);
   EXPECT_EQ(AbstractChat::getMessageCount(), 81u);
   EXPECT_EQ(AbstractChat::getMessage(80).message, "line 81") << "the newest is at the count minus one";
   EXPECT_EQ(AbstractChat::getMessage(0).message, "line 81") << "it took slot 0, the first line's";
   EXPECT_EQ(AbstractChat::getMessage(1).message, "line 2");
   EXPECT_EQ(AbstractChat::getMessage(79).message, "line 80");
   EXPECT_EQ(f.newest().from, "Ann");
   EXPECT_EQ(f.newest().time.size(), 5u) << "HH:MM";

   // A screen drawing 30 lines of a full ring, and one drawing more lines than exist.
   TestSupport::RecordingDrawBackend rec;
   f.chat->renderMessages(75, 30);
   EXPECT_FALSE(rec.primitives.empty());
   AbstractChat::resetChatState();
   f.chat->addMessage("Ann", "only line", false, false, false);
   rec.primitives.clear();
   f.chat->renderMessages(75, 30);
   auto [lo, hi] = rec.placedBounds();
   EXPECT_GE(lo.y, 75.0f) << "a short block starts at the top of the area";
   EXPECT_LE(hi.y, 75.0f + 17 + 2);
}

TEST(LobbyChat, SendersGetThePaletteInTurn)
{
   ChatFixture f;
   // The palette's order: 1 .. 18, then 0, then 1 again.
   const U32 expected[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 1};
   for(int i = 0; i < 20; i++) {
      SCOPED_TRACE(i);
      const std::string sender = "Sender" + std::to_string(i);
      f.chat->addMessage(sender, "hello", false, false, false);
      EXPECT_TRUE(sameColor(f.newest().color, AbstractChat::getPaletteColor(expected[i])));
   }
   // A sender keeps its colour; the local player's lines are white.
   f.chat->addMessage("Sender3", "again", false, false, false);
   EXPECT_TRUE(sameColor(f.newest().color, AbstractChat::getPaletteColor(4)));
   f.chat->addMessage("Me", "mine", false, false, true);
   EXPECT_TRUE(sameColor(f.newest().color, Colors::white));
   EXPECT_TRUE(sameColor(AbstractChat::getPaletteColor(0), Color(0.55f, 0.55f, 0)));
   EXPECT_TRUE(sameColor(AbstractChat::getPaletteColor(18), Color(0.48f, 0.41f, 0.93f)));
}

TEST(LobbyChat, JoinsAndLeavesAreAnnouncedWithTheirSounds)
{
   ChatFixture f;
   f.settings.getIniSettings()->effectsVolume = 0.5f;
   f.chat->onPlayerLeftChat("Bob");
   EXPECT_EQ(AbstractChat::getMessageCount(), 0u) << "a leave without a join shows nothing";
   EXPECT_TRUE(f.sounds.log().calls.empty()) << "and plays nothing";

   f.chat->onPlayerJoinedChat("Bob");
   f.chat->onPlayerJoinedChat("Carol");
   ASSERT_EQ(AbstractChat::getMessageCount(), 2u);
   EXPECT_EQ(AbstractChat::getMessage(0).message, "----- Player Bob joined the conversation -----");
   EXPECT_TRUE(AbstractChat::getMessage(0).isSystem);
   EXPECT_TRUE(sameColor(AbstractChat::getMessage(0).color, Colors::white));
   EXPECT_EQ(AbstractChat::getPlayersInGlobalChat(), (std::vector<std::string>{"Bob", "Carol"}));

   f.chat->onPlayerLeftChat("Bob");
   EXPECT_EQ(f.newest().message, "----- Player Bob left the conversation -----");
   EXPECT_EQ(AbstractChat::getPlayersInGlobalChat(), std::vector<std::string>{"Carol"});
   EXPECT_EQ(f.sounds.log().calls,
             (std::vector<std::string>{"sound 2 gain 0.5", "sound 2 gain 0.5", "sound 3 gain 0.5"}));
}

namespace {

struct ChatLines : GameScreenSink {
   std::vector<std::string> lines;
   void displayChatMessage(const Color &, const std::string &text) override { lines.push_back(text); }
};

}  // namespace

// A private line from elsewhere is also announced on the in-game screen, with the key that opens
// the lobby chat; not while the server browser, which shows the chat itself, is current.
TEST(LobbyChat, PrivateLinesAreAnnouncedInTheGame)
{
   ChatFixture f;
   ChatLines game;
   f.game->setGameScreen(&game);
   const std::string key = getInputCodeName(UserInterface::getInputCode(&f.settings, BoundAction::OutOfGameChat));
   f.chat->addMessage("Ann", "psst", true, false, false);
   EXPECT_EQ(game.lines,
             (std::vector<std::string>{"Private message from Ann: Press [" + key + "] to enter chat mode", "> psst"}));
   EXPECT_TRUE(f.newest().isPrivate);
   f.chat->addMessage("Ann", "public", false, false, false);
   f.chat->addMessage("Me", "to Ann", true, false, true);
   EXPECT_EQ(game.lines.size(), 2u) << "public and own lines are not announced";

   UserInterface *browser = f.manager->makeScreen<UserInterface>();
   browser->setScreenId(ScreenId::QueryServersScreen);
   browser->activate(false);
   f.chat->addMessage("Ann", "again", true, false, false);
   EXPECT_EQ(game.lines.size(), 2u);
   f.game->setGameScreen(nullptr);
}

TEST(LobbyChat, SuspendedScreenTitles)
{
   ChatFixture f;
   SuspendedUserInterface *suspended = f.manager->getScreen<SuspendedUserInterface>();
   EXPECT_EQ(suspended->getScreenId(), ScreenId::SuspendedScreen);
   TestSupport::RecordingDrawBackend rec;
   suspended->renderHeader();  // not suspended: the red "restarted" title
   bool red = false;
   for(const auto &p : rec.primitives)
      red = red || sameColor(p.color, Colors::red);
   EXPECT_TRUE(red);
}

TEST(LobbyChat, MutedSendersAreDropped)
{
   ChatFixture f;
   f.game->addToMuteList("Troll");
   f.chat->addMessage("Troll", "spam", false, false, false);
   f.chat->addMessage("Friend", "hi", false, false, false);
   ASSERT_EQ(AbstractChat::getMessageCount(), 1u);
   EXPECT_EQ(f.newest().from, "Friend");
}

// Without any master connection a typed line stays on this screen: white, from the local player,
// sent nowhere; the screen says the lines cannot be relayed.
TEST(LobbyChat, TypingWithoutAMaster)
{
   ChatFixture f;
   f.chat->activate(false);
   ASSERT_EQ(f.game->getConnectionToMaster(), nullptr);
   f.chat->onKeyDown(KeyEnter, 0);
   EXPECT_EQ(AbstractChat::getMessageCount(), 0u) << "an empty line adds nothing";

   f.type("hix");
   f.chat->onKeyDown(KeyBackspace, 0);
   EXPECT_EQ(f.chat->getChatLine().getString(), "hi");
   f.chat->onKeyDown(KeyEnter, 0);
   ASSERT_EQ(AbstractChat::getMessageCount(), 1u);
   EXPECT_EQ(f.newest().message, "hi");
   EXPECT_EQ(f.newest().from, "Me");
   EXPECT_FALSE(f.newest().isSystem);
   EXPECT_TRUE(sameColor(f.newest().color, Colors::white));
   EXPECT_TRUE(f.chat->getChatLine().empty());
   EXPECT_EQ(f.chat->getServerStatusText(), "Not currently connected to any game server");
}

// Esc, or the chat key again, returns to the screen the chat was opened from.
TEST(LobbyChat, EscapeReturnsToTheScreenBelow)
{
   ChatFixture f;
   UserInterface *below = f.manager->makeScreen<UserInterface>();
   below->activate(false);
   const InputCode chatKey = UserInterface::getInputCode(&f.settings, BoundAction::OutOfGameChat);
   for(InputCode key : {KeyEscape, chatKey}) {
      SCOPED_TRACE(key);
      f.chat->activate(true);
      ASSERT_EQ(UserInterface::current, f.chat);
      EXPECT_TRUE(f.chat->getRenderUnderlying());
      EXPECT_TRUE(UserInterface::shipInputBlocked);
      EXPECT_TRUE(f.chat->onKeyDown(key, 0));
      EXPECT_EQ(UserInterface::current, below);
   }
}

namespace {

// A client game that talks to the stand-in master, with the program's screens attached.
struct MasterClient {
   GameSettings settings;
   std::unique_ptr<ClientGame> game;
   std::unique_ptr<ClientScreens> screens;

   MasterClient(const std::string &name, const Address &master)
   {
      settings.resolveSettings();
      settings.setMasterServerList({master.toString()});
      settings.setPlayerName(name, true);
      game = std::make_unique<ClientGame>(Address("IP:127.0.0.1:0"), &settings);
      game->getLocalClientInfo()->setName(Wexor::StringTableEntry(name.c_str()));
      game->getClientId()->generate();
      screens = std::make_unique<ClientScreens>(&settings, game.get());
      game->setLobbyListener(screens.get());
      game->setReadyToConnectToMaster(true);
   }
   ~MasterClient()
   {
      game->setLobbyListener(nullptr);
      screens.reset();
      game.reset();
   }
   bool connected() const
   {
      auto *master = dynamic_cast<MasterServerConnection *>(game->getConnectionToMaster());
      return master && master->isEstablished();
   }
};

}  // namespace

// A line typed in one client's lobby chat reaches the other through the master, in the sender's
// colour; the other client also hears the sender join.
TEST(LobbyChat, ALineTypedInOneClientShowsInAnother)
{
   TestSupport::Child stub(TestSupport::builtProgram("tools/masterstub/plaxor-masterstub"),
                           {"IP:127.0.0.1:0", "-seconds", "60"}, "/tmp");
   const std::string port = TestSupport::waitForMatch(stub, "\"port\":([0-9]+)");
   ASSERT_FALSE(port.empty()) << stub.currentOut();
   const Address master(("IP:127.0.0.1:" + port).c_str());
   AbstractChat::resetChatState();

   MasterClient alice("Alice", master), bob("Bob", master);
   const auto run = [&](const std::function<bool()> &done) {
      const U32 start = Wexor::getRealMilliseconds();
      while(Wexor::getRealMilliseconds() - start < 15000) {
         alice.game->idle(10);
         bob.game->idle(10);
         if(done())
            return true;
         Wexor::sleepMilliseconds(5);
      }
      return false;
   };
   ASSERT_TRUE(run([&] { return alice.connected() && bob.connected(); })) << stub.currentOut();

   bob.screens->getGlobalChat()->onActivate();  // Bob opens the lobby chat first
   ASSERT_TRUE(run([&] { return stub.currentOut().find("\"c2mJoinGlobalChat\"") != std::string::npos; }));
   alice.screens->getGlobalChat()->onActivate();
   ASSERT_TRUE(run([&] { return AbstractChat::getMessageCount() >= 1; })) << stub.currentOut();
   EXPECT_EQ(AbstractChat::getMessage(0).message, "----- Player Alice joined the conversation -----");

   ChatUserInterface *aliceChat = alice.screens->getGlobalChat();
   for(char c : std::string("hello Bob"))
      aliceChat->onKeyDown(KeyA, c);
   aliceChat->onKeyDown(KeyEnter, 0);
   // Alice's own white line, then the relayed one as Bob's client shows it.
   ASSERT_TRUE(run([&] { return AbstractChat::getMessageCount() >= 3; })) << stub.currentOut();
   const ChatMessage own = AbstractChat::getMessage(1), relayed = AbstractChat::getMessage(2);
   EXPECT_EQ(own.message, "hello Bob");
   EXPECT_TRUE(sameColor(own.color, Colors::white));
   EXPECT_EQ(relayed.message, "hello Bob");
   EXPECT_EQ(relayed.from, "Alice");
   EXPECT_FALSE(relayed.isSystem);
   EXPECT_FALSE(sameColor(relayed.color, Colors::white)) << "a relayed line has its sender's colour";
   EXPECT_NE(stub.currentOut().find("\"call\":\"c2mSendChat\""), std::string::npos);
   AbstractChat::resetChatState();
}
