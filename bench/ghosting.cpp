// Ghosting cost: one interface tick (serviceConnections on the server and the clients) for 1, 8
// and 32 in-process connections that each ghost the same 1024 objects, a tenth of which change
// every tick; and the memory one connection pair with its ghost tables takes.
#include "net/GhostConnection.h"
#include "net/NetInterface.h"
#include "net/NetObject.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <random>
#include <vector>

using namespace Wexor;

namespace {

// Measures replication from a server interface to a client interface in one process, driven by a
// simulated clock. Setup creates the objects, then the connection pairs, whose server ends share
// one scope object that puts the whole world in scope. warmUp ticks until the clients hold their
// ghosts, so the timed loop sees updates rather than the initial transfer. The memory benchmark
// instead compares the heap before and after pairs are added and warmed up.
class BenchConn : public GhostConnection {
public:
   U32 getNetClassGroup() const override { return GameGroup; }
   WEXOR_DECLARE_CLASS(BenchConn)
};

// Mask bit 1 stands for the position and bit 2 for the angle. readUpdate must read the same flags
// and fields, in the same order and bit widths, as writeUpdate writes, or the rest of the stream
// is misread.
class BenchObj : public NetObject {
public:
   S32 x = 0, y = 0;
   F32 angle = 0;
   BenchObj() { setGhostable(true); }
   U32 writeUpdate(GhostConnection *, U32 mask, BitStream *s, GhostUpdate &) override
   {
      if(s->writeFlag(mask & 1)) {
         s->writeSignedInt(x, 20);
         s->writeSignedInt(y, 20);
      }
      if(s->writeFlag(mask & 2))
         s->writeSignedUnitFloat(angle, 10);
      return 0;
   }
   void readUpdate(GhostConnection *, BitStream *s, GhostUpdate &) override
   {
      if(s->readFlag()) {
         x = s->readSignedInt(20);
         y = s->readSignedInt(20);
      }
      if(s->readFlag())
         angle = s->readSignedUnitFloat(10);
   }
   WEXOR_DECLARE_CLASS(BenchObj)
};

class WorldScope : public NetObject {
public:
   // Not owned, and read without a null check, so it must be set before the first tick.
   std::vector<RefPtr<BenchObj>> *world = nullptr;
   void findObjectsInScope(GhostConnection *connection) override
   {
      for(RefPtr<BenchObj> &o : *world)
         connection->markInScope(o);
   }
};

}  // namespace

WEXOR_IMPLEMENT_NETCONNECTION(BenchConn, false);
WEXOR_IMPLEMENT_CLASS(BenchObj, GameGroupMask, ObjectType, 0);

namespace {

struct Setup {
   U32 now = 1000;
   std::unique_ptr<NetInterface> server;
   std::unique_ptr<NetInterface> client;
   std::vector<RefPtr<BenchConn>> clients;
   std::vector<RefPtr<BenchObj>> world;
   WorldScope scope;

   explicit Setup(int connections, int objects = 1024)
   {
      server = std::make_unique<NetInterface>(Address("127.0.0.1:0"));
      client = std::make_unique<NetInterface>(Address("127.0.0.1:0"));
      // Both interfaces read the same clock, which only tick() advances. The lambdas capture this,
      // so a Setup must stay at its address.
      server->setTimeSource([this] { return now; });
      client->setTimeSource([this] { return now; });
      for(int i = 0; i < objects; i++)
         world.push_back(new BenchObj);
      scope.world = &world;
      for(int i = 0; i < connections; i++)
         addConnection();
   }

   void addConnection()
   {
      RefPtr<BenchConn> c = new BenchConn;
      c->setGhostTo(true);
      c->connectLocal(client.get(), server.get());
      // The server end of the new pair is taken as the last in the server's list, so this must
      // directly follow connectLocal.
      BenchConn *s = static_cast<BenchConn *>(server->getConnectionList().back().getPointer());
      s->setGhostFrom(true);
      s->setScopeObject(&scope);
      s->setFixedRateParameters(32, 32, 40000, 40000);
      c->setFixedRateParameters(32, 32, 40000, 40000);
      s->activateGhosting();
      clients.push_back(c);
   }

   void tick(U32 ms = 100)
   {
      now += ms;
      // The server goes first, so its updates can reach the client within the same tick; the
      // client's answers wait for the next one.
      server->serviceConnections();
      client->serviceConnections();
   }

   // Returns once each client has as many ghosts as the world has objects, or after 20000 ticks
   // (2000 simulated seconds) regardless. In BM_ServiceConnections a ghosts_per_connection of 1024
   // shows that all arrived.
   void warmUp()
   {
      for(int i = 0; i < 20000; i++) {
         tick();
         bool done = true;
         for(RefPtr<BenchConn> &c : clients)
            done = done && c->getLocalGhostCount() == world.size();
         if(done)
            return;
      }
   }
};

void BM_ServiceConnections(benchmark::State &state)
{
   Setup setup(int(state.range(0)));
   setup.warmUp();
   std::mt19937 rng(7);
   for(auto _ : state) {
      // 1024 / 10 gives 102 picks per tick; an object can be picked twice, so slightly fewer may
      // change.
      for(size_t k = 0; k < setup.world.size() / 10; k++) {
         BenchObj *o = setup.world[rng() % setup.world.size()];
         o->x += 1;
         o->markDirty(1);
      }
      setup.tick();
   }
   U32 ghosts = 0;
   for(RefPtr<BenchConn> &c : setup.clients)
      ghosts += c->getLocalGhostCount();
   state.counters["ghosts_per_connection"] = double(ghosts) / double(setup.clients.size());
}
BENCHMARK(BM_ServiceConnections)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_MemoryPerConnection(benchmark::State &state)
{
   // Heap taken by one in-process pair with both ghost tables, a string cache on each side and
   // 1024 ghosts on the client.
   double perConnection = 0;
   for(auto _ : state) {
      Setup setup(0);
      // Taken after the interfaces and the 1024 source objects exist, so they stay out of the
      // difference. Both ends of a pair live in this process and are counted together.
      size_t before = mallinfo2().uordblks;
      const int count = 8;
      for(int i = 0; i < count; i++) {
         setup.addConnection();
         setup.clients.back()->setTranslatesStrings();
         static_cast<BenchConn *>(setup.server->getConnectionList().back().getPointer())->setTranslatesStrings();
      }
      setup.warmUp();
      size_t after = mallinfo2().uordblks;
      perConnection = double(after - before) / count;
   }
   state.counters["bytes_per_connection"] = perConnection;
}
// One iteration is enough, as the result is the counter and not the time.
BENCHMARK(BM_MemoryPerConnection)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
