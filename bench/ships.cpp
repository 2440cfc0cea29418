// Ships and their bullets: the bits of a ship's ghost update for each update-mask bit (and the
// initial update and the control-object state), and one server tick of 200 live bullets flying
// through a level of 500 wall pieces. Aim: under 0.2 ms for the 200 bullets.
#include "bench/BenchLevel.h"
#include "core/GameConnectionBase.h"
#include "objects/ship/Ship.h"
#include "objects/weapons/Projectile.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

// ---- ship updates -----------------------------------------------------------------------------

/// A player's connection whose compression reference is the observed ship's neighbourhood, as
/// the move connection sets it for each packet.
class BenchConnection : public GameConnectionBase {
public:
   WEXOR_DECLARE_CLASS(BenchConnection)
};
WEXOR_IMPLEMENT_NETCONNECTION(BenchConnection, false)

struct MaskCase {
   const char *name;
   U32 mask;
   bool initial;
};

const MaskCase gMaskCases[] = {
   {"Initial", 0xFFFFFFFFu, true},
   {"Position", Ship::PositionMask, false},
   {"Move", Ship::MoveMask, false},
   {"WarpPosition", Ship::WarpPositionMask, false},
   {"Explosion", Ship::ExplosionMask, false},
   {"Health", Ship::HealthMask, false},
   {"ModulePrimary", Ship::ModulePrimaryMask, false},
   {"ModuleSecondary", Ship::ModuleSecondaryMask, false},
   {"Loadout", Ship::LoadoutMask, false},
   {"Respawn", Ship::RespawnMask, false},
   {"Teleport", Ship::TeleportMask, false},
   {"ChangeTeam", Ship::ChangeTeamMask, false},
   {"SpawnShield", Ship::SpawnShieldMask, false},
   {"Position+Move", Ship::PositionMask | Ship::MoveMask, false},
   {"Position+Move+Modules", Ship::PositionMask | Ship::MoveMask | Ship::ModulePrimaryMask, false},
   {"Nothing", 0, false},
};

/// A ship in flight with its Shield on and the Pilot's record.
class ShipUpdates : public benchmark::Fixture {
public:
   void SetUp(const benchmark::State &) override
   {
      game = new BenchGame(&settings);
      ship = new Ship(nullptr, 1, Point(100, 200));
      ship->addToGame(game, game->getGameObjDatabase());
      ship->getSpawnShieldTimer().clear();
      Move move;
      move.x = 0.7f;
      move.y = -0.3f;
      move.angle = 2.1f;
      move.modulePrimary[1] = true;
      move.time = 10;
      move.prepare();
      for(int i = 0; i < 20; i++) {
         ship->setCurrentMove(move);
         ship->idle(ServerProcessingClientMove);
      }
   }
   void TearDown(const benchmark::State &) override
   {
      delete game;  // takes the ship with it
      game = nullptr;
   }

   GameSettings settings;
   BenchGame *game = nullptr;
   Ship *ship = nullptr;
};

BENCHMARK_DEFINE_F(ShipUpdates, WriteUpdate)(benchmark::State &state)
{
   const MaskCase &c = gMaskCases[state.range(0)];
   // 0: positions as raw floats (no reference); 1: near the player's reference point.
   RefPtr<BenchConnection> connection = new BenchConnection;
   connection->setCompressionReference(ship->getRenderPos() + Point(300, -200), state.range(1) == 1);
   U8 buffer[1500];
   U32 bits = 0;
   for(auto _ : state) {
      BitStream stream(buffer, sizeof(buffer));
      GhostUpdate update;
      update.initial = c.initial;
      ship->writeUpdate(connection, c.mask, &stream, update);
      bits = stream.getBitPosition();
      benchmark::DoNotOptimize(buffer);
   }
   state.SetLabel(std::string(c.name) + (state.range(1) ? ", near the reference" : ", raw position"));
   state.counters["bits"] = F32(bits);
}
BENCHMARK_REGISTER_F(ShipUpdates, WriteUpdate)
   ->ArgsProduct({benchmark::CreateDenseRange(0, sizeof(gMaskCases) / sizeof(gMaskCases[0]) - 1, 1), {0, 1}});

BENCHMARK_DEFINE_F(ShipUpdates, ControlObjectState)(benchmark::State &state)
{
   U8 buffer[256];
   U32 bits = 0;
   for(auto _ : state) {
      BitStream stream(buffer, sizeof(buffer));
      ship->writeControlObjectState(&stream);
      bits = stream.getBitPosition();
      benchmark::DoNotOptimize(buffer);
   }
   state.counters["bits"] = F32(bits);
}
BENCHMARK_REGISTER_F(ShipUpdates, ControlObjectState);

// ---- 200 bullets among 500 wall pieces --------------------------------------------------------

/// A Bouncer bullet that outlives the benchmark: it bounces off every wall and never dies, so
/// that the 200 stay live for every measured tick.
class LastingBullet : public Projectile {
public:
   LastingBullet(const Point &pos, const Point &vel) : Projectile(WeaponType::WeaponBounce, nullptr, pos, vel)
   {
      mLiveTime = 0x7FFFFFFF;
   }
};

void BM_BulletsTick(benchmark::State &state)
{
   const S32 walls = S32(state.range(0));
   const S32 bullets = S32(state.range(1));
   const U32 tickMs = U32(state.range(2));
   GameSettings settings;
   BenchGame game(&settings);
   std::mt19937 random(2024);
   for(const WallRec &record : makeWalls(walls))
      record.constructWalls(&game);
   const S32 wallPieces = game.getGameObjDatabase()->getObjectCount();

   std::uniform_real_distribution<F32> where(0, 4000), heading(0, 6.2831853f);
   std::vector<Projectile *> flying;
   for(S32 i = 0; i < bullets; i++) {
      F32 a = heading(random);
      Projectile *bullet =
         new LastingBullet(Point(where(random), where(random)), Point(std::cos(a), std::sin(a)) * 540);
      bullet->addToGame(&game, game.getGameObjDatabase());
      flying.push_back(bullet);
   }

   Move move;
   move.time = tickMs;
   for(Projectile *bullet : flying)
      bullet->setCurrentMove(move);
   for(auto _ : state) {
      game.addToCurrentTime(tickMs);
      for(Projectile *bullet : flying)
         bullet->idle(ServerIdleMainLoop);
   }

   S32 bounced = 0;
   for(Projectile *bullet : flying)
      bounced += bullet->hasBounced();
   state.counters["walls"] = F32(wallPieces);
   state.counters["bullets"] = F32(bullets);
   state.counters["bounced"] = F32(bounced);
}
BENCHMARK(BM_BulletsTick)
   ->Args({500, 200, 10})
   ->Args({500, 200, 32})
   ->Args({1000, 400, 10})
   ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
