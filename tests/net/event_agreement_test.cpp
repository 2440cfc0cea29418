// Event class agreement in the handshake: class groups, version boundaries and the agreed id
// width, over real UDP on loopback.
#include "net/NetTestSupport.h"

#include "net/EventConnection.h"
#include "net/Rpc.h"

#include <gtest/gtest.h>

using namespace Wexor;
using namespace NetTest;

namespace {

class AgreeConn : public EventConnection {
public:
   bool failed = false;
   U32 reason = 0xFFFFFFFF;
   std::vector<U32> got;
   U32 getNetClassGroup() const override { return GameGroup; }
   void onConnectFailed(U32 r, const char *) override
   {
      failed = true;
      reason = r;
   }
   WEXOR_DECLARE_RPC(s2rV0a, (U32 n));
   WEXOR_DECLARE_RPC(s2rV1a, (U32 n));
   WEXOR_DECLARE_RPC(s2rV1b, (U32 n));
   WEXOR_DECLARE_RPC(s2rV2, (U32 n));
   WEXOR_DECLARE_RPC(s2rV0Parts, (Vector<U32> list));
   WEXOR_DECLARE_CLASS(AgreeConn)
};

/// Announces what the test tells it instead of its own group and count.
class AnnouncingConn : public AgreeConn {
public:
   static U32 group;
   static U32 checkWord;
   static U32 count;
   void writeConnectRequest(BitStream *stream) override
   {
      NetConnection::writeConnectRequest(stream);
      stream->writeInt(group, 32);
      stream->writeInt(checkWord, 32);
      stream->writeInt(count, 32);
   }
   WEXOR_DECLARE_CLASS(AnnouncingConn)
};
U32 AnnouncingConn::group = 0;
U32 AnnouncingConn::checkWord = 0xFFFFFFFF;
U32 AnnouncingConn::count = 0;

/// A server side that answers with a count that falls inside a version.
class BadAcceptConn : public AgreeConn {
public:
   void writeConnectAccept(BitStream *stream) override
   {
      NetConnection::writeConnectAccept(stream);
      stream->writeInt(NetClassRep::getNetClassCount(GameGroup, EventType) - 2, 32);
   }
   WEXOR_DECLARE_CLASS(BadAcceptConn)
};

}  // namespace

WEXOR_IMPLEMENT_NETCONNECTION(AgreeConn, true);
WEXOR_IMPLEMENT_NETCONNECTION(AnnouncingConn, true);
WEXOR_IMPLEMENT_NETCONNECTION(BadAcceptConn, true);

WEXOR_IMPLEMENT_RPC(AgreeConn, s2rV0a, (U32 n), (n), GameGroupMask, GuaranteedOrdered, DirAny, 0) { got.push_back(n); }
WEXOR_IMPLEMENT_RPC(AgreeConn, s2rV1a, (U32 n), (n), GameGroupMask, GuaranteedOrdered, DirAny, 1) { got.push_back(n); }
WEXOR_IMPLEMENT_RPC(AgreeConn, s2rV1b, (U32 n), (n), GameGroupMask, GuaranteedOrdered, DirAny, 1) { got.push_back(n); }
WEXOR_IMPLEMENT_RPC(AgreeConn, s2rV2, (U32 n), (n), GameGroupMask, GuaranteedOrdered, DirAny, 2) { got.push_back(n); }
WEXOR_IMPLEMENT_RPC(AgreeConn, s2rV0Parts, (Vector<U32> list), (list), GameGroupMask, GuaranteedOrderedInParts,
                    DirAny, 0)
{
   got.push_back(list.size());
}

namespace {

class AgreementTest : public ::testing::Test {
protected:
   TestClock clock;
   TestInterface server{Address("127.0.0.1:0"), clock};
   TestInterface client{Address("127.0.0.1:0"), clock};

   void SetUp() override
   {
      server.getPuzzleManager().setDifficulty(4);
      AnnouncingConn::group = 0;
      AnnouncingConn::checkWord = 0xFFFFFFFF;
      AnnouncingConn::count = 0;
   }
   AgreeConn *serverSide()
   {
      return server.getConnectionList().empty() ? nullptr
                                                : static_cast<AgreeConn *>(server.getConnectionList()[0].getPointer());
   }
   bool run(const std::function<bool()> &done, int steps = 3000)
   {
      return pumpUntil(clock, {&client, &server}, done, steps);
   }
};

/// Every class of the game group's events: the library's own (version 0, how many depends on what
/// the program links) and this file's, whose newer versions come last.
U32 total() { return NetClassRep::getNetClassCount(GameGroup, EventType); }
U32 widthOf(U32 count) { return count <= 1 ? 0 : BitStream::getRangeBitCount(count); }

TEST_F(AgreementTest, RegistryOrdersTheTestClassesByVersion)
{
   const U32 t = total();
   ASSERT_GE(t, 5u);
   EXPECT_STREQ(NetClassRep::getClass(GameGroup, EventType, t - 3)->getClassName(), "RPC_AgreeConn_s2rV1a");
   EXPECT_STREQ(NetClassRep::getClass(GameGroup, EventType, t - 2)->getClassName(), "RPC_AgreeConn_s2rV1b");
   EXPECT_STREQ(NetClassRep::getClass(GameGroup, EventType, t - 1)->getClassName(), "RPC_AgreeConn_s2rV2");
   EXPECT_LT(NetClassRep::findByName("RPC_AgreeConn_s2rV0a")->getClassId(GameGroup), t - 3);
   // The parts call is in every group.
   for(U32 g = 0; g < NetClassGroupCount; g++)
      EXPECT_NE(NetClassRep::findByName("RPC_EventConnection_s2rWexorSendDataParts")->getClassId(g), 0xFFFFFFFFu);
}

TEST_F(AgreementTest, FullCountsAgreeOnTheWholeSet)
{
   RefPtr<AgreeConn> c = new AgreeConn;
   c->connect(&client, server.getBoundAddress());
   ASSERT_TRUE(run([&] { return c->isEstablished() && serverSide(); }));
   EXPECT_EQ(c->getEventClassCount(), total());
   EXPECT_EQ(c->getEventClassBitSize(), widthOf(total()));
   EXPECT_EQ(c->getEventClassVersion(), 2);
   EXPECT_EQ(serverSide()->getEventClassCount(), total());
   c->s2rV2(9);
   c->s2rV1b(8);
   ASSERT_TRUE(run([&] { return serverSide()->got.size() == 2; }));
   EXPECT_EQ(serverSide()->got, (std::vector<U32>{9, 8}));
}

struct CountCase {
   U32 announced;
   bool connects;
   U32 agreed;
   U32 width;
   S32 version;
};

TEST_F(AgreementTest, AnnouncedCountsAgreeOnVersionBoundariesOnly)
{
   const U32 t = total();
   const CountCase cases[] = {
      {t - 1, true, t - 1, widthOf(t - 1), 1},  // all of versions 0 and 1
      {t - 3, true, t - 3, widthOf(t - 3), 0},  // version 0 only
      {t + 1, true, t, widthOf(t), 2},          // a newer peer: the own count
      {t - 2, false, 0, 0, 0},                  // inside version 1
      {1, false, 0, 0, 0},                      // inside version 0
      {0, false, 0, 0, 0},
   };
   for(const CountCase &k : cases) {
      SCOPED_TRACE(k.announced);
      AnnouncingConn::count = k.announced;
      RefPtr<AnnouncingConn> c = new AnnouncingConn;
      c->connect(&client, server.getBoundAddress());
      ASSERT_TRUE(run([&] { return c->isEstablished() || c->failed; }));
      ASSERT_EQ(c->isEstablished(), k.connects);
      if(!k.connects) {
         EXPECT_EQ(c->reason, 13u);
         continue;
      }
      AgreeConn *sc = serverSide();
      ASSERT_TRUE(sc);
      EXPECT_EQ(c->getEventClassCount(), k.agreed);
      EXPECT_EQ(sc->getEventClassCount(), k.agreed);
      EXPECT_EQ(c->getEventClassBitSize(), k.width);
      EXPECT_EQ(sc->getEventClassBitSize(), k.width);
      EXPECT_EQ(c->getEventClassVersion(), k.version);

      // Events of the agreed set travel in the agreed width; newer classes are refused at posting.
      c->s2rV0a(1);
      if(k.agreed < t) {
         EXPECT_FALSE(c->postNetEvent(c->s2rV2_makeEvent(2)));
         EXPECT_FALSE(sc->postNetEvent(sc->s2rV2_makeEvent(2)));
      }
      sc->s2rV0a(3);
      ASSERT_TRUE(run([&] { return sc->got.size() == 1 && c->got.size() == 1; }));
      EXPECT_EQ(sc->got[0], 1u);
      EXPECT_EQ(c->got[0], 3u);
      c->disconnect(0, "done");
      pump(clock, {&client, &server}, 5);
   }
}

TEST_F(AgreementTest, AnotherGroupOrCheckWordIsRefusedWithTwelve)
{
   const struct {
      U32 group, checkWord;
   } cases[] = {{1, 0}, {0, 0}, {2, 0xFFFFFFFF}};
   for(auto k : cases) {
      AnnouncingConn::group = k.group;
      AnnouncingConn::checkWord = k.checkWord;
      AnnouncingConn::count = total();
      RefPtr<AnnouncingConn> c = new AnnouncingConn;
      c->connect(&client, server.getBoundAddress());
      ASSERT_TRUE(run([&] { return c->isEstablished() || c->failed; }));
      EXPECT_TRUE(c->failed);
      EXPECT_EQ(c->reason, 12u);
   }
}

TEST_F(AgreementTest, AcceptInsideAVersionIsDropped)
{
   RefPtr<BadAcceptConn> c = new BadAcceptConn;
   c->connect(&client, server.getBoundAddress());
   pump(clock, {&client, &server}, 400);
   EXPECT_FALSE(c->isEstablished());
   EXPECT_TRUE(client.getConnectionList().empty());
}

TEST_F(AgreementTest, EventsPostedBeforeTheAgreementThatThePeerLacksAreDropped)
{
   // Posted while connecting: the agreement on version 0 drops the newer ones and keeps the
   // order of the rest gap-free.
   AnnouncingConn::count = total() - 3;
   RefPtr<AnnouncingConn> c = new AnnouncingConn;
   c->s2rV0a(1);
   c->s2rV1a(2);
   c->s2rV0a(3);
   // An event in parts waits for the agreed id width before it is cut into parts.
   Vector<U32> list;
   for(U32 i = 0; i < 400; i++)
      list.push_back(i);
   c->s2rV0Parts(list);
   c->s2rV0a(4);
   c->connect(&client, server.getBoundAddress());
   ASSERT_TRUE(run([&] { return c->isEstablished() && serverSide() && serverSide()->got.size() == 4; }));
   EXPECT_EQ(serverSide()->got, (std::vector<U32>{1, 3, 400, 4}));
   EXPECT_EQ(c->getNextSendSequence(), 3 + 4);  // 1, 3, four parts of the list, 4
}

}  // namespace
