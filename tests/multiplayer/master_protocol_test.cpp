// The master protocol between the game's real master connection and the stand-in master
// (plaxor-masterstub, another process) over UDP on loopback: class ids and width, the connect
// request, an older master, server queries answered in chunks, arranged connections, lobby chat,
// authentication and statistics sent in parts.
#include "core/Game.h"
#include "core/GameSettings.h"
#include "core/Team.h"
#include "multiplayer/MasterServerConnection.h"
#include "net/Log.h"
#include "net/NetClassRep.h"
#include "net/NetInterface.h"
#include "net/platform/Platform.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

std::string stubProgram()
{
   return std::string(PLAXOR_BINARY_DIR) + "/tools/masterstub/plaxor-masterstub";
}

// Keeps each log line it is handed, in order. The fixture holds one per test, so a search sees
// nothing that an earlier test's instance gathered.
struct LogLines : LogConsumer {
   std::vector<std::string> seen;
   void output(const char *text) override { seen.push_back(text); }
   // A line matches when the text occurs anywhere in it, so callers can leave out whatever comes
   // before or after the words they check.
   bool has(const std::string &text) const
   {
      for(const std::string &l : seen)
         if(l.find(text) != std::string::npos)
            return true;
      return false;
   }
};

// Records what the master connection reports and decides nothing itself. The tests pump the
// network with runUntil() and wait for one of these fields to change, so a callback that stored
// nothing would leave such a wait to run into its time limit.
class TestClient : public ClientMasterHandler {
public:
   std::string name = "Player";
   Nonce id;
   // One entry per delivered list, not per server. The size therefore tells how many times a
   // complete list was handed over.
   std::vector<std::vector<Address>> lists;
   std::string motd;
   std::vector<std::string> errorLines;
   std::string errorTitle;
   int authCount = 0;
   // Starts at a value that no test expects as an answer, so a status of 0 from the master can be
   // told from no answer at all.
   U32 authStatus = 99;
   std::string authName;
   std::vector<std::string> chat;
   std::vector<std::string> joined;
   std::vector<std::vector<std::string>> chatLists;
   std::vector<ArrangedConnectionData> arranged;

   TestClient() { id.generate(); }
   ClientInfo getClientInfoForMaster() const override
   {
      ClientInfo info;
      info.joystickName = "";
      info.playerName = name;
      info.password = "secret";
      info.clientId = id;
      return info;
   }
   void onServerListFromMaster(const std::vector<Address> &servers) override { lists.push_back(servers); }
   void showErrorMessage(const std::string &title, const std::vector<std::string> &lines) override
   {
      errorTitle = title;
      errorLines = lines;
   }
   void setMessageOfTheDay(const std::string &message) override { motd = message; }
   void onAuthenticated(U32 status, U32, const std::string &correctedName) override
   {
      authCount++;
      authStatus = status;
      authName = correctedName;
   }
   // Folds sender, privacy and text into one string, so a test can compare all three at once: a
   // public "hi" from Bob is stored as "Bob: hi", a private one as "Bob privately: hi".
   void onGlobalChatMessage(const std::string &sender, bool isPrivate, const std::string &message) override
   {
      chat.push_back(sender + (isPrivate ? " privately: " : ": ") + message);
   }
   void onPlayersInGlobalChat(const std::vector<std::string> &names) override { chatLists.push_back(names); }
   void onPlayerJoinedGlobalChat(const std::string &n) override { joined.push_back(n); }
   void startArrangedConnection(const ArrangedConnectionData &data) override { arranged.push_back(data); }
   // Fills all three vectors in one call. Because callbacks and wait conditions run on the same
   // thread, a test that sees titles can also read the names and scores.
   void onHighScores(const std::vector<std::string> &titles, const std::vector<std::string> &names,
                     const std::vector<std::string> &scores) override
   {
      scoreTitles = titles;
      scoreNames = names;
      scoreValues = scores;
   }
   std::vector<std::string> scoreTitles, scoreNames, scoreValues;
};

// The server-side counterpart of TestClient: it hands out a fixed description of itself and
// records arranged connections and authentication answers.
class TestServer : public ServerMasterHandler {
public:
   std::vector<ArrangedConnectionData> arranged;
   std::vector<std::string> authentications;
   ServerInfo getServerInfoForMaster() const override
   {
      ServerInfo info;
      info.robots = 2;
      info.players = 3;
      info.maxPlayers = 16;
      info.levelName = "Test Level";
      info.gameTypeName = "Capture the Flag";
      info.hostName = "Test Host";
      info.description = "A \"quoted\" description";
      return info;
   }
   void acceptArrangedConnection(const ArrangedConnectionData &data) override { arranged.push_back(data); }
   // Flattens an answer into one comparable string, with a dot after each id byte. Bytes 1 to 8,
   // the name Claimed and status 2 become "1.2.3.4.5.6.7.8. Claimed 2".
   void onClientAuthenticated(const Nonce &clientId, const StringTableEntry &name, U32 status, U32) override
   {
      std::string id;
      for(U8 b : clientId.data)
         id += std::to_string(b) + ".";
      authentications.push_back(id + " " + name.getString() + " " + std::to_string(status));
   }
};

/// One game-side end: an interface on a free loopback port and its master connection.
struct Peer {
   RefPtr<NetInterface> netInterface;
   RefPtr<MasterServerConnection> connection;
   // Only one of client and server is set, depending on the role given to addPeer(); the other
   // stays null. The connection is given a plain pointer to that handler, so the peer has to keep
   // it for as long as the connection is pumped.
   std::unique_ptr<TestClient> client;
   std::unique_ptr<TestServer> server;

   Address address() { return netInterface->getBoundAddress(); }
};

class MasterProtocolTest : public ::testing::Test {
protected:
   std::unique_ptr<TestSupport::Child> stub;
   Address stubAddress;
   // Held by pointer so that the references returned by addPeer() stay valid when the vector
   // grows.
   std::vector<std::unique_ptr<Peer>> peers;
   LogLines log;

   // The address goes in front of the test's own options and the running time after them. Port 0
   // lets the system pick a free port, so the real one must be read from the child's output. The
   // 60 seconds make the child end by itself even if a test does not stop it.
   void startStub(std::vector<std::string> args = {})
   {
      args.insert(args.begin(), "IP:127.0.0.1:0");
      args.push_back("-seconds");
      args.push_back("60");
      stub = std::make_unique<TestSupport::Child>(stubProgram(), args, "/tmp");
      ASSERT_TRUE(stub->waitUntil([&] { return stub->currentOut().find("\"port\":") != std::string::npos; }, 20));
      std::string out = stub->currentOut();
      // The 7 skips the characters of "port": including both quotes and the colon, and atoi then
      // stops at the first character that is not a digit. Output holding "port":41234, gives
      // 41234. The wait above makes sure that find() succeeds here.
      size_t at = out.find("\"port\":") + 7;
      stubAddress = Address(("IP:127.0.0.1:" + std::to_string(std::atoi(out.c_str() + at))).c_str());
      ASSERT_TRUE(stubAddress.isValid());
   }

   // Returns as soon as the connect has been started; the handshake only advances inside
   // runUntil(). A test therefore waits for allConnected() before it makes calls on the
   // connection.
   Peer &addPeer(bool asServer, const std::string &name = "Player")
   {
      auto peer = std::make_unique<Peer>();
      peer->netInterface = new NetInterface(Address("IP:127.0.0.1:0"));
      if(asServer) {
         peer->server = std::make_unique<TestServer>();
         peer->connection = new MasterServerConnection(peer->server.get());
      } else {
         peer->client = std::make_unique<TestClient>();
         peer->client->name = name;
         peer->connection = new MasterServerConnection(peer->client.get());
      }
      peer->connection->connect(peer->netInterface.getPointer(), stubAddress);
      peers.push_back(std::move(peer));
      return *peers.back();
   }

   /// Runs every interface until the condition holds (a safety bound, not a timing test).
   bool runUntil(const std::function<bool()> &done, U32 limitMs = 15000)
   {
      U32 start = getRealMilliseconds();
      while(getRealMilliseconds() - start < limitMs) {
         // Every peer gets its turn in each pass, since many conditions need several ends to act:
         // an arranged connection, for instance, needs the server to answer before the requester
         // hears anything.
         for(auto &p : peers) {
            p->netInterface->receivePackets();
            p->netInterface->serviceConnections();
         }
         // Checked after the pass, so whatever that pass received already counts.
         if(done())
            return true;
         sleepMilliseconds(2);
      }
      return false;
   }
   /// Runs a little longer so that anything still on its way would arrive.
   void settle() { runUntil([] { return false; }, 400); }

   // Looks at the peers added so far, and is true when there are none. Add all peers before
   // waiting on it.
   bool allConnected()
   {
      for(auto &p : peers)
         if(!p->connection->isEstablished())
            return false;
      return true;
   }
   bool stubPrinted(const std::string &text)
   {
      bool found = stub->currentOut().find(text) != std::string::npos;
      if(!found && std::getenv("PLAXOR_TEST_VERBOSE"))
         std::fprintf(stderr, "%s\n", stub->currentOut().c_str());
      return found;
   }
   size_t stubCount(const std::string &text)
   {
      std::string out = stub->currentOut();
      size_t n = 0;
      for(size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
         n++;
      return n;
   }
};

/// The Part's table, in id order.
const std::vector<std::pair<std::string, int>> ExpectedClasses = {
   {"RPC_EventConnection_s2rWexorSendDataParts", 0},
   {"c2mJoinGlobalChat", 0},
   {"c2mLeaveGlobalChat", 0},
   {"c2mQueryServers", 0},
   {"c2mRequestArrangedConnection", 0},
   {"c2mSendChat", 0},
   {"m2cArrangedConnectionAccepted", 0},
   {"m2cArrangedConnectionRejected", 0},
   {"m2cPlayerJoinedGlobalChat", 0},
   {"m2cPlayerLeftGlobalChat", 0},
   {"m2cPlayersInGlobalChat", 0},
   {"m2cQueryServersResponse", 0},
   {"m2cSendChat", 0},
   {"m2cSendUpdgradeStatus", 0},
   {"m2cSetAuthenticated", 0},
   {"m2cSetMOTD", 0},
   {"m2sClientRequestedArrangedConnection", 0},
   {"m2sSetAuthenticated", 0},
   {"s2mAcceptArrangedConnection", 0},
   {"s2mChangeName", 0},
   {"s2mRejectArrangedConnection", 0},
   {"s2mRequestAuthentication", 0},
   {"s2mSendStatistics", 0},
   {"s2mServerDescription", 0},
   {"s2mUpdateServerStatus", 0},
   {"c2mRequestHighScores", 1},
   {"m2cSendHighScores", 1},
   {"s2mAcheivementAchieved", 1},
   {"s2mSendLevelInfo", 1},
};

// Id 0 belongs to the event connection itself and is listed under its full name; the others get
// the prefix of the master interface. The id must be below the size of the table, as it is not
// checked.
std::string className(size_t id)
{
   const std::string &name = ExpectedClasses[id].first;
   return id == 0 ? name : "RPC_MasterServerInterface_" + name;
}

}  // namespace

TEST_F(MasterProtocolTest, BothEndsListTheSameTwentyNineClassesInFiveBits)
{
   startStub();
   // The table is compared as one string up to its closing brackets, so an extra, missing or
   // reordered class fails as well as a renamed one. Entry 1 reads
   // {"id":1,"name":"RPC_MasterServerInterface_c2mJoinGlobalChat","version":0}, with a comma
   // before it.
   std::string expected = "\"eventClasses\":29,\"eventClassBits\":5,\"classes\":[";
   for(size_t id = 0; id < ExpectedClasses.size(); id++)
      expected += std::string(id ? "," : "") + "{\"id\":" + std::to_string(id) + ",\"name\":\"" + className(id) +
                  "\",\"version\":" + std::to_string(ExpectedClasses[id].second) + "}";
   expected += "]}";
   EXPECT_TRUE(stubPrinted(expected)) << stub->currentOut();

   // The first half looked at the other process's table; from here on the same expectations are
   // held against the classes registered in this process.
   NetClassRep::initialize();
   ASSERT_EQ(NetClassRep::getNetClassCount(MasterGroup, EventType), 29u);
   // 29 classes need 5 bits, because 4 bits can only number 16.
   EXPECT_EQ(NetClassRep::getNetClassBitSize(MasterGroup, EventType), 5u);
   for(size_t id = 0; id < ExpectedClasses.size(); id++) {
      SCOPED_TRACE(id);
      NetClassRep *rep = NetClassRep::getClass(MasterGroup, EventType, U32(id));
      ASSERT_NE(rep, nullptr);
      EXPECT_EQ(rep->getClassName(), className(id));
      EXPECT_EQ(rep->getClassVersion(), ExpectedClasses[id].second);
      // A mask of 15 has the four lowest bits set, so class 0 is shared by four groups, while 4 is
      // a single bit: the other classes belong to one group only.
      EXPECT_EQ(rep->getGroupMask(), id == 0 ? 15u : 4u);
   }
   // Ids 0 to 24 are version 0 and ids 25 to 28 are version 1, so 25 is where the version changes.
   // The next-but-one test relies on this border when it connects to a master that knows only the
   // first 25.
   EXPECT_TRUE(NetClassRep::isVersionBorderCount(MasterGroup, EventType, 25));
}

TEST_F(MasterProtocolTest, ConnectRequestsOfClientsAndServersAreRead)
{
   startStub({"-motd", "Hello from the test", "-name", "Test master", "-auth", "0"});
   Peer &client = addPeer(false, "Zap");
   addPeer(true);
   // Being established is not enough here: the message of the day and the authentication answer
   // are waited for separately, or the checks below could read them too early.
   ASSERT_TRUE(runUntil([&] { return allConnected() && client.client->authCount > 0 && !client.client->motd.empty(); }));

   // The text ends right after the opening quote of the client id, because that id is generated
   // anew for each TestClient and cannot be predicted.
   EXPECT_TRUE(stubPrinted("\"event\":\"connect\",\"from\":\"" + client.address().toString() +
                           "\",\"masterProtocol\":5,\"gameProtocol\":35,\"build\":4537,\"isServer\":false,"
                           "\"joystick\":\"\",\"playerName\":\"Zap\",\"passwordLength\":6,\"clientId\":\""));
   EXPECT_TRUE(stubPrinted("\"isServer\":true,\"robots\":2,\"players\":3,\"maxPlayers\":16,\"infoFlags\":0,"
                           "\"levelName\":\"Test Level\",\"gameType\":\"Capture the Flag\",\"hostName\":\"Test Host\","
                           "\"description\":\"A \\\"quoted\\\" description\",\"eventClasses\":29,\"eventClassBits\":5"));
   EXPECT_EQ(client.client->motd, "Hello from the test");
   EXPECT_EQ(client.connection->getMasterName(), "Test master");
   EXPECT_EQ(client.client->authStatus, 0u);
   EXPECT_EQ(client.client->authName, "Zap");
   EXPECT_EQ(client.connection->getEventClassCount(), 29u);
   EXPECT_EQ(client.connection->getEventClassBitSize(), 5u);
}

TEST_F(MasterProtocolTest, AMasterOfOnlyTheVersionZeroClassesStillConnects)
{
   startStub({"-version0"});
   Peer &client = addPeer(false);
   Peer &server = addPeer(true);
   ASSERT_TRUE(runUntil([&] { return allConnected() && !client.client->motd.empty(); }));
   // Both ends settle on the smaller table. The width stays 5 bits, since 25 ids still do not fit
   // into 4.
   EXPECT_EQ(client.connection->getEventClassCount(), 25u);
   EXPECT_EQ(client.connection->getEventClassBitSize(), 5u);
   EXPECT_TRUE(stubPrinted("\"eventClasses\":25,\"eventClassBits\":5"));

   // Version-1 calls are not sent to it; version-0 calls still are.
   client.connection->c2mRequestHighScores();
   server.connection->s2mSendLevelInfo("0123456789abcdef0123456789abcdef", "L", "C", "Nexus", false, 2, 5, 600);
   server.connection->s2mUpdateServerStatus("Level Two", "Nexus", 1, 2, 8, 0);
   ASSERT_TRUE(runUntil([&] { return stubPrinted("\"call\":\"s2mUpdateServerStatus\""); }));
   settle();
   // The text runs on into the "from" field so that it can only match a reported call, not the
   // same name in a printed list of classes.
   EXPECT_FALSE(stubPrinted("c2mRequestHighScores\",\"from"));
   EXPECT_FALSE(stubPrinted("\"call\":\"s2mSendLevelInfo\""));
   // Leaving out calls the other end does not know must not cost the connection.
   EXPECT_TRUE(server.connection->isEstablished());
}

// The stand-in answers a high-score request with its fixture: three groups of three players.
TEST_F(MasterProtocolTest, HighScoresComeFromTheFixtureTable)
{
   startStub();
   Peer &client = addPeer(false);
   ASSERT_TRUE(runUntil([&] { return allConnected(); }));
   client.connection->c2mRequestHighScores();
   ASSERT_TRUE(runUntil([&] { return !client.client->scoreTitles.empty(); })) << stub->currentOut();
   EXPECT_EQ(client.client->scoreTitles.size(), 3u);
   // Names and scores come as flat lists beside the titles: 3 titles with 3 players each make 9
   // entries.
   EXPECT_EQ(client.client->scoreNames.size(), 9u);
   EXPECT_EQ(client.client->scoreValues.size(), 9u);
   EXPECT_EQ(client.client->scoreNames[0], "Ace");
   EXPECT_TRUE(stubPrinted("\"call\":\"c2mRequestHighScores\""));
}

TEST_F(MasterProtocolTest, ServerListsArriveWholeAndStaleAnswersAreIgnored)
{
   // One address per chunk forces the answer for three servers to be spread over several messages,
   // which the connection has to join again.
   startStub({"-chunk", "1"});
   Peer &client = addPeer(false);
   std::vector<Address> servers;
   for(int i = 0; i < 3; i++)
      servers.push_back(addPeer(true).address());
   ASSERT_TRUE(runUntil([&] { return allConnected(); }));

   // Two queries in a row: the chunks answering the first are ignored.
   client.connection->queryServers();
   // Query ids count up from 1 on each connection. Starting the second query before anything is
   // pumped makes sure the first is already outdated when its answer arrives.
   U32 second = client.connection->queryServers();
   EXPECT_EQ(second, 2u);
   ASSERT_TRUE(runUntil([&] { return !client.client->lists.empty(); }));
   // The wait above ends with the first list. Only the extra time lets a wrongly delivered second
   // one show up in the size check.
   settle();
   EXPECT_EQ(stubCount("\"call\":\"c2mQueryServers\""), 2u);
   ASSERT_EQ(client.client->lists.size(), 1u);   // 3 chunks of one and an empty one: one list
   std::vector<Address> got = client.client->lists[0];
   ASSERT_EQ(got.size(), 3u);
   // The order in which the master lists servers is not part of the check, so each address is
   // looked up.
   for(const Address &s : servers)
      EXPECT_NE(std::find(got.begin(), got.end(), s), got.end()) << s.toString();

   // A later query starts a fresh list.
   client.connection->queryServers();
   ASSERT_TRUE(runUntil([&] { return client.client->lists.size() == 2; }));
   // Three rather than six shows that the addresses of the earlier answer were dropped first.
   EXPECT_EQ(client.client->lists[1].size(), 3u);
   // Three queries were made by now, yet the lobby was joined just once.
   EXPECT_EQ(stubCount("\"call\":\"c2mJoinGlobalChat\""), 1u);   // before the first query only
}

TEST_F(MasterProtocolTest, ArrangedConnections)
{
   startStub();
   Peer &requester = addPeer(false, "Asker");
   Peer &otherClient = addPeer(false, "Other");
   Peer &server = addPeer(true);
   ASSERT_TRUE(runUntil([&] { return allConnected(); }));

   {
      SCOPED_TRACE("a client asked to accept answers that it is not a server");
      // This is request 1 of the requester's connection. The blocks below continue its count, so
      // adding or moving a request changes the ids they expect.
      requester.connection->requestArrangedConnection(otherClient.address());
      ASSERT_TRUE(runUntil([&] { return !requester.client->errorLines.empty(); }));
      EXPECT_TRUE(stubPrinted("\"call\":\"s2mRejectArrangedConnection\",\"from\":\"" +
                              otherClient.address().toString() + "\",\"requestId\":1,\"reason\":\"Not a server\"}"));
      // Both ends run in this process and share its log, so the line of the refusing client and
      // the line of the refused requester are found in the same place.
      EXPECT_TRUE(log.has("Rejecting arranged connection from " + requester.address().toString() +
                          ", We're not a server!"));
      EXPECT_TRUE(log.has("Arranged connection rejected: Not a server"));
      EXPECT_EQ(requester.client->errorTitle, "Connection Terminated");
      EXPECT_EQ(requester.client->errorLines,
                (std::vector<std::string>{"Lost connection with the server.", "Unable to join game.  Please try again.",
                                          "Not a server"}));
   }
   {
      SCOPED_TRACE("a rejection with an empty reason still shows the screen, its last line empty");
      // Without clearing, the lines of the previous block would satisfy the wait at once.
      requester.client->errorLines.clear();
      // No peer of this test is at that address, so the refusal comes without any other peer being
      // asked.
      requester.connection->requestArrangedConnection(Address("IP:127.0.0.1:9"));
      ASSERT_TRUE(runUntil([&] { return !requester.client->errorLines.empty(); }));
      ASSERT_EQ(requester.client->errorLines.size(), 3u);
      EXPECT_EQ(requester.client->errorLines[2], "");
   }
   {
      SCOPED_TRACE("a server accepts: both ends get the same nonces and secret");
      U32 id = requester.connection->requestArrangedConnection(server.address());
      // Request 1 went to the other client and request 2 to the unused address, which makes this
      // the third.
      EXPECT_EQ(id, 3u);
      ASSERT_TRUE(runUntil([&] { return !requester.client->arranged.empty(); }));
      // No separate wait is needed for the server: the requester hears of the acceptance only
      // after the server has accepted.
      ASSERT_EQ(server.server->arranged.size(), 1u);
      const ArrangedConnectionData &s = server.server->arranged[0];
      const ArrangedConnectionData &c = requester.client->arranged[0];
      EXPECT_TRUE(s.clientNonce == c.clientNonce);
      EXPECT_TRUE(s.serverNonce == c.serverNonce);
      ASSERT_EQ(s.secret->getBufferSize(), 32u);
      ASSERT_EQ(c.secret->getBufferSize(), 32u);
      EXPECT_EQ(std::memcmp(s.secret->getBuffer(), c.secret->getBuffer(), 32), 0);
      ASSERT_FALSE(s.candidates.empty());
      // Each end must be given the address of the other, not its own: the server gets the
      // requester's here, and the requester gets the server's below.
      EXPECT_EQ(s.candidates[0], requester.address());
      ASSERT_FALSE(c.candidates.empty());
      EXPECT_EQ(c.candidates[0], server.address());
      EXPECT_TRUE(log.has("Accepting arranged connection from " + requester.address().toString()));
      EXPECT_TRUE(log.has("Remote host accepted arranged connection."));
      EXPECT_TRUE(stubPrinted("\"connectData\":\"4f52562100\""));   // "ORV!" and its terminator
      EXPECT_TRUE(stubPrinted("\"call\":\"s2mAcceptArrangedConnection\",\"from\":\"" + server.address().toString() +
                              "\","));
      // 48 bytes is what two nonces of 8 bytes and the 32-byte secret add up to.
      EXPECT_TRUE(stubPrinted("\"dataLength\":48}"));
   }
   {
      SCOPED_TRACE("answers to an older request are stale");
      requester.client->arranged.clear();
      // Requests 4 and 5 go out together without pumping in between, so 4 is already outdated when
      // the server accepts it.
      requester.connection->requestArrangedConnection(server.address());
      requester.connection->requestArrangedConnection(Address("IP:127.0.0.1:9"));
      requester.client->errorLines.clear();
      ASSERT_TRUE(runUntil([&] { return !requester.client->errorLines.empty(); }));
      // One acceptance is left from the block above, so 2 proves that the server did accept
      // request 4. The empty list at the end then means the requester ignored that answer, not
      // that none was made.
      ASSERT_TRUE(runUntil([&] { return server.server->arranged.size() == 2; }));
      settle();
      EXPECT_TRUE(requester.client->arranged.empty());
   }
}

TEST_F(MasterProtocolTest, LobbyChatIsRelayed)
{
   startStub();
   Peer &a = addPeer(false, "Alice");
   Peer &b = addPeer(false, "Bob");
   ASSERT_TRUE(runUntil([&] { return allConnected(); }));
   a.connection->c2mJoinGlobalChat();
   // The list is empty for the first one in, but it still arrives as an entry in chatLists.
   // Waiting for it puts Alice in the lobby before Bob joins; otherwise she might get no notice of
   // him.
   ASSERT_TRUE(runUntil([&] { return !a.client->chatLists.empty(); }));
   b.connection->c2mJoinGlobalChat();
   ASSERT_TRUE(runUntil([&] { return !b.client->chatLists.empty() && !a.client->joined.empty(); }));
   // The list names those who were there before, without the newcomer.
   EXPECT_EQ(b.client->chatLists[0], (std::vector<std::string>{"Alice"}));
   EXPECT_EQ(a.client->joined, (std::vector<std::string>{"Bob"}));

   a.connection->c2mSendChat("hello, \"Bob\" %s");
   ASSERT_TRUE(runUntil([&] { return !b.client->chat.empty(); }));
   EXPECT_EQ(b.client->chat[0], "Alice: hello, \"Bob\" %s");
   EXPECT_TRUE(stubPrinted("\"call\":\"c2mSendChat\",\"from\":\"" + a.address().toString() +
                           "\",\"message\":\"hello, \\\"Bob\\\" %s\"}"));
   settle();
   EXPECT_TRUE(a.client->chat.empty());   // not echoed to its sender
}

TEST_F(MasterProtocolTest, AuthenticationAnswersCarryTheStatusOfTheCommandLine)
{
   startStub({"-auth", "2"});
   Peer &client = addPeer(false, "Claimed");
   Peer &server = addPeer(true);
   // The client is answered on connecting, without a call from the test, while the server below
   // has to ask for a name itself.
   ASSERT_TRUE(runUntil([&] { return allConnected() && client.client->authCount > 0; }));
   EXPECT_EQ(client.client->authStatus, 2u);

   Vector<U8> id;
   for(U8 b = 1; b <= 8; b++)
      id.push_back(b);
   server.connection->s2mRequestAuthentication(id, "Claimed");
   Vector<U8> shortId;
   shortId.push_back(1);
   server.connection->s2mRequestAuthentication(shortId, "Short");   // names no client
   // Both requests must have reached the master before the answers are judged. Otherwise a missing
   // entry for the short id could just mean that its request was still on the way.
   ASSERT_TRUE(runUntil([&] { return stubCount("\"call\":\"s2mRequestAuthentication\"") == 2; }));
   ASSERT_TRUE(runUntil([&] { return !server.server->authentications.empty(); }));
   settle();
   // Exactly one entry: the one-byte id leads to no callback, and the full id keeps its byte order
   // on the way there and back.
   EXPECT_EQ(server.server->authentications, (std::vector<std::string>{"1.2.3.4.5.6.7.8. Claimed 2"}));
   EXPECT_TRUE(stubPrinted("\"clientId\":\"0102030405060708\",\"name\":\"Claimed\""));
}

TEST_F(MasterProtocolTest, ServerReportsAndStatisticsInPartsReachTheMaster)
{
   startStub();
   Peer &server = addPeer(true);
   ASSERT_TRUE(runUntil([&] { return allConnected(); }));

   VersionedGameStats stats;
   GameStats &g = stats.gameStats;
   g.gameType = "Capture the Flag";
   g.levelName = "Big Game";
   g.isTeamGame = true;
   g.duration = 1200;
   for(int t = 0; t < 2; t++) {
      TeamStats team;
      team.name = t ? "Red" : "Blue";
      team.score = 3 - t;
      team.hexColor = t ? "FF0000" : "0000FF";
      // The number holds red in its lowest byte, the reverse of the hex text: red is "FF0000" as
      // text and 0x0000FF as a number.
      team.color = t ? 0x0000FF : 0xFF0000;
      for(int i = 0; i < 100; i++) {   // far more than one packet holds
         PlayerStats p;
         p.name = team.name + " player number " + std::to_string(i);
         // Gives negative as well as positive points, and a different value for each player:
         // number 0 has -50 and number 99 has 99 * 7 - 50 = 643.
         p.points = i * 7 - 50;
         p.kills = U32(i);
         p.weaponStats = {{0, U32(i * 10), U32(i), 0}};
         team.playerStats.push_back(p);
      }
      g.teamStats.push_back(team);
   }
   g.playerCount = 200;
   // The large report goes first, so the small calls after it also show that sending in parts does
   // not hold up or damage what follows.
   server.connection->s2mSendStatistics(stats);
   server.connection->s2mUpdateServerStatus("Big Game", "Capture the Flag", 4, 196, 200, 0);
   server.connection->s2mSendLevelInfo("d41d8cd98f00b204e9800998ecf8427e", "Big Game", "Tester", "Capture the Flag",
                                       true, 2, 5, 1200);
   server.connection->s2mChangeName("Renamed");
   server.connection->s2mServerDescription("Described");
   // As the game rules report it, through the game's view of its master connection.
   static_cast<MasterConnection *>(server.connection.getPointer())->sendAcheivementAchieved(3, "Blue player number 1");

   // Six is the number of calls made above: statistics, status, level info, name, description and
   // achievement. Adding a call to this test means raising it.
   ASSERT_TRUE(runUntil([&] {
      return stubCount("{\"call\":\"") == 6 && stubPrinted("\"call\":\"s2mServerDescription\"");
   }));
   EXPECT_TRUE(stubPrinted("\"stats\":{\"valid\":true,\"version\":2,\"gameType\":\"Capture the Flag\",\"levelName\":\"Big "
                           "Game\",\"isOfficial\":false,\"isTesting\":false,\"buildVersion\":4537,\"duration\":1200,"
                           "\"isTeamGame\":true,\"playerCount\":200,\"teams\":[{\"name\":\"Blue\",\"score\":3,"
                           "\"hexColor\":\"0000FF\",\"players\":[{\"name\":\"Blue player number 0\",\"points\":-50,"));
   // The last player of the last team, so its presence with the right numbers shows that the final
   // part arrived and was joined in the right place.
   EXPECT_TRUE(stubPrinted("{\"name\":\"Red player number 99\",\"points\":643,\"kills\":99,"));
   EXPECT_TRUE(stubPrinted("\"levelName\":\"Big Game\",\"gameType\":\"Capture the Flag\",\"robots\":4,\"players\":196,"
                           "\"maxPlayers\":200,\"infoFlags\":0}"));
   EXPECT_TRUE(stubPrinted("\"hash\":\"d41d8cd98f00b204e9800998ecf8427e\",\"levelName\":\"Big Game\",\"creator\":"
                           "\"Tester\",\"gameType\":\"Capture the Flag\",\"hasLevelGenerator\":true,\"teamCount\":2,"
                           "\"winningScore\":5,\"gameLength\":1200}"));
   EXPECT_TRUE(stubPrinted("\"call\":\"s2mChangeName\",\"from\":\"" + server.address().toString() +
                           "\",\"name\":\"Renamed\"}"));
   EXPECT_TRUE(stubPrinted("\"description\":\"Described\"}"));
   EXPECT_TRUE(stubPrinted("\"achievement\":3,\"player\":\"Blue player number 1\"}"));
}

namespace {

/// A client game as far as its master connect cycle goes.
class MasterCycleGame : public Game {
public:
   TestClient handler;
   explicit MasterCycleGame(GameSettings *settings) : Game(Address("IP:127.0.0.1:0"), settings) {}
   AbstractTeam *createTeam() override { return new Team; }
   bool processPseudoItem(S32, const char **, const std::string &, GridDatabase *) override { return false; }
   bool isServer() const override { return false; }
   // Passing the game along is what lets getGame() on the connection lead back to it, which the
   // test below checks.
   MasterConnection *createMasterConnection() override { return new MasterServerConnection(&handler, this); }
   // Packets are read first, so the connect check works with the current state of the connection,
   // and whatever that check starts can go out in the same turn when the connections are serviced.
   void idle(U32 timeDelta) override
   {
      getNetInterface()->receivePackets();
      checkConnectionToMaster(timeDelta);
      getNetInterface()->serviceConnections();
   }
};

}  // namespace

TEST_F(MasterProtocolTest, TheGamesConnectCycleConnectsTheMasterConnection)
{
   startStub({"-motd", "cycle"});
   GameSettings settings;
   settings.setMasterServerList({stubAddress.toString()});
   MasterCycleGame game(&settings);
   game.handler.name = "Cycler";
   game.setReadyToConnectToMaster(true);
   U32 start = getRealMilliseconds();
   // runUntil() is no help here, as it pumps only the peers of the fixture and this game has its
   // own interface. The message of the day ends the loop, since it arrives only over a working
   // connection.
   while(getRealMilliseconds() - start < 15000 && game.handler.motd.empty()) {
      game.idle(10);
      sleepMilliseconds(2);
   }
   // The cast gives null both when there is no master connection and when it is of another type,
   // so the assertion below covers both before the pointer is used.
   auto *master = dynamic_cast<MasterServerConnection *>(game.getConnectionToMaster());
   ASSERT_NE(master, nullptr);
   EXPECT_TRUE(master->isEstablished());
   EXPECT_EQ(master->getGame(), &game);
   EXPECT_EQ(game.handler.motd, "cycle");
   EXPECT_TRUE(stubPrinted("\"playerName\":\"Cycler\""));
}

TEST_F(MasterProtocolTest, CallsWaitForTheConnection)
{
   startStub();
   TestClient client;
   // connect() is not called on this connection, so it has no other end to send to.
   RefPtr<MasterServerConnection> connection = new MasterServerConnection(&client);
   EXPECT_FALSE(connection->canPostRpc());
   connection->c2mSendChat("too early");
   // The early call is dropped, not kept for later: a caller has to check canPostRpc() or repeat
   // the call once connected.
   EXPECT_EQ(connection->getPendingEventCount(), 0u);
}

TEST(MasterStub, StopsByItselfAndRefusesBadOptions)
{
   TestSupport::ChildResult r = TestSupport::runChild(stubProgram(), {"IP:127.0.0.1:0", "-seconds", "1"}, "/tmp");
   EXPECT_EQ(r.exitCode, 0);
   EXPECT_NE(r.out.find("{\"event\":\"stopped\",\"reason\":\"time\"}"), std::string::npos);

   // Each set breaks one rule: no address, an unreadable address, a value out of range for
   // -seconds, -auth and -chunk, and an unknown option.
   for(std::vector<std::string> args : std::vector<std::vector<std::string>>{
          {}, {"not an address"}, {"IP:127.0.0.1:0", "-seconds", "99999"}, {"IP:127.0.0.1:0", "-auth", "7"},
          {"IP:127.0.0.1:0", "-chunk", "0"}, {"IP:127.0.0.1:0", "-bogus"}}) {
      // back() must not be called on an empty vector, so the set without arguments gets a label of
      // its own.
      SCOPED_TRACE(args.empty() ? std::string("no arguments") : args.back());
      TestSupport::ChildResult bad = TestSupport::runChild(stubProgram(), args, "/tmp");
      // Bad options end with 2 and the usage text on the error stream, which keeps them apart from
      // the 0 of a normal stop.
      EXPECT_EQ(bad.exitCode, 2);
      EXPECT_NE(bad.err.find("usage: plaxor-masterstub ADDRESS"), std::string::npos);
   }
}
