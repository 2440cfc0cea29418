// The connection packet layer: sequence numbers, acknowledgements, the send window, rate
// negotiation, congestion control, pings and timeouts. Real UDP on loopback with a driven clock,
// and hand-made packets where an exact sequence matters.
#include "net/NetTestSupport.h"

#include <gtest/gtest.h>

using namespace Wexor;
using namespace NetTest;

namespace {

/// A packet header as the packet layer writes it, for feeding a connection directly.
struct CraftedPacket {
   U32 type = NetConnection::DataPacket;
   U32 sequence = 0;
   U32 ack = 0;
   U32 ackBytes = 0;
   U32 ackMask = 0;
   bool payload = true;  // a data packet's rate flag (clear) and the test connection's U32
};

void feed(NetConnection *c, const CraftedPacket &p)
{
   BitStream s;
   s.writeInt(p.type, 2);
   s.writeInt(p.sequence & 0x1F, 5);
   s.writeFlag(true);
   s.writeInt((p.sequence >> 5) & 0x3F, 6);
   s.writeInt(p.ack & 0x3FF, 10);
   s.writeRangedU32(p.ackBytes, 0, 4);
   if(p.ackBytes)
      s.writeInt(p.ackMask, p.ackBytes * 8);
   s.writeInt(0, 8);
   if(p.type == NetConnection::DataPacket && p.payload) {
      s.writeFlag(false);
      s.writeInt(7, 32);
   }
   BitStream in(s.getBuffer(), s.getBytePosition());
   c->readRawPacket(&in);
}

/// A connection on an interface whose packets go to a plain socket that the test reads.
struct SinkFixture {
   TestClock clock;
   TestInterface iface{Address("127.0.0.1:0"), clock};
   Socket sink{Address("127.0.0.1:0")};
   RefPtr<TestConnection> c = new TestConnection;

   SinkFixture()
   {
      c->setInterface(&iface);
      c->setNetAddress(sink.getBoundAddress());
   }

   /// The next datagram at the sink, tried up to a thousand times.
   SocketResult receive(U8 *buf, U32 size, U32 *len)
   {
      Address from;
      SocketResult r = SocketResult::WouldBlock;
      for(int i = 0; i < 1000 && r != SocketResult::Ok; i++)
         r = sink.recvfrom(&from, buf, size, len);
      return r;
   }

   /// First bytes of every datagram that reached the sink so far.
   std::vector<U8> drain()
   {
      std::vector<U8> out;
      U8 buf[1500];
      U32 len;
      Address from;
      for(int idle = 0; idle < 200;) {
         if(sink.recvfrom(&from, buf, sizeof(buf), &len) == SocketResult::Ok) {
            out.push_back(buf[0]);
            idle = 150;  // a few more tries for stragglers
         } else
            idle++;
      }
      return out;
   }
};

class PairTest : public ::testing::Test {
protected:
   TestClock clock;
   LogRecorder log;
   TestInterface server{Address("127.0.0.1:0"), clock};
   TestInterface client{Address("127.0.0.1:0"), clock};
   RefPtr<TestConnection> c;
   RefPtr<TestConnection> s;

   void SetUp() override
   {
      server.getPuzzleManager().setDifficulty(4);
      c = new TestConnection;
      c->connect(&client, server.getBoundAddress());
      ASSERT_TRUE(run([&] { return c->connected && !server.getConnectionList().empty(); }));
      s = static_cast<TestConnection *>(server.getConnectionList()[0].getPointer());
   }

   bool run(const std::function<bool()> &done, int steps = 3000, U32 stepMs = 10)
   {
      return pumpUntil(clock, {&client, &server}, done, steps, stepMs);
   }
   void runFor(int steps, U32 stepMs = 10) { pump(clock, {&client, &server}, steps, stepMs); }
};

}  // namespace

TEST(PacketLayer, SequenceWrapDuplicatesAndPings)
{
   SinkFixture f;
   TestConnection *c = f.c;
   U32 ourAck = c->getLastSendSequence();
   c->setInitialRecvSequence(2046);

   feed(c, {NetConnection::DataPacket, 2047, ourAck});
   EXPECT_EQ(c->getLastSeqRecvd(), 2047u);
   EXPECT_EQ(c->received, 1u);

   // Sequence 0 after 2047 is one ahead: 2048.
   feed(c, {NetConnection::DataPacket, 0, ourAck});
   EXPECT_EQ(c->getLastSeqRecvd(), 2048u);
   EXPECT_EQ(c->received, 2u);
   EXPECT_EQ(c->getAckMask() & 3, 3u);

   // A second copy of that data packet is discarded.
   feed(c, {NetConnection::DataPacket, 0, ourAck});
   EXPECT_EQ(c->received, 2u);

   // A ping repeating the sequence is accepted and answered with an acknowledgement packet.
   f.drain();
   feed(c, {NetConnection::PingPacket, 0, ourAck});
   std::vector<U8> answers = f.drain();
   ASSERT_EQ(answers.size(), 1u);
   EXPECT_GE(answers[0], 128);
   EXPECT_EQ(answers[0] & 3, U8(NetConnection::AckPacket));

   // More than 31 ahead, or an acknowledgement of packets never sent: discarded.
   feed(c, {NetConnection::DataPacket, 2048 + 32, ourAck});
   EXPECT_EQ(c->getLastSeqRecvd(), 2048u);
   feed(c, {NetConnection::DataPacket, 2049, ourAck + 5});
   EXPECT_EQ(c->getLastSeqRecvd(), 2048u);
   EXPECT_EQ(c->received, 2u);

   // 31 ahead is accepted; 2048 moves to bit 31 of the mask, 2047 falls out.
   feed(c, {NetConnection::DataPacket, 2048 + 31, ourAck});
   EXPECT_EQ(c->getLastSeqRecvd(), 2079u);
   EXPECT_EQ(c->getAckMask(), 0x80000001u);
   EXPECT_EQ(c->received, 3u);

   // A packet of the invalid type 3 or a truncated header is ignored.
   feed(c, {NetConnection::InvalidPacketType, 2080, ourAck});
   EXPECT_EQ(c->getLastSeqRecvd(), 2079u);
   U8 shortPacket[2] = {0x80, 0};
   BitStream in(shortPacket, 2);
   c->readRawPacket(&in);
   EXPECT_EQ(c->getLastSeqRecvd(), 2079u);
}

TEST(PacketLayer, AdaptiveWindowNumbers)
{
   SinkFixture f;
   TestConnection *c = f.c;
   c->setAdaptive();
   c->setInitialRecvSequence(500);
   const U32 first = c->getLastSendSequence() + 1;
   EXPECT_FLOAT_EQ(c->getCwnd(), 2.0f);
   EXPECT_FLOAT_EQ(c->getSsthresh(), 30.0f);

   // The window of an adaptive connection is cwnd packets.
   for(int i = 0; i < 5; i++)
      c->checkPacketSend(true, f.clock.now);
   EXPECT_EQ(c->getLastSendSequence(), first + 1);  // two sent, then full

   // Both dropped: ssthresh 15 then 7.5, cwnd stays 2.
   feed(c, {NetConnection::AckPacket, 500, first + 1, 1, 0});
   EXPECT_FLOAT_EQ(c->getSsthresh(), 7.5f);
   EXPECT_FLOAT_EQ(c->getCwnd(), 2.0f);
   EXPECT_EQ(c->dropped, 2u);

   // A third drop: ssthresh 3.75, cwnd 2.
   c->checkPacketSend(true, f.clock.now);
   feed(c, {NetConnection::AckPacket, 500, first + 2, 1, 0});
   EXPECT_FLOAT_EQ(c->getSsthresh(), 3.75f);
   EXPECT_FLOAT_EQ(c->getCwnd(), 2.0f);

   // Deliveries: slow start adds 1 below ssthresh (2 -> 3 -> 4), then 1/cwnd (4 -> 4.25).
   c->checkPacketSend(true, f.clock.now);
   c->checkPacketSend(true, f.clock.now);
   feed(c, {NetConnection::AckPacket, 500, first + 4, 1, 0x3});
   EXPECT_FLOAT_EQ(c->getCwnd(), 4.0f);
   c->checkPacketSend(true, f.clock.now);
   feed(c, {NetConnection::AckPacket, 500, first + 5, 1, 0x1});
   EXPECT_FLOAT_EQ(c->getCwnd(), 4.25f);
   EXPECT_EQ(c->delivered, 3u);
}

TEST(PacketLayer, DroppedRateChangeIsSentAgain)
{
   SinkFixture f;
   TestConnection *c = f.c;
   c->setInitialRecvSequence(0);
   // The first data packet carries the rate (the flag starts set); it is lost.
   c->checkPacketSend(true, f.clock.now);
   U32 seq = c->getLastSendSequence();
   BitStream probe;
   feed(c, {NetConnection::AckPacket, 0, seq, 1, 0});
   EXPECT_EQ(c->dropped, 1u);
   // The next one carries it again: after its header and delay, the rate flag is set. Read the
   // datagram as it left.
   f.drain();
   c->checkPacketSend(true, f.clock.now);
   U8 buf[1500];
   U32 len = 0;
   SocketResult r = f.receive(buf, sizeof(buf), &len);
   ASSERT_EQ(r, SocketResult::Ok);
   BitStream in(buf, len);
   in.readInt(24);
   U32 ackBytes = in.readRangedU32(0, 4);
   in.readInt(ackBytes * 8 + (ackBytes ? 0 : 0));
   in.readInt(8);
   EXPECT_TRUE(in.readFlag());   // rate changed
   EXPECT_FALSE(in.readFlag());  // not adaptive
   EXPECT_EQ(in.readRangedU32(0, 65535), 2500u);

   // A delivered one clears it: the packet after carries no rate.
   feed(c, {NetConnection::AckPacket, 0, seq + 1, 1, 1});
   c->checkPacketSend(true, f.clock.now);
   r = f.receive(buf, sizeof(buf), &len);
   ASSERT_EQ(r, SocketResult::Ok);
   BitStream in2(buf, len);
   in2.readInt(24);
   ackBytes = in2.readRangedU32(0, 4);
   if(ackBytes)
      in2.readInt(ackBytes * 8);
   in2.readInt(8);
   EXPECT_FALSE(in2.readFlag());
}

TEST_F(PairTest, WindowOfThirty)
{
   // The client hears nothing from the server: its sent packets stay unacknowledged.
   client.filter = [](const Address &, U8) { return true; };
   U32 start = c->getLastSendSequence();
   runFor(100, 100);
   EXPECT_EQ(c->getLastSendSequence() - c->getHighestAckedSequence(), 30u);
   EXPECT_TRUE(c->windowFull());
   U32 sentWhileFull = c->sent;
   runFor(10, 100);
   EXPECT_EQ(c->sent, sentWhileFull);
   EXPECT_GT(c->getLastSendSequence(), start);

   // An acknowledgement opens the window again.
   client.filter = nullptr;
   ASSERT_TRUE(run([&] { return c->sent > sentWhileFull; }, 100, 100));
   EXPECT_FALSE(c->windowFull());
}

TEST_F(PairTest, RateNegotiation)
{
   EXPECT_EQ(c->getSendPeriod(), 96u);
   EXPECT_EQ(c->getPacketSize(), 240u);
   c->setFixedRateParameters(32, 32, 20000, 20000);
   s->setFixedRateParameters(64, 16, 10000, 30000);
   ASSERT_TRUE(run([&] { return c->getSendPeriod() == 32 && s->getSendPeriod() == 64; }, 200, 10));
   // Client: max(32, server's receive period 16) = 32 ms, 32 * min(20000, 30000) / 1000 bytes.
   EXPECT_EQ(c->getPacketSize(), 640u);
   // Server: max(64, 32) = 64 ms, 64 * min(10000, 20000) / 1000.
   EXPECT_EQ(s->getPacketSize(), 640u);

   // Large rates are capped at 1500 bytes a packet.
   c->setFixedRateParameters(1000, 1000, 65535, 65535);
   s->setFixedRateParameters(1000, 1000, 65535, 65535);
   ASSERT_TRUE(run([&] { return c->getPacketSize() == 1500 && s->getPacketSize() == 1500; }, 500, 50));
}

TEST_F(PairTest, RateChangeSurvivesALostPacket)
{
   // The server may send every 20 ms, but the client's receive period (96) holds it back.
   s->setFixedRateParameters(20, 20, 2500, 2500);
   runFor(20, 100);
   EXPECT_EQ(s->getSendPeriod(), 96u);
   // The client's next data packet carries its new rate, and it is lost.
   U32 rateSequence = (c->getLastSendSequence() + 1) & 0x7FF;
   int drops = 0;
   server.dropPacket = [&](BitStream *st) {
      const U8 *b = st->getBuffer();
      U32 seq = ((b[0] >> 2) & 0x1F) | (U32(b[1] & 0x3F) << 5);
      bool hit = b[0] >= 128 && (b[0] & 3) == 0 && seq == rateSequence && drops == 0;
      drops += hit;
      return hit;
   };
   c->setFixedRateParameters(50, 50, 5000, 5000);
   ASSERT_TRUE(run([&] { return s->getSendPeriod() == 50; }, 500, 50));
   EXPECT_EQ(drops, 1);
   EXPECT_EQ(c->dropped, 1u);
}

TEST_F(PairTest, PingsEveryFiveSecondsAndTimesOutAfterTheTenth)
{
   runFor(10, 100);
   c->sendData = false;
   s->sendData = false;
   client.filter = [](const Address &, U8) { return true; };  // the client hears nothing
   int pings = 0;
   server.before = [&](U8 b) { pings += b >= 128 && (b & 3) == NetConnection::PingPacket; };
   U32 start = clock.now;
   ASSERT_TRUE(run([&] { return c->ended; }, 20000, 100));
   EXPECT_EQ(c->reason, 0u);
   EXPECT_EQ(c->text, "Timeout");
   EXPECT_EQ(c->getConnectionState(), NetConnection::TimedOut);
   EXPECT_EQ(pings, 10);
   EXPECT_GE(clock.now - start, 10u * 5000u);
   EXPECT_TRUE(client.getConnectionList().empty());
   // The server heard the pings and keeps its end.
   EXPECT_FALSE(s->ended);
}

TEST_F(PairTest, AnsweredPingsKeepTheConnection)
{
   c->sendData = false;
   s->sendData = false;
   runFor(600, 100);  // a minute with nothing to send
   EXPECT_FALSE(c->ended);
   EXPECT_FALSE(s->ended);
}

TEST_F(PairTest, LossAndLatencyKeepEveryPacketAccounted)
{
   c->setSimulatedNetParams(0.2f, 50, 0.1f, 0);
   s->setSimulatedNetParams(0.2f, 50, 0.1f, 0);
   runFor(3000, 10);
   c->sendData = false;
   s->sendData = false;
   runFor(300, 10);

   // Every packet that one side read, the other side was told was delivered, and every packet
   // it sent was reported delivered or dropped.
   U32 cOut = c->getLastSendSequence() - c->getHighestAckedSequence();
   U32 sOut = s->getLastSendSequence() - s->getHighestAckedSequence();
   EXPECT_LE(c->delivered, s->received);
   EXPECT_LE(s->received, c->delivered + cOut);
   EXPECT_LE(s->delivered, c->received);
   EXPECT_LE(c->received, s->delivered + sOut);
   EXPECT_GT(c->dropped, 0u);
   EXPECT_GT(c->delivered, 0u);
   EXPECT_EQ(c->sent - (c->getLastSendSequence() - c->getHighestAckedSequence()), c->delivered + c->dropped);
   EXPECT_TRUE(log.hasPrefix("NetConnection " + server.getBoundAddress().toString() + ": SENDDROP - "));
   EXPECT_TRUE(log.hasPrefix("NetConnection " + client.getBoundAddress().toString() + ": RECVDROP - "));
   // Received lengths are the datagrams' own, not the buffer's.
   const std::string recv = "NetConnection " + server.getBoundAddress().toString() + ": RECV- ";
   EXPECT_TRUE(log.hasPrefix(recv));
   EXPECT_FALSE(log.has(recv + "1500 bytes"));
   // 50 ms each way on the driven clock.
   EXPECT_GT(c->getRoundTripTime(), 60.0f);
   EXPECT_LT(c->getRoundTripTime(), 250.0f);
   EXPECT_FALSE(c->ended);
}

TEST_F(PairTest, LongRunCrossesSequenceWraps)
{
   U32 start = c->getLastSendSequence();
   runFor(2200, 100);
   EXPECT_GT(c->getLastSendSequence() - start, 2048u);
   EXPECT_LE(c->sent - s->received, 1u);  // at most the last one still in flight
   EXPECT_EQ(c->dropped, 0u);
   EXPECT_GT(c->delivered, 2048u);
   EXPECT_FALSE(c->ended);
}

TEST_F(PairTest, BrokenPayloadEndsTheConnectionWithReasonSix)
{
   // A data packet that ends before its payload sets the stream's error.
   runFor(5, 100);
   server.mutate = [&](BitStream *st) {
      if(st->getBuffer()[0] >= 128 && (st->getBuffer()[0] & 3) == 0)
         st->setMaxSizes(st->getMaxReadBitPosition() / 8 - 4, 1500);
   };
   ASSERT_TRUE(run([&] { return s->ended; }, 100, 100));
   EXPECT_EQ(s->reason, 6u);
   EXPECT_EQ(s->text, "Invalid Packet -- broken bstream");
   ASSERT_TRUE(run([&] { return c->ended; }, 100, 100));
   EXPECT_EQ(c->reason, 6u);
}

TEST(PacketLayer, AdaptiveKeepAliveSchedule)
{
   SinkFixture f;
   TestConnection *c = f.c;
   c->setAdaptive();
   c->setInitialRecvSequence(0);
   U32 t = 1000;
   EXPECT_FALSE(c->checkTimeout(t));  // the first check starts the clock
   // Nothing outstanding: 60 s before the first ping.
   EXPECT_FALSE(c->checkTimeout(t + 60000));
   EXPECT_EQ(c->getPingSendCount(), 0u);
   EXPECT_FALSE(c->checkTimeout(t + 60001));
   EXPECT_EQ(c->getPingSendCount(), 1u);
   // Then the ordinary 5 s, and four pings in all.
   t += 60001;
   for(U32 i = 2; i <= 4; i++) {
      EXPECT_FALSE(c->checkTimeout(t + 5000));
      t += 5001;
      EXPECT_FALSE(c->checkTimeout(t));
      EXPECT_EQ(c->getPingSendCount(), i);
   }
   EXPECT_TRUE(c->checkTimeout(t + 5001));

   // With a data packet outstanding the ping comes after 3 s.
   SinkFixture g;
   g.c->setAdaptive();
   g.c->setInitialRecvSequence(0);
   g.c->checkPacketSend(true, 500);
   EXPECT_TRUE(g.c->hasUnackedSentPackets());
   EXPECT_FALSE(g.c->checkTimeout(1000));
   EXPECT_FALSE(g.c->checkTimeout(4000));
   EXPECT_EQ(g.c->getPingSendCount(), 0u);
   EXPECT_FALSE(g.c->checkTimeout(4001));
   EXPECT_EQ(g.c->getPingSendCount(), 1u);
   // Any valid packet from the peer clears the count.
   feed(g.c, {NetConnection::AckPacket, 0, g.c->getLastSendSequence(), 1, 1});
   EXPECT_EQ(g.c->getPingSendCount(), 0u);
}

TEST(PacketLayer, DataPacketLayoutBitByBit)
{
   SinkFixture f;
   TestConnection *c = f.c;
   c->setInitialRecvSequence(1000);
   const U32 sequence = c->getLastSendSequence() + 1;
   const U32 ourAck = c->getLastSendSequence();
   // Heard 1001 and 1003: the mask is 101 (1003 in bit 0) and one byte of it is owed.
   f.iface.refreshCurrentTime();
   feed(c, {NetConnection::DataPacket, 1001, ourAck});
   feed(c, {NetConnection::DataPacket, 1003, ourAck});
   ASSERT_EQ(c->getLastSeqRecvd(), 1003u);
   ASSERT_EQ(c->getAckMask(), 0x5u);
   // 100 ms after the last arrival the send delay is 100 / 8 = 12.
   f.clock.now += 100;
   f.iface.refreshCurrentTime();
   f.drain();
   c->checkPacketSend(true, f.iface.getCurrentTime());

   U8 buf[1500];
   U32 len = 0;
   SocketResult r = f.receive(buf, sizeof(buf), &len);
   ASSERT_EQ(r, SocketResult::Ok);
   std::vector<U8> p(buf, buf + len);
   auto bits = [&](U32 position, U32 count) {
      U32 value = 0;
      for(U32 i = 0; i < count; i++)
         if((p[(position + i) / 8] >> ((position + i) % 8)) & 1)
            value |= 1u << i;
      return value;
   };
   // type 2, sequence bits 0-4, the marker in bit 7 of byte 0, sequence bits 5-10, 10 bits of
   // the highest sequence heard, 3 bits of ack byte count, the mask byte, the delay byte, then
   // the rate: changed, not adaptive, 2500, 2500 (16 bits each), 96 and 96 as value - 1 in 11
   // bits; then the test connection's U32. 131 bits in 17 bytes.
   ASSERT_EQ(len, 17u);
   EXPECT_EQ(bits(0, 2), U32(NetConnection::DataPacket));
   EXPECT_EQ(bits(2, 5), sequence & 0x1F);
   EXPECT_EQ(bits(7, 1), 1u);
   EXPECT_GE(p[0], 128);
   EXPECT_EQ(bits(8, 6), (sequence >> 5) & 0x3F);
   EXPECT_EQ(bits(14, 10), 1003u & 0x3FF);
   EXPECT_EQ(bits(24, 3), 1u);
   EXPECT_EQ(bits(27, 8), 0x5u);
   EXPECT_EQ(bits(35, 8), 12u);
   EXPECT_EQ(bits(43, 1), 1u);
   EXPECT_EQ(bits(44, 1), 0u);
   EXPECT_EQ(bits(45, 16), 2500u);  // maximum receive bandwidth
   EXPECT_EQ(bits(61, 16), 2500u);  // maximum send bandwidth
   EXPECT_EQ(bits(77, 11), 95u);    // minimum receive period
   EXPECT_EQ(bits(88, 11), 95u);    // minimum send period
   EXPECT_EQ(bits(99, 32), 1u);

   // A ping repeats the last sequence and carries only the header.
   f.clock.now += 8;
   f.iface.refreshCurrentTime();
   c->setPingTimeouts(0, 5);
   c->checkTimeout(f.iface.getCurrentTime());
   c->checkTimeout(f.iface.getCurrentTime() + 1);
   r = f.receive(buf, sizeof(buf), &len);
   ASSERT_EQ(r, SocketResult::Ok);
   p.assign(buf, buf + len);
   ASSERT_EQ(len, 6u);  // 43 bits
   EXPECT_EQ(bits(0, 2), U32(NetConnection::PingPacket));
   EXPECT_EQ(bits(2, 5) | (bits(8, 6) << 5), sequence & 0x7FF);
   EXPECT_EQ(bits(7, 1), 1u);
}

namespace {
/// A connection that pads its data packets to a length of its own, remembers that length, and
/// may do something while it writes (a send of its own, ending another connection).
class TurnConnection : public TestConnection {
public:
   U32 pad = 0;
   U32 lastLength = 0;
   std::function<void()> whileWriting;
   void writePacket(BitStream *stream, PacketRecord *record) override
   {
      TestConnection::writePacket(stream, record);
      for(U32 i = 0; i < pad; i++)
         stream->writeInt(i, 8);
      if(whileWriting)
         whileWriting();
      lastLength = stream->getBytePosition();
   }
};
}  // namespace

TEST(PacketLayer, ConnectionsTakingTurnsSendInTheOrderTheyWrote)
{
   TestClock clock;
   TestInterface iface(Address("127.0.0.1:0"), clock);
   Socket sink(Address("127.0.0.1:0"), 32768, 1 << 20, true, true);
   const Address sinkAddress = sink.getBoundAddress();
   // More connections than the interface keeps at once (32), so the kept datagrams also go out
   // while the turns are under way.
   std::vector<RefPtr<TurnConnection>> connections;
   for(U32 i = 0; i < 45; i++) {
      RefPtr<TurnConnection> c = new TurnConnection;
      c->pad = i;
      c->setInterface(&iface);
      c->setNetAddress(sinkAddress);
      c->setConnectionState(NetConnection::Connected);
      iface.addConnection(c);
      connections.push_back(c);
   }
   // Connection 2 sends a datagram of its own while it writes, connection 3 ends connection 4
   // (its farewell goes out at once, and the list being walked loses it), connection 5 has an
   // address the socket cannot carry, and connection 40 ends itself.
   PacketStream marker;
   marker.write(U8(1));
   marker.write(U8(2));
   connections[2]->whileWriting = [&] { EXPECT_EQ(iface.sendto(sinkAddress, &marker), SocketResult::Ok); };
   connections[3]->whileWriting = [&] { connections[4]->disconnect(7, "away"); };
   connections[5]->setNetAddress(Address("ipx:broadcast:5"));
   connections[40]->whileWriting = [&] { connections[40]->disconnect(7, "gone"); };

   clock.now += 1000;
   iface.serviceConnections();

   // What the sink saw: data packets by length, the rest by their first byte.
   std::vector<std::string> seen;
   U8 buf[1500];
   U32 len = 0;
   Address from;
   for(int quiet = 0; quiet < 2000;) {
      if(sink.recvfrom(&from, buf, sizeof(buf), &len) != SocketResult::Ok) {
         quiet++;
         continue;
      }
      quiet = 1900;
      if(len == 2 && buf[0] == 1)
         seen.push_back("marker");
      else if(len && buf[0] == NetInterface::Disconnect)
         seen.push_back("farewell");
      else
         seen.push_back("data " + std::to_string(len));
   }
   std::vector<std::string> expected;
   for(U32 i = 0; i < connections.size(); i++) {
      if(i == 2)
         expected.push_back("marker");
      if(i == 3 || i == 40)
         expected.push_back("farewell");
      // Connection 4 is still in the turn's list, so it writes and sends as before.
      if(i != 5)
         expected.push_back("data " + std::to_string(connections[i]->lastLength));
   }
   EXPECT_EQ(seen, expected);
   EXPECT_EQ(connections[5]->sent, 1u);
   EXPECT_EQ(iface.getConnectionList().size(), 43u);

   // After the turns a connection's ping goes out at once.
   connections[0]->setPingTimeouts(0, 5);
   clock.now += 10;
   iface.refreshCurrentTime();
   connections[0]->checkTimeout(iface.getCurrentTime());
   connections[0]->checkTimeout(iface.getCurrentTime() + 1);
   SocketResult r = SocketResult::WouldBlock;
   for(int i = 0; i < 1000 && r != SocketResult::Ok; i++)
      r = sink.recvfrom(&from, buf, sizeof(buf), &len);
   ASSERT_EQ(r, SocketResult::Ok);
   EXPECT_EQ(buf[0] & 3, U8(NetConnection::PingPacket));
}

TEST(PacketLayer, ReceivedDatagramsAreHandledInOrderWithTheirBytesCutAt1500)
{
   TestClock clock;
   TestInterface iface(Address("127.0.0.1:0"), clock);
   iface.getSocket().setReceiveBufferSize(1 << 20);
   Socket sender(Address("127.0.0.1:0"));
   // Every length up to 40 bytes, lengths around the packet size, more datagrams than the
   // interface takes from the system at once.
   std::vector<U32> lengths;
   for(U32 n = 0; n <= 40; n++)
      lengths.push_back(n);
   for(U32 n : {1499u, 1500u, 1501u, 3000u, 8u})
      lengths.push_back(n);
   std::vector<std::vector<U8>> sent;
   for(size_t i = 0; i < lengths.size(); i++) {
      std::vector<U8> bytes(lengths[i]);
      for(size_t k = 0; k < bytes.size(); k++)
         bytes[k] = U8(i + 3 * k + 1);
      ASSERT_EQ(sender.sendto(iface.getSocket().getBoundAddress(), bytes.data(), U32(bytes.size())), SocketResult::Ok);
      sent.push_back(bytes);
   }
   // One handler reads on from inside itself (the rest must come in turn, not again); the
   // interface is asked until everything has come.
   std::vector<std::vector<U8>> handled;
   std::vector<Address> sources;
   bool nested = false;
   iface.filter = [&](const Address &a, U8) {
      sources.push_back(a);
      return false;
   };
   iface.dropPacket = [&](BitStream *stream) {
      const U32 bytes = (stream->getMaxReadBitPosition() + 7) / 8;
      handled.emplace_back(stream->getBuffer(), stream->getBuffer() + bytes);
      if(handled.size() == 20 && !nested) {
         nested = true;
         iface.receivePackets();
      }
      return true;
   };
   for(int i = 0; i < 10000 && handled.size() < sent.size(); i++)
      iface.receivePackets();
   ASSERT_EQ(handled.size(), sent.size());
   for(size_t i = 0; i < sent.size(); i++) {
      SCOPED_TRACE(i);
      const size_t want = std::min<size_t>(sent[i].size(), PacketStream::MaxPacketSize);
      ASSERT_EQ(handled[i].size(), want);
      EXPECT_TRUE(std::equal(handled[i].begin(), handled[i].end(), sent[i].begin()));
      EXPECT_TRUE(sources[i] == sender.getBoundAddress());
   }
   PacketStream stream;
   Address source;
   EXPECT_EQ(iface.receivePacket(stream, &source), SocketResult::WouldBlock);
   EXPECT_EQ(stream.getMaxReadBitPosition(), 0u);
}
