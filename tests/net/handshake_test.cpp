// The connection handshake over real UDP on loopback, two interfaces in one process, a driven clock.
#include "net/NetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace Wexor;
using namespace NetTest;

namespace {
/// Refuses every connect request with reason 12.
class RefusingConnection : public TestConnection {
public:
   bool readConnectRequest(BitStream *, U32 &r) override
   {
      r = 12;
      return false;
   }
   WEXOR_DECLARE_CLASS(RefusingConnection)
};

/// A class that a remote request may not create.
class LocalOnlyConnection : public TestConnection {
public:
   WEXOR_DECLARE_CLASS(LocalOnlyConnection)
};
}  // namespace

WEXOR_IMPLEMENT_NETCONNECTION(RefusingConnection, true);
WEXOR_IMPLEMENT_NETCONNECTION(LocalOnlyConnection, false);

namespace {
class HandshakeTest : public ::testing::Test {
protected:
   TestClock clock;
   LogRecorder log;
   TestInterface server{Address("127.0.0.1:0"), clock};
   TestInterface client{Address("127.0.0.1:0"), clock};
   Address serverAddress;

   void SetUp() override
   {
      serverAddress = server.getBoundAddress();
      server.getPuzzleManager().setDifficulty(8);  // quick to solve; the path is the same
   }

   RefPtr<TestConnection> connect()
   {
      RefPtr<TestConnection> c = new TestConnection;
      c->connect(&client, serverAddress);
      return c;
   }

   bool run(const std::function<bool()> &done, int steps = 3000)
   {
      return pumpUntil(clock, {&client, &server}, done, steps);
   }

   TestConnection *serverConnection(size_t i = 0)
   {
      if(server.getConnectionList().size() <= i)
         return nullptr;
      return static_cast<TestConnection *>(server.getConnectionList()[i].getPointer());
   }
};
}  // namespace

TEST_F(HandshakeTest, ConnectsWithTheLoggedStepsAndPacketTypes)
{
   server.getPuzzleManager().setDifficulty(17);  // the default difficulty
   RefPtr<TestConnection> c = connect();
   ASSERT_TRUE(run([&] { return c->connected && serverConnection() && serverConnection()->received > 2; }));

   const std::string clientAddr = client.getBoundAddress().toString();
   int i = log.find("Sending Connect Challenge Request to " + serverAddress.toString());
   ASSERT_GE(i, 0);
   i = log.find("Received Connect Challenge Request from " + clientAddr, i);
   ASSERT_GT(i, 0);
   i = log.findPrefix("Sending Challenge Response: ", i);
   ASSERT_GT(i, 0);
   i = log.findPrefix("Received Challenge Response: ", i);
   ASSERT_GT(i, 0);
   i = log.findPrefix("Client puzzle solved in ", i);
   ASSERT_GT(i, 0);
   i = log.find("Sending connect request to " + serverAddress.toString(), i);
   ASSERT_GT(i, 0);
   i = log.findPrefix("Received Connect Request ", i);
   ASSERT_GT(i, 0);
   i = log.find("Sending Connect Accept - connection established.", i);
   ASSERT_GT(i, 0);
   i = log.find("Received Connect Accept - connection established.", i);
   ASSERT_GT(i, 0);

   // The server heard 0 then 2 and then data; the client 1 then 4 and then data.
   ASSERT_GE(server.firstBytes.size(), 3u);
   EXPECT_EQ(server.firstBytes[0], 0);
   EXPECT_EQ(server.firstBytes[1], 2);
   for(size_t k = 2; k < server.firstBytes.size(); k++)
      EXPECT_GE(server.firstBytes[k], 128);
   ASSERT_GE(client.firstBytes.size(), 3u);
   EXPECT_EQ(client.firstBytes[0], 1);
   EXPECT_EQ(client.firstBytes[1], 4);
   for(size_t k = 2; k < client.firstBytes.size(); k++)
      EXPECT_GE(client.firstBytes[k], 128);

   EXPECT_TRUE(c->isConnectionToServer());
   EXPECT_TRUE(serverConnection()->isConnectionToClient());
   EXPECT_EQ(server.getConnectionList().size(), 1u);
   EXPECT_TRUE(client.getPendingConnections().empty());
   EXPECT_GT(c->received, 0u);

   // A disconnect reaches the other side with its reason and text; a reason outside the library's
   // own list arrives unchanged.
   RefPtr<TestConnection> sc = serverConnection();
   c->disconnect(19, "Done with %s %d");
   EXPECT_EQ(c->getConnectionState(), NetConnection::Disconnected);
   ASSERT_TRUE(run([&] { return sc->ended; }, 100));
   EXPECT_EQ(sc->reason, 19u);
   EXPECT_EQ(sc->text, "Done with %s %d");
   EXPECT_TRUE(server.getConnectionList().empty());
}

TEST_F(HandshakeTest, WrongPuzzleIsRejectedWithReasonFiveAndRetriedOnce)
{
   // The server raises its difficulty while it reads each connect request, so every solution
   // fails the check.
   U32 requests = 0;
   server.before = [&](U8 b) {
      if(b == NetInterface::ConnectRequest) {
         requests++;
         server.getPuzzleManager().setDifficulty(9);
      }
   };
   server.after = [&](U8) { server.getPuzzleManager().setDifficulty(8); };
   RefPtr<TestConnection> c = connect();
   ASSERT_TRUE(run([&] { return c->failed; }));
   EXPECT_EQ(c->reason, 5u);
   EXPECT_EQ(requests, 2u);  // one retry from a new challenge
   EXPECT_EQ(log.count("Received Connect Reject - reason code 5 ()"), 2u);
   EXPECT_EQ(c->getConnectionState(), NetConnection::ConnectRejected);
   EXPECT_TRUE(server.getConnectionList().empty());
   EXPECT_TRUE(client.getPendingConnections().empty());

   // Only the first attempt failing: the retry connects.
   requests = 0;
   server.before = [&](U8 b) {
      if(b == NetInterface::ConnectRequest && ++requests == 1)
         server.getPuzzleManager().setDifficulty(9);
   };
   RefPtr<TestConnection> d = connect();
   ASSERT_TRUE(run([&] { return d->connected || d->failed; }));
   EXPECT_TRUE(d->connected);
   EXPECT_EQ(requests, 2u);
}

TEST_F(HandshakeTest, LostAcceptIsRepeatedWithoutASecondConnection)
{
   int accepts = 0;
   client.filter = [&](const Address &, U8 b) { return b == NetInterface::ConnectAccept && ++accepts == 1; };
   RefPtr<TestConnection> c = connect();
   ASSERT_TRUE(run([&] { return c->connected; }));
   EXPECT_EQ(accepts, 2);
   EXPECT_EQ(server.getConnectionList().size(), 1u);
   EXPECT_EQ(serverConnection()->connectedCount, 1);
   EXPECT_EQ(log.count("Sending Connect Accept - connection established."), 2u);
   EXPECT_EQ(log.count("Sending connect request to " + serverAddress.toString()), 2u);
}

TEST_F(HandshakeTest, TooHardPuzzleIsIgnoredUntilTimeout)
{
   server.getPuzzleManager().setDifficulty(27);
   int challenges = 0;
   server.before = [&](U8 b) { challenges += b == NetInterface::ConnectChallengeRequest; };
   RefPtr<TestConnection> c = connect();
   ASSERT_TRUE(run([&] { return c->failed; }, 5000));
   EXPECT_EQ(c->reason, 0u);
   EXPECT_EQ(c->text, "Timeout");
   EXPECT_EQ(c->getConnectionState(), NetConnection::ConnectTimedOut);
   EXPECT_EQ(challenges, 5);
   EXPECT_FALSE(log.hasPrefix("Received Challenge Response"));
   EXPECT_TRUE(client.getPendingConnections().empty());
}

TEST_F(HandshakeTest, NoServerTimesOutAfterFiveChallenges)
{
   server.filter = [](const Address &, U8) { return true; };
   RefPtr<TestConnection> c = connect();
   ASSERT_TRUE(run([&] { return c->failed; }, 5000));
   EXPECT_EQ(c->text, "Timeout");
   EXPECT_EQ(log.count("Sending Connect Challenge Request to " + serverAddress.toString()), 5u);
}

TEST_F(HandshakeTest, ReconnectFromTheSameAddressEndsTheOldConnection)
{
   RefPtr<TestConnection> c = connect();
   ASSERT_TRUE(run([&] { return c->connected && serverConnection(); }));
   RefPtr<TestConnection> old = serverConnection();

   // The client's own side ends its old connection with reason 2 "Reconnecting"; the server
   // misses that notice and meets the new request while the old connection stands.
   server.filter = [](const Address &, U8 b) { return b == NetInterface::Disconnect; };
   RefPtr<TestConnection> again = connect();
   EXPECT_TRUE(c->ended);
   EXPECT_EQ(c->reason, 2u);
   EXPECT_EQ(c->text, "Reconnecting");
   ASSERT_TRUE(run([&] { return again->connected; }));
   EXPECT_TRUE(old->ended);
   EXPECT_EQ(old->reason, 2u);
   EXPECT_EQ(old->text, "NewConnection");
   ASSERT_EQ(server.getConnectionList().size(), 1u);
   EXPECT_NE(serverConnection(), old.getPointer());
}

TEST_F(HandshakeTest, RefusedRequestReachesTheClientWithItsReason)
{
   RefPtr<RefusingConnection> c = new RefusingConnection;
   c->connect(&client, serverAddress);
   ASSERT_TRUE(run([&] { return c->failed; }));
   EXPECT_EQ(c->reason, 12u);
   EXPECT_TRUE(log.has("Received Connect Reject - reason code 12 ()"));
   EXPECT_TRUE(server.getConnectionList().empty());

   // A class that remote requests may not create gets no answer; the repeated request then
   // reuses a spent client nonce and is refused as a puzzle, and the attempt ends.
   RefPtr<LocalOnlyConnection> d = new LocalOnlyConnection;
   d->connect(&client, serverAddress);
   ASSERT_TRUE(run([&] { return d->failed; }, 5000));
   EXPECT_FALSE(d->connected);
   EXPECT_TRUE(server.getConnectionList().empty());
}

TEST_F(HandshakeTest, ServerDisconnectReachesTheClient)
{
   RefPtr<TestConnection> c = connect();
   ASSERT_TRUE(run([&] { return c->connected; }));
   // The server side ends the connection; the client hears the reason.
   RefPtr<TestConnection> sc = serverConnection();
   sc->disconnect(3, "kicked");
   ASSERT_TRUE(run([&] { return c->ended; }, 100));
   EXPECT_EQ(c->reason, 3u);
   EXPECT_EQ(c->text, "kicked");
}

TEST_F(HandshakeTest, InterfaceWithoutConnectionsAllowedStaysSilent)
{
   server.setAllowsConnections(false);
   RefPtr<TestConnection> c = connect();
   ASSERT_TRUE(run([&] { return c->failed; }, 5000));
   EXPECT_EQ(c->text, "Timeout");
   EXPECT_FALSE(log.hasPrefix("Sending Challenge Response"));
}

TEST_F(HandshakeTest, DestroyingTheInterfaceDisconnectsWithReasonSeven)
{
   auto other = std::make_unique<TestInterface>(Address("127.0.0.1:0"), clock);
   RefPtr<TestConnection> c = new TestConnection;
   c->connect(other.get(), serverAddress);
   ASSERT_TRUE(pumpUntil(clock, {other.get(), &server}, [&] { return c->connected && serverConnection(); }));
   RefPtr<TestConnection> sc = serverConnection();
   other.reset();
   EXPECT_TRUE(c->ended);
   EXPECT_EQ(c->reason, 7u);
   ASSERT_TRUE(pumpUntil(clock, {&server}, [&] { return sc->ended; }, 100));
   EXPECT_EQ(sc->reason, 7u);
}

TEST_F(HandshakeTest, KeyExchangeEncryptsTheConnection)
{
   server.setPrivateKey(new AsymmetricKey(32));
   RefPtr<TestConnection> c = new TestConnection;
   c->connect(&client, serverAddress, true, false);
   ASSERT_TRUE(run([&] { return c->connected && serverConnection() && serverConnection()->received > 3 && c->received > 3; }));
   RefPtr<TestConnection> sc = serverConnection();
   EXPECT_TRUE(c->getConnectionParameters().usingEncryption);
   EXPECT_TRUE(sc->getConnectionParameters().usingEncryption);
   EXPECT_FALSE(log.has("Packet failed crypto"));

   // A damaged data packet fails its hash and is dropped; the connection goes on.
   U32 before = sc->received;
   bool damaged = false;
   server.mutate = [&](BitStream *s) {
      if(!damaged && s->getBuffer()[0] >= 128 && s->getMaxReadBitPosition() > 8 * 8) {
         s->getBuffer()[6] ^= 0x40;
         damaged = true;
      }
   };
   ASSERT_TRUE(run([&] { return damaged && sc->received > before + 3; }));
   EXPECT_TRUE(log.has("Packet failed crypto"));

   // The encrypted disconnect arrives with its reason.
   c->disconnect(9, "bye");
   ASSERT_TRUE(run([&] { return sc->ended; }, 100));
   EXPECT_EQ(sc->reason, 9u);
   EXPECT_EQ(sc->text, "bye");
}

TEST_F(HandshakeTest, KeyExchangeWithACertificate)
{
   RefPtr<AsymmetricKey> key = new AsymmetricKey(32);
   server.setPrivateKey(key);
   BitStream certBytes;
   ByteBuffer payload(4);
   certBytes.writeBuffer(payload);
   certBytes.writeBuffer(*key->getPublicKey());
   certBytes.zeroToByteBoundary();
   ByteBuffer signature(8);
   certBytes.writeBuffer(signature);
   RefPtr<Certificate> cert = new Certificate(certBytes.getBuffer(), certBytes.getBytePosition());
   ASSERT_TRUE(cert->isValid());
   server.setCertificate(cert);

   RefPtr<TestConnection> c = new TestConnection;
   c->connect(&client, serverAddress, true, true);
   ASSERT_TRUE(run([&] { return c->connected && serverConnection() && serverConnection()->received > 1; }));
   ASSERT_TRUE(c->getConnectionParameters().certificate);
   EXPECT_TRUE(c->getConnectionParameters().usingEncryption);

   // Without a private key the server cannot offer a key: the connection runs in the clear.
   TestInterface plain(Address("127.0.0.1:0"), clock);
   plain.getPuzzleManager().setDifficulty(8);
   RefPtr<TestConnection> d = new TestConnection;
   d->connect(&client, plain.getBoundAddress(), true, false);
   ASSERT_TRUE(pumpUntil(clock, {&client, &plain}, [&] { return d->connected; }));
   EXPECT_FALSE(d->getConnectionParameters().usingEncryption);
}

TEST_F(HandshakeTest, InProcessPairPassesPacketsDirectly)
{
   RefPtr<TestConnection> c = new TestConnection;
   ASSERT_TRUE(c->connectLocal(&client, &server));
   ASSERT_TRUE(c->connected);
   ASSERT_EQ(server.getConnectionList().size(), 1u);
   RefPtr<TestConnection> sc = serverConnection();
   EXPECT_TRUE(sc->connected);
   EXPECT_TRUE(c->isLocalConnection());
   EXPECT_TRUE(c->isConnectionToServer());
   EXPECT_TRUE(sc->isConnectionToClient());

   run([&] { return c->received > 5 && sc->received > 5; }, 2000);
   EXPECT_GT(c->received, 5u);
   EXPECT_GT(sc->received, 5u);
   EXPECT_TRUE(client.firstBytes.empty());  // nothing went through the sockets
   EXPECT_TRUE(server.firstBytes.empty());

   // With a simulated latency the packets wait on the sender's delayed-send list.
   c->setSimulatedNetParams(0, 200);
   U32 before = sc->received;
   U32 sentBefore = c->sent;
   pump(clock, {&client, &server}, 10, 10);  // 100 ms: sent but not yet due
   EXPECT_GT(c->sent, sentBefore);
   EXPECT_EQ(sc->received, before);
   pump(clock, {&client, &server}, 20, 10);
   EXPECT_GT(sc->received, before);

   // An in-process pair never times out, even when nothing arrives.
   c->setSimulatedNetParams(1.0f, 0);
   sc->setSimulatedNetParams(1.0f, 0);
   pump(clock, {&client, &server}, 1000, 100);
   EXPECT_FALSE(c->ended);
   EXPECT_FALSE(sc->ended);

   // Ending one end ends the other.
   c->disconnect(8, "local end");
   EXPECT_TRUE(sc->ended);
   EXPECT_EQ(sc->reason, 8u);
   EXPECT_TRUE(server.getConnectionList().empty());
   EXPECT_TRUE(client.getConnectionList().empty());
}

TEST_F(HandshakeTest, ManyConnectionsStayRoutableThroughTableGrowthAndRemoval)
{
   server.getPuzzleManager().setDifficulty(2);
   const int count = 70;  // past the 129-slot table's rebuild point
   std::vector<std::unique_ptr<TestInterface>> clients;
   std::vector<RefPtr<TestConnection>> conns;
   std::vector<NetInterface *> all{&server};
   for(int i = 0; i < count; i++) {
      clients.push_back(std::make_unique<TestInterface>(Address("127.0.0.1:0"), clock));
      all.push_back(clients.back().get());
      conns.push_back(new TestConnection);
      conns.back()->connect(clients.back().get(), serverAddress);
   }
   ASSERT_TRUE(pumpUntil(clock, all, [&] { return server.getConnectionList().size() == size_t(count); }, 500));
   for(int i = 0; i < count; i++) {
      NetConnection *sc = server.findConnection(clients[i]->getBoundAddress());
      ASSERT_NE(sc, nullptr) << i;
      EXPECT_EQ(sc->getNetAddress(), clients[i]->getBoundAddress());
   }
   // Quiet every connection (70 peers at once overflow the socket's 32 KB receive buffer, and
   // a lost disconnect notice is not repeated), then remove every third; the others are still
   // found and still hear their peers.
   for(int i = 0; i < count; i++) {
      conns[i]->sendData = false;
      static_cast<TestConnection *>(server.findConnection(clients[i]->getBoundAddress()))->sendData = false;
   }
   pump(clock, all, 20);
   for(int i = 0; i < count; i += 3)
      conns[i]->disconnect(1, "");
   pump(clock, all, 5);
   EXPECT_EQ(server.getConnectionList().size(), size_t(count - (count + 2) / 3));
   std::vector<U32> before;
   for(int i = 0; i < count; i++) {
      NetConnection *sc = server.findConnection(clients[i]->getBoundAddress());
      EXPECT_EQ(sc != nullptr, i % 3 != 0) << i;
      before.push_back(sc ? static_cast<TestConnection *>(sc)->received : 0);
   }
   for(int i = 0; i < count; i++)
      conns[i]->sendData = true;
   pump(clock, all, 100, 10);
   for(int i = 1; i < count; i++) {
      if(i % 3 == 0)
         continue;
      TestConnection *sc = static_cast<TestConnection *>(server.findConnection(clients[i]->getBoundAddress()));
      ASSERT_NE(sc, nullptr);
      EXPECT_GT(sc->received, before[i]) << i;
   }
}

namespace {
/// Bits of a datagram in the protocol's order: bit n is bit (n mod 8) of byte n / 8.
U32 bitsAt(const std::vector<U8> &bytes, U32 position, U32 count)
{
   U32 value = 0;
   for(U32 i = 0; i < count; i++) {
      U32 bit = position + i;
      if((bytes[bit / 8] >> (bit % 8)) & 1)
         value |= 1u << i;
   }
   return value;
}

/// The next datagram below 128 (a handshake packet) that reaches the socket while the server runs.
std::vector<U8> nextHandshakePacket(Socket &socket, TestClock &clock, NetInterface &server)
{
   U8 buf[1500];
   U32 len = 0;
   Address from;
   for(int i = 0; i < 2000; i++) {
      if(socket.recvfrom(&from, buf, sizeof(buf), &len) == SocketResult::Ok) {
         if(len && buf[0] < 128)
            return std::vector<U8>(buf, buf + len);
         continue;
      }
      pump(clock, {&server}, 1, 1);
   }
   return {};
}
}  // namespace

TEST_F(HandshakeTest, HandshakePacketsBitByBit)
{
   // A hand-made client on a plain socket speaks the handshake to the server, byte for byte.
   Socket peer(Address("127.0.0.1:0"));
   pump(clock, {&server}, 1, 1);  // the first tick draws the server's nonce
   const U8 clientNonce[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

   // 0 ConnectChallengeRequest: U8 0, the nonce, two clear flags (74 bits, 10 bytes).
   BitStream request;
   request.writeInt(0, 8);
   request.writeBits(64, clientNonce);
   request.writeFlag(false);
   request.writeFlag(false);
   ASSERT_EQ(request.getBytePosition(), 10u);
   peer.sendto(serverAddress, request.getBuffer(), request.getBytePosition());

   // 1 ConnectChallengeResponse: U8 1, the nonce echoed, U32 token, server nonce, U32 difficulty,
   // and a clear key-exchange flag: 201 bits in 26 bytes.
   std::vector<U8> response = nextHandshakePacket(peer, clock, server);
   ASSERT_EQ(response.size(), 26u);
   EXPECT_EQ(response[0], 1);
   EXPECT_TRUE(std::equal(clientNonce, clientNonce + 8, response.begin() + 1));
   U32 token = bitsAt(response, 72, 32);
   EXPECT_EQ(std::vector<U8>(response.begin() + 13, response.begin() + 21),
             std::vector<U8>(server.getPuzzleManager().getCurrentNonce(),
                             server.getPuzzleManager().getCurrentNonce() + 8));
   EXPECT_EQ(bitsAt(response, 168, 32), 8u);  // the fixture's difficulty
   EXPECT_EQ(bitsAt(response, 200, 1), 0u);   // no key exchange
   Nonce cn;
   memcpy(cn.data, clientNonce, 8);
   cn.valid = true;
   EXPECT_EQ(token, server.computeClientIdentityToken(peer.getBoundAddress(), cn));
   U8 serverNonce[8];
   memcpy(serverNonce, response.data() + 13, 8);

   auto connectRequest = [&](U32 solution) {
      BitStream s;
      s.writeInt(2, 8);
      s.writeBits(64, clientNonce);
      s.writeBits(64, serverNonce);
      s.writeInt(token, 32);
      s.writeInt(8, 32);
      s.writeInt(solution, 32);
      s.writeFlag(false);  // no encryption
      s.writeFlag(false);  // no object-size debugging
      s.writeInt(0x12345678, 32);
      s.writeString("TestConnection");
      peer.sendto(serverAddress, s.getBuffer(), s.getBytePosition());
   };

   // A wrong solution: 3 ConnectReject with both nonces, reason 5 in 5 bits and an empty text
   // (prefix flag, raw flag, length 0): 151 bits in 19 bytes.
   U32 solution = 0;
   while(!PuzzleManager::solvePuzzle(&solution, clientNonce, serverNonce, 8, token)) {
   }
   U32 wrong = solution + 1;
   while(PuzzleManager::checkOneSolution(wrong, clientNonce, serverNonce, 8, token))
      wrong++;
   connectRequest(wrong);
   std::vector<U8> reject = nextHandshakePacket(peer, clock, server);
   ASSERT_EQ(reject.size(), 19u);
   EXPECT_EQ(reject[0], 3);
   EXPECT_TRUE(std::equal(clientNonce, clientNonce + 8, reject.begin() + 1));
   EXPECT_TRUE(std::equal(serverNonce, serverNonce + 8, reject.begin() + 9));
   EXPECT_EQ(bitsAt(reject, 136, 5), 5u);
   EXPECT_EQ(bitsAt(reject, 141, 10), 0u);
   EXPECT_TRUE(server.getConnectionList().empty());

   // The right one: 4 ConnectAccept with both nonces, aligned, U32 the server's first sequence.
   connectRequest(solution);
   std::vector<U8> accept = nextHandshakePacket(peer, clock, server);
   ASSERT_EQ(accept.size(), 21u);
   EXPECT_EQ(accept[0], 4);
   EXPECT_TRUE(std::equal(clientNonce, clientNonce + 8, accept.begin() + 1));
   EXPECT_TRUE(std::equal(serverNonce, serverNonce + 8, accept.begin() + 9));
   TestConnection *sc = serverConnection();
   ASSERT_NE(sc, nullptr);
   EXPECT_EQ(bitsAt(accept, 136, 32), sc->getInitialSendSequence());
   EXPECT_EQ(sc->getLastSeqRecvd(), 0x12345678u);
   EXPECT_EQ(sc->getNetAddress(), peer.getBoundAddress());

   // 5 Disconnect: U8 5, both nonces, aligned, the reason raw in 5 bits, the text.
   BitStream bye;
   bye.writeInt(5, 8);
   bye.writeBits(64, clientNonce);
   bye.writeBits(64, serverNonce);
   bye.writeInt(23, 5);
   bye.writeString("gone fishing");
   peer.sendto(serverAddress, bye.getBuffer(), bye.getBytePosition());
   RefPtr<TestConnection> hold = sc;
   ASSERT_TRUE(pumpUntil(clock, {&server}, [&] { return hold->ended; }, 500, 1));
   EXPECT_EQ(hold->reason, 23u);
   EXPECT_EQ(hold->text, "gone fishing");
   EXPECT_TRUE(server.getConnectionList().empty());
}

TEST_F(HandshakeTest, RequiredKeyExchangeWithoutAKeyStaysSilent)
{
   // A server told to require key exchange but given no key must not answer (nor crash).
   server.setRequiresKeyExchange(true);
   RefPtr<TestConnection> c = connect();
   ASSERT_TRUE(run([&] { return c->failed; }, 3000));
   EXPECT_EQ(c->text, "Timeout");
   for(U8 b : client.firstBytes)
      EXPECT_NE(b, 1);

   // Given a key, the same server answers and the connection is encrypted.
   server.setPrivateKey(new AsymmetricKey(32));
   RefPtr<TestConnection> d = connect();
   ASSERT_TRUE(run([&] { return d->connected; }));
   EXPECT_TRUE(d->getConnectionParameters().usingEncryption);
}
