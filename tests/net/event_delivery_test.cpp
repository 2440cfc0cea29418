// Events and remote calls over real UDP on loopback with a driven clock: the three guarantees
// under heavy loss, the ordered window, events in parts, oversized events, wrong directions and
// the argument forms of remote calls.
#include "net/NetTestSupport.h"

#include "net/EventConnection.h"
#include "net/Rpc.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace Wexor;
using namespace NetTest;

namespace {

/// An event that packs to exactly `bytes` bytes together with its class id.
class SizedEvent : public NetEvent {
public:
   U32 bytes = 0;
   U32 seed = 0;
   bool delivered = false;
   bool dropped = false;
   SizedEvent(U32 b = 0, U32 s = 0, GuaranteeType g = GuaranteedOrderedInParts) : NetEvent(g, DirAny), bytes(b), seed(s) {}

   U32 payloadBits(EventConnection *c) const { return bytes * 8 - c->getEventClassBitSize() - 64; }
   void pack(EventConnection *c, BitStream *s) override
   {
      s->writeInt(bytes, 32);
      s->writeInt(seed, 32);
      U32 bits = payloadBits(c);
      for(U32 i = 0; i < bits / 32; i++)
         s->writeInt(seed * 31 + i, 32);
      if(bits % 32)
         s->writeInt(seed, bits % 32);
   }
   void unpack(EventConnection *c, BitStream *s) override
   {
      bytes = s->readInt(32);
      seed = s->readInt(32);
      U32 bits = payloadBits(c);
      if(bits > 8 * 300000)
         return s->setError();
      for(U32 i = 0; i < bits / 32; i++)
         if(s->readInt(32) != seed * 31 + i)
            s->setError();
      if(bits % 32)
         s->readInt(bits % 32);
   }
   void process(EventConnection *c) override;
   void notifyDelivered(EventConnection *, bool madeIt) override { (madeIt ? delivered : dropped) = true; }
   WEXOR_DECLARE_CLASS(SizedEvent)
};

class EvConn : public EventConnection {
public:
   std::vector<U32> ordered, guaranteed, unguaranteed, down, sized;
   std::vector<std::string> orderedNames;
   std::vector<U32> partSizes;
   bool ended = false;
   U32 reason = 0xFFFFFFFF;
   std::string text;

   // Argument forms.
   struct Mixed {
      bool b;
      U8 u8;
      S8 s8;
      U16 u16;
      U32 u32;
      S32 s32;
      F32 f32;
      U32 ranged;
      U32 int5;
      S32 signed6;
      F32 unitFloat;
      std::string str;
      std::string ptr;
      U32 bufferSize;
      IPAddress ip;
      std::vector<S32> list;
      U32 received = 0;
   } mixed{};

   EvConn() { setPingTimeouts(1000, 10); }
   U32 getNetClassGroup() const override { return GameGroup; }
   void onConnectionEnded(U32 r, const char *t) override
   {
      ended = true;
      reason = r;
      text = t;
   }

   WEXOR_DECLARE_RPC(s2rOrdered, (U32 n, StringTableEntry name));
   WEXOR_DECLARE_RPC(s2rGuaranteed, (U32 n));
   WEXOR_DECLARE_RPC(s2rUnguaranteed, (U32 n));
   WEXOR_DECLARE_RPC(s2cDown, (U32 n));
   WEXOR_DECLARE_RPC(s2rMixed, (bool b, U8 u8, S8 s8, U16 u16, U32 u32, S32 s32, F32 f32,
                                RangedU32<3, 12> ranged, Int<5> int5, SignedInt<6> signed6,
                                SignedFloat<9> unitFloat, StringTableEntry str, StringPtr ptr,
                                RefPtr<ByteBuffer> buffer, IPAddress ip, Vector<S32> list));
   WEXOR_DECLARE_RPC(s2rList, (Vector<U16> list));
   std::vector<U32> listSizes;

   void s2rWexorSendDataParts_receive(U8 lastPart, RefPtr<ByteBuffer> data) override
   {
      partSizes.push_back(data ? data->getBufferSize() : 0);
      EventConnection::s2rWexorSendDataParts_receive(lastPart, data);
   }

   WEXOR_DECLARE_CLASS(EvConn)
};

void SizedEvent::process(EventConnection *c) { static_cast<EvConn *>(c)->sized.push_back(seed); }

}  // namespace

// A type with commas in it needs its own parentheses in the declaration; the implementation
// names it through an alias.
typedef RangedU32<3, 12> Ranged3to12;

WEXOR_IMPLEMENT_NETCONNECTION(EvConn, true);
WEXOR_IMPLEMENT_CLASS(SizedEvent, GameGroupMask, EventType, 0);

WEXOR_IMPLEMENT_RPC(EvConn, s2rOrdered, (U32 n, StringTableEntry name), (n, name), GameGroupMask,
                    GuaranteedOrdered, DirAny, 0)
{
   ordered.push_back(n);
   orderedNames.push_back(name.getString());
}
WEXOR_IMPLEMENT_RPC(EvConn, s2rGuaranteed, (U32 n), (n), GameGroupMask, Guaranteed, DirAny, 0)
{
   guaranteed.push_back(n);
}
WEXOR_IMPLEMENT_RPC(EvConn, s2rUnguaranteed, (U32 n), (n), GameGroupMask, Unguaranteed, DirAny, 0)
{
   unguaranteed.push_back(n);
}
WEXOR_IMPLEMENT_RPC(EvConn, s2cDown, (U32 n), (n), GameGroupMask, GuaranteedOrdered, DirServerToClient, 0)
{
   down.push_back(n);
}
WEXOR_IMPLEMENT_RPC(EvConn, s2rMixed,
                    (bool b, U8 u8, S8 s8, U16 u16, U32 u32, S32 s32, F32 f32, Ranged3to12 ranged,
                     Int<5> int5, SignedInt<6> signed6, SignedFloat<9> unitFloat, StringTableEntry str,
                     StringPtr ptr, RefPtr<ByteBuffer> buffer, IPAddress ip, Vector<S32> list),
                    (b, u8, s8, u16, u32, s32, f32, ranged, int5, signed6, unitFloat, str, ptr, buffer, ip, list),
                    GameGroupMask, GuaranteedOrdered, DirAny, 0)
{
   mixed.b = b;
   mixed.u8 = u8;
   mixed.s8 = s8;
   mixed.u16 = u16;
   mixed.u32 = u32;
   mixed.s32 = s32;
   mixed.f32 = f32;
   mixed.ranged = ranged;
   mixed.int5 = int5;
   mixed.signed6 = signed6;
   mixed.unitFloat = unitFloat;
   mixed.str = str.getString();
   mixed.ptr = ptr.getString();
   mixed.bufferSize = buffer ? buffer->getBufferSize() : 0xFFFFFFFF;
   mixed.ip = ip;
   mixed.list.assign(list.begin(), list.end());
   mixed.received++;
}
WEXOR_IMPLEMENT_RPC(EvConn, s2rList, (Vector<U16> list), (list), GameGroupMask, GuaranteedOrderedInParts,
                    DirAny, 0)
{
   listSizes.push_back(list.size());
   for(U32 i = 0; i < list.size(); i++)
      if(list[i] != U16(i * 7))
         listSizes.push_back(0xDEAD);
}

namespace {

class EventTest : public ::testing::Test {
protected:
   TestClock clock;
   TestInterface server{Address("127.0.0.1:0"), clock};
   TestInterface client{Address("127.0.0.1:0"), clock};
   RefPtr<EvConn> c;

   void SetUp() override { server.getPuzzleManager().setDifficulty(4); }

   EvConn *s()
   {
      return server.getConnectionList().empty() ? nullptr
                                                : static_cast<EvConn *>(server.getConnectionList()[0].getPointer());
   }

   void connect(EvConn *conn = nullptr)
   {
      c = conn ? conn : new EvConn;
      c->connect(&client, server.getBoundAddress());
      ASSERT_TRUE(run([&] { return c->getConnectionState() == NetConnection::Connected && s(); }));
   }

   bool run(const std::function<bool()> &done, int steps = 30000)
   {
      return pumpUntil(clock, {&client, &server}, done, steps);
   }
};

TEST_F(EventTest, ThreeGuaranteesSurviveThirtyPercentLossBothWays)
{
   connect();
   ASSERT_NO_FATAL_FAILURE();
   c->setTranslatesStrings();
   s()->setTranslatesStrings();
   c->setSimulatedNetParams(0.3f, 0);
   s()->setSimulatedNetParams(0.3f, 0);

   const U32 count = 1000;
   for(U32 i = 0; i < count; i++) {
      // More distinct strings than the cache holds, so entries are recycled while packets are lost.
      std::string name = "player" + std::to_string(i % 1300);
      c->s2rOrdered(i, StringTableEntry(name));
      c->s2rGuaranteed(i);
      c->s2rUnguaranteed(i);
      if(i % 50 == 0)
         pump(clock, {&client, &server}, 3);
   }
   EvConn *sc = s();
   ASSERT_TRUE(run([&] { return sc->ordered.size() >= count && sc->guaranteed.size() >= count; }, 200000));
   // Without loss the last acknowledgements arrive at once (with it they may wait for a keep-alive).
   c->setSimulatedNetParams(0, 0);
   sc->setSimulatedNetParams(0, 0);
   c->s2rGuaranteed(count);
   ASSERT_TRUE(run([&] { return sc->guaranteed.size() == count + 1; }));
   pump(clock, {&client, &server}, 50);
   sc->guaranteed.pop_back();

   ASSERT_EQ(sc->ordered.size(), count);
   for(U32 i = 0; i < count; i++) {
      ASSERT_EQ(sc->ordered[i], i);
      ASSERT_EQ(sc->orderedNames[i], "player" + std::to_string(i % 1300));
   }
   std::multiset<U32> g(sc->guaranteed.begin(), sc->guaranteed.end());
   ASSERT_EQ(g.size(), count);
   for(U32 i = 0; i < count; i++)
      ASSERT_EQ(g.count(i), 1u) << i;
   std::map<U32, int> u;
   for(U32 n : sc->unguaranteed)
      u[n]++;
   for(auto &[n, times] : u)
      ASSERT_EQ(times, 1) << n;
   EXPECT_LT(sc->unguaranteed.size(), count);  // some were lost, none twice
   EXPECT_GT(sc->unguaranteed.size(), count / 3);
   EXPECT_FALSE(sc->ended);
   EXPECT_FALSE(c->ended);
   EXPECT_EQ(c->getPendingEventCount(), 0u);
   EXPECT_EQ(c->getLastAckedSequence(), S32(count) - 1);
}

TEST_F(EventTest, OrderedEventsWaitBeyondTheWindow)
{
   // While nothing is acknowledged, events 0 to 126 go out; 127 waits for the acknowledgement of 0.
   connect();
   ASSERT_NO_FATAL_FAILURE();
   c->setSimulatedNetParams(0, 0, 1.0f, 0);  // the client hears nothing: no acknowledgements
   for(U32 i = 0; i < 200; i++)
      c->s2rOrdered(i, StringTableEntry("x"));
   pump(clock, {&client, &server}, 300);
   EvConn *sc = s();
   ASSERT_EQ(sc->ordered.size(), 127u);
   EXPECT_EQ(sc->ordered.back(), 126u);
   EXPECT_EQ(c->getLastAckedSequence(), -1);
   EXPECT_EQ(c->getPendingEventCount(), 73u);

   c->setSimulatedNetParams(0, 0, 0, 0);
   ASSERT_TRUE(run([&] { return sc->ordered.size() == 200; }));
   for(U32 i = 0; i < 200; i++)
      ASSERT_EQ(sc->ordered[i], i);
}

TEST_F(EventTest, LostOrderedEventHoldsBackLaterOnes)
{
   connect();
   ASSERT_NO_FATAL_FAILURE();
   EvConn *sc = s();
   for(U32 i = 0; i < 5; i++)
      c->s2rOrdered(i, StringTableEntry("a"));
   ASSERT_TRUE(run([&] { return sc->ordered.size() == 5; }));

   // The packet with event 5 is lost, the one with 6 arrives: 6 waits for 5.
   LogRecorder log;
   bool dropNext = true;
   server.dropPacket = [&](BitStream *) {
      if(dropNext) {
         dropNext = false;
         return true;
      }
      return false;
   };
   c->s2rOrdered(5, StringTableEntry("a"));
   pump(clock, {&client, &server}, 20);
   c->s2rOrdered(6, StringTableEntry("a"));
   pump(clock, {&client, &server}, 12);
   // 6 may have been sent before the loss of 5 was noticed; it must not be processed before 5.
   ASSERT_TRUE(run([&] { return sc->ordered.size() == 7; }));
   EXPECT_EQ(sc->ordered[5], 5u);
   EXPECT_EQ(sc->ordered[6], 6u);
   EXPECT_TRUE(log.hasPrefix("EventConnection " + c->getNetAddressString() + ": DroppedGuaranteed - 5"));
}

TEST_F(EventTest, SequencesOfOnePacketTakeOneFlagBitAfterTheFirst)
{
   // Events 0, 1 and 2 in one packet: 1 bit + 7 bits for the first sequence, 1 bit for each next.
   connect();
   ASSERT_NO_FATAL_FAILURE();
   LogRecorder log;
   c->s2rOrdered(0, StringTableEntry("a"));
   c->s2rOrdered(1, StringTableEntry("a"));
   c->s2rOrdered(2, StringTableEntry("a"));

   // Write one packet by hand and read the ordered section back.
   PacketStream stream(1500);
   EventConnection::EventPacketRecord record;
   c->writePacket(&stream, &record);
   U32 written = stream.getBitPosition();
   BitStream in(stream.getBuffer(), stream.getBytePosition());
   U32 width = c->getEventClassBitSize();
   ASSERT_FALSE(in.readFlag());  // no unordered events
   ASSERT_TRUE(in.readFlag());
   EXPECT_FALSE(in.readFlag());  // the first: its 7 low bits follow
   EXPECT_EQ(in.readInt(7), 0u);
   in.readInt(width);
   in.readInt(32);
   // the string of the first event (not translated): skip by reading it
   char text[256];
   in.readString(text);
   EXPECT_STREQ(text, "a");
   for(int k = 1; k <= 2; k++) {
      ASSERT_TRUE(in.readFlag());
      EXPECT_TRUE(in.readFlag());  // previous + 1
      in.readInt(width);
      EXPECT_EQ(in.readInt(32), U32(k));
      in.readString(text);
   }
   EXPECT_FALSE(in.readFlag());
   EXPECT_EQ(in.getBitPosition(), written);
   // The record holds the events; dropping it queues them again in order.
   c->packetDropped(&record);
   EXPECT_EQ(c->getPendingEventCount(), 3u);
}

TEST_F(EventTest, LargeEventTravelsInPartsAndIsProcessedOnce)
{
   connect();
   ASSERT_NO_FATAL_FAILURE();
   LogRecorder log;
   c->setSimulatedNetParams(0.3f, 0);
   EvConn *sc = s();
   sc->setSimulatedNetParams(0.3f, 0);
   ASSERT_TRUE(c->postNetEvent(new SizedEvent(1500, 77)));
   ASSERT_TRUE(run([&] { return !sc->sized.empty(); }, 60000));
   pump(clock, {&client, &server}, 300);
   EXPECT_EQ(sc->sized, std::vector<U32>{77});
   EXPECT_EQ(sc->partSizes, (std::vector<U32>{512, 512, 476}));
   EXPECT_EQ(sc->getReassemblySize(), 0u);
   EXPECT_TRUE(log.has("EventConnection " + c->getNetAddressString() + ": WroteEvent SizedEvent - " +
                       std::to_string(1500 * 8 - c->getEventClassBitSize()) + " bits"));

   // A list far larger than a packet goes through the same parts.
   Vector<U16> list;
   for(U32 i = 0; i < 3000; i++)
      list.push_back(U16(i * 7));
   c->s2rList(list);
   ASSERT_TRUE(run([&] { return !sc->listSizes.empty(); }, 60000));
   EXPECT_EQ(sc->listSizes, std::vector<U32>{3000});
}

TEST_F(EventTest, EventThatCanNeverFitIsDroppedWithAnError)
{
   connect();
   ASSERT_NO_FATAL_FAILURE();
   LogRecorder log;
   EvConn *sc = s();
   RefPtr<SizedEvent> huge = new SizedEvent(800, 1, NetEvent::Guaranteed);
   RefPtr<SizedEvent> hugeOrdered = new SizedEvent(800, 2, NetEvent::GuaranteedOrdered);
   c->postNetEvent(huge);
   c->s2rOrdered(0, StringTableEntry("before"));
   c->postNetEvent(hugeOrdered);
   c->s2rOrdered(1, StringTableEntry("after"));
   c->s2rGuaranteed(5);
   ASSERT_TRUE(run([&] { return sc->ordered.size() == 2 && sc->guaranteed.size() == 1; }));
   EXPECT_TRUE(huge->dropped);
   EXPECT_TRUE(hugeOrdered->dropped);
   EXPECT_TRUE(sc->sized.empty());
   EXPECT_EQ(sc->ordered, (std::vector<U32>{0, 1}));
   EXPECT_TRUE(log.has("EventConnection " + c->getNetAddressString() + ": event SizedEvent does not fit in a packet; dropped"));
   EXPECT_FALSE(sc->ended);
   // The order stayed gap-free: the next ordered event is delivered as well.
   c->s2rOrdered(2, StringTableEntry("later"));
   ASSERT_TRUE(run([&] { return sc->ordered.size() == 3; }));
}

TEST_F(EventTest, ResentOrderedEventWithLaterOnesOutIsNeverDropped)
{
   // Event 0 fits behind a small header; its packet is lost after event 1 went out in the next
   // one. Behind a larger header event 0 passes the limit alone: dropping it (and numbering the
   // queue down) would leave the peer waiting for 0 forever and give 1's number to a new event.
   connect();
   ASSERT_NO_FATAL_FAILURE();
   LogRecorder log;
   RefPtr<SizedEvent> big = new SizedEvent(555, 9, NetEvent::GuaranteedOrdered);
   c->postNetEvent(big);
   c->s2rOrdered(1, StringTableEntry("one"));

   EventConnection::EventPacketRecord first, second, third;
   PacketStream s1(1500), s2(1500), s3(1500);
   c->writePacket(&s1, &first);  // event 0 only: event 1 is taken back behind it
   EXPECT_EQ(c->getPendingEventCount(), 1u);
   c->writePacket(&s2, &second);  // event 1
   EXPECT_EQ(c->getPendingEventCount(), 0u);
   c->packetDropped(&first);
   EXPECT_EQ(c->getPendingEventCount(), 1u);

   s3.writeInt(0, 100);  // a header 100 bits long
   c->writePacket(&s3, &third);
   EXPECT_GT(s3.getBitPosition(), U32(EventConnection::TakeBackBitLimit));
   EXPECT_EQ(c->getPendingEventCount(), 0u);
   EXPECT_FALSE(big->dropped);
   EXPECT_FALSE(log.has("EventConnection " + c->getNetAddressString() + ": event SizedEvent does not fit in a packet; dropped"));
   EXPECT_EQ(c->getNextSendSequence(), 2);
   c->packetReceived(&second);
   c->packetReceived(&third);
   EXPECT_EQ(c->getLastAckedSequence(), 1);
   EXPECT_TRUE(big->delivered);
}

TEST_F(EventTest, EventSentTheWrongWayEndsTheConnection)
{
   connect();
   ASSERT_NO_FATAL_FAILURE();
   EvConn *sc = s();
   RefPtr<EvConn> serverSide = sc;
   // Server to client is fine.
   sc->s2cDown(1);
   ASSERT_TRUE(run([&] { return c->down.size() == 1; }));
   // The client sends a server-to-client call: the server ends the connection with the text.
   c->s2cDown(2);
   ASSERT_TRUE(run([&] { return serverSide->ended && c->ended; }));
   EXPECT_EQ(serverSide->reason, 6u);
   EXPECT_EQ(serverSide->text, "Invalid Packet -- event direction wrong. RPC_EvConn_s2cDown");
   EXPECT_EQ(c->reason, 6u);
   EXPECT_EQ(c->text, "Invalid Packet -- event direction wrong. RPC_EvConn_s2cDown");
   EXPECT_TRUE(serverSide->down.empty());
}

TEST_F(EventTest, ArgumentFormsRoundTrip)
{
   connect();
   ASSERT_NO_FATAL_FAILURE();
   c->setTranslatesStrings();
   s()->setTranslatesStrings();
   RefPtr<ByteBuffer> buffer = new ByteBuffer(300);  // a larger one could never fit in an ordinary event
   IPAddress ip;
   ip.netNum = 0x7F000001;
   ip.port = 28000;
   Vector<S32> list;
   for(S32 i = 0; i < 40; i++)
      list.push_back(i * -3);
   c->s2rMixed(true, 200, -5, 60000, 0xDEADBEEF, -123456, 2.5f, Ranged3to12(40), Int<5>(33), SignedInt<6>(-9),
               SignedFloat<9>(-0.5f), StringTableEntry("interned"), StringPtr("plain text"), buffer, ip, list);
   // Null and oversized buffers travel as empty ones; values out of range are clamped.
   RefPtr<ByteBuffer> tooBig = new ByteBuffer(1024);
   EvConn *sc = s();
   ASSERT_TRUE(run([&] { return sc->mixed.received == 1; }));
   EXPECT_TRUE(sc->mixed.b);
   EXPECT_EQ(sc->mixed.u8, 200);
   EXPECT_EQ(sc->mixed.s8, -5);
   EXPECT_EQ(sc->mixed.u16, 60000);
   EXPECT_EQ(sc->mixed.u32, 0xDEADBEEF);
   EXPECT_EQ(sc->mixed.s32, -123456);
   EXPECT_EQ(sc->mixed.f32, 2.5f);
   EXPECT_EQ(sc->mixed.ranged, 12u);
   EXPECT_EQ(sc->mixed.int5, 1u);  // the low 5 bits
   EXPECT_EQ(sc->mixed.signed6, -9);
   EXPECT_NEAR(sc->mixed.unitFloat, -0.5f, 1.0f / 255);
   EXPECT_EQ(sc->mixed.str, "interned");
   EXPECT_EQ(sc->mixed.ptr, "plain text");
   EXPECT_EQ(sc->mixed.bufferSize, 300u);
   EXPECT_EQ(sc->mixed.ip.netNum, 0x7F000001u);
   EXPECT_EQ(sc->mixed.ip.port, 28000);
   EXPECT_EQ(sc->mixed.list, std::vector<S32>(list.begin(), list.end()));

   LogRecorder log;
   c->s2rMixed(false, 0, 0, 0, 0, 0, 0, Ranged3to12(0), 0, 0, 0, StringTableEntry(), StringPtr(), tooBig, ip, Vector<S32>());
   ASSERT_TRUE(run([&] { return sc->mixed.received == 2; }));
   EXPECT_EQ(sc->mixed.bufferSize, 0u);
   EXPECT_EQ(sc->mixed.ranged, 3u);
   EXPECT_EQ(sc->mixed.str, "");
   EXPECT_TRUE(sc->mixed.list.empty());
   EXPECT_TRUE(log.hasPrefix("Remote call argument of 1024 bytes is larger than 1023 bytes"));
}

TEST(RpcArgs, ListCountFormAndTruncatedListReading)
{
   // 254 elements: 8-bit count; 255 and more: 255 then (count - 255) in 16 bits.
   for(U32 count : {0u, 254u, 255u, 256u, 1000u}) {
      BitStream s;
      Vector<U8> v;
      for(U32 i = 0; i < count; i++)
         v.push_back(U8(i));
      writeRpcArg(&s, v);
      EXPECT_EQ(s.getBitPosition(), (count < 255 ? 8 : 24) + 8 * count) << count;
      BitStream in(s.getBuffer(), s.getBytePosition());
      Vector<U8> back;
      readRpcArg(&in, back);
      EXPECT_EQ(back.size(), count);
   }
   // A count from the wire that the bytes do not back stops at the stream's end, without
   // reserving room for the claimed count.
   BitStream s;
   s.writeInt(255, 8);
   s.writeInt(65535, 16);
   s.writeInt(7, 8);
   BitStream in(s.getBuffer(), s.getBytePosition());
   Vector<U8> back;
   readRpcArg(&in, back);
   EXPECT_FALSE(in.isValid());
   EXPECT_EQ(back.size(), 1u);
   EXPECT_LT(back.capacity(), 100u);
}

}  // namespace
