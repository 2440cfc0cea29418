// LAN discovery by unicast to 127.0.0.1 (there is no other network here): a raw UDP socket in the
// test speaks the four datagrams to a server game and to a client game, and a client game's
// browser calls find a server game in this process and a dedicated server in another.
#include "core/GameNetInterface.h"
#include "core/GameSettings.h"
#include "core/LanListener.h"
#include "net/BitStream.h"
#include "support/ChildProcess.h"
#include "support/HostedGames.h"
#include "support/LoopbackUdpPort.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

using Orv::GameNetInterface;
using Orv::LanListener;
using TestSupport::Child;
using TestSupport::HostedGames;
using TestSupport::TempDir;
using TestSupport::TestClient;
using Wexor::Address;
using Wexor::Nonce;
using Wexor::U32;
using Wexor::U8;

namespace {

/// A plain UDP socket on a free loopback port.
class RawUdp : public TestSupport::LoopbackUdpPort {
public:
   void sendTo(const Address &to, const std::vector<U8> &bytes) const { LoopbackUdpPort::sendTo(to.port, bytes); }
   std::vector<U8> poll() const { return take(); }
};

const U8 NonceBytes[8] = {1, 2, 3, 4, 5, 6, 7, 0xF8};

void appendU32(std::vector<U8> &bytes, U32 value)
{
   for(int i = 0; i < 4; i++)
      bytes.push_back(U8(value >> (8 * i)));
}

U32 readU32(const std::vector<U8> &bytes, size_t at)
{
   return U32(bytes[at]) | (U32(bytes[at + 1]) << 8) | (U32(bytes[at + 2]) << 16) | (U32(bytes[at + 3]) << 24);
}

std::vector<U8> pingBytes(U32 version)
{
   std::vector<U8> bytes = {8};
   bytes.insert(bytes.end(), NonceBytes, NonceBytes + 8);
   appendU32(bytes, version);
   return bytes;
}

std::vector<U8> queryBytes(U32 token)
{
   std::vector<U8> bytes = {10};
   bytes.insert(bytes.end(), NonceBytes, NonceBytes + 8);
   appendU32(bytes, token);
   return bytes;
}

/// Ticks the games until the socket holds an answer; empty when none came (a safety bound).
std::vector<U8> answerOf(HostedGames &games, const RawUdp &socket, int ticks = 60)
{
   std::vector<U8> answer;
   games.pump([&] { return !(answer = socket.poll()).empty(); }, ticks);
   return answer;
}

struct QueryAnswer {
   std::string name, description;
   U32 players = 0, maxPlayers = 0, robots = 0;
   bool dedicated = false, test = false, password = false;
};

/// The fields of a QueryResponse after its type byte and nonce.
QueryAnswer readQueryAnswer(const std::vector<U8> &bytes)
{
   Wexor::PacketStream stream(U32(bytes.size()));
   std::memcpy(stream.getPacketBuffer(), bytes.data(), bytes.size());
   stream.setReceivedLength(U32(bytes.size()));
   stream.readInt(8);
   Nonce nonce;
   nonce.read(&stream);
   QueryAnswer a;
   char text[Wexor::BitStream::StringBufferSize];
   stream.readString(text);
   a.name = text;
   stream.readString(text);
   a.description = text;
   stream.read(&a.players);
   stream.read(&a.maxPlayers);
   stream.read(&a.robots);
   a.dedicated = stream.readFlag();
   a.test = stream.readFlag();
   a.password = stream.readFlag();
   EXPECT_TRUE(stream.isValid());
   return a;
}

/// What a client game's server browser heard.
class BrowserServices : public LanListener {
public:
   void gotPingResponse(const Address &address, const Nonce &nonce, U32 token) override
   {
      pings.push_back({address, nonce, token});
   }
   void gotQueryResponse(const Address &address, const Nonce &nonce, const std::string &name,
                         const std::string &description, U32 players, U32 maxPlayers, U32 robots, bool dedicated,
                         bool testServer, bool passwordRequired) override
   {
      (void)nonce;
      queries.push_back({address, name, description, players, maxPlayers, robots, dedicated, testServer,
                         passwordRequired});
   }
   struct Ping {
      Address address;
      Nonce nonce;
      U32 token;
   };
   struct Query {
      Address address;
      std::string name, description;
      U32 players, maxPlayers, robots;
      bool dedicated, test, password;
   };
   std::vector<Ping> pings;
   std::vector<Query> queries;
};

Nonce testNonce()
{
   Nonce nonce;
   std::memcpy(nonce.data, NonceBytes, 8);
   nonce.valid = true;
   return nonce;
}

}  // namespace

// A ping of this protocol draws the 13-byte answer echoing the nonce; any other version silence.
TEST(LanDiscovery, PingAnswersOnlyTheProtocolVersion)
{
   HostedGames games;
   RawUdp socket;
   socket.sendTo(games.serverAddress(), pingBytes(34));
   EXPECT_TRUE(answerOf(games, socket, 30).empty());

   socket.sendTo(games.serverAddress(), pingBytes(35));
   std::vector<U8> answer = answerOf(games, socket);
   ASSERT_EQ(answer.size(), 13u);
   EXPECT_EQ(answer[0], 9);
   EXPECT_EQ(std::vector<U8>(answer.begin() + 1, answer.begin() + 9), std::vector<U8>(NonceBytes, NonceBytes + 8));

   // The same asker and nonce get the same token; a cut ping gets nothing.
   socket.sendTo(games.serverAddress(), pingBytes(35));
   std::vector<U8> again = answerOf(games, socket);
   ASSERT_EQ(again.size(), 13u);
   EXPECT_EQ(readU32(again, 9), readU32(answer, 9));
   std::vector<U8> cut = pingBytes(35);
   cut.resize(10);
   socket.sendTo(games.serverAddress(), cut);
   EXPECT_TRUE(answerOf(games, socket, 30).empty());
}

// A query with the token of its ping draws the server's details; a made-up token, or the token
// another address received, draws nothing.
TEST(LanDiscovery, QueryNeedsTheTokenOfItsOwnAddress)
{
   for(bool password : {false, true}) {
      SCOPED_TRACE(password ? "with a server password" : "without a server password");
      std::vector<std::string> commandLine = {"-hostname", "Lan Server", "-hostdescr", "Found by ping", "-maxplayers",
                                              "12"};
      if(password) {
         commandLine.push_back("-serverpassword");
         commandLine.push_back("secret");
      }
      HostedGames games(commandLine);
      RawUdp socket, other;
      socket.sendTo(games.serverAddress(), pingBytes(35));
      std::vector<U8> pong = answerOf(games, socket);
      ASSERT_EQ(pong.size(), 13u);
      const U32 token = readU32(pong, 9);

      socket.sendTo(games.serverAddress(), queryBytes(token ^ 0x00010000u));
      EXPECT_TRUE(answerOf(games, socket, 30).empty());
      other.sendTo(games.serverAddress(), queryBytes(token));
      EXPECT_TRUE(answerOf(games, other, 30).empty());

      if(!password) {
         ASSERT_TRUE(games.join(games.addClient("Player")));
      }
      socket.sendTo(games.serverAddress(), queryBytes(token));
      std::vector<U8> answer = answerOf(games, socket);
      ASSERT_GT(answer.size(), 9u);
      EXPECT_EQ(answer[0], 11);
      EXPECT_EQ(std::vector<U8>(answer.begin() + 1, answer.begin() + 9), std::vector<U8>(NonceBytes, NonceBytes + 8));
      QueryAnswer a = readQueryAnswer(answer);
      EXPECT_EQ(a.name, "Lan Server");
      EXPECT_EQ(a.description, "Found by ping");
      EXPECT_EQ(a.players, password ? 0u : 1u);
      EXPECT_EQ(a.maxPlayers, 12u);
      EXPECT_EQ(a.robots, 0u);
      EXPECT_TRUE(a.dedicated);
      EXPECT_FALSE(a.test);
      EXPECT_EQ(a.password, password);
   }
}

// A client game answers no ping or query, and drops connect challenges and requests that a server
// game would take up.
TEST(LanDiscovery, AClientDropsWhatIsMeantForServers)
{
   HostedGames games;
   TestClient *client = games.addClient("Browser");
   const Address clientAddress = client->game->getNetInterface()->getBoundAddress();
   RawUdp socket;

   socket.sendTo(clientAddress, pingBytes(35));
   socket.sendTo(clientAddress, queryBytes(GameNetInterface::computeIdentityToken(clientAddress, testNonce())));
   EXPECT_TRUE(answerOf(games, socket, 30).empty());

   std::vector<U8> challenge = {0};
   challenge.insert(challenge.end(), NonceBytes, NonceBytes + 8);
   challenge.push_back(0);  // no key exchange, no certificate
   socket.sendTo(clientAddress, challenge);
   EXPECT_TRUE(answerOf(games, socket, 30).empty());
   socket.sendTo(games.serverAddress(), challenge);
   std::vector<U8> answer = answerOf(games, socket);
   ASSERT_FALSE(answer.empty());
   EXPECT_EQ(answer[0], 1);  // the server's challenge response

   // Answers reaching a server are ignored too.
   std::vector<U8> pong = {9};
   pong.insert(pong.end(), NonceBytes, NonceBytes + 8);
   appendU32(pong, 7);
   socket.sendTo(games.serverAddress(), pong);
   EXPECT_TRUE(answerOf(games, socket, 30).empty());
}

// The browser's calls: a ping, then a query with the token it was given, each answer handed to the
// browser with the sender's address.
TEST(LanDiscovery, TheBrowserFindsAServerOfThisProcess)
{
   BrowserServices browser;  // outlives the client game, which calls it until it is gone
   HostedGames games({"-hostname", "Same Process"});
   TestClient *client = games.addClient("Browser");
   client->game->setLanListener(&browser);
   GameNetInterface *netInterface = client->game->getNetInterface();

   netInterface->sendPing(games.serverAddress(), testNonce());
   ASSERT_TRUE(games.pump([&] { return !browser.pings.empty(); }));
   EXPECT_EQ(browser.pings[0].address, games.serverAddress());
   EXPECT_TRUE(browser.pings[0].nonce == testNonce());

   netInterface->sendQuery(games.serverAddress(), testNonce(), browser.pings[0].token);
   ASSERT_TRUE(games.pump([&] { return !browser.queries.empty(); }));
   EXPECT_EQ(browser.queries[0].name, "Same Process");
   EXPECT_EQ(browser.queries[0].address, games.serverAddress());
}

// A dedicated server in its own process answers the browser of a client game here.
TEST(LanDiscovery, TheBrowserFindsALocalDedicatedServer)
{
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   TestSupport::writeFile(dir.file("levels/one.level"), "GameType 8 8\nLevelName One\n");
   TestSupport::LoopbackUdpPort master;
   Child server(TestSupport::plaxorExecutable(),
                {"-dedicated", "-rootdatadir", dir.path(), "-hostaddr", "IP:127.0.0.1:0", "-master", master.address(),
                 "-hostname", "Dedicated Lan", "-serverpassword", "pw"},
                dir.path());
   std::string address;
   ASSERT_TRUE(server.waitUntil([&] {
      const std::string out = server.currentOut();
      const std::string mark = "Server listening on ";
      size_t at = out.find(mark);
      if(at == std::string::npos || out.find(',', at) == std::string::npos)
         return false;
      address = out.substr(at + mark.size(), out.find(',', at) - at - mark.size());
      return true;
   })) << server.currentOut();
   const Address serverAddress(address);

   BrowserServices browser;  // outlives the client game
   TestClient client("Browser");
   client.game->setLanListener(&browser);
   auto pumpClient = [&](const std::function<bool()> &done) {
      for(int i = 0; i < 3000 && !done(); i++) {
         client.game->idle(10);
         usleep(1000);
      }
      return done();
   };
   client.game->getNetInterface()->sendPing(serverAddress, testNonce());
   ASSERT_TRUE(pumpClient([&] { return !browser.pings.empty(); }));
   client.game->getNetInterface()->sendQuery(serverAddress, testNonce(), browser.pings[0].token);
   ASSERT_TRUE(pumpClient([&] { return !browser.queries.empty(); }));
   EXPECT_EQ(browser.queries[0].name, "Dedicated Lan");
   EXPECT_TRUE(browser.queries[0].dedicated);
   EXPECT_TRUE(browser.queries[0].password);
   EXPECT_EQ(browser.queries[0].players, 0u);

   server.signal(SIGTERM);
   EXPECT_EQ(server.wait().exitCode, 0);
}
