// Arranged connections: a test introducer hands two interfaces on loopback each other's
// candidate addresses, the two nonces and the shared secret; they punch through and connect.
#include "net/NetTestSupport.h"

#include "net/EventConnection.h"
#include "net/Random.h"
#include "net/Rpc.h"

#include <gtest/gtest.h>

using namespace Wexor;
using namespace NetTest;

namespace {

class ArrConn : public EventConnection {
public:
   bool connected = false;
   bool failed = false;
   U32 reason = 0xFFFFFFFF;
   std::string text;
   std::vector<U32> got;
   U32 getNetClassGroup() const override { return GameGroup; }
   void onConnected() override
   {
      EventConnection::onConnected();
      connected = true;
   }
   void onConnectFailed(U32 r, const char *t) override
   {
      failed = true;
      reason = r;
      text = t;
   }
   WEXOR_DECLARE_RPC(s2rHello, (U32 n));
   WEXOR_DECLARE_CLASS(ArrConn)
};

}  // namespace

WEXOR_IMPLEMENT_NETCONNECTION(ArrConn, false);
WEXOR_IMPLEMENT_RPC(ArrConn, s2rHello, (U32 n), (n), GameGroupMask, GuaranteedOrdered, DirAny, 0) { got.push_back(n); }

namespace {

/// What the master server does: draws the nonces and the secret and tells both sides.
struct Introducer {
   Nonce clientNonce;
   Nonce serverNonce;
   RefPtr<ByteBuffer> secret = new ByteBuffer(32);
   Introducer()
   {
      clientNonce.generate();
      serverNonce.generate();
      randomBytes(secret->getBuffer(), 32);
   }
   void introduce(ArrConn *initiator, NetInterface *initiatorInterface, const std::vector<Address> &initiatorCandidates,
                  ArrConn *other, NetInterface *otherInterface, const std::vector<Address> &otherCandidates,
                  ByteBuffer *otherSecret = nullptr, bool requestKeyExchange = false)
   {
      initiator->connectArranged(initiatorInterface, initiatorCandidates, clientNonce, serverNonce, secret, true,
                                 requestKeyExchange);
      other->connectArranged(otherInterface, otherCandidates, clientNonce, serverNonce,
                             otherSecret ? otherSecret : secret.getPointer(), false, requestKeyExchange);
   }
};

class ArrangedTest : public ::testing::Test {
protected:
   TestClock clock;
   LogRecorder log;
   TestInterface a{Address("127.0.0.1:0"), clock};  // the initiator (client side)
   TestInterface b{Address("127.0.0.1:0"), clock};
   RefPtr<ArrConn> ca = new ArrConn;
   RefPtr<ArrConn> cb = new ArrConn;
   Introducer introducer;

   bool run(const std::function<bool()> &done, int steps = 3000)
   {
      return pumpUntil(clock, {&a, &b}, done, steps);
   }
};

TEST_F(ArrangedTest, PunchesThenConnects)
{
   introducer.introduce(ca, &a, {b.getBoundAddress()}, cb, &b, {a.getBoundAddress()});
   EXPECT_EQ(ca->getConnectionState(), NetConnection::SendingPunchPackets);
   EXPECT_EQ(cb->getConnectionState(), NetConnection::SendingPunchPackets);
   ASSERT_TRUE(run([&] { return ca->connected && cb->connected; }));
   EXPECT_TRUE(ca->isConnectionToServer());
   EXPECT_TRUE(cb->isConnectionToClient());
   EXPECT_EQ(ca->getNetAddress(), b.getBoundAddress());
   EXPECT_EQ(cb->getNetAddress(), a.getBoundAddress());
   EXPECT_TRUE(log.hasPrefix("Sending punch packet ("));
   EXPECT_TRUE(log.has("Punch from " + b.getBoundAddress().toString() + " matched nonces - connecting..."));
   EXPECT_TRUE(log.has("Received Arranged Connect Request"));
   EXPECT_TRUE(log.has("Received Connect Accept - connection established."));
   // Both ways carry events.
   ca->s2rHello(1);
   cb->s2rHello(2);
   ASSERT_TRUE(run([&] { return cb->got.size() == 1 && ca->got.size() == 1; }));
   EXPECT_EQ(ca->got[0], 2u);
   EXPECT_EQ(cb->got[0], 1u);
}

TEST_F(ArrangedTest, PunchAndArrangedRequestLayoutsBitByBit)
{
   // Captured as they arrive: the other side's punch at the initiator and the initiator's
   // arranged connect request at the other side, each decrypted with the arranged secret.
   std::vector<U8> punch, request;
   a.dropPacket = [&](BitStream *s) {
      if(punch.empty() && s->getBuffer()[0] == NetInterface::Punch)
         punch.assign(s->getBuffer(), s->getBuffer() + s->getMaxReadBitPosition() / 8);
      return false;
   };
   b.dropPacket = [&](BitStream *s) {
      if(request.empty() && s->getBuffer()[0] == NetInterface::ArrangedConnectRequest)
         request.assign(s->getBuffer(), s->getBuffer() + s->getMaxReadBitPosition() / 8);
      return false;
   };
   introducer.introduce(ca, &a, {b.getBoundAddress()}, cb, &b, {a.getBoundAddress()});
   ASSERT_TRUE(run([&] { return ca->connected && cb->connected; }));
   ASSERT_FALSE(punch.empty());
   ASSERT_FALSE(request.empty());

   auto readNonce = [](BitStream &in) {
      Nonce n;
      n.read(&in);
      return n;
   };
   {
      // 6, the sender's own nonce (the other side's: the server nonce), align; then the client
      // nonce and the key-exchange block (clear), hashed and encrypted.
      BitStream in(punch.data(), U32(punch.size()));
      EXPECT_EQ(in.readInt(8), U32(NetInterface::Punch));
      EXPECT_TRUE(readNonce(in) == introducer.serverNonce);
      in.alignToByteBoundary();
      RefPtr<SymmetricCipher> cipher = new SymmetricCipher(introducer.secret.getPointer());
      ASSERT_TRUE(in.decryptAndCheckHash(NetConnection::MessageSignatureBytes, in.getBytePosition(), cipher));
      EXPECT_TRUE(readNonce(in) == introducer.clientNonce);
      EXPECT_FALSE(in.readFlag());  // no key exchange
      EXPECT_TRUE(in.isValid());
      EXPECT_LE(in.getReadBitsLeft(), 7u);
   }
   {
      // 7, client nonce, align; then the server nonce, flag encryption, flag debug sizes, the
      // initial send sequence and the request data of the event layer.
      BitStream in(request.data(), U32(request.size()));
      EXPECT_EQ(in.readInt(8), U32(NetInterface::ArrangedConnectRequest));
      EXPECT_TRUE(readNonce(in) == introducer.clientNonce);
      in.alignToByteBoundary();
      RefPtr<SymmetricCipher> cipher = new SymmetricCipher(introducer.secret.getPointer());
      ASSERT_TRUE(in.decryptAndCheckHash(NetConnection::MessageSignatureBytes, in.getBytePosition(), cipher));
      EXPECT_TRUE(readNonce(in) == introducer.serverNonce);
      EXPECT_FALSE(in.readFlag());  // no encryption
      EXPECT_FALSE(in.readFlag());  // no debug object sizes
      EXPECT_EQ(in.readInt(32), ca->getInitialSendSequence());
      EXPECT_EQ(in.readInt(32), U32(GameGroup));
      EXPECT_EQ(in.readInt(32), 0xFFFFFFFFu);
      EXPECT_EQ(in.readInt(32), NetClassRep::getNetClassCount(GameGroup, EventType));
      EXPECT_TRUE(in.isValid());
      EXPECT_LE(in.getReadBitsLeft(), 7u);
   }
}

TEST_F(ArrangedTest, PunchFromAnotherPortOfAListedHostIsAddedAsACandidate)
{
   Address wrongPort = b.getBoundAddress();
   wrongPort.port = U16(wrongPort.port == 65535 ? 1 : wrongPort.port + 1);
   introducer.introduce(ca, &a, {wrongPort}, cb, &b, {a.getBoundAddress()});
   ASSERT_TRUE(run([&] { return ca->connected && cb->connected; }));
   const std::vector<Address> &candidates = ca->getConnectionParameters().possibleAddresses;
   ASSERT_EQ(candidates.size(), 2u);
   EXPECT_EQ(candidates[1], b.getBoundAddress());
}

TEST_F(ArrangedTest, WrongSecretIsIgnoredUntilTheTimeout)
{
   RefPtr<ByteBuffer> otherSecret = new ByteBuffer(32);
   randomBytes(otherSecret->getBuffer(), 32);
   introducer.introduce(ca, &a, {b.getBoundAddress()}, cb, &b, {a.getBoundAddress()}, otherSecret);
   ASSERT_TRUE(run([&] { return ca->failed && cb->failed; }, 4000));
   EXPECT_FALSE(ca->connected);
   EXPECT_FALSE(cb->connected);
   EXPECT_EQ(ca->reason, 0u);
   EXPECT_EQ(ca->text, "Timeout");
   EXPECT_EQ(cb->text, "Timeout");
   EXPECT_FALSE(log.hasPrefix("Punch from "));
   // Seven bursts were sent before the timeout.
   size_t punches = 0;
   const std::string tail = " to " + b.getBoundAddress().toString();
   for(const std::string &l : log.lines)
      punches += l.rfind("Sending punch packet (", 0) == 0 && l.size() > tail.size() &&
                 l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
   EXPECT_EQ(punches, 7u);
}

TEST_F(ArrangedTest, RepeatedArrangedRequestGetsTheAcceptAgain)
{
   // The first accept is lost: the initiator asks again, and the connected side answers with the
   // accept once more instead of making a second connection.
   bool droppedAccept = false;
   a.filter = [&](const Address &, U8 first) {
      if(first == NetInterface::ConnectAccept && !droppedAccept) {
         droppedAccept = true;
         return true;
      }
      return false;
   };
   introducer.introduce(ca, &a, {b.getBoundAddress()}, cb, &b, {a.getBoundAddress()});
   ASSERT_TRUE(run([&] { return ca->connected; }));
   EXPECT_TRUE(droppedAccept);
   EXPECT_EQ(b.getConnectionList().size(), 1u);
   EXPECT_EQ(log.count("Received Arranged Connect Request"), 2u);
}

TEST_F(ArrangedTest, KeyExchangeEncryptsTheArrangedConnection)
{
   // The side with a key offers it in its punches; the initiator answers with its own key and a
   // symmetric key under the shared secret, and both ends then encrypt every packet.
   b.setPrivateKey(new AsymmetricKey(32));
   introducer.introduce(ca, &a, {b.getBoundAddress()}, cb, &b, {a.getBoundAddress()}, nullptr, true);
   ASSERT_TRUE(run([&] { return ca->connected && cb->connected; }));
   EXPECT_TRUE(ca->getConnectionParameters().usingEncryption);
   EXPECT_TRUE(cb->getConnectionParameters().usingEncryption);
   ca->s2rHello(5);
   cb->s2rHello(6);
   ASSERT_TRUE(run([&] { return cb->got.size() == 1 && ca->got.size() == 1; }));
   EXPECT_EQ(cb->got[0], 5u);
   EXPECT_EQ(ca->got[0], 6u);
   EXPECT_FALSE(log.has("Packet failed crypto"));
}

TEST_F(ArrangedTest, SideWithoutAKeyIgnoresARequestForEncryption)
{
   // Key exchange was asked for, but the side that would offer a key has none: its punches offer
   // nothing and the connection runs in the clear.
   introducer.introduce(ca, &a, {b.getBoundAddress()}, cb, &b, {a.getBoundAddress()}, nullptr, true);
   ASSERT_TRUE(run([&] { return ca->connected && cb->connected; }));
   EXPECT_FALSE(ca->getConnectionParameters().usingEncryption);
   EXPECT_FALSE(cb->getConnectionParameters().usingEncryption);
}

}  // namespace
