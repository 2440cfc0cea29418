// The ticks of the server and client games: the game base's timed delete list and its master
// connect cycle over each game's own network interface, and a master name that cannot be resolved.
#include "core/GameTestObjects.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ServerGame.h"
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <unistd.h>

using namespace Orv;
using namespace Wexor;
using TestSupport::LoopbackUdpPort;

// Both games tick the game base's timed delete list and its master connect cycle over their own
// network interface.
TEST(GameTicks, ServerAndClientRunTheDeleteListAndTheMasterCycle)
{
   struct Case {
      const char *name;
      std::function<Game *(GameSettings *)> create;
   } cases[] = {
      {"Server", [](GameSettings *s) -> Game * { return new ServerGame(Address("IP:127.0.0.1:0"), s, true, false); }},
      {"Client", [](GameSettings *s) -> Game * { return new ClientGame(Address("IP:127.0.0.1:0"), s); }},
   };
   for(const Case &c : cases) {
      LoopbackUdpPort master;
      ASSERT_NE(master.port(), 0);
      GameSettings settings;
      ASSERT_TRUE(settings.parseCmdLineParams({"-master", master.address()}).ok);
      settings.resolveSettings();
      CapturedLog log(LogConnection);
      std::unique_ptr<Game> game(c.create(&settings));
      game->setSuspended(false);   // a new server game waits suspended for its first player

      game->parseLevelLines("GameType\nFixtureItem 0 0\n", game->getGameObjDatabase(), false, "t");
      ASSERT_EQ(game->getGameObjDatabase()->getObjectCount(), 1) << c.name;
      SafePtr<GameObject> item(dynamic_cast<GameObject *>(game->getGameObjDatabase()->getObjectByIndex(0)));
      item->deleteObject(50);
      game->idle(20);
      EXPECT_TRUE(item.isValid()) << c.name;
      EXPECT_EQ(game->getCurrentTime(), 20u) << c.name;
      game->idle(40);  // 30 ms were left
      EXPECT_FALSE(item.isValid()) << c.name;
      EXPECT_EQ(game->getDeleteListSize(), 0) << c.name;

      // Not ready for the master: no attempt.
      game->idle(10);
      EXPECT_FALSE(game->isMasterLookupRunning()) << c.name;
      EXPECT_EQ(game->getConnectionToMaster(), nullptr) << c.name;

      // Ready: the lookup starts, and once it is done the game's interface sends its connect
      // request to the master's address.
      game->setReadyToConnectToMaster(true);
      bool arrived = false;
      for(int i = 0; i < 3000 && !arrived; i++) {
         game->idle(10);
         arrived = master.receive(game->getConnectionToMaster() ? 10 : 0);
         if(!game->getConnectionToMaster())
            usleep(1000);
      }
      EXPECT_TRUE(arrived) << c.name;
      EXPECT_NE(game->getConnectionToMaster(), nullptr) << c.name;
      EXPECT_TRUE(log.has(std::string(c.name) + " connecting to master [" + master.address() + "]")) << c.name;
   }
}

// A master name that cannot be resolved (the machine may have no network at all) is logged and
// retried later; the game goes on ticking.
TEST(GameTicks, AFailedMasterLookupIsLoggedAndRetried)
{
   NameToAddressThread::setResolver([](const std::string &, Address &) { return false; });
   GameSettings settings;
   ASSERT_TRUE(settings.parseCmdLineParams({"-master", "IP:master.invalid:25955"}).ok);
   settings.resolveSettings();
   CapturedLog log(LogConnection);
   ServerGame game(Address("IP:127.0.0.1:0"), &settings, true, true);
   game.setReadyToConnectToMaster(true);
   game.idle(10);
   EXPECT_TRUE(game.isMasterLookupRunning());
   for(int i = 0; i < 5000 && game.isMasterLookupRunning(); i++) {
      usleep(1000);
      game.idle(10);
   }
   EXPECT_FALSE(game.isMasterLookupRunning());
   EXPECT_EQ(game.getConnectionToMaster(), nullptr);
   EXPECT_EQ(game.getMasterRetryCountdown(), (U32)Game::MasterRetryDelay);
   EXPECT_TRUE(log.has("Could not resolve master server address [IP:master.invalid:25955]"));
   NameToAddressThread::setResolver(nullptr);
}

// A master that does not answer is tried again and again; the log says once that it failed, not
// at every attempt, and once that it works again when a master answers at that address. The
// game's network interface runs on the game's clock, so the connect retries pass at once.
TEST(GameTicks, AnUnansweredMasterIsLoggedOnceAndItsRecoveryOnce)
{
   auto silent = std::make_unique<LoopbackUdpPort>();
   const std::string address = silent->address();
   GameSettings settings;
   ASSERT_TRUE(settings.parseCmdLineParams({"-master", address}).ok);
   settings.resolveSettings();
   CapturedLog log(LogConnection);
   ServerGame game(Address("IP:127.0.0.1:0"), &settings, true, true);
   U32 now = 1000;
   game.getNetInterface()->setTimeSource([&] { return now; });
   game.setReadyToConnectToMaster(true);
   auto tick = [&] {
      now += 100;
      game.idle(100);
      usleep(500);
   };
   const std::string connecting = "Server connecting to master [" + address + "]";
   const std::string failed = "Server could not connect to master [" + address + "]; still trying";
   for(int i = 0; i < 20000 && log.count(connecting) < 3; i++)
      tick();
   ASSERT_EQ(log.count(connecting), 3) << "three attempts";
   EXPECT_EQ(log.count(failed), 1) << "two of them failed, told once";

   silent.reset();
   TestSupport::Child stub(std::string(PLAXOR_BINARY_DIR) + "/tools/masterstub/plaxor-masterstub",
                           {address, "-seconds", "60"}, "/tmp");
   ASSERT_TRUE(stub.waitUntil([&] { return stub.currentOut().find("\"port\":") != std::string::npos; }, 20));
   const std::string connected = "Server connected to master [" + address + "]";
   auto established = [&] { return game.getConnectionToMaster() && game.getConnectionToMaster()->isEstablished(); };
   for(int i = 0; i < 20000 && !established(); i++)
      tick();
   for(int i = 0; i < 10; i++)
      tick();
   ASSERT_TRUE(established());
   EXPECT_EQ(log.count(connected), 1);
   EXPECT_EQ(log.count(failed), 1);
}
