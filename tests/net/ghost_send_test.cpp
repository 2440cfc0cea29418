// The sending side's choices over a long, varied run, packet by packet: which records' updates go
// out, in what order and with what bits, as objects change, leave scope and come back, die and
// are born, as packets are lost or delivered late, while the send window is full, at the record
// limit and across a stop and restart of ghosting. Every packet's bits and the records' state
// after each step are folded into one digest, taken from a build known to send correctly: any
// change in what the connection sends, or in the skip counts and states it keeps, changes it.
#include "net/NetTestSupport.h"

#include "net/GhostConnection.h"
#include "net/NetObject.h"

#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <random>

using namespace Wexor;
using namespace NetTest;

namespace {

class SendConn : public GhostConnection {
public:
   SendConn() { setPingTimeouts(100000, 100); }
   U32 getNetClassGroup() const override { return GameGroup; }
   WEXOR_DECLARE_CLASS(SendConn)
};

/// An object with three parts; its priority is either fixed (from a few values, so that ties are
/// common) or the base one, which grows with the updates it waited.
class SendObj : public NetObject {
public:
   enum { MaskA = 1, MaskB = 2, MaskC = 4 };
   U32 a = 0, b = 0, c = 0;
   bool visible = true;
   bool fixedPriority = false;
   F32 priority = 0;

   SendObj() { setGhostable(true); }
   U32 writeUpdate(GhostConnection *, U32 mask, BitStream *s, GhostUpdate &update) override
   {
      s->writeFlag(update.initial);
      if(s->writeFlag(mask & MaskA))
         s->writeInt(a, 32);
      if(s->writeFlag(mask & MaskB))
         s->writeInt(b, 20);
      if(s->writeFlag(mask & MaskC))
         s->writeInt(c, 12);
      return 0;
   }
   void readUpdate(GhostConnection *, BitStream *, GhostUpdate &) override {}
   F32 computeUpdatePriority(NetObject *scopeObject, U32 updateMask, S32 updateSkips) override
   {
      return fixedPriority ? priority : NetObject::computeUpdatePriority(scopeObject, updateMask, updateSkips);
   }
   WEXOR_DECLARE_CLASS(SendObj)
};

/// Marks the visible objects of its world, some twice.
class SendScope : public NetObject {
public:
   std::vector<RefPtr<SendObj>> *world = nullptr;
   void findObjectsInScope(GhostConnection *connection) override
   {
      for(size_t i = 0; i < world->size(); i++)
         if((*world)[i]->visible) {
            connection->markInScope((*world)[i]);
            if(i % 7 == 3)
               connection->markInScope((*world)[i]);
         }
   }
};

}  // namespace

WEXOR_IMPLEMENT_NETCONNECTION(SendConn, true);
WEXOR_IMPLEMENT_CLASS(SendObj, GameGroupMask, ObjectType, 0);

namespace {

struct Digest {
   U64 value = 0xcbf29ce484222325ull;
   void add(U64 word)
   {
      for(int i = 0; i < 8; i++) {
         value ^= (word >> (8 * i)) & 0xFF;
         value *= 0x100000001b3ull;
      }
   }
};

TEST(GhostSend, LongVariedRunSendsExactlyTheKnownPackets)
{
   TestClock clock;
   TestInterface server{Address("127.0.0.1:0"), clock};
   TestInterface client{Address("127.0.0.1:0"), clock};
   server.getPuzzleManager().setDifficulty(4);
   RefPtr<SendConn> c = new SendConn;
   c->setGhostTo(true);
   c->connect(&client, server.getBoundAddress());
   ASSERT_TRUE(pumpUntil(clock, {&client, &server}, [&] { return c->isEstablished() && !server.getConnectionList().empty(); }));
   RefPtr<SendConn> sc = static_cast<SendConn *>(server.getConnectionList()[0].getPointer());
   std::vector<RefPtr<SendObj>> world;
   SendScope scope;
   scope.world = &world;
   sc->setGhostFrom(true);
   sc->setScopeObject(&scope);
   sc->activateGhosting();
   ASSERT_TRUE(pumpUntil(clock, {&client, &server}, [&] { return sc->isGhosting(); }));
   pump(clock, {&client, &server}, 20);
   // From here on the server's connection is driven by hand alone.

   std::mt19937 rng(20261228);
   auto add = [&] {
      SendObj *o = new SendObj;
      o->a = rng();
      o->fixedPriority = rng() % 3 == 0;
      o->priority = F32(rng() % 4) * 0.5f;
      world.push_back(o);
   };
   for(int i = 0; i < 150; i++)
      add();

   struct InFlight {
      GhostConnection::GhostPacketRecord *record;
      int age;
   };
   std::deque<InFlight> inFlight;
   Digest digest;
   const U32 sizes[] = {1500, 1500, 1500, 700, 160};
   auto settleOldest = [&](bool delivered) {
      GhostConnection::GhostPacketRecord *record = inFlight.front().record;
      inFlight.pop_front();
      if(delivered)
         sc->packetReceived(record);
      else
         sc->packetDropped(record);
      delete record;
   };

   const int ticks = 3200;
   for(int tick = 0; tick < ticks; tick++) {
      // The world: growing past the record limit in the middle of the run, shrinking after.
      size_t target = tick < 1000 ? 200 : tick < 2200 ? 1300 : 120;
      if(world.size() < target)
         for(int k = 0; k < 12 && world.size() < target; k++)
            add();
      if(world.size() > target || rng() % 5 == 0)
         for(int k = 0; k < 6 && !world.empty(); k++)
            world.erase(world.begin() + S64(rng() % world.size()));
      for(int k = 0; k < 20 && !world.empty(); k++) {
         SendObj *o = world[rng() % world.size()];
         switch(rng() % 8) {
         case 0: o->visible = !o->visible; break;  // leaves scope or comes back
         case 1: o->priority = F32(rng() % 4) * 0.5f; break;
         case 2: o->b = rng(); o->markDirty(SendObj::MaskB); break;
         case 3: o->c = rng(); o->markDirty(SendObj::MaskC); break;
         default: o->a = rng(); o->markDirty(SendObj::MaskA); break;
         }
      }
      // In the large world many leave scope at once (idle records out of scope make room).
      if(tick >= 1200 && tick < 2200 && tick % 100 == 0)
         for(size_t i = 0; i < world.size(); i += 2)
            world[i]->visible = !world[i]->visible;

      // Ghosting stopped and started again with packets in flight.
      if(tick == 700 || tick == 1900) {
         sc->stopGhosting();
         sc->activateGhosting();
         sc->rpcReadyForNormalGhosts_receive(sc->getGhostingSequence());
      }

      // A packet, or none while the window is full (the packet's preparation runs all the same).
      bool windowFull = rng() % 8 == 0 || (tick % 400 >= 390);
      sc->prepareWritePacket();
      if(!windowFull) {
         auto *record = static_cast<GhostConnection::GhostPacketRecord *>(sc->allocPacketRecord());
         PacketStream stream(sizes[rng() % std::size(sizes)]);
         stream.setStringTable(sc->getConnectionStringCache());
         sc->writePacket(&stream, record);
         stream.setStringTable(nullptr);
         digest.add(stream.getBitPosition());
         const U8 *bytes = stream.getBuffer();
         for(U32 i = 0; i < stream.getBytePosition(); i++)
            digest.add(bytes[i]);
         inFlight.push_back({record, 0});
      }
      // Fates in the order of sending: most delivered, some lost, some late.
      for(InFlight &f : inFlight)
         f.age++;
      while(!inFlight.empty() && inFlight.front().age >= 1 + int(rng() % 4))
         settleOldest(rng() % 4 != 0);

      digest.add(sc->getGhostsPending());
      digest.add(sc->getGhostsInUse());
      digest.add(sc->getUpdatesInFlight());
      if(tick % 10 == 0)
         for(RefPtr<SendObj> &o : world) {
            GhostInfo *info = sc->findGhostInfo(o);
            digest.add(info ? sc->getUpdateSkipCount(info) : 0xFFFFFFFFu);
            digest.add(U64(S64(sc->getGhostIndex(o))));
            digest.add(sc->isGhostAvailable(o));
         }
   }
   while(!inFlight.empty())
      settleOldest(true);
   EXPECT_EQ(sc->getUpdatesInFlight(), 0u);
   EXPECT_FALSE(sc->getLastError()[0]);

   EXPECT_EQ(digest.value, 0xa460f65f8b3d6f97ull) << std::hex << digest.value;
   world.clear();
   sc = nullptr;
   c = nullptr;
}

}  // namespace
