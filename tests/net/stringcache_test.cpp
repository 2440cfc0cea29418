// The connection string cache: what travels on first use and after the acknowledgement,
// recycling of the least recently used entry, late and lost confirmations, strings of events that
// are taken back from a full packet, and a translating connection on loopback.
#include "net/NetTestSupport.h"

#include "net/ConnectionStringTable.h"
#include "net/EventConnection.h"
#include "net/Rpc.h"

#include <gtest/gtest.h>

#include <map>

using namespace Wexor;
using namespace NetTest;

namespace {

/// A sending and a receiving cache with one packet's notices at a time.
struct CachePair {
   ConnectionStringCache sender;
   ConnectionStringCache receiver;

   /// Writes the string as one packet; returns the bits it took and what the receiver read.
   U32 send(const char *text, ConnectionStringCache::NoticeList &notices, std::string *read = nullptr)
   {
      BitStream s;
      sender.setPacketNoticeList(&notices);
      sender.writeEntry(&s, StringTableEntry(text));
      sender.setPacketNoticeList(nullptr);
      U32 bits = s.getBitPosition();
      BitStream in(s.getBuffer(), s.getBytePosition());
      StringTableEntry got = receiver.readEntry(&in);
      if(read)
         *read = got.getString();
      return bits;
   }
};

U32 plainStringBits(const char *text)
{
   BitStream s;
   s.writeString(text);
   return s.getBitPosition();
}

TEST(StringCache, FirstUseCarriesTheTextThenOnlyTheIndex)
{
   CachePair p;
   ConnectionStringCache::NoticeList first;
   std::string read;
   EXPECT_EQ(p.send("Hello World", first, &read), 10 + 1 + plainStringBits("Hello World"));
   EXPECT_EQ(read, "Hello World");
   EXPECT_EQ(first.size(), 1u);

   // Before the acknowledgement a second packet carries the text again.
   ConnectionStringCache::NoticeList second;
   EXPECT_EQ(p.send("Hello World", second), 10 + 1 + plainStringBits("Hello World"));

   p.sender.packetReceived(first);
   EXPECT_EQ(first.size(), 0u);
   ConnectionStringCache::NoticeList third;
   EXPECT_EQ(p.send("Hello World", third, &read), 11u);
   EXPECT_EQ(read, "Hello World");
   EXPECT_EQ(third.size(), 0u);
   p.sender.packetReceived(second);
}

TEST(StringCache, DroppedPacketLeavesTheEntryUnconfirmed)
{
   CachePair p;
   ConnectionStringCache::NoticeList lost;
   p.send("gone", lost);
   p.sender.packetDropped(lost);
   EXPECT_FALSE(p.sender.findEntry(StringTableEntry("gone"))->confirmed);
   ConnectionStringCache::NoticeList again;
   EXPECT_GT(p.send("gone", again), 11u);
   p.sender.packetReceived(again);
   EXPECT_TRUE(p.sender.findEntry(StringTableEntry("gone"))->confirmed);
}

TEST(StringCache, StringBeyondTheCacheRecyclesTheLeastRecentlyUsedEntry)
{
   CachePair p;
   std::vector<ConnectionStringCache::NoticeList> lists(ConnectionStringCache::EntryCount + 1);
   for(U32 i = 0; i < ConnectionStringCache::EntryCount; i++)
      p.send(("s" + std::to_string(i)).c_str(), lists[i]);
   EXPECT_EQ(p.sender.findEntry(StringTableEntry("s0"))->index, 0u);
   EXPECT_EQ(p.sender.getLeastRecentlyUsed()->index, 0u);

   // The 1025th distinct string takes entry 0, the least recently used one.
   std::string read;
   p.send("s1024", lists[1024], &read);
   EXPECT_EQ(read, "s1024");
   EXPECT_EQ(p.sender.findEntry(StringTableEntry("s1024"))->index, 0u);
   EXPECT_EQ(p.sender.findEntry(StringTableEntry("s0")), nullptr);
   EXPECT_EQ(p.receiver.getReceivedString(0), StringTableEntry("s1024"));

   // The late confirmation of "s0" does not confirm the entry that now holds "s1024".
   p.sender.packetReceived(lists[0]);
   EXPECT_FALSE(p.sender.getEntry(0).confirmed);
   ConnectionStringCache::NoticeList next;
   EXPECT_GT(p.send("s1024", next), 11u);

   // Using an entry moves it to the most recent end: "s1" is used, so "s2" goes next.
   ConnectionStringCache::NoticeList touch, fresh;
   p.send("s1", touch);
   p.send("another", fresh);
   EXPECT_EQ(p.sender.findEntry(StringTableEntry("another"))->index, 2u);
   EXPECT_NE(p.sender.findEntry(StringTableEntry("s1")), nullptr);
   for(auto &l : lists)
      p.sender.packetDropped(l);
}

TEST(StringCache, ConfirmationAfterTheEntryCameBackToTheSameStringIsIgnored)
{
   // "a" goes out in packet 1; the entry is recycled to "b" (packet 2) and back to "a" (packet 3).
   // Packet 1's confirmation must not confirm the entry: the peer's slot may hold "b".
   CachePair p;
   ConnectionStringCache::NoticeList one, fill, two, three;
   p.send("a", one);
   for(U32 i = 1; i < ConnectionStringCache::EntryCount; i++)
      p.send(("f" + std::to_string(i)).c_str(), fill);
   p.send("b", two);  // takes entry 0
   for(U32 i = 1; i < ConnectionStringCache::EntryCount; i++)
      p.send(("g" + std::to_string(i)).c_str(), fill);
   p.send("a", three);  // entry 0 again
   ASSERT_EQ(p.sender.findEntry(StringTableEntry("a"))->index, 0u);
   p.sender.packetReceived(one);
   EXPECT_FALSE(p.sender.getEntry(0).confirmed);
   p.sender.packetReceived(two);
   EXPECT_FALSE(p.sender.getEntry(0).confirmed);
   p.sender.packetReceived(three);
   EXPECT_TRUE(p.sender.getEntry(0).confirmed);
   p.sender.packetDropped(fill);
}

TEST(StringCache, ReceivingSideStoresWhateverArrivesUnderAnIndex)
{
   ConnectionStringCache receiver;
   BitStream s;
   s.writeInt(700, 10);
   s.writeFlag(false);
   s.writeString("seven hundred");
   s.writeInt(700, 10);
   s.writeFlag(true);
   BitStream in(s.getBuffer(), s.getBytePosition());
   EXPECT_EQ(receiver.readEntry(&in), StringTableEntry("seven hundred"));
   EXPECT_EQ(receiver.readEntry(&in), StringTableEntry("seven hundred"));
   EXPECT_TRUE(in.isValid());
   // A broken stream gives the empty entry.
   BitStream empty(s.getBuffer(), 1);
   EXPECT_TRUE(receiver.readEntry(&empty).isNull());
}

class StrConn : public EventConnection {
public:
   std::vector<std::string> got;
   StrConn()
   {
      setTranslatesStrings();
      setPingTimeouts(1000, 10);
   }
   U32 getNetClassGroup() const override { return GameGroup; }
   WEXOR_DECLARE_RPC(s2rName, (StringTableEntry name, RefPtr<ByteBuffer> padding));
   WEXOR_DECLARE_CLASS(StrConn)
};

}  // namespace

WEXOR_IMPLEMENT_NETCONNECTION(StrConn, true);
WEXOR_IMPLEMENT_RPC(StrConn, s2rName, (StringTableEntry name, RefPtr<ByteBuffer> padding), (name, padding),
                    GameGroupMask, Guaranteed, DirAny, 0)
{
   (void)padding;
   got.push_back(name.getString());
}

namespace {

TEST(StringCacheConnection, EventTakenBackFromAFullPacketLeavesNoNotice)
{
   // The first event fits; the second (its string, then 600 bytes) passes the packet limit and
   // waits for the next packet: its string's notice must not stay with this packet, or the
   // acknowledgement would confirm a text the peer never got.
   NetClassRep::initialize();
   RefPtr<StrConn> c = new StrConn;
   c->s2rName(StringTableEntry("first"), nullptr);
   c->s2rName(StringTableEntry("second"), new ByteBuffer(600));
   PacketStream stream(1500);
   stream.setStringTable(c->getConnectionStringCache());
   EventConnection::EventPacketRecord record;
   c->writePacket(&stream, &record);
   EXPECT_EQ(record.stringNotices.size(), 1u);
   EXPECT_EQ(c->getPendingEventCount(), 1u);
   c->packetReceived(&record);
   EXPECT_TRUE(c->getConnectionStringCache()->findEntry(StringTableEntry("first"))->confirmed);
   EXPECT_FALSE(c->getConnectionStringCache()->findEntry(StringTableEntry("second"))->confirmed);
}

TEST(StringCacheConnection, TranslatedStringsOverLoopbackWithLoss)
{
   TestClock clock;
   TestInterface server(Address("127.0.0.1:0"), clock);
   TestInterface client(Address("127.0.0.1:0"), clock);
   server.getPuzzleManager().setDifficulty(4);
   RefPtr<StrConn> c = new StrConn;
   c->connect(&client, server.getBoundAddress());
   ASSERT_TRUE(pumpUntil(clock, {&client, &server}, [&] { return c->isEstablished() && !server.getConnectionList().empty(); }));
   StrConn *sc = static_cast<StrConn *>(server.getConnectionList()[0].getPointer());
   c->setSimulatedNetParams(0.3f, 0);
   sc->setSimulatedNetParams(0.3f, 0);
   const U32 count = 3000;
   for(U32 i = 0; i < count; i++) {
      c->s2rName(StringTableEntry("name" + std::to_string(i % 1500)), nullptr);
      if(i % 40 == 0)
         pump(clock, {&client, &server}, 2);
   }
   ASSERT_TRUE(pumpUntil(clock, {&client, &server}, [&] { return sc->got.size() >= count; }, 100000));
   std::map<std::string, int> seen;
   for(const std::string &s : sc->got)
      seen[s]++;
   ASSERT_EQ(seen.size(), 1500u);
   for(auto &[name, times] : seen)
      EXPECT_EQ(times, 2) << name;
   // Once delivered and acknowledged, a string in the cache travels as 11 bits. (The loss stops so
   // that the last acknowledgement is not left to keep-alive pings.)
   c->setSimulatedNetParams(0, 0);
   sc->setSimulatedNetParams(0, 0);
   c->s2rName(StringTableEntry("name1499"), nullptr);
   ASSERT_TRUE(pumpUntil(clock, {&client, &server}, [&] { return sc->got.size() == count + 1; }));
   pump(clock, {&client, &server}, 50);
   const ConnectionStringCache::Entry *e = c->getConnectionStringCache()->findEntry(StringTableEntry("name1499"));
   ASSERT_NE(e, nullptr);
   EXPECT_TRUE(e->confirmed);
}

}  // namespace
