// The game connection's remote calls between a server game and client games over UDP on
// 127.0.0.1: server messages and their expansion, the level list, busy flags, rights that the
// server checks without answering, shutdown notices, renaming and suspension.
#include "support/HostedGames.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

std::vector<StringTableEntry> entries(std::initializer_list<const char *> texts)
{
   std::vector<StringTableEntry> list;
   for(const char *t : texts)
      list.emplace_back(t);
   return list;
}

Vector<StringTableEntry> entryVector(std::initializer_list<const char *> texts)
{
   Vector<StringTableEntry> list;
   for(const char *t : texts)
      list.push_back(StringTableEntry(t));
   return list;
}

/// A server with one or more joined clients.
struct Session {
   HostedGames games;
   std::vector<TestClient *> clients;

   explicit Session(int count, const std::vector<std::string> &commandLine = {}) : games(commandLine)
   {
      for(int i = 0; i < count; i++) {
         TestClient *client = games.addClient(i == 0 ? "Bob" : "Ann" + std::to_string(i));
         EXPECT_TRUE(games.join(client));
         clients.push_back(client);
      }
   }
   GameConnection *server(int i = 0) { return games.serverConnectionOf(clients[size_t(i)]); }
   RecordingClientListeners &shown(int i = 0) { return clients[size_t(i)]->services; }
   /// Waits until client i has shown n messages.
   bool messages(size_t n, int i = 0)
   {
      return games.pump([&] { return shown(i).messages.size() >= n; });
   }
};

}  // namespace

TEST(GameConnectionCalls, MessageExpansion)
{
   std::vector<StringPtr> s = {StringPtr("text")};
   std::vector<S32> i = {-12, 7};
   struct Case {
      const char *format;
      std::vector<StringTableEntry> e;
      const char *expected;
   } cases[] = {
      {"%e0 joined", entries({"Bob"}), "Bob joined"},
      {"[%e1]", entries({"only"}), "[]"},
      {"100%", {}, "100%"},
      {"%", {}, "%"},
      {"%e", entries({"x"}), "%e"},
      {"%x1 %e9", entries({"a"}), "%x1 "},
      {"%i0/%i1/%i2 %s0", {}, "-12/7/ text"},
      {"%e0%e0", entries({"ab"}), "abab"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.format);
      EXPECT_EQ(GameConnection::expandMessage(c.format, c.e, s, i), c.expected);
   }
   // The E form (s2cDisplayMessageE, s2cTouchdownScored) replaces "%e" and a digit only: every
   // other "%" is copied, "%s0" and "%i1" too.
   struct ECase {
      const char *format;
      std::vector<StringTableEntry> e;
      const char *expected;
   } eCases[] = {
      {"%e0 joined", entries({"Bob"}), "Bob joined"},
      {"%i0/%i1 %s0 %e0", entries({"x"}), "%i0/%i1 %s0 x"},
      {"50% off %e9%", entries({"a"}), "50% off %"},
      {"%%e0", entries({"b"}), "%b"},
      {"%e", {}, "%e"},
   };
   for(const ECase &c : eCases) {
      SCOPED_TRACE(c.format);
      EXPECT_EQ(GameConnection::expandMessage(c.format, c.e), c.expected);
   }
   // Cut at 255 characters, an argument included.
   std::string longArg(300, 'a');
   EXPECT_EQ(GameConnection::expandMessage("x%e0", entries({longArg.c_str()}), {}, {}).size(), 255u);
   EXPECT_EQ(GameConnection::expandMessage(std::string(400, 'b').c_str(), {}, {}, {}).size(), 255u);
}

// Messages travel as interned formats with their arguments and are expanded on the client; an
// error message is shown as it is, never as a format.
TEST(GameConnectionCalls, MessagesReachTheClient)
{
   Session session(1);
   GameConnection *server = session.server();
   ASSERT_NE(server, nullptr);
   server->s2cDisplayMessageE(GameConnection::ColorIndex(4), GameConnection::SoundIndex(1),
                              StringTableEntry("%e0 and [%e1] %s0 100%"), entryVector({"one"}));
   Vector<StringPtr> texts;
   texts.push_back(StringPtr("two"));
   Vector<S32> numbers;
   numbers.push_back(42);
   server->s2cDisplayMessageESI(GameConnection::ColorIndex(2), GameConnection::SoundIndex(1),
                                StringTableEntry("/YES or /NO : %i0 : %s0 %e0"), entryVector({"three"}), texts,
                                numbers);
   server->s2cDisplayMessage(GameConnection::ColorIndex(1), GameConnection::SoundIndex(1),
                             StringTableEntry("plain %s"));
   server->s2cDisplayErrorMessage(StringTableEntry("!!! %s%n%x"));
   ASSERT_TRUE(session.messages(3));
   ASSERT_TRUE(session.games.pump([&] { return !session.shown().errors.empty(); }));
   EXPECT_EQ(session.shown().messages,
             (std::vector<std::string>{"one and [] %s0 100%", "/YES or /NO : 42 : two three", "plain %s"}));
   EXPECT_EQ(session.shown().colors[0], Color(0, 1, 1));
   EXPECT_EQ(session.shown().colors[1], Color(0, 1, 0));
   EXPECT_EQ(session.shown().colors[2], Color(1, 0, 0));
   EXPECT_EQ(session.shown().errors, (std::vector<std::string>{"!!! %s%n%x"}));

   // A touchdown as the game rules send it: the format expanded in the touchdown colour.
   GameConnectionBase *rulesView = server;
   rulesView->sendTouchdownScored(1, 0, StringTableEntry("%e0 retrieved the %e1 flags (%i0%)!"),
                                  entries({"Team Blue", "enemy"}));
   ASSERT_TRUE(session.messages(4));
   EXPECT_EQ(session.shown().messages[3], "Team Blue retrieved the enemy flags (%i0%)!");
   EXPECT_EQ(session.shown().colors[3], Color(0.6f, 1, 0.8f));
}

TEST(GameConnectionCalls, LevelList)
{
   Session session(1);
   GameConnection *server = session.server();
   GameConnection *client = session.clients[0]->connection();
   // The server sent its (empty) list when the player became a level changer.
   server->s2cAddLevel(StringTableEntry("A"), GameConnection::LevelType(1));
   server->s2cAddLevel(StringTableEntry("B"), GameConnection::LevelType(2));
   server->s2cAddLevel(StringTableEntry("C"), GameConnection::LevelType(3));
   ASSERT_TRUE(session.games.pump([&] { return client->getLevelInfos().size() == 3; }));
   EXPECT_STREQ(client->getLevelInfos()[1].levelName.getString(), "B");
   EXPECT_EQ(client->getLevelInfos()[1].levelType, 2);

   server->s2cRemoveLevel(5);  // out of range: nothing
   server->s2cRemoveLevel(1);
   server->s2cAddLevel(StringTableEntry("marker"), GameConnection::LevelType(4));
   ASSERT_TRUE(session.games.pump([&] {
      return !client->getLevelInfos().empty() &&
         !strcmp(client->getLevelInfos().back().levelName.getString(), "marker");
   }));
   ASSERT_EQ(client->getLevelInfos().size(), 3u);
   EXPECT_STREQ(client->getLevelInfos()[1].levelName.getString(), "C");

   server->s2cAddLevel(StringTableEntry("anything"), GameConnection::LevelType(9));
   ASSERT_TRUE(session.games.pump([&] { return client->getLevelInfos().empty(); }));
   server->s2cAddLevel(StringTableEntry("D"), GameConnection::LevelType(1));
   server->s2cRemoveLevel(-1);
   server->s2cAddLevel(StringTableEntry("E"), GameConnection::LevelType(1));
   ASSERT_TRUE(session.games.pump([&] { return client->getLevelInfos().size() == 1; }));
   EXPECT_STREQ(client->getLevelInfos()[0].levelName.getString(), "E");
}

// A busy flag that does not change sends nothing; a change reaches every player, the sender too.
TEST(GameConnectionCalls, BusyFlag)
{
   Session session(2);
   // Each client lists both players once the game type announces them; here the test lists them.
   for(TestClient *client : session.clients)
      for(const char *name : {"Bob", "Ann1"})
         client->game->addToClientList(
            new RemoteClientInfo(client->game.get(), StringTableEntry(name), false, 0, false, false, false, false));
   GameConnection *bob = session.clients[0]->connection();
   bob->c2sSetIsBusy(true);
   bob->c2sSetIsBusy(true);
   auto busyOn = [&](TestClient *client) {
      ClientInfo *record = dynamic_cast<ClientInfo *>(client->game->findClientInfo(StringTableEntry("Bob")));
      return record && record->isBusy();
   };
   ASSERT_TRUE(session.games.pump([&] { return busyOn(session.clients[0]) && busyOn(session.clients[1]); }));
   EXPECT_TRUE(session.server(0)->getClientInfo()->isBusy());
   bob->c2sSetIsBusy(false);
   ASSERT_TRUE(session.games.pump([&] { return !busyOn(session.clients[1]); }));
}

// Calls that need rights are ignored without an answer when the sender lacks them.
TEST(GameConnectionCalls, CallsNeedingRightsGetNoAnswer)
{
   LogLines serverLog(ServerFilter);
   Session session(1, {"-levelchangepassword", "lcp", "-adminpassword", "adm"});
   session.games.server->setLevelList({"a.level", "b.level"});
   ClientInfo *record = session.server()->getClientInfo();
   EXPECT_FALSE(record->isLevelChanger());
   GameConnection *client = session.clients[0]->connection();
   client->c2sRequestLevelChange(1, false);
   client->c2sRequestShutdown(10, StringPtr("bye"));
   client->c2sRequestCancelShutdown();
   session.games.run(30);
   EXPECT_FALSE(session.games.server->isShuttingDown());
   EXPECT_EQ(session.games.server->getCurrentLevelIndex(), 0);
   EXPECT_TRUE(session.shown().messages.empty());
   EXPECT_TRUE(session.shown().errors.empty());
   EXPECT_FALSE(serverLog.hasPrefix("User [Bob] requested shutdown"));
}

// An admin's shutdown request is logged and announced to every player, the requester marked.
TEST(GameConnectionCalls, ShutdownRequestAndCancel)
{
   LogLines serverLog(ServerFilter);
   Session session(2);
   session.server(0)->getClientInfo()->setIsAdmin(true);
   GameConnection *bob = session.clients[0]->connection();
   bob->c2sRequestShutdown(30, StringPtr("maintenance"));
   ASSERT_TRUE(session.games.pump([&] { return session.games.server->isShuttingDown(); }));
   EXPECT_TRUE(serverLog.hasPrefix("User [Bob] requested shutdown in 30 seconds [maintenance]"));
   EXPECT_TRUE(serverLog.hasPrefix("Server shutdown in 30 seconds, requested by Bob, for reason [maintenance]."));
   EXPECT_FALSE(session.games.server->isReadyToShutdown(10));

   bob->c2sRequestCancelShutdown();
   ASSERT_TRUE(session.games.pump([&] { return !session.games.server->isShuttingDown(); }));
   EXPECT_TRUE(serverLog.hasPrefix("User Bob canceled shutdown"));
   EXPECT_TRUE(serverLog.hasPrefix("Server shutdown canceled."));
}

// A renamed player's name is cleaned as a connect name is and made unique; his authentication
// is withdrawn.
TEST(GameConnectionCalls, Renaming)
{
   Session session(2);
   ClientInfo *bob = session.server(0)->getClientInfo();
   bob->setAuthenticated(true, 3);
   GameConnection *client = session.clients[0]->connection();
   client->c2sRenameClient(StringTableEntry("  Ann1\x01  "));
   ASSERT_TRUE(session.games.pump([&] { return strcmp(bob->getName().getString(), "Bob"); }));
   EXPECT_STREQ(bob->getName().getString(), "Ann1X");
   EXPECT_FALSE(bob->isAuthenticated());

   client->c2sRenameClient(StringTableEntry("Ann1"));
   ASSERT_TRUE(session.games.pump([&] { return !strcmp(bob->getName().getString(), "Ann1.0"); }));
   // Renaming to one's own name changes nothing.
   client->c2sRenameClient(StringTableEntry("Ann1.0"));
   session.games.run(20);
   EXPECT_STREQ(bob->getName().getString(), "Ann1.0");
}

// Renames and busy changes are limited as chat lines are: of a burst of 3,000 renames three pass
// (three log lines and broadcasts) and the rest are dropped until the counter has run down; of a
// burst of busy changes three go out and the last one is the player's state once the counter
// allows. The player's chat is not held back by them.
TEST(GameConnectionCalls, RenamesAndBusyChangesAreLimitedAsChatIs)
{
   LogLines log(LogConnection);
   HostedGames games;
   games.server->parseLevelLines("GameType 10 8\nTeam Blue 0 0 1\n", games.server->getGameObjDatabase(), false,
                                 "t.level");
   TestClient *bobClient = games.addClient("Bob");
   TestClient *annClient = games.addClient("Ann");
   ASSERT_TRUE(games.join(bobClient));
   ASSERT_TRUE(games.join(annClient));
   GameConnection *bob = bobClient->connection();
   ClientInfo *record = games.serverConnectionOf(bobClient)->getClientInfo();
   auto renames = [&] {
      int n = 0;
      for(const std::string &line : log.lines)
         n += line.rfind("Name changed from", 0) == 0;
      return n;
   };

   for(int i = 0; i < 3000; i++)
      bob->c2sRenameClient(StringTableEntry(("Bob" + std::to_string(i)).c_str()));
   ASSERT_TRUE(games.pump([&] { return !strcmp(record->getName().getString(), "Bob2"); }));
   games.run(100);
   EXPECT_EQ(renames(), 3);
   EXPECT_STREQ(record->getName().getString(), "Bob2");

   // The chat counter is a separate one.
   EXPECT_TRUE(games.serverConnectionOf(bobClient)->checkMessage("hello", GameConnection::GlobalChat));

   // Once the counter has run down (13 s: the burst's fourth rename added 7000), one passes again.
   games.run(130, 100);
   bob->c2sRenameClient(StringTableEntry("Robert"));
   ASSERT_TRUE(games.pump([&] { return !strcmp(record->getName().getString(), "Robert"); }));
   EXPECT_EQ(renames(), 4);

   games.run(130, 100);
   for(int i = 0; i < 1001; i++)
      bob->c2sSetIsBusy(i % 2 == 0);
   ASSERT_TRUE(games.pump([&] { return record->isBusy(); }));
   games.run(50);
   // True, false, true went out; the rest were held back, and the last (true) is where it stands.
   EXPECT_TRUE(record->isBusy());
   bob->c2sSetIsBusy(false);
   games.run(50);
   EXPECT_TRUE(record->isBusy()) << "held back";
   ASSERT_TRUE(games.pump([&] { return !record->isBusy(); }, 200, 100));
   games.run(130, 100);
   bob->c2sSetIsBusy(true);
   bob->c2sSetIsBusy(false);
   games.run(50);
   EXPECT_FALSE(record->isBusy()) << "two changes within the limit both go out";
}

// The commander-map flag and the sendable flags follow their calls.
TEST(GameConnectionCalls, CommanderMapAndFlags)
{
   Session session(1);
   TestClient *client = session.clients[0];
   client->game->toggleCommanderMap();
   ASSERT_TRUE(session.games.pump([&] { return session.server()->isInCommanderMap(); }));
   client->game->toggleCommanderMap();
   ASSERT_TRUE(session.games.pump([&] { return !session.server()->isInCommanderMap(); }));
   session.server()->s2rSendableFlags(1);
   ASSERT_TRUE(session.games.pump([&] { return client->connection()->getSendableFlags() == 1; }));
   client->connection()->s2rVoiceChatEnable(false);
   ASSERT_TRUE(session.games.pump([&] { return !session.server()->isVoiceChatEnabled(); }));
}
