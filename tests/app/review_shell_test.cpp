// The program shell where it meets the client: the error screen of hosting without levels, the
// client's identity nonce; the orderly exit's last log lines; log files started afresh; the ticks
// of the server and client games (delete list, master connect cycle).
#include "app/GameMain.h"
#include "app/Hosting.h"
#include "app/LogSetup.h"
#include "app/MainLoop.h"
#include "app/Shutdown.h"
#include "app/Updater.h"
#include "core/ClientServices.h"
#include "core/GameSettings.h"
#include "core/GameTestObjects.h"
#include "core/StringUtils.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ServerGame.h"
#include "net/Log.h"
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Orv;
using namespace Wexor;
using TestSupport::Child;
using TestSupport::ChildResult;
using TestSupport::LoopbackUdpPort;
using TestSupport::readFile;
using TestSupport::TempDir;
using TestSupport::writeFile;

namespace {

bool contains(const std::string &text, const std::string &part)
{
   return text.find(part) != std::string::npos;
}

struct RecordingServices : ClientServices {
   std::string title;
   std::vector<std::string> lines;
   std::vector<bool> progressShown;
   void showErrorMessage(const std::string &t, const std::vector<std::string> &l) override
   {
      title = t;
      lines = l;
   }
   void setHostingProgressShown(bool shown) override { progressShown.push_back(shown); }
};

}  // namespace

TEST(HostingWithoutLevels, ClientShowsTheErrorScreenAndKeepsRunning)
{
   struct Case {
      std::string levelDir;
      std::string lastLine;
   } cases[] = {
      {"", "<<Unresolvable>>"},
      {"/some/levels", "/some/levels"},
   };
   for(const Case &c : cases) {
      RecordingServices services;
      setClientServices(&services);
      GameSettings settings;
      // A port of its own: the default port belongs to the tests of the plain command line.
      ASSERT_TRUE(settings.parseCmdLineParams({"-hostaddr", "IP:127.0.0.1:0"}).ok);
      settings.getFolderManager()->levelDir = c.levelDir;
      gClientGame1 = new ClientGame(Address(), &settings);
      gClientGame = gClientGame1;

      initHosting(&settings, {}, true, false);

      EXPECT_EQ(gServerGame, nullptr);
      EXPECT_EQ(services.title, "HOUSTON, WE HAVE A PROBLEM");
      const std::vector<std::string> expected = {
         "No levels were loaded.  Cannot host a game.",
         "",
         "Check the LevelDir parameter in your INI file,",
         "or your command-line parameters to make sure",
         "you have correctly specified a folder containing",
         "valid level files.",
         "",
         "Trying to load levels from folder:",
         c.lastLine,
      };
      EXPECT_EQ(services.lines, expected);
      EXPECT_EQ(services.progressShown, std::vector<bool>{false});  // the loading list is hidden

      delete gClientGame1;
      gClientGame1 = gClientGame = nullptr;
      setClientServices(nullptr);
   }
}

TEST(ClientStart, GeneratesTheClientIdentityNonce)
{
   GameSettings settings;
   settings.resolveSettings();
   createClientGame(&settings);
   ASSERT_NE(gClientGame1, nullptr);
   const Nonce &id = *gClientGame1->getClientId();
   EXPECT_TRUE(id.valid);
   std::vector<U8> bytes = nonceToByteVector(id);
   ASSERT_EQ(bytes.size(), 8u);
   EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), id.data));
   delete gClientGame1;
   gClientGame1 = gClientGame = nullptr;

   EXPECT_TRUE(nonceToByteVector(Nonce()).empty());
}

// The orderly exit logs the replication statistics before its farewell (both reach the main log
// when [Diagnostics] LogNetBase is on).
TEST(Shutdown, LogsBitUsageBeforeBye)
{
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   writeFile(dir.file("levels/one.level"), "GameType 8 8\nLevelName One\n");
   writeFile(dir.file("plaxor.ini"), "[Settings]\nVersion=4537\n[Diagnostics]\nLogNetBase=Yes\n");
   LoopbackUdpPort master;
   Child child(TestSupport::plaxorExecutable(),
               {"-dedicated", "-rootdatadir", dir.path(), "-hostaddr", "IP:127.0.0.1:0", "-master", master.address()},
               dir.path());
   ASSERT_TRUE(child.waitUntil([&] {
      return contains(readFile(dir.file("plaxor_server.log")), "Loaded 1 levels:\n\tone.level\n");
   })) << child.currentOut();
   child.signal(SIGTERM);
   ChildResult r = child.wait();
   EXPECT_EQ(r.exitCode, 0);
   std::string log = readFile(dir.file("plaxor.log"));
   std::size_t usage = log.find("Net Class Bit Usage (i.e. how much data did we transmit?):\n");
   std::size_t bye = log.find("Bye!\n");
   ASSERT_NE(usage, std::string::npos) << log;
   ASSERT_NE(bye, std::string::npos) << log;
   EXPECT_LT(usage, bye);
}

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

// A log file started afresh replaces the old file instead of writing through what stands there.
TEST(FileLog, FreshLogReplacesTheOldFile)
{
   TempDir dir;
   const std::string target = dir.file("elsewhere.txt");
   const std::string logPath = dir.file("plaxor.log");
   writeFile(target, "keep me\n");
   writeFile(logPath, "the last run's lines\n");

   {
      FileLogConsumer log;
      log.setTypeMask(0);
      ASSERT_TRUE(log.open(logPath.c_str(), "w"));
      logTo(&log, "first line");
   }
   EXPECT_EQ(readFile(target), "keep me\n");
   struct stat st;
   ASSERT_EQ(lstat(logPath.c_str(), &st), 0);
   EXPECT_TRUE(S_ISREG(st.st_mode));
   EXPECT_EQ(readFile(logPath), "first line\n");

   // Appending keeps what is there.
   {
      FileLogConsumer log;
      log.setTypeMask(0);
      ASSERT_TRUE(log.open(logPath.c_str(), "a"));
      logTo(&log, "second line");
   }
   EXPECT_EQ(readFile(logPath), "first line\nsecond line\n");

   // No temporary file is left behind, and a folder that does not exist fails cleanly.
   std::vector<std::string> names;
   ASSERT_TRUE(getFilesFromFolder(dir.path(), names, ""));
   std::sort(names.begin(), names.end());
   EXPECT_EQ(names, (std::vector<std::string>{"elsewhere.txt", "plaxor.log"}));
   FileLogConsumer missing;
   EXPECT_FALSE(missing.open(dir.file("no/such/plaxor.log").c_str(), "w"));
}
