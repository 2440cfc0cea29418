// A full server tick of a hosted level: the server game with its game type, connected players
// (client games in the same process joined over UDP on 127.0.0.1, each flying circles with its own
// moves; the network interfaces run on the games' clock), bullets and line walls; and the bytes per
// second each client receives with every ship in its scope.
//
// BM_ServerTick: 8 to 127 players, 200 bullets and 500 wall pieces on a 4000-unit square. Aims:
// 32 players under 0.35 ms a tick, 127 under 1.5 ms, each client within its negotiated rate (a
// connection speed of 0: 8000 bytes per second), and the tick growing no faster than the players
// once the packets are full.
// BM_ServerTickBullets: 32 players with 100 to 800 bullets (the tick growing no faster than them).
// BM_ServerTickLevelSize: 32 players on squares of 4000, 8000 and 16,000 units at one density of
// walls and bullets (500 and 200 per 4000 by 4000 units: 8000 walls and 3200 bullets on the
// largest, aim under 3 ms).
//
// Instructions per tick: bash bench/count_instructions.sh build/bench/bench_server_tick
// 'BM_ServerTick/32/'.
#include "bench/BenchLevel.h"
#include "bench/Measured.h"
#include "core/MoveObject.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"
#include "multiplayer/GameScreenSink.h"
#include "multiplayer/ServerGame.h"
#include "objects/weapons/Projectile.h"
#include "tests/support/CirclingPilot.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

/// A client's connection that counts the bytes of the packets it receives.
class CountingConnection : public GameConnection {
public:
   explicit CountingConnection(ClientGame *game) : GameConnection(game) {}
   void readPacket(BitStream *stream) override
   {
      bytes += (stream->getMaxReadBitPosition() + 7) / 8;
      packets++;
      GameConnection::readPacket(stream);
   }
   U64 bytes = 0;
   U64 packets = 0;
};

/// The hosted level and its players.
struct HostedLevel {
   U32 now = 1000;
   GameSettings settings;
   std::unique_ptr<ServerGame> server;
   std::vector<std::unique_ptr<CirclingPilot>> pilots;
   std::vector<std::unique_ptr<ClientGame>> clients;
   std::vector<RefPtr<CountingConnection>> connections;

   /// The walls and bullets spread over a square of `size` units from the origin.
   HostedLevel(S32 players, S32 walls, S32 bullets, S32 size = 4000)
   {
      settings.resolveSettings();
      server.reset(new ServerGame(Address(IPProtocol, Address::Localhost, 0), &settings, false, true));
      server->getNetInterface()->setTimeSource([this] { return now; });

      // One team; the spawns within 600 by 400 units, so that every ship sees every other one.
      std::string level = "GameType 10 1000\nLevelName Bench\nTeam Blue 0 0 1\n";
      for(S32 i = 0; i < players; i++)
         level += "Spawn 0 " + std::to_string(8 + (i % 8) * 0.3) + " " + std::to_string(8 + (i / 8) * 0.4) + "\n";
      server->parseLevelLines(level, server->getGameObjDatabase(), false, "bench.level");
      GameType *gameType = getGameType(server.get());
      for(const WallRec &record : makeWalls(walls, 12345, size / 100))
         gameType->addWallRecord(record);
      gameType->onLevelLoaded();
      server->setHostingModePhase(ServerGame::Hosting);

      std::mt19937 random(2024);
      std::uniform_real_distribution<F32> where(0, F32(size)), heading(0, 6.2831853f);
      for(S32 i = 0; i < bullets; i++) {
         F32 a = heading(random);
         Projectile *bullet =
            new LastingBullet(Point(where(random), where(random)), Point(std::cos(a), std::sin(a)) * 540);
         bullet->addToGame(server.get(), server->getGameObjDatabase());
      }

      const F32 grid = server->getGridSize();
      const Point centre((8 + 3.5f * 0.3f) * grid, (8 + 1.5f * 0.4f) * grid);
      for(S32 i = 0; i < players; i++) {
         ClientGame *client = new ClientGame(Address(IPProtocol, Address::Localhost, 0), &settings);
         pilots.emplace_back(new CirclingPilot(client, centre, 200));
         client->setGameScreen(pilots.back().get());
         client->getNetInterface()->setTimeSource([this] { return now; });
         client->getLocalClientInfo()->setName(StringTableEntry("Player" + std::to_string(i)));
         client->getClientId()->generate();
         clients.emplace_back(client);
         RefPtr<CountingConnection> connection = new CountingConnection(client);
         client->setConnectionToServer(connection);
         connection->connect(client->getNetInterface(), server->getNetInterface()->getBoundAddress());
         connections.push_back(connection);
      }
   }
   ~HostedLevel()
   {
      connections.clear();
      clients.clear();
      pilots.clear();
      server.reset();
   }

   void tickClients(U32 ms)
   {
      for(auto &client : clients)
         client->idle(ms);
   }
   /// Ships in the scope of the first client (its ghosts of ships).
   S32 shipsInScope() const
   {
      GridDatabase *database = clients[0]->getGameObjDatabase();
      Vector<DatabaseObject *> ships;
      database->findObjects(ShipType, ships);
      return S32(ships.size());
   }
};

/// Runs the level's ticks and reports what the clients received.
void runTicks(benchmark::State &state, HostedLevel &level, S32 players)
{
   const U32 tickMs = 10;
   // Everybody joined, spawned and ghosted before the measurement starts.
   for(int i = 0; i < 500; i++) {
      level.now += tickMs;
      level.tickClients(tickMs);
      level.server->idle(tickMs);
   }
   std::vector<U64> bytesBefore, packetsBefore;
   for(const auto &connection : level.connections) {
      bytesBefore.push_back(connection->bytes);
      packetsBefore.push_back(connection->packets);
   }
   U32 ticks = 0;

   for(auto _ : state) {
      state.PauseTiming();
      level.now += tickMs;
      level.tickClients(tickMs);
      state.ResumeTiming();
      BenchMeasured::section([&] { level.server->idle(tickMs); });
      ticks++;
   }

   F64 seconds = F64(ticks) * tickMs / 1000.0;
   U64 most = 0, total = 0, packets = 0;
   for(size_t i = 0; i < level.connections.size(); i++) {
      U64 received = level.connections[i]->bytes - bytesBefore[i];
      most = std::max(most, received);
      total += received;
      packets += level.connections[i]->packets - packetsBefore[i];
   }
   state.counters["players"] = F64(players);
   state.counters["shipsInScope"] = F64(level.shipsInScope());
   state.counters["serverObjects"] = F64(level.server->getGameObjDatabase()->getObjectCount());
   state.counters["bytesPerSecondMost"] = seconds > 0 ? F64(most) / seconds : 0;
   state.counters["bytesPerSecondMean"] = seconds > 0 ? F64(total) / seconds / F64(players) : 0;
   // The server's end of a player's connection: its packet size per send period.
   const NetConnection *serverSide = nullptr;
   for(const auto &connection : level.server->getNetInterface()->getConnectionList())
      serverSide = connection.getPointer();
   state.counters["negotiatedRate"] =
      serverSide ? F64(serverSide->getPacketSize()) * 1000.0 / F64(std::max<U32>(serverSide->getSendPeriod(), 1)) : 0;
   // A packet is filled while it is below the nominal size, so its last update may run past it.
   state.counters["packetBytesMean"] = packets ? F64(total) / F64(packets) : 0;
   state.counters["packetBytesNominal"] = serverSide ? F64(serverSide->getPacketSize()) : 0;
   BenchMeasured::report(state);
}

void BM_ServerTick(benchmark::State &state)
{
   const S32 players = S32(state.range(0));
   HostedLevel level(players, 500, 200);
   runTicks(state, level, players);
}
BENCHMARK(BM_ServerTick)
   ->Arg(32)
   ->Arg(8)
   ->Arg(16)
   ->Arg(64)
   ->Arg(127)
   ->Unit(benchmark::kMicrosecond)
   ->MinTime(2.0);

void BM_ServerTickBullets(benchmark::State &state)
{
   HostedLevel level(32, 500, S32(state.range(0)));
   runTicks(state, level, 32);
   state.counters["bullets"] = F64(state.range(0));
}
BENCHMARK(BM_ServerTickBullets)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_ServerTickLevelSize(benchmark::State &state)
{
   const S32 size = S32(state.range(0));
   const S32 area = (size / 4000) * (size / 4000);
   HostedLevel level(32, 500 * area, 200 * area, size);
   runTicks(state, level, 32);
   state.counters["levelSize"] = F64(size);
}
BENCHMARK(BM_ServerTickLevelSize)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
