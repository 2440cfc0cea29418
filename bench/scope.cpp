// The game type's scope query, GameType::findObjectsInScope, once per connection: microseconds a
// call for 8, 32 and 64 players over a level of 1000 or 5000 objects, with the players on the
// commander's map (a two-team game: what every teammate's ship sees) or not. Each round of
// queries (one for every connection, as in one server tick) is followed by a tick in which every
// ship moves a little (not measured). Aim: the commander's map for 32 players at 1000 objects
// under 20 us a call.
//
// The level is 16000 x 16000 units with the objects spread evenly (about the density of a busy
// level: 20 to 100 objects in a ship's view) and the ships spread over the same square; each ship
// carries the Sensor on every fourth player. Every connection has its join sync, so the whole
// query runs; the ghost records of what each connection saw stay, as in a running game.
#include "bench/Measured.h"
#include "core/ClientRecord.h"
#include "core/Game.h"
#include "core/GameConnectionBase.h"
#include "core/GameSettings.h"
#include "core/MoveObject.h"
#include "core/Team.h"
#include "gametypes/GameType.h"
#include "objects/ship/Ship.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

class BenchPlayer : public ClientRecord {
public:
   explicit BenchPlayer(const char *name) : mName(name) {}
   const StringTableEntry &getName() const override { return mName; }
   S32 getTeamIndex() const override { return mTeam; }
   bool isRobot() const override { return false; }
   F32 getRating() const override { return 0.5f; }
   bool isAuthenticated() const override { return false; }
   void setName(const StringTableEntry &name) override { mName = name; }
   void setTeamIndex(S32 team) override { mTeam = team; }
   void setAuthenticated(bool, U32) override {}
   U32 getBadges() const override { return 0; }
   GameConnectionBase *getConnection() const override { return mConnection; }
   void setConnection(GameConnectionBase *connection) { mConnection = connection; }

private:
   StringTableEntry mName;
   S32 mTeam = -3;
   SafePtr<GameConnectionBase> mConnection;
};

class BenchConnection : public GameConnectionBase {
public:
   ClientRecord *getClientInfo() const override { return mPlayer; }
   void setClientInfo(ClientRecord *player) { mPlayer = player; }
   WEXOR_DECLARE_CLASS(BenchConnection)

private:
   RefPtr<ClientRecord> mPlayer;
};

WEXOR_IMPLEMENT_NETCONNECTION(BenchConnection, false)

/// A ghostable resting item of the level.
class BenchItem : public Item {
public:
   explicit BenchItem(const Point &pos) : Item(pos, 10)
   {
      setObjectTypeNumber(ResourceItemType);
      mNetFlags.set(Ghostable);
   }
   EditorObject *clone() const override { return new BenchItem(*this); }
};

class BenchGame : public Game {
public:
   explicit BenchGame(GameSettings *settings) : Game(Address(IPProtocol, Address::Localhost, 0), settings) {}
   AbstractTeam *createTeam() override { return new Team; }
   bool processPseudoItem(S32, const char **, const std::string &, GridDatabase *) override { return false; }
   bool isServer() const override { return true; }
   MasterConnection *createMasterConnection() override { return nullptr; }
   void idle(U32) override {}
};

struct ScopeWorld {
   GameSettings settings;
   BenchGame game{&settings};
   GameType *gameType = nullptr;
   std::vector<RefPtr<BenchConnection>> connections;
   std::vector<Ship *> ships;
   bool stepOut = true;

   /// The next tick: every ship moves by a quarter unit, out and back on alternate ticks.
   void tick()
   {
      for(Ship *ship : ships)
         ship->setPos(ship->getActualPos() + Point(stepOut ? 0.25f : -0.25f, 0));
      stepOut = !stepOut;
   }

   ScopeWorld(S32 players, S32 objects, bool commanderMap)
   {
      NetClassRep::initialize();
      game.parseLevelLines("GameType\nTeam Red 1 0 0\nTeam Blue 0 0 1\n", game.getGameObjDatabase(), false, "b.level");
      gameType = getGameType(&game);
      std::mt19937 random(7);
      std::uniform_real_distribution<F32> coordinate(-8000, 8000);
      for(S32 i = 0; i < objects; i++)
         (new BenchItem(Point(coordinate(random), coordinate(random))))->addToGame(&game, game.getGameObjDatabase());
      for(S32 i = 0; i < players; i++) {
         RefPtr<BenchConnection> connection = new BenchConnection;
         BenchPlayer *player = new BenchPlayer(("P" + std::to_string(i)).c_str());
         player->setConnection(connection);
         connection->setClientInfo(player);
         connection->setGhostFrom(true);
         connection->activateGhosting();
         gameType->addClient(player);
         game.addToClientList(player);
         Ship *ship = static_cast<Ship *>(player->getShip());
         ship->setPos(Point(coordinate(random), coordinate(random)));
         ships.push_back(ship);
         if(i % 4 == 0)
            gameType->applyLoadout({2, 0, 0, 5, 3}, player, true);
         connection->setJoinSyncComplete(true);
         connection->setInCommanderMap(commanderMap);
         connections.push_back(connection);
      }
   }
};

void BM_FindObjectsInScope(benchmark::State &state)
{
   ScopeWorld world(S32(state.range(0)), S32(state.range(1)), state.range(2) != 0);
   size_t next = 0;
   for(auto _ : state) {
      BenchConnection *connection = world.connections[next];
      BenchMeasured::section([&] { world.gameType->findObjectsInScope(connection); });
      next = next + 1 == world.connections.size() ? 0 : next + 1;
      if(next == 0) {
         state.PauseTiming();
         world.tick();
         state.ResumeTiming();
      }
   }
   BenchMeasured::report(state);
   state.counters["players"] = F64(state.range(0));
   state.counters["objects"] = F64(state.range(1));
   state.counters["commanderMap"] = F64(state.range(2));
}

}  // namespace

BENCHMARK(BM_FindObjectsInScope)
   ->ArgsProduct({{8, 32, 64}, {1000, 5000}, {0, 1}})
   ->ArgNames({"players", "objects", "cmap"})
   ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
