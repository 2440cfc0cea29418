// Ghosting over real UDP on loopback with a driven clock: convergence under loss, the record
// limit and scoping, kill before create, lost creations, index widths, object remote calls and
// starting and stopping.
#include "net/NetTestSupport.h"

#include "net/GhostConnection.h"
#include "net/NetObject.h"
#include "net/Rpc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

using namespace Wexor;
using namespace NetTest;

namespace {

class GhostConn : public GhostConnection {
public:
   bool started = false;
   bool ended = false;
   std::vector<U32> indexWidths;  // of ghost sections that had pending records
   GhostConn() { setPingTimeouts(1000, 10); }
   U32 getNetClassGroup() const override { return GameGroup; }
   void onGhostingStarted() override { started = true; }
   void onGhostingEnded() override { ended = true; }
   void writePacket(BitStream *stream, PacketRecord *record) override
   {
      U32 pending = getGhostsPending();
      GhostConnection::writePacket(stream, record);
      if(pending && isGhosting())
         indexWidths.push_back(getLastIndexBitSize());
   }
   WEXOR_DECLARE_CLASS(GhostConn)
};

class TestObj : public NetObject {
public:
   enum { MaskA = 1, MaskB = 2, MaskC = 4, MaskName = 8, MaskBulk = 16 };
   S32 a = 0;
   U32 bulk = 0;  // 32-bit words of filler, for updates larger than a preferred packet
   bool bulkIntact = true;
   S32 b = 0;
   F32 c = 0;
   StringTableEntry name;
   bool visible = true;
   std::vector<U32> pings, pongs;
   GhostConnection *pongSource = nullptr;
   static int ghostsDeleted;
   static int ghostsConfirmed;
   static std::vector<const TestObj *> written;  // the objects of the updates written, in order
   bool fixedPriority = false;
   F32 priority = 0;

   TestObj() { setGhostable(true); }
   std::vector<bool> writesInitial, readsInitial;   ///< GhostUpdate::initial of each update

   U32 writeUpdate(GhostConnection *, U32 mask, BitStream *s, GhostUpdate &update) override
   {
      writesInitial.push_back(update.initial);
      written.push_back(this);
      if(s->writeFlag(mask & MaskA))
         s->writeSignedInt(a, 32);
      if(s->writeFlag(mask & MaskB))
         s->writeSignedInt(b, 32);
      if(s->writeFlag(mask & MaskC))
         s->write(c);
      if(s->writeFlag(mask & MaskName))
         s->writeStringTableEntry(name);
      if(s->writeFlag(mask & MaskBulk)) {
         s->writeInt(bulk, 16);
         for(U32 i = 0; i < bulk; i++)
            s->writeInt(i * 2654435761u, 32);
      }
      return 0;
   }
   void readUpdate(GhostConnection *, BitStream *s, GhostUpdate &update) override
   {
      readsInitial.push_back(update.initial);
      if(s->readFlag())
         a = s->readSignedInt(32);
      if(s->readFlag())
         b = s->readSignedInt(32);
      if(s->readFlag())
         s->read(&c);
      if(s->readFlag())
         name = s->readStringTableEntry();
      if(s->readFlag()) {
         bulk = s->readInt(16);
         for(U32 i = 0; i < bulk && s->isValid(); i++)
            if(s->readInt(32) != i * 2654435761u)
               bulkIntact = false;
      }
   }
   F32 computeUpdatePriority(NetObject *scopeObject, U32 updateMask, S32 updateSkips) override
   {
      return fixedPriority ? priority : NetObject::computeUpdatePriority(scopeObject, updateMask, updateSkips);
   }
   void onGhostDeleted() override { ghostsDeleted++; }
   void onGhostConfirmed(GhostConnection *) override { ghostsConfirmed++; }
   bool sameState(const TestObj *o) const
   {
      return o && a == o->a && b == o->b && c == o->c && name == o->name && bulk == o->bulk && o->bulkIntact;
   }

   WEXOR_DECLARE_RPC(s2cPing, (U32 n));
   WEXOR_DECLARE_RPC(c2sPong, (U32 n));
   WEXOR_DECLARE_CLASS(TestObj)
};
int TestObj::ghostsDeleted = 0;
int TestObj::ghostsConfirmed = 0;
std::vector<const TestObj *> TestObj::written;

/// Marks every visible object of its world.
class ScopeObj : public NetObject {
public:
   std::vector<RefPtr<TestObj>> *world = nullptr;
   void findObjectsInScope(GhostConnection *connection) override
   {
      for(RefPtr<TestObj> &o : *world)
         if(o->visible)
            connection->markInScope(o);
   }
};

}  // namespace

WEXOR_IMPLEMENT_NETCONNECTION(GhostConn, true);
WEXOR_IMPLEMENT_CLASS(TestObj, GameGroupMask, ObjectType, 0);
WEXOR_IMPLEMENT_NETOBJECT_RPC(TestObj, s2cPing, (U32 n), (n), GameGroupMask, GuaranteedOrdered, RPCToGhost, 0)
{
   pings.push_back(n);
}
WEXOR_IMPLEMENT_NETOBJECT_RPC(TestObj, c2sPong, (U32 n), (n), GameGroupMask, GuaranteedOrdered, RPCToGhostParent, 0)
{
   pongs.push_back(n);
   pongSource = NetObject::getRpcSourceConnection();
}

namespace {

class GhostTest : public ::testing::Test {
protected:
   TestClock clock;
   TestInterface server{Address("127.0.0.1:0"), clock};
   TestInterface client{Address("127.0.0.1:0"), clock};
   RefPtr<GhostConn> c;
   RefPtr<GhostConn> sc;
   std::vector<RefPtr<TestObj>> world;
   ScopeObj scope;

   void SetUp() override
   {
      TestObj::ghostsDeleted = 0;
      TestObj::ghostsConfirmed = 0;
      scope.world = &world;
      server.getPuzzleManager().setDifficulty(4);
      c = new GhostConn;
      c->setGhostTo(true);
      c->setTranslatesStrings();
      c->connect(&client, server.getBoundAddress());
      ASSERT_TRUE(run([&] { return c->isEstablished() && !server.getConnectionList().empty(); }));
      sc = static_cast<GhostConn *>(server.getConnectionList()[0].getPointer());
      sc->setTranslatesStrings();
      sc->setGhostFrom(true);
      sc->setScopeObject(&scope);
      sc->activateGhosting();
      ASSERT_TRUE(run([&] { return sc->isGhosting(); }));
      EXPECT_TRUE(c->started);
   }

   void TearDown() override
   {
      world.clear();
      sc = nullptr;
      c = nullptr;
   }

   bool run(const std::function<bool()> &done, int steps = 20000)
   {
      return pumpUntil(clock, {&client, &server}, done, steps);
   }

   TestObj *add(S32 a = 0)
   {
      TestObj *o = new TestObj;
      o->a = a;
      world.push_back(o);
      return o;
   }

   TestObj *ghostOf(TestObj *o)
   {
      S32 index = sc->getGhostIndex(o);
      return index < 0 ? nullptr : dynamic_cast<TestObj *>(c->getGhostObject(U32(index)));
   }

   /// Highest priority first, equal ones in their order: the order of writing.
   static void sortByPriority(std::vector<const TestObj *> &objects)
   {
      std::stable_sort(objects.begin(), objects.end(),
                       [](const TestObj *x, const TestObj *y) { return x->priority > y->priority; });
   }

   /// One packet of the server's connection, written by hand (TestObj::written lists its updates).
   void writeOnePacket(GhostConnection::GhostPacketRecord *record)
   {
      TestObj::written.clear();
      PacketStream stream(1500);
      sc->prepareWritePacket();
      stream.setStringTable(sc->getConnectionStringCache());
      sc->writePacket(&stream, record);
      stream.setStringTable(nullptr);
   }

   bool allConverged()
   {
      for(RefPtr<TestObj> &o : world)
         if(o->visible && !o->sameState(ghostOf(o)))
            return false;
      return true;
   }
};

/// Random changes to the objects while a third of the packets are lost both ways.
struct LossCase {
   const char *name;
   int objects, changesPerTick;
   bool largePackets;    // about 1200 bytes every 30 ms each way, 200 ms late
   U32 updatesInFlight;  // at least this many updates in flight at some moment
};

class GhostLossTest : public GhostTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(GhostLossTest, RandomChangesUnderLossConvergeOnTheServerState)
{
   const LossCase &test = GetParam();
   std::mt19937 rng(1234);
   for(int i = 0; i < test.objects; i++)
      add(i);
   const U32 latency = test.largePackets ? 200 : 0;
   c->setSimulatedNetParams(0.3f, latency);
   sc->setSimulatedNetParams(0.3f, latency);
   if(test.largePackets) {
      c->setFixedRateParameters(30, 30, 40000, 40000);
      sc->setFixedRateParameters(30, 30, 40000, 40000);
   }
   U32 mostInFlight = 0;
   for(int tick = 0; tick < 600; tick++) {
      for(int k = 0; k < test.changesPerTick; k++) {
         TestObj *o = world[rng() % world.size()];
         switch(rng() % 4) {
         case 0: o->a = S32(rng()); o->markDirty(TestObj::MaskA); break;
         case 1: o->b = S32(rng()); o->markDirty(TestObj::MaskB); break;
         case 2: o->c = F32(rng() % 1000) / 8; o->markDirty(TestObj::MaskC); break;
         default:
            o->name = StringTableEntry("n" + std::to_string(rng() % 2000));
            o->markDirty(TestObj::MaskName);
         }
      }
      pump(clock, {&client, &server}, 1);
      mostInFlight = std::max(mostInFlight, sc->getUpdatesInFlight());
   }
   EXPECT_GE(mostInFlight, test.updatesInFlight);
   // Every packet settles in the end, and no update is left behind in the store.
   ASSERT_TRUE(
      run([&] { return allConverged() && sc->getGhostsPending() == 0 && sc->getUpdatesInFlight() == 0; }, 40000));
   EXPECT_EQ(c->getLocalGhostCount(), U32(test.objects));
   EXPECT_FALSE(sc->getLastError()[0]);
   for(RefPtr<TestObj> &o : world)
      EXPECT_TRUE(ghostOf(o)->isGhost());
}

// The second case keeps more updates in flight than the connection's first store of them holds,
// so the store grows under unsettled packets.
INSTANTIATE_TEST_SUITE_P(Changes, GhostLossTest,
                         ::testing::Values(LossCase{"FewChanges", 60, 3, false, 1},
                                           LossCase{"HundredsOfChangesATick", 600, 200, true, 300}),
                         [](const ::testing::TestParamInfo<LossCase> &info) { return info.param.name; });

TEST_F(GhostTest, AtMost1024GhostsAndIdleOutOfScopeRecordsMakeRoom)
{
   for(int i = 0; i < 1100; i++)
      add(i);
   ASSERT_TRUE(run([&] { return c->getLocalGhostCount() == 1024 && sc->getGhostsPending() == 0; }, 40000));
   EXPECT_EQ(sc->getGhostsInUse(), 1024u);
   U32 withoutRecord = 0;
   for(RefPtr<TestObj> &o : world)
      withoutRecord += sc->getGhostIndex(o) < 0;
   EXPECT_EQ(withoutRecord, 76u);

   // 100 ghosted objects leave scope without changes: with more than 1014 records in use they are
   // killed, and the 76 waiting objects take their places.
   int hidden = 0;
   for(RefPtr<TestObj> &o : world)
      if(sc->getGhostIndex(o) >= 0 && hidden < 100) {
         o->visible = false;
         hidden++;
      }
   ASSERT_TRUE(run([&] { return allConverged() && c->getLocalGhostCount() == 1000 && sc->getGhostsPending() == 0; }, 40000));
   EXPECT_EQ(TestObj::ghostsDeleted, 100);
   for(RefPtr<TestObj> &o : world) {
      if(!o->visible) {
         EXPECT_EQ(sc->getGhostIndex(o), -1);
      }
   }
}

TEST_F(GhostTest, IdleObjectOutOfScopeKeepsItsGhostUntilItChanges)
{
   for(int i = 0; i < 10; i++)
      add(i);
   ASSERT_TRUE(run([&] { return allConverged() && sc->getGhostsPending() == 0; }));
   world[3]->visible = false;
   world[4]->visible = false;
   pump(clock, {&client, &server}, 200);
   EXPECT_EQ(c->getLocalGhostCount(), 10u);  // far from full: the ghosts stay valid
   EXPECT_NE(ghostOf(world[3]), nullptr);

   // A change to an object out of scope kills its ghost in the next packet.
   world[3]->a = 99;
   world[3]->markDirty(TestObj::MaskA);
   ASSERT_TRUE(run([&] { return c->getLocalGhostCount() == 9; }));
   EXPECT_EQ(sc->getGhostIndex(world[3]), -1);
   EXPECT_EQ(TestObj::ghostsDeleted, 1);

   // Destroying an object kills its ghost everywhere.
   world.erase(world.begin());
   ASSERT_TRUE(run([&] { return c->getLocalGhostCount() == 8; }));
}

TEST_F(GhostTest, GhostKilledBeforeItsCreationWasSentIsFreedWithoutAPacket)
{
   U32 initialBefore = TestObj::dynClassRep.getInitialUpdateCount();
   TestObj *o = add(5);
   sc->markInScope(o);
   EXPECT_EQ(sc->getGhostsInUse(), 1u);
   world.clear();  // destroyed before any packet carried it
   EXPECT_EQ(sc->getGhostsInUse(), 1u);
   pump(clock, {&client, &server}, 100);
   EXPECT_EQ(sc->getGhostsInUse(), 0u);
   EXPECT_EQ(TestObj::dynClassRep.getInitialUpdateCount(), initialBefore);
   EXPECT_EQ(c->getLocalGhostCount(), 0u);
}

TEST_F(GhostTest, LostCreationIsSentAgainWithTheFullState)
{
   U32 initialBefore = TestObj::dynClassRep.getInitialUpdateCount();
   bool dropped = false;
   client.dropPacket = [&](BitStream *s) {
      if(!dropped && s->getBuffer()[0] >= 128 && s->getMaxReadBitPosition() > 200) {
         dropped = true;
         return true;
      }
      return false;
   };
   TestObj *o = add(7);
   o->b = -3;
   o->c = 1.5f;
   o->name = StringTableEntry("created");
   ASSERT_TRUE(run([&] { return o->sameState(ghostOf(o)); }));
   EXPECT_TRUE(dropped);
   EXPECT_EQ(TestObj::dynClassRep.getInitialUpdateCount(), initialBefore + 2);
   ASSERT_TRUE(run([&] { return TestObj::ghostsConfirmed == 1; }));
}

// The writer and the reader learn from their update argument which update creates the ghost.
TEST_F(GhostTest, OnlyTheFirstUpdateIsMarkedInitialOnBothSides)
{
   TestObj *o = add(1);
   ASSERT_TRUE(run([&] { return o->sameState(ghostOf(o)); }));
   o->a = 2;
   o->markDirty(TestObj::MaskA);
   ASSERT_TRUE(run([&] { return o->sameState(ghostOf(o)); }));
   EXPECT_EQ(o->writesInitial, (std::vector<bool>{true, false}));
   EXPECT_EQ(ghostOf(o)->readsInitial, (std::vector<bool>{true, false}));
}

TEST_F(GhostTest, IndexWidthFollowsTheHighestPendingIndex)
{
   for(int i = 0; i < 701; i++)
      add(i);
   ASSERT_TRUE(run([&] { return allConverged() && sc->getGhostsPending() == 0; }, 40000));
   TestObj *five = nullptr;
   TestObj *last = nullptr;
   for(RefPtr<TestObj> &o : world) {
      if(sc->getGhostIndex(o) == 5)
         five = o;
      if(sc->getGhostIndex(o) == 700)
         last = o;
   }
   ASSERT_TRUE(five && last);

   sc->indexWidths.clear();
   five->a = 1000;
   five->markDirty(TestObj::MaskA);
   ASSERT_TRUE(run([&] { return ghostOf(five)->a == 1000; }));
   EXPECT_EQ(sc->indexWidths, std::vector<U32>{3});

   sc->indexWidths.clear();
   last->a = 2000;
   last->markDirty(TestObj::MaskA);
   ASSERT_TRUE(run([&] { return ghostOf(last)->a == 2000; }));
   EXPECT_EQ(sc->indexWidths, std::vector<U32>{10});
}

TEST_F(GhostTest, UpdateLargerThanAPreferredPacketGoesAloneInASmallPacket)
{
   // A creation of about 700 bytes passes the 4479-bit mark: alone in a small packet it is sent
   // all the same; behind another update it waits for the next packet.
   TestObj *big = add(1);
   big->bulk = 175;
   TestObj *small = add(2);
   ASSERT_TRUE(run([&] { return allConverged() && sc->getGhostsPending() == 0; }));
   EXPECT_EQ(ghostOf(big)->bulk, 175u);
   EXPECT_TRUE(ghostOf(big)->bulkIntact);
   EXPECT_NE(ghostOf(small), nullptr);

   // A later large update of an existing ghost goes through the same way.
   big->bulk = 300;
   big->markDirty(TestObj::MaskBulk);
   small->a = 5;
   small->markDirty(TestObj::MaskA);
   ASSERT_TRUE(run([&] { return allConverged() && sc->getGhostsPending() == 0; }));
   EXPECT_FALSE(sc->getLastError()[0]);
   EXPECT_TRUE(c->isEstablished());
}

TEST_F(GhostTest, GhostSectionLayoutBitByBit)
{
   // Written by hand while nothing else is sent: events (none), then the ghost section.
   TestObj *first = add(1);
   ASSERT_TRUE(run([&] { return allConverged() && TestObj::ghostsConfirmed == 1 && sc->getGhostsPending() == 0; }));
   ASSERT_EQ(sc->getGhostIndex(first), 0);
   pump(clock, {&client, &server}, 20);
   ASSERT_EQ(sc->getPendingEventCount(), 0u);

   auto writeOne = [&](GhostConnection::GhostPacketRecord &record, PacketStream &stream) {
      sc->prepareWritePacket();
      stream.setStringTable(sc->getConnectionStringCache());
      sc->writePacket(&stream, &record);
      stream.setStringTable(nullptr);
   };
   auto openSection = [](BitStream &in) {
      EXPECT_FALSE(in.readFlag());  // no unordered events
      EXPECT_FALSE(in.readFlag());  // no ordered events
      EXPECT_TRUE(in.readFlag());   // ghosting on
   };

   // An update of an existing ghost: flag, index, kill flag clear, the body; no class id.
   {
      first->a = -77;
      first->markDirty(TestObj::MaskA);
      PacketStream stream(1500);
      GhostConnection::GhostPacketRecord record;
      writeOne(record, stream);
      BitStream in(stream.getBuffer(), stream.getBytePosition());
      openSection(in);
      EXPECT_EQ(in.readInt(3), 0u);  // index width 3
      EXPECT_TRUE(in.readFlag());
      EXPECT_EQ(in.readInt(3), 0u);
      EXPECT_FALSE(in.readFlag());  // not a kill
      EXPECT_TRUE(in.readFlag());
      EXPECT_EQ(in.readSignedInt(32), -77);
      for(int k = 0; k < 4; k++)
         EXPECT_FALSE(in.readFlag());
      EXPECT_FALSE(in.readFlag());  // end of the section
      EXPECT_EQ(in.getBitPosition(), stream.getBitPosition());
      EXPECT_EQ(sc->getGhostsPending(), 0u);
      // The packet never went out: lost, its bits are pending again.
      sc->packetDropped(&record);
      EXPECT_EQ(sc->getGhostsPending(), 1u);
   }

   ASSERT_TRUE(run([&] { return allConverged() && sc->getGhostsPending() == 0; }));

   // A creation: the class id in the registry's width follows the clear kill flag.
   TestObj *second = add(2);
   {
      PacketStream stream(1500);
      GhostConnection::GhostPacketRecord record;
      writeOne(record, stream);
      ASSERT_EQ(sc->getGhostIndex(second), 1);
      BitStream in(stream.getBuffer(), stream.getBytePosition());
      openSection(in);
      EXPECT_EQ(in.readInt(3), 0u);
      EXPECT_TRUE(in.readFlag());
      EXPECT_EQ(in.readInt(3), 1u);
      EXPECT_FALSE(in.readFlag());
      U32 width = NetClassRep::getNetClassBitSize(GameGroup, ObjectType);
      EXPECT_EQ(in.readInt(width), TestObj::dynClassRep.getClassId(GameGroup));
      EXPECT_TRUE(in.readFlag());  // an initial update carries every part
      EXPECT_EQ(in.readSignedInt(32), 2);
      // The packet is lost: the creation goes again with the full state.
      sc->packetDropped(&record);
      EXPECT_EQ(sc->getGhostIndex(second), -1);  // not yet ghosted
      EXPECT_EQ(sc->getGhostsPending(), 1u);
   }

   // A kill: flag, index, kill flag set, and nothing of the object.
   ASSERT_TRUE(run([&] { return allConverged() && sc->getGhostsPending() == 0; }));
   first->visible = false;
   first->markDirty(TestObj::MaskA);
   {
      PacketStream stream(1500);
      GhostConnection::GhostPacketRecord record;
      writeOne(record, stream);
      BitStream in(stream.getBuffer(), stream.getBytePosition());
      openSection(in);
      EXPECT_EQ(in.readInt(3), 0u);
      EXPECT_TRUE(in.readFlag());
      EXPECT_EQ(in.readInt(3), 0u);
      EXPECT_TRUE(in.readFlag());   // kill
      EXPECT_FALSE(in.readFlag());  // end of the section
      EXPECT_EQ(in.getBitPosition(), stream.getBitPosition());
      EXPECT_EQ(sc->getGhostsInUse(), 2u);  // freed only when the kill is delivered
      sc->packetDropped(&record);           // lost: the kill goes again
   }
   // The packets written here settled apart from the connection's own, and every update's room
   // is free again once all have settled.
   ASSERT_TRUE(
      run([&] { return c->getLocalGhostCount() == 1 && sc->getGhostsInUse() == 1 && sc->getUpdatesInFlight() == 0; }));
   EXPECT_EQ(TestObj::ghostsDeleted, 1);
}

TEST_F(GhostTest, UpdatesGoHighestPriorityFirstAndEqualOnesInTheirArrayOrder)
{
   // Ties, both zeros (equal), negative, tiny and huge priorities; more updates pending than one
   // packet takes, so that the packet stops somewhere down the order.
   const F32 priorities[] = {1.5f,   -0.0f, 0.0f,  -2.5f, 1e-30f,  1.5f, 100.0f,
                             -1e30f, 0.25f, -2.5f, 3e38f, -1e-30f, 0.0f};
   const int count = 130;
   for(int i = 0; i < count; i++)
      add(i);
   ASSERT_TRUE(run([&] { return allConverged() && sc->getGhostsPending() == 0; }, 40000));
   pump(clock, {&client, &server}, 20);
   ASSERT_EQ(sc->getGhostsPending(), 0u);

   for(int i = 0; i < count; i++) {
      TestObj *o = world[size_t(i)];
      o->fixedPriority = true;
      o->priority = priorities[size_t(i) % std::size(priorities)];
      o->a = -i;
      o->markDirty(TestObj::MaskA);
   }
   // The records become pending in the order the changes are collected, the last change first:
   // that is their order in the ghost array.
   std::vector<const TestObj *> expected;
   for(int i = count - 1; i >= 0; i--)
      expected.push_back(world[size_t(i)]);
   sortByPriority(expected);

   GhostConnection::GhostPacketRecord record;
   writeOnePacket(&record);
   ASSERT_GT(TestObj::written.size(), 60u);
   ASSERT_LT(TestObj::written.size(), size_t(count));
   expected.resize(TestObj::written.size());
   EXPECT_EQ(TestObj::written, expected);

   sc->packetDropped(&record);
   ASSERT_TRUE(run([&] { return allConverged() && sc->getGhostsPending() == 0; }, 40000));
}

// Records created and then out of scope before their creation was sent are freed while the
// packet weighs its records; each gives its place to the last pending record, which must then be
// written where its new place puts it among equal priorities. The freed records are taken by new
// objects in the next packets.
TEST_F(GhostTest, RecordsFreedWhileWeighedGiveTheirPlacesToTheLastPending)
{
   const int changed = 30, created = 24;
   for(int i = 0; i < changed; i++)
      add(i);
   ASSERT_TRUE(run([&] { return allConverged() && sc->getGhostsPending() == 0; }, 40000));
   pump(clock, {&client, &server}, 20);
   ASSERT_EQ(sc->getGhostsPending(), 0u);

   // Pending in the order the changes are collected (the last change first), then the new objects
   // in the order the scope finds them.
   std::vector<TestObj *> order;
   for(int i = 0; i < changed; i++) {
      TestObj *o = world[size_t(i)];
      o->fixedPriority = true;
      o->priority = i % 3 == 0 ? 2.0f : 1.0f;
      o->a = -i;
      o->markDirty(TestObj::MaskA);
   }
   for(int i = changed - 1; i >= 0; i--)
      order.push_back(world[size_t(i)]);
   for(int i = 0; i < created; i++) {
      TestObj *o = add(1000 + i);
      o->fixedPriority = true;
      o->priority = i % 4 == 1 ? 2.0f : 1.0f;
      order.push_back(o);
   }
   sc->prepareWritePacket();  // the new objects get their records; no packet yet
   ASSERT_EQ(sc->getGhostsPending(), U32(changed + created));
   std::vector<bool> leaves(order.size(), false);
   for(int i = 0; i < created; i++)
      if(i % 3 != 2) {  // the first and last new ones among them
         world[size_t(changed + i)]->visible = false;
         leaves[size_t(changed + i)] = true;
      }

   // From the top down, a freed record's place goes to the last pending one.
   std::vector<TestObj *> places = order;
   size_t pending = places.size();
   for(size_t i = places.size(); i-- > 0;)
      if(leaves[size_t(std::find(order.begin(), order.end(), places[i]) - order.begin())]) {
         pending--;
         std::swap(places[i], places[pending]);
      }
   places.resize(pending);
   std::vector<const TestObj *> expected(places.begin(), places.end());
   sortByPriority(expected);

   GhostConnection::GhostPacketRecord record;
   writeOnePacket(&record);
   EXPECT_EQ(TestObj::written, expected);
   sc->packetDropped(&record);

   // The freed records serve new objects; everything visible arrives.
   for(int i = 0; i < 20; i++)
      add(2000 + i);
   ASSERT_TRUE(run([&] { return allConverged() && sc->getGhostsPending() == 0; }, 40000));
   EXPECT_EQ(c->getLocalGhostCount(), U32(changed + created / 3 + 20));
}

TEST_F(GhostTest, ObjectRemoteCallsReachGhostsAndTheirSource)
{
   TestObj *o = add(1);
   TestObj *hidden = add(2);
   hidden->visible = false;
   ASSERT_TRUE(run([&] { return ghostOf(o) && TestObj::ghostsConfirmed == 1; }));
   o->s2cPing(41);
   ASSERT_TRUE(run([&] { return ghostOf(o)->pings.size() == 1; }));
   EXPECT_EQ(ghostOf(o)->pings[0], 41u);
   ghostOf(o)->c2sPong(42);
   ASSERT_TRUE(run([&] { return o->pongs.size() == 1; }));
   EXPECT_EQ(o->pongs[0], 42u);
   EXPECT_EQ(o->pongSource, sc.getPointer());
   EXPECT_EQ(NetObject::getRpcSourceConnection(), nullptr);

   // An object without a ghost on the connection: only a clear flag goes out.
   RefPtr<NetEvent> event = hidden->s2cPing_makeEvent(43);
   BitStream s;
   event->pack(sc, &s);
   EXPECT_EQ(s.getBitPosition(), 1u);
   // With a destination connection set, the call goes there even without a ghost and is lost.
   NetObject::setRpcDestinationConnection(sc);
   hidden->s2cPing(44);
   NetObject::setRpcDestinationConnection(nullptr);
   pump(clock, {&client, &server}, 50);
   EXPECT_FALSE(sc->getLastError()[0]);
   EXPECT_TRUE(c->isEstablished());
}

TEST_F(GhostTest, StoppingGhostingDeletesEveryGhost)
{
   for(int i = 0; i < 20; i++)
      add(i);
   ASSERT_TRUE(run([&] { return c->getLocalGhostCount() == 20; }));
   sc->stopGhosting();
   ASSERT_TRUE(run([&] { return c->ended; }));
   EXPECT_EQ(c->getLocalGhostCount(), 0u);
   EXPECT_EQ(TestObj::ghostsDeleted, 20);
   EXPECT_EQ(sc->getGhostsInUse(), 0u);
   for(RefPtr<TestObj> &o : world)
      EXPECT_EQ(o->getGhostRecordCount(), 0u);

   // Ghosting again brings everything back.
   sc->activateGhosting();
   ASSERT_TRUE(run([&] { return c->getLocalGhostCount() == 20 && allConverged(); }));
}

TEST_F(GhostTest, RemoteCallOnTheWrongSideIsAnInvalidPacket)
{
   TestObj *o = add(1);
   ASSERT_TRUE(run([&] { return ghostOf(o) && TestObj::ghostsConfirmed == 1; }));
   // The client posts a call meant for ghosts: the server has no ghosts to give it to.
   RefPtr<GhostConn> serverSide = sc;
   c->postNetEvent(ghostOf(o)->s2cPing_makeEvent(1));
   ASSERT_TRUE(run([&] { return !c->isEstablished(); }));
}

TEST_F(GhostTest, ScopeLocalObjectsGoOnlyToInProcessConnections)
{
   TestObj *local = add(31);
   local->setScopeLocal(true);
   TestObj *plain = add(32);
   ASSERT_TRUE(run([&] { return ghostOf(plain) != nullptr; }));
   pump(clock, {&client, &server}, 100);
   EXPECT_EQ(sc->getGhostIndex(local), -1);

   // An in-process pair on the same interfaces ghosts both; its ghosts know their source objects.
   RefPtr<GhostConn> inProcess = new GhostConn;
   inProcess->setGhostTo(true);
   ASSERT_TRUE(inProcess->connectLocal(&client, &server));
   GhostConn *serverSide = static_cast<GhostConn *>(server.getConnectionList().back().getPointer());
   ASSERT_TRUE(serverSide->isLocalConnection());
   serverSide->setGhostFrom(true);
   serverSide->setScopeObject(&scope);
   serverSide->activateGhosting();
   ASSERT_TRUE(run([&] { return inProcess->getLocalGhostCount() == 2; }));
   S32 index = serverSide->getGhostIndex(local);
   ASSERT_GE(index, 0);
   TestObj *ghost = dynamic_cast<TestObj *>(inProcess->getGhostObject(U32(index)));
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->a, 31);
   EXPECT_EQ(ghost->getServerObject(), local);
   EXPECT_EQ(ghostOf(plain)->getServerObject(), nullptr);  // over the network there is none
   inProcess->disconnect(0, "");
}

}  // namespace
