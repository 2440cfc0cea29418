// Deployables on a server tick: 20 wall turrets with 32 enemy ships in range (each turret searches,
// leads, checks its line of fire, turns and fires), and 100 armed mines looking for triggers. The
// turrets' bullets are not flown (their cost is the bullet benchmark's, bench/ships.cpp); they are
// cleared, untimed, every 100 ticks so that the database stays as full as in a game.
#include "bench/BenchLevel.h"
#include "core/ObjectTypes.h"
#include "objects/engineered/Turret.h"
#include "objects/ship/Ship.h"
#include "objects/weapons/Mine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

constexpr U32 TickMs = 10;

/// A level: a wall along y = 0 (its face at y = 20) with the turrets on it, facing +y; the ships
/// in front of it within the turrets' reach; the mines in a field away from everything.
struct DeployablesLevel {
   GameSettings settings;
   BenchGame game{&settings};
   std::vector<Turret *> turrets;
   std::vector<Mine *> mines;
   std::vector<Ship *> ships;

   DeployablesLevel(S32 turretCount, S32 shipCount, S32 mineCount)
   {
      for(const char *name : {"Blue", "Red"}) {
         Team *team = new Team;
         team->setName(name);
         game.addTeam(team);
      }
      WallRec(std::vector<F32>{-1200, 0, 1200, 0}, 40, false).constructWalls(&game);

      std::mt19937 random(77);
      std::uniform_real_distribution<F32> x(-700, 700), y(150, 650), speed(-300, 300);
      Move move;
      move.time = TickMs;
      for(S32 i = 0; i < turretCount; i++) {
         Turret *turret =
            new Turret(0, Point(-950 + i * (1900.0f / F32(std::max(turretCount - 1, 1))), 21), Point(0, 1));
         turret->addToGame(&game, game.getGameObjDatabase());
         turret->setCurrentMove(move);
         turrets.push_back(turret);
      }
      for(S32 i = 0; i < shipCount; i++) {
         Ship *ship = new Ship(nullptr, 1, Point(x(random), y(random)));
         ship->addToGame(&game, game.getGameObjDatabase());
         ship->getState(MoveObject::ActualState).vel = Point(speed(random), speed(random));
         ships.push_back(ship);
      }
      // 10 x 10 mines, 100 apart, well clear of the ships and of each other's reach.
      for(S32 i = 0; i < mineCount; i++) {
         Mine *mine = new Mine(Point(3000 + F32(i % 10) * 100, 3000 + F32(i / 10) * 100));
         mine->addToGame(&game, game.getGameObjDatabase());
         mine->setCurrentMove(move);
         mines.push_back(mine);
      }
   }
   /// Deletes the turrets' bullets and makes the ships whole again.
   void clearBullets()
   {
      Vector<DatabaseObject *> found;
      game.getGameObjDatabase()->findObjects(&isProjectileType, found);
      for(DatabaseObject *object : found)
         if(GameObject *bullet = dynamic_cast<GameObject *>(object);
            bullet && bullet->getObjectTypeNumber() == BulletType)
            bullet->deleteObject(0);
      game.processDeleteList(1);
   }
};

void BM_TurretsTick(benchmark::State &state)
{
   DeployablesLevel level(S32(state.range(0)), S32(state.range(1)), 0);
   S32 ticks = 0;
   for(auto _ : state) {
      level.game.addToCurrentTime(TickMs);
      for(Turret *turret : level.turrets)
         turret->idle(ServerIdleMainLoop);
      if(++ticks % 100 == 0) {
         state.PauseTiming();
         level.clearBullets();
         state.ResumeTiming();
      }
   }
   state.counters["turrets"] = F32(level.turrets.size());
   state.counters["ships"] = F32(level.ships.size());
}
BENCHMARK(BM_TurretsTick)->Args({20, 32})->Args({20, 0})->Args({40, 64})->Unit(benchmark::kMicrosecond);

void BM_ArmedMinesTick(benchmark::State &state)
{
   DeployablesLevel level(0, 32, S32(state.range(0)));
   level.game.addToCurrentTime(TickMs);
   for(Mine *mine : level.mines)
      mine->idle(ServerIdleMainLoop);
   S32 armed = 0;
   for(Mine *mine : level.mines)
      armed += mine->isArmed();
   for(auto _ : state) {
      level.game.addToCurrentTime(TickMs);
      for(Mine *mine : level.mines)
         mine->idle(ServerIdleMainLoop);
   }
   state.counters["armed"] = F32(armed);
}
BENCHMARK(BM_ArmedMinesTick)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// Both at once, as the brief's figure: 20 turrets with 32 ships in range and 100 armed mines.
void BM_DeployablesTick(benchmark::State &state)
{
   DeployablesLevel level(20, 32, 100);
   S32 ticks = 0;
   for(auto _ : state) {
      level.game.addToCurrentTime(TickMs);
      for(Turret *turret : level.turrets)
         turret->idle(ServerIdleMainLoop);
      for(Mine *mine : level.mines)
         mine->idle(ServerIdleMainLoop);
      if(++ticks % 100 == 0) {
         state.PauseTiming();
         level.clearBullets();
         state.ResumeTiming();
      }
   }
}
BENCHMARK(BM_DeployablesTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
