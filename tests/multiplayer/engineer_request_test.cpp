// The Engineer's deployment request from a client over UDP on 127.0.0.1: the server builds the item
// only when the level allows the Engineer and the ship has the module; a refused player reads the
// reason, a built item is announced to every player.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "gametypes/GameType.h"
#include "objects/engineered/Turret.h"
#include "objects/items/TestItem.h"
#include "objects/ship/Ship.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

const std::vector<U8> EngineerLoadout = {U8(ShipModule::ModuleEngineer), U8(ShipModule::ModuleShield), 0, 1, 2};
const std::vector<U8> PlainLoadout = {U8(ShipModule::ModuleBoost), U8(ShipModule::ModuleShield), 0, 1, 2};

/// A hosted level with a wall whose face is at x = 195 (grid 10), without the Engineer special;
/// Bob and Ann have joined.
struct EngineerLevel {
   TempDir dir;
   std::unique_ptr<HostedGames> games;
   TestClient *bob = nullptr;
   TestClient *ann = nullptr;

   EngineerLevel()
   {
      mkdir(dir.file("levels").c_str(), 0755);
      FILE *f = fopen(dir.file("levels/e.level").c_str(), "wb");
      fputs("GameType 10 8\nGridSize 10\nLevelName Works\nTeam Blue 0 0 1\nSpawn 0 0 0\n"
            "BarrierMaker 10 20 -30 20 30\n",
            f);
      fclose(f);
      games.reset(new HostedGames({"-leveldir", dir.file("levels")}));
      ServerGame &server = *games->server;
      server.setLevelList({"e.level"});
      server.setHostingModePhase(ServerGame::LoadingLevels);
      while(server.getHostingModePhase() == ServerGame::LoadingLevels)
         server.loadNextLevelInfo();
      EXPECT_TRUE(server.startHosting());
      bob = games->addClient("Bob");
      EXPECT_TRUE(games->join(bob));
      ann = games->addClient("Ann");
      EXPECT_TRUE(games->join(ann));
   }
   GameType *serverRules() { return getGameType(games->server.get()); }
   Ship *bobsShip()
   {
      GameConnection *connection = games->serverConnectionOf(bob);
      ClientInfo *record = connection ? connection->getClientInfo() : nullptr;
      return record ? dynamic_cast<Ship *>(record->getShip()) : nullptr;
   }
   /// Bob's ship 50 units from the wall, facing it, with the loadout, energy and resource asked for.
   Ship *prepare(const std::vector<U8> &loadout, S32 energy, bool resource)
   {
      EXPECT_TRUE(games->pump([&] { return bobsShip() != nullptr; }));
      Ship *ship = bobsShip();
      if(!ship)
         return nullptr;
      ship->setLoadout(loadout, true);
      ship->setActualPos(Point(145, 0));
      ship->getState(MoveObject::ActualState).angle = 0;
      ship->setEnergy(energy);
      if(resource && !ship->isCarryingItem(ResourceItemType)) {
         ResourceItem *item = new ResourceItem;
         item->addToGame(games->server.get(), games->server->getGameObjDatabase());
         item->mountToShip(ship);
      }
      return ship;
   }
   /// Sends the request and waits until the server has handled it (a busy-flag change sent after
   /// it in the same ordered stream has arrived).
   void request(U32 kind)
   {
      bob->connection()->c2sEngineerDeployObject(GameConnection::DeployKind(kind));
      busy = !busy;
      bob->connection()->c2sSetIsBusy(busy);
      EXPECT_TRUE(games->pump([&] {
         GameConnection *connection = games->serverConnectionOf(bob);
         return connection && connection->getClientInfo() && connection->getClientInfo()->isBusy() == busy;
      }));
   }
   bool busy = false;
   size_t turrets()
   {
      Vector<DatabaseObject *> found;
      games->server->getGameObjDatabase()->findObjects(TurretType, found);
      return found.size();
   }
};

}  // namespace

// Refusals: silent without the level's Engineer special and without the module; the placement
// check's reason otherwise, to the requesting player only. Success pays and is announced.
TEST(EngineerRequest, TheServerChecksTheSpecialTheModuleAndThePlace)
{
   EngineerLevel level;
   ASSERT_TRUE(level.games->pump([&] { return level.bob->services.hasMessage("Welcome to the game!"); }));
   ASSERT_TRUE(level.games->pump([&] { return level.ann->services.hasMessage("Welcome to the game!"); }));
   ASSERT_NE(level.prepare(EngineerLoadout, 100000, true), nullptr);

   // No Engineer special in the level: refused without a word.
   level.request(0);
   EXPECT_EQ(level.turrets(), 0u);
   EXPECT_TRUE(level.bob->services.errors.empty());

   // The special on, but a ship without the module (a client may ask all the same): refused silently.
   level.serverRules()->processSpecialsWord("Engineer");
   Ship *ship = level.prepare(PlainLoadout, 100000, true);
   ASSERT_NE(ship, nullptr);
   level.request(0);
   EXPECT_EQ(level.turrets(), 0u);
   EXPECT_TRUE(level.bob->services.errors.empty());

   // The module, but too little energy (well below the cost: the ship recharges while the request
   // travels): the reason goes to Bob alone.
   ship = level.prepare(EngineerLoadout, 40000, true);
   level.bob->connection()->c2sEngineerDeployObject(GameConnection::DeployKind(0));
   ASSERT_TRUE(level.games->pump([&] { return !level.bob->services.errors.empty(); }));
   EXPECT_EQ(level.bob->services.errors, (std::vector<std::string>{"!!! Not enough energy to engineer an object"}));
   EXPECT_TRUE(level.ann->services.errors.empty());
   EXPECT_EQ(level.turrets(), 0u);

   // An unknown kind within the wire's range is refused without a message.
   ship = level.prepare(EngineerLoadout, 100000, true);
   level.request(2);
   EXPECT_EQ(level.bob->services.errors.size(), 1u);
   EXPECT_EQ(level.turrets(), 0u);

   // Everything in place: a turret on the wall, the energy and the resource item paid, and
   // everyone told.
   level.bob->connection()->c2sEngineerDeployObject(GameConnection::DeployKind(0));
   ASSERT_TRUE(level.games->pump([&] { return level.ann->services.hasMessage("Bob has engineered a turret."); }));
   EXPECT_TRUE(level.bob->services.hasMessage("Bob has engineered a turret."));
   EXPECT_EQ(level.turrets(), 1u);
   EXPECT_FALSE(ship->isCarryingItem(ResourceItemType));
   EXPECT_LT(ship->getEnergy(), 100000 - 75000 + 8000) << "paid 75000 (and recharging since)";
   EXPECT_EQ(level.bob->services.errors.size(), 1u);

   // A force field further along the wall.
   ship = level.prepare(EngineerLoadout, 100000, true);
   ship->setActualPos(Point(145, 200));
   level.bob->connection()->c2sEngineerDeployObject(GameConnection::DeployKind(1));
   ASSERT_TRUE(
      level.games->pump([&] { return level.ann->services.hasMessage("Bob has engineered a force field."); }));
   Vector<DatabaseObject *> projectors;
   level.games->server->getGameObjDatabase()->findObjects(ForceFieldProjectorType, projectors);
   EXPECT_EQ(projectors.size(), 1u);
   EXPECT_EQ(level.bob->services.errors.size(), 1u);
}
