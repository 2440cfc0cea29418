// The player connection between a client game and a server game over UDP on 127.0.0.1: the
// connect request with its name cleaning and admission order, the log lines of joining and
// quitting, the client's messages for each refusal, the rate table and the chat flood counter.
#include "support/HostedGames.h"

#include "core/IniFile.h"
#include "core/Md5.h"
#include "multiplayer/BanChecks.h"

#include <gtest/gtest.h>

#include <regex>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

TEST(GameConnection, NameCleaning)
{
   struct Case {
      const char *given;
      const char *cleaned;
   } cases[] = {
      {"0123456789012345678901234567890123456789", "01234567890123456789012345678901"},
      {"  Bob  ", "Bob"},
      {"a\"b", "aXb"},
      {"tab\there", "tabXhere"},
      {"\x7f\xe9t\xc3", "XXtX"},
      {"   ", ""},
      {"", ""},
      // Cut to 32 before the blanks are trimmed: the blanks after the cut stay out.
      {"                              ab  cd", "ab"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.given);
      EXPECT_EQ(GameConnection::cleanName(c.given), c.cleaned);
   }
}

// What the server makes of the name a client sends: cleaned, then made unique among the players.
TEST(GameConnection, JoiningPlayersGetCleanUniqueNames)
{
   HostedGames games;
   struct Case {
      const char *sent;
      const char *expected;
   } cases[] = {
      {"  Bob  ", "Bob"}, {"Bob", "Bob.0"}, {"a\"b", "aXb"},
      {"    ", ".0"},     {"", "Chump"},  // an empty name leaves the client as "Chump"
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.sent);
      TestClient *client = games.addClient(c.sent);
      ASSERT_TRUE(games.join(client));
      GameConnection *serverSide = games.serverConnectionOf(client);
      ASSERT_NE(serverSide, nullptr);
      EXPECT_STREQ(serverSide->getClientInfo()->getName().getString(), c.expected);
   }
   EXPECT_EQ(games.server->getPlayerCount(), 5);
}

TEST(GameConnection, JoinAndQuitAreLogged)
{
   LogLines connectionLog(LogConnection);
   LogLines serverLog(ServerFilter);
   HostedGames games({"-hostname", "Test Host"});
   TestClient *client = games.addClient("Bob");
   ASSERT_TRUE(games.join(client));
   std::string address = games.serverConnectionOf(client)->getNetAddressString();

   EXPECT_TRUE(connectionLog.hasPrefix(address + " - client \"Bob\" connected.")) << address;
   const std::string *joined = serverLog.find("Bob [" + address + "] joined [");
   ASSERT_NE(joined, nullptr);
   EXPECT_TRUE(std::regex_match(
      *joined, std::regex("Bob \\[.*\\] joined \\[\\d{4}-\\d\\d-\\d\\d \\w{3} \\d\\d:\\d\\d:\\d\\d\\]\n")))
      << *joined;
   // The server's name and the empty level-change password reached the client.
   EXPECT_TRUE(games.pump([&] { return client->connection()->getServerName() == "Test Host"; }));
   EXPECT_TRUE(games.pump([&] { return client->game->getLocalClientInfo()->isLevelChanger(); }));
   EXPECT_FALSE(client->game->getLocalClientInfo()->isAdmin());

   client->game->closeConnectionToGameServer();
   ASSERT_TRUE(games.pump([&] { return games.server->getPlayerCount() == 0; }));
   const std::string *quit = serverLog.find("Bob [" + address + "] quit [");
   ASSERT_NE(quit, nullptr);
   EXPECT_TRUE(std::regex_match(*quit, std::regex("Bob \\[.*\\] quit \\[.*\\] \\(\\d+\\.\\d\\d secs\\)\n"))) << *quit;
   EXPECT_TRUE(connectionLog.hasPrefix(address + " - client \"Bob\" disconnected."));
   // Leaving by one's own choice shows no error screen, but the screens return to the main menu.
   EXPECT_TRUE(client->services.boxes.empty());
   EXPECT_EQ(client->services.screens.back(), "main");
}

// A client that shares the process with the server joins over the in-process pair as admin and
// level changer; the server logs it as the local connection.
TEST(GameConnection, LocalJoinIsAdmin)
{
   LogLines serverLog(ServerFilter);
   HostedGames games;
   TestClient *client = games.addClient("Host");
   client->game->setLocalServerGame(games.server.get());
   client->game->joinGame(Address(), false, true);
   ASSERT_TRUE(client->game->isConnectedToServer());
   EXPECT_TRUE(client->game->getLocalClientInfo()->isAdmin());
   EXPECT_TRUE(serverLog.hasPrefix("Host [Local Connection] joined ["));
   GameConnection *serverSide = dynamic_cast<GameConnection *>(client->connection()->getRemoteConnection());
   ASSERT_NE(serverSide, nullptr);
   EXPECT_TRUE(serverSide->getClientInfo()->isAdmin());
   EXPECT_TRUE(serverSide->getClientInfo()->isLevelChanger());
   EXPECT_EQ(client->services.screens.back(), "game");
}

namespace {

class TestBans : public BanChecks {
public:
   bool isKickedHost(const Address &) const override { return kicked; }
   bool isBanned(const Address &, const std::string &nickname, bool) const override { return nickname == bannedName; }
   bool kicked = false;
   std::string bannedName;
};

}  // namespace

// Admission checks in their order: a kicked host before a full server, a full server before a ban;
// the password first of all; no server password admits any digest.
TEST(GameConnection, RefusalOrderAndTheClientsMessages)
{
   const std::string digest = md5SaltedHash("secret");
   struct Case {
      const char *name;
      std::vector<std::string> commandLine;
      bool kicked;
      const char *bannedName;
      int playersFirst;  // players already connected
      const char *typedPassword;
      int expectedReason;              // -1: admitted
      std::vector<std::string> lines;  // the client's error screen, lines 2 on
   } cases[] = {
      {"no password: any digest", {}, false, "", 0, "whatever", -1, {}},
      {"wrong password", {"-serverpassword", "secret"}, false, "", 0, "wrong", 15, {}},
      {"right password", {"-serverpassword", "secret"}, false, "", 0, "secret", -1, {}},
      {"kicked before full",
       {"-maxplayers", "1"},
       true,
       "",
       1,
       "",
       3,
       {"You were kicked off the server by an admin.", "", "You can try another server, host your own,",
        "or try the server that kicked you again later."}},
      {"full before banned",
       {"-maxplayers", "1"},
       false,
       "Bob",
       1,
       "",
       14,
       {"Could not connect to server", "because server is full.", "",
        "Please try a different server, or try again later."}},
      {"banned",
       {},
       false,
       "Bob",
       0,
       "",
       17,
       {"You are banned from playing on this server", "", "Contact the server administrator if you think",
        "this was in error."}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      HostedGames games(c.commandLine);
      TestBans bans;
      bans.kicked = c.kicked;
      bans.bannedName = c.bannedName;
      for(int i = 0; i < c.playersFirst; i++)
         ASSERT_TRUE(games.join(games.addClient("First")));
      games.server->setBanChecks(&bans);

      TestClient *client = games.addClient("Bob");
      client->services.typedPassword = c.typedPassword;
      client->services.requestedServerName = "Test Server";
      settingsIniFile.setValue("SavedServerPasswords", "Test Server", "");
      bool joined = games.join(client);
      if(c.expectedReason < 0) {
         EXPECT_TRUE(joined);
         continue;
      }
      EXPECT_FALSE(joined);
      ASSERT_TRUE(
         games.pump([&] { return !client->services.screens.empty() && client->services.screens.back() != "game"; }));
      if(c.expectedReason == 15) {
         EXPECT_EQ(client->services.screens.back(), "password " + games.serverAddress().toString());
         continue;
      }
      ASSERT_FALSE(client->services.boxes.empty());
      EXPECT_EQ(client->services.boxes.back().title, "Connection Terminated");
      for(size_t i = 0; i < c.lines.size(); i++)
         EXPECT_EQ(client->services.boxLine(i + 2), c.lines[i]) << "line " << i + 2;
      games.server->setBanChecks(nullptr);
   }
}

// A password an older version saved in clear still lets the player join (its digest is sent), and
// the digest replaces it once the server accepted it.
TEST(GameConnection, SavedClearPasswordJoinsAndBecomesADigest)
{
   HostedGames games({"-serverpassword", "secret"});
   TestClient *client = games.addClient("Bob");
   client->services.requestedServerName = "Old Friend";
   settingsIniFile.setValue("SavedServerPasswords", "Old Friend", "secret");
   EXPECT_TRUE(games.join(client));
   EXPECT_EQ(settingsIniFile.getValue("SavedServerPasswords", "Old Friend"), md5SaltedHash("secret"));
   settingsIniFile.deleteValue("SavedServerPasswords", "Old Friend");
}

// A saved digest that the server refuses is forgotten, so that the player is asked again.
TEST(GameConnection, RefusedSavedPasswordIsDeleted)
{
   HostedGames games({"-serverpassword", "secret"});
   TestClient *client = games.addClient("Bob");
   client->services.requestedServerName = "Remembered";
   settingsIniFile.setValue("SavedServerPasswords", "Remembered", md5SaltedHash("old"));
   EXPECT_FALSE(games.join(client));
   ASSERT_TRUE(
      games.pump([&] { return !client->services.screens.empty() && client->services.screens.back() != "game"; }));
   EXPECT_EQ(settingsIniFile.getValue("SavedServerPasswords", "Remembered"), "");

   // The right password typed next time is saved under the server's name once the connection is
   // established.
   TestClient *again = games.addClient("Bob");
   again->services.requestedServerName = "Remembered";
   again->services.typedPassword = "secret";
   EXPECT_TRUE(games.join(again));
   EXPECT_EQ(settingsIniFile.getValue("SavedServerPasswords", "Remembered"), md5SaltedHash("secret"));
   settingsIniFile.deleteValue("SavedServerPasswords", "Remembered");
}

// The texts the client shows when the server ends the connection.
TEST(GameConnection, TerminationTexts)
{
   struct Case {
      U32 reason;
      const char *text;
      std::vector<std::string> lines;  // from line 1
   } cases[] = {
      {7, "", {"", "Remote server shut down.", "", "Please try a different server,", "or host a game of your own!"}},
      {17,
       "",
       {"", "You are banned from playing on this server", "Contact the server administrator if you think",
        "this was in error."}},
      {0, "", {"", "Your connection timed out.  Please try again later."}},
      {99,
       "Some reason",
       {"Lost connection with the server.", "Some reason", "Please try a different game server, or try again later."}},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.reason);
      TestClient client("Bob");
      client.game->onConnectionTerminated(c.reason, c.text);
      ASSERT_EQ(client.services.boxes.size(), 1u);
      EXPECT_EQ(client.services.boxes[0].title, "Connection Terminated");
      EXPECT_EQ(client.services.boxes[0].lines, c.lines);
      EXPECT_EQ(client.services.screens.front(), "main");
   }
   // A peer's text is shown cut to 127 characters.
   TestClient client("Bob");
   client.game->onConnectionTerminated(42, std::string(300, 'x').c_str());
   EXPECT_EQ(client.services.boxLine(2), std::string(127, 'x'));
}

// The server shutting down ends every client's connection with reason 7.
TEST(GameConnection, ServerShutdownReachesTheClient)
{
   std::unique_ptr<HostedGames> games(new HostedGames);
   TestClient *client = games->addClient("Bob");
   ASSERT_TRUE(games->join(client));
   games->server.reset();  // the interface disconnects every connection as it goes
   for(int i = 0; i < 200 && client->services.boxes.empty(); i++) {
      client->game->idle(10);
      usleep(1000);
   }
   ASSERT_FALSE(client->services.boxes.empty());
   EXPECT_EQ(client->services.boxLine(2), "Remote server shut down.");
}

namespace {

struct RateView : GameConnection {
   const NetRate &localRate() const { return mLocalRate; }
};

}  // namespace

TEST(GameConnection, ConnectionSpeedTable)
{
   struct Case {
      S32 speed;
      U32 period;
      U32 bandwidth;
   } cases[] = {{-9, 80, 800},  {-2, 80, 800},  {-1, 50, 2000}, {0, 45, 8000},
                {1, 30, 20000}, {2, 20, 65535}, {5, 20, 65535}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.speed);
      RateView connection;
      connection.setConnectionSpeed(c.speed);
      EXPECT_EQ(connection.localRate().minPacketSendPeriod, c.period);
      EXPECT_EQ(connection.localRate().minPacketRecvPeriod, c.period);
      EXPECT_EQ(connection.localRate().maxSendBandwidth, c.bandwidth);
      EXPECT_EQ(connection.localRate().maxRecvBandwidth, c.bandwidth);
   }
}

// 2000 per line, accepted while at most 6000; the fourth line adds 7000 (13000) and mutes until the
// ticks have run it down; a repeated global or team line is refused while the counter runs, a
// repeated private message is not.
TEST(GameConnection, ChatFloodControl)
{
   GameConnection connection;
   EXPECT_TRUE(connection.checkMessage("a", GameConnection::GlobalChat));
   EXPECT_TRUE(connection.checkMessage("b", GameConnection::GlobalChat));
   EXPECT_TRUE(connection.checkMessage("c", GameConnection::GlobalChat));
   EXPECT_EQ(connection.getChatCounter(), 6000u);
   EXPECT_FALSE(connection.checkMessage("d", GameConnection::GlobalChat));
   EXPECT_EQ(connection.getChatCounter(), 13000u);
   EXPECT_TRUE(connection.isFloodMuted());
   EXPECT_FALSE(connection.checkMessage("e", GameConnection::PrivateChat));
   connection.decreaseChatCounter(12999);
   EXPECT_TRUE(connection.isFloodMuted());
   connection.decreaseChatCounter(1);
   EXPECT_FALSE(connection.isFloodMuted());
   EXPECT_EQ(connection.getChatCounter(), 0u);

   EXPECT_TRUE(connection.checkMessage("again", GameConnection::TeamChat));
   EXPECT_FALSE(connection.checkMessage("again", GameConnection::TeamChat));
   EXPECT_FALSE(connection.checkMessage("again", GameConnection::GlobalChat));  // a wider kind than before
   connection.decreaseChatCounter(10000);
   EXPECT_TRUE(connection.checkMessage("again", GameConnection::TeamChat));  // the counter ran out

   GameConnection other;
   EXPECT_TRUE(other.checkMessage("psst", GameConnection::PrivateChat));
   EXPECT_TRUE(other.checkMessage("psst", GameConnection::PrivateChat));
}
