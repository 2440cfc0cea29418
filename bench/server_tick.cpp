// A full server tick of a hosted level: the server game with its game type, connected players
// (client games in the same process joined over UDP on 127.0.0.1, each flying circles with its own
// moves; the network interfaces run on the games' clock), bullets and line walls; and the bytes per
// second each client receives with every ship in its scope.
//
// BM_ServerTick: 8 to 127 players, 200 bullets and 500 wall pieces on a 4000-unit square. Aims:
// 32 players under 0.35 ms a tick, 127 under 1.5 ms, each client within its negotiated rate (a
// connection speed of 0: 8000 bytes per second), and the tick growing no faster than the players
// once the packets are full. Every ship flies one circle of radius 200 around the spawns, which
// holds about 26 ships side by side: beyond that the ships push each other along the circle, and
// at 127 players every move is a chain of ship-on-ship collisions. It stays as it is, so that its
// figures compare with every earlier build.
// BM_ServerTickSpread: the same players with room for each ship, as on a real level: the ships
// keep stations on concentric tracks 64 units apart (rounded rectangles, since the scope is a box
// and a disc in which every ship sees every other holds too few), at least 58 units apart along a
// track (a ship is 48 across), all moving at 200 units a second. Every ship stays within every
// other's scope (centres within 770 by 620 units), so packets are just as full; the wall runs
// that would cross the tracks are left out (still 500 pieces). Its shipsTouching counter (pairs
// of ships closer than 50 units at the end) says whether the ships did keep apart.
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

/// A closed track for BM_ServerTickSpread: a rectangle of half-sizes halfW by halfH around the
/// centre with its corners rounded to `radius`, walked anticlockwise from the middle of its right
/// side. The track one `gap` inside it is the same with every size less by `gap` (its corner
/// radius at least a minimum, which only moves it further in), so neighbouring tracks are at
/// least `gap` apart everywhere.
struct Track {
   Point centre;
   F32 halfW, halfH, radius;

   F32 length() const { return 4 * (halfW - radius) + 4 * (halfH - radius) + 2 * 3.14159265f * radius; }
   /// The point at `s` units along the track (any s; it wraps) and the direction there.
   void at(F32 s, Point &pos, Point &dir) const
   {
      s = std::fmod(s, length());
      if(s < 0)
         s += length();
      const F32 quarterArc = 3.14159265f / 2 * radius;
      // Four sides, each a straight part from its middle, a quarter arc and a straight part to
      // the next side's middle; side q is side 0 turned by q quarter turns.
      for(S32 q = 0; q < 4; q++) {
         const F32 along = q % 2 == 0 ? halfH - radius : halfW - radius;  // half a straight part
         const F32 across = q % 2 == 0 ? halfW : halfH;
         const F32 nextAlong = q % 2 == 0 ? halfW - radius : halfH - radius;
         const F32 side = along + quarterArc + nextAlong;
         if(s < side || q == 3) {
            // In side 0's frame (x out, y along), then turned.
            Point p, d;
            if(s < along || s >= along + quarterArc) {
               F32 y = s < along ? s : s - quarterArc - along;  // from the corner's start: 0..along
               if(s < along)
                  p = Point(across, s), d = Point(0, 1);
               else {
                  // Past the corner: on the next side, which runs at -x in this frame.
                  const F32 nextAcross = q % 2 == 0 ? halfH : halfW;
                  p = Point(across - radius - y, nextAcross), d = Point(-1, 0);
               }
            }
            else {
               const F32 a = (s - along) / radius;
               const Point corner(across - radius, along);
               p = corner + Point(std::cos(a), std::sin(a)) * radius;
               d = Point(-std::sin(a), std::cos(a));
            }
            // Turn by q quarter turns anticlockwise.
            for(S32 i = 0; i < q; i++)
               p = Point(-p.y, p.x), d = Point(-d.y, d.x);
            pos = centre + p;
            dir = d;
            return;
         }
         s -= side;
      }
   }
};

/// Keeps the client's ship on a station that moves along a track: it asks for the station's
/// velocity plus a pull towards the station, aiming along the track.
class StationPilot : public GameScreenSink {
public:
   static constexpr F32 Speed = 200;  // units a second along the track
   StationPilot(ClientGame *game, const Track &track, F32 start, const U32 *now)
      : mGame(game), mTrack(track), mStart(start), mNow(now)
   {
   }
   void buildMove(Move &move) override
   {
      GameConnection *connection = mGame->getConnectionToServer();
      MoveObject *ship = connection ? dynamic_cast<MoveObject *>(connection->getControlObject()) : nullptr;
      if(!ship)
         return;
      Point station, dir;
      mTrack.at(mStart + Speed * F32(*mNow % 1000000u) / 1000.0f, station, dir);
      mMiss = (station - ship->getActualPos()).len();
      Point wanted = dir * Speed + (station - ship->getActualPos()) * 5;
      const F32 maxSpeed = 450;
      if(wanted.len() > maxSpeed)
         wanted.normalize(maxSpeed);
      move.x = wanted.x / maxSpeed;
      move.y = wanted.y / maxSpeed;
      move.angle = std::atan2(dir.y, dir.x);
   }

   /// How far the ship was from its station at its last move.
   F32 getMiss() const { return mMiss; }

private:
   ClientGame *mGame;
   Track mTrack;
   F32 mMiss = 0;
   F32 mStart;
   const U32 *mNow;
};

/// The spread formation: tracks from the outside in, 64 units apart, and the players shared
/// among them by their lengths, evenly spaced along each (at least 58 units apart at 127
/// players). Appends each player's track and starting point along it.
void spreadStations(Point centre, S32 players, std::vector<Track> &tracks, std::vector<F32> &starts)
{
   std::vector<Track> rings;
   for(S32 k = 0;; k++) {
      Track t{centre, 385.0f - 64 * k, 310.0f - 64 * k, std::max(220.0f - 64 * k, 28.0f)};
      if(t.halfH < t.radius)
         break;
      rings.push_back(t);
   }
   F32 total = 0;
   for(const Track &t : rings)
      total += t.length();
   // Largest remainders, so the counts add up to the players.
   std::vector<S32> counts(rings.size());
   std::vector<std::pair<F32, size_t>> remainders;
   S32 given = 0;
   for(size_t k = 0; k < rings.size(); k++) {
      F32 share = F32(players) * rings[k].length() / total;
      counts[k] = S32(share);
      given += counts[k];
      remainders.push_back({share - F32(counts[k]), k});
   }
   std::sort(remainders.begin(), remainders.end(), [](auto &a, auto &b) { return a.first > b.first; });
   for(size_t i = 0; given < players; i++, given++)
      counts[remainders[i % remainders.size()].second]++;
   for(size_t k = 0; k < rings.size(); k++)
      for(S32 i = 0; i < counts[k]; i++) {
         tracks.push_back(rings[k]);
         starts.push_back(rings[k].length() * (F32(i) + 0.37f * F32(k)) / F32(counts[k]));
      }
}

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
   std::vector<std::unique_ptr<GameScreenSink>> pilots;
   std::vector<std::unique_ptr<ClientGame>> clients;
   std::vector<RefPtr<CountingConnection>> connections;

   /// The walls and bullets spread over a square of `size` units from the origin; the ships on
   /// one circle, or spread over the tracks of spreadStations.
   HostedLevel(S32 players, S32 walls, S32 bullets, S32 size = 4000, bool spread = false)
   {
      settings.resolveSettings();
      server.reset(new ServerGame(Address(IPProtocol, Address::Localhost, 0), &settings, false, true));
      server->getNetInterface()->setTimeSource([this] { return now; });

      const F32 grid = server->getGridSize();
      const Point centre((8 + 3.5f * 0.3f) * grid, (8 + 1.5f * 0.4f) * grid);
      std::vector<Track> tracks;
      std::vector<F32> starts;
      if(spread)
         spreadStations(centre, players, tracks, starts);

      // One team; the spawns on a lattice around the centre (spread: on the stations, so that
      // no ship crosses a wall on its way there).
      std::string level = "GameType 10 1000\nLevelName Bench\nTeam Blue 0 0 1\n";
      for(S32 i = 0; i < players; i++)
         if(!spread)
            level += "Spawn 0 " + std::to_string(8 + (i % 8) * 0.3) + " " + std::to_string(8 + (i / 8) * 0.4) + "\n";
         else {
            Point station, dir;
            tracks[size_t(i)].at(starts[size_t(i)], station, dir);
            level += "Spawn 0 " + std::to_string(station.x / grid) + " " + std::to_string(station.y / grid) + "\n";
         }
      server->parseLevelLines(level, server->getGameObjDatabase(), false, "bench.level");
      GameType *gameType = getGameType(server.get());
      if(!spread)
         for(const WallRec &record : makeWalls(walls, 12345, size / 100))
            gameType->addWallRecord(record);
      else {
         // The same runs, without those within 80 units of the outer track (a wall is 40 wide),
         // until as many pieces as the other level has.
         const Rect keepClear(centre - Point(385 + 80, 310 + 80), centre + Point(385 + 80, 310 + 80));
         S32 pieces = 0;
         for(WallRec record : makeWalls(walls * 4, 12345, size / 100)) {
            Rect box(Point(record.verts[0], record.verts[1]), Point(record.verts[0], record.verts[1]));
            for(size_t i = 2; i + 1 < record.verts.size(); i += 2)
               box.unionPoint(Point(record.verts[i], record.verts[i + 1]));
            if(box.intersects(keepClear))
               continue;
            S32 count = std::min(S32(record.verts.size() / 2) - 1, walls - pieces);
            record.verts.resize(size_t(count + 1) * 2);
            gameType->addWallRecord(record);
            pieces += count;
            if(pieces == walls)
               break;
         }
      }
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

      for(S32 i = 0; i < players; i++) {
         ClientGame *client = new ClientGame(Address(IPProtocol, Address::Localhost, 0), &settings);
         if(spread)
            pilots.emplace_back(new StationPilot(client, tracks[size_t(i)], starts[size_t(i)], &now));
         else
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
   /// Pairs of the server's ships whose centres are closer than 50 units (touching or nearly).
   S32 shipsTouching() const
   {
      Vector<DatabaseObject *> ships;
      server->getGameObjDatabase()->findObjects(ShipType, ships);
      S32 pairs = 0;
      for(size_t i = 0; i < ships.size(); i++)
         for(size_t j = i + 1; j < ships.size(); j++) {
            Point a = ships[i]->getExtent().getCenter(), b = ships[j]->getExtent().getCenter();
            if((a - b).lenSquared() < 50 * 50)
               pairs++;
         }
      return pairs;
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
   state.counters["shipsTouching"] = F64(level.shipsTouching());
   F64 miss = 0, worst = 0;
   for(const auto &pilot : level.pilots)
      if(auto *station = dynamic_cast<StationPilot *>(pilot.get()))
         miss += station->getMiss(), worst = std::max<F64>(worst, station->getMiss());
   if(worst > 0) {
      state.counters["stationMissMean"] = miss / F64(players);
      state.counters["stationMissMost"] = worst;
   }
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

void BM_ServerTickSpread(benchmark::State &state)
{
   const S32 players = S32(state.range(0));
   HostedLevel level(players, 500, 200, 4000, true);
   runTicks(state, level, players);
}
BENCHMARK(BM_ServerTickSpread)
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
