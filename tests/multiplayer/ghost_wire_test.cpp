// What the server puts on the wire for a recorded game: 32 players joined over UDP on 127.0.0.1
// (each flying circles with its own moves, the interfaces on one driven clock), bullets bouncing
// between line walls, packets full. Every bit the server's connections write after a packet's
// header (control state, events, ghost updates) is folded into one digest, which must stay what
// it was recorded as: work on the server's speed (scoping, priorities, update writers, the bit
// writer) must not change a single bit a client receives.
#include "core/GameSettings.h"
#include "core/MoveObject.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"
#include "multiplayer/GameScreenSink.h"
#include "multiplayer/ServerGame.h"
#include "objects/ship/Ship.h"
#include "objects/walls/Barrier.h"
#include "objects/weapons/Projectile.h"
#include "tests/support/CirclingPilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

/// FNV-1a over bits, with the count of bits folded.
struct BitDigest {
   U64 hash = 14695981039346656037ull;
   U64 bits = 0;
   U64 packets = 0;
   U64 fullPackets = 0;  // filled to the nominal size
   void add(const U8 *bytes, U32 fromBit, U32 toBit)
   {
      for(U32 i = fromBit; i < toBit; i++) {
         hash ^= U64((bytes[i >> 3] >> (i & 7)) & 1) + 1;
         hash *= 1099511628211ull;
      }
      bits += toBit - fromBit;
      packets++;
   }
};

BitDigest *serverDigest = nullptr;

/// The player's connection; the server makes one of the same class for each client that joins,
/// and that end records what it writes.
class RecordedConnection : public GameConnection {
public:
   RecordedConnection() = default;
   explicit RecordedConnection(ClientGame *game) : GameConnection(game) {}
   void writePacket(BitStream *stream, PacketRecord *record) override
   {
      U32 start = stream->getBitPosition();
      GameConnection::writePacket(stream, record);
      if(!isInitiator() && serverDigest) {
         serverDigest->add(stream->getBuffer(), start, stream->getBitPosition());
         if(stream->getBitPosition() >= stream->getMaxReadBitPosition())
            serverDigest->fullPackets++;
      }
   }
   WEXOR_DECLARE_CLASS(RecordedConnection)
};

/// Where player i flies: the circle's centre (given the middle of the spawn area) and radius.
using FlightPlan = std::function<void(S32 i, const Point &middle, Point &centre, F32 &radius)>;

/// 32 players join one at a time and fly 600 ticks; afterTick runs after each server tick. The
/// server's connections fold what they write into the digest.
BitDigest playGame(const FlightPlan &plan, const std::function<void(ServerGame &)> &afterTick)
{
   const S32 players = 32;
   BitDigest digest;
   serverDigest = &digest;
   U32 now = 1000;
   GameSettings settings;
   settings.resolveSettings();
   {
      ServerGame server(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
      server.getNetInterface()->setTimeSource([&] { return now; });
      // One spawn point, so that no random choice enters.
      server.parseLevelLines("GameType 10 1000\nLevelName Wire\nTeam Blue 0 0 1\nSpawn 0 10 10\n",
                             server.getGameObjDatabase(), false, "wire.level");
      GameType *gameType = getGameType(&server);
      // A lattice of walls around the spawn: horizontal and vertical runs of width 40.
      for(S32 i = 0; i < 12; i++) {
         WallRec wall;
         wall.width = 40;
         F32 a = F32(-800 + i * 250), b = F32(-600 + (i % 5) * 300);
         if(i % 2)
            wall.verts = {a, b, a + 400, b};
         else
            wall.verts = {a, b, a, b + 350};
         gameType->addWallRecord(wall);
      }
      gameType->onLevelLoaded();
      server.setHostingModePhase(ServerGame::Hosting);

      const Point centre(10 * server.getGridSize(), 10 * server.getGridSize());
      for(S32 i = 0; i < 100; i++) {
         F32 a = F32(i) * 2.39996f;
         Point pos = centre + Point(std::cos(a), std::sin(a)) * F32(100 + i * 9);
         Projectile *bullet = new LastingBullet(pos, Point(std::cos(a * 3), std::sin(a * 3)) * 540);
         bullet->addToGame(&server, server.getGameObjDatabase());
      }

      std::vector<std::unique_ptr<CirclingPilot>> pilots;
      std::vector<std::unique_ptr<ClientGame>> clients;
      std::vector<RefPtr<RecordedConnection>> connections;
      for(S32 i = 0; i < players; i++) {
         ClientGame *client = new ClientGame(Address(IPProtocol, Address::Localhost, 0), &settings);
         Point circleCentre = centre;
         F32 radius = 100;
         plan(i, centre, circleCentre, radius);
         pilots.emplace_back(new CirclingPilot(client, circleCentre, radius));
         client->setGameScreen(pilots.back().get());
         client->getNetInterface()->setTimeSource([&] { return now; });
         client->getLocalClientInfo()->setName(StringTableEntry("Player" + std::to_string(i)));
         clients.emplace_back(client);
         RefPtr<RecordedConnection> connection = new RecordedConnection(client);
         client->setConnectionToServer(connection);
         connection->connect(client->getNetInterface(), server.getNetInterface()->getBoundAddress());
         connections.push_back(connection);
         // One at a time, so that the server lists them in this order, and with the clock held:
         // the handshake's puzzle takes a random number of tries, and no game time may pass
         // meanwhile.
         for(int k = 0; k < 100000 && !connection->isEstablished(); k++) {
            client->idle(0);
            server.idle(0);
         }
         EXPECT_TRUE(connection->isEstablished()) << i;
         // A connection that starts spends its send credit at once (a packet a call while the
         // clock stands): let it run out before the next one joins.
         for(int k = 0; k < 100; k++) {
            for(auto &joined : clients)
               joined->idle(0);
            server.idle(0);
         }
      }
      for(int tick = 0; tick < 600; tick++) {
         now += 10;
         for(auto &client : clients)
            client->idle(10);
         server.idle(10);
         afterTick(server);
      }
      // Every player stayed, and the first one sees the other ships.
      for(auto &connection : connections)
         EXPECT_TRUE(connection->isEstablished());
      Vector<DatabaseObject *> ships;
      clients[0]->getGameObjDatabase()->findObjects(ShipType, ships);
      EXPECT_EQ(S32(ships.size()), players);
      connections.clear();
      clients.clear();
      pilots.clear();
   }
   serverDigest = nullptr;
   return digest;
}

}  // namespace

WEXOR_IMPLEMENT_NETCONNECTION(RecordedConnection, true);

TEST(GhostWire, ServerWritesTheRecordedBits)
{
   NetClassRep::initialize();
   // Circles about one middle, each of its own radius: near and far ships change places.
   BitDigest digest =
      playGame([](S32 i, const Point &, Point &, F32 &radius) { radius = F32(100 + 14 * i); }, [](ServerGame &) {});
   std::printf("recorded: %llu packets (%llu full), %llu bits, digest %016llx\n", (unsigned long long)digest.packets,
               (unsigned long long)digest.fullPackets, (unsigned long long)digest.bits,
               (unsigned long long)digest.hash);
   // Most packets carry what the ships see up to the nominal size, so their priorities choose
   // what goes out.
   EXPECT_GT(digest.fullPackets, digest.packets / 10);
   EXPECT_EQ(digest.packets, 4928u);
   EXPECT_EQ(digest.bits, 12500387u);
   EXPECT_EQ(digest.hash, 0x82af16acf0fca4b2ull);
}

// Once packets are full, the ships nearest to a player's own ship are updated more often than the
// far ones (every ship stays in his scope).
TEST(GhostWire, NearShipsAreUpdatedMoreOftenThanFarOnes)
{
   NetClassRep::initialize();
   // Small circles on a lattice of 8 by 4 points 100 units apart; the first player in a corner,
   // the others the nearer to him the later they joined (ties in priority go to the earlier).
   auto plan = [](S32 i, const Point &middle, Point &centre, F32 &radius) {
      S32 cell = i == 0 ? 0 : 32 - i;
      centre = middle + Point(F32(cell % 8) * 100 - 350, F32(cell / 8) * 100 - 150);
      radius = 20;
   };
   // For each ship: its summed distance to the first player's ship and the summed updates it
   // waited on his connection, sampled each tick after the ships reached their circles.
   std::map<const Ship *, std::pair<F64, F64>> samples;
   S32 tick = 0;
   playGame(plan, [&](ServerGame &server) {
      if(++tick < 200)
         return;
      const auto &list = server.getNetInterface()->getConnectionList();
      GameConnection *first = list.empty() ? nullptr : dynamic_cast<GameConnection *>(list[0].getPointer());
      Ship *own = first ? dynamic_cast<Ship *>(first->getControlObject()) : nullptr;
      if(!own)
         return;
      Vector<DatabaseObject *> ships;
      server.getGameObjDatabase()->findObjects(ShipType, ships);
      for(DatabaseObject *object : ships) {
         Ship *ship = dynamic_cast<Ship *>(object);
         GhostInfo *info = ship == own ? nullptr : first->findGhostInfo(ship);
         if(!info)
            continue;
         auto &sample = samples[ship];
         sample.first += F64((ship->getActualPos() - own->getActualPos()).len());
         sample.second += F64(first->getUpdateSkipCount(info));
      }
   });
   ASSERT_EQ(samples.size(), 31u);
   std::vector<std::pair<F64, F64>> byDistance;
   for(const auto &entry : samples)
      byDistance.push_back(entry.second);
   std::sort(byDistance.begin(), byDistance.end());
   F64 nearWaits = 0, farWaits = 0;
   for(size_t i = 0; i < 8; i++) {
      nearWaits += byDistance[i].second;
      farWaits += byDistance[byDistance.size() - 1 - i].second;
   }
   SCOPED_TRACE("waits of the 8 nearest " + std::to_string(nearWaits) + ", of the 8 farthest " +
                std::to_string(farWaits));
   EXPECT_LT(nearWaits * 2, farWaits);
}
