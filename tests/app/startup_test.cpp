// Start-up and shutdown of the real executable as a child process: a dedicated server without
// levels, the orderly end on SIGINT and SIGTERM, the settings upgrades of old files, the logs;
// and the updater launch.
#include "app/GameMain.h"
#include "app/Hosting.h"
#include "app/LogSetup.h"
#include "app/MainLoop.h"
#include "app/Shutdown.h"
#include "app/Updater.h"
#include "core/IniSettings.h"
#include "net/Log.h"
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace Orv;
using namespace Wexor;
using TestSupport::Child;
using TestSupport::ChildResult;
using TestSupport::iniValue;
using TestSupport::LoopbackUdpPort;
using TestSupport::readFile;
using TestSupport::TempDir;
using TestSupport::writeFile;

namespace {

bool contains(const std::string &text, const std::string &part)
{
   return text.find(part) != std::string::npos;
}

mode_t fileMode(const std::string &path)
{
   struct stat st;
   if(stat(path.c_str(), &st) != 0)
      return 0;
   return st.st_mode & 0777;
}

}  // namespace

// The plain command line of an operator, so the server binds the default port 28000: the test
// program holds the ctest resource lock of that port (see the marker line below).
// ctest-resource-lock: plaxor_default_port
TEST(Startup, DedicatedServerWithoutLevels)
{
   TempDir dir;
   ChildResult r =
      TestSupport::runChild(TestSupport::plaxorExecutable(), {"-dedicated", "-rootdatadir", dir.path()}, dir.path());
   EXPECT_EQ(r.exitCode, 1) << "nothing to host is a failure";
   EXPECT_TRUE(contains(r.out, "Welcome to Plaxor!\n"));
   EXPECT_TRUE(contains(r.out, "No levels found in folder .  Cannot host a game.\n")) << r.out;

   std::string mainLog = readFile(dir.file("plaxor.log"));
   std::string serverLog = readFile(dir.file("plaxor_server.log"));
   EXPECT_EQ(mainLog.rfind("------ Plaxor Log File ------\n", 0), 0u) << mainLog;
   EXPECT_TRUE(contains(mainLog, "No levels found in folder .  Cannot host a game.\n"));
   EXPECT_FALSE(contains(serverLog, "Plaxor Log File"));
   EXPECT_TRUE(contains(serverLog, "----------\nPlaxor server started ["));
   EXPECT_TRUE(contains(serverLog, "hostname=[Plaxor host], hostdescr=[]\n"));
   EXPECT_TRUE(contains(serverLog, "Loaded 0 levels:\n"));
   EXPECT_TRUE(contains(serverLog, "No levels found in folder .  Cannot host a game.\n"));

   std::string ini = readFile(dir.file("plaxor.ini"));
   EXPECT_EQ(iniValue(ini, "Version"), "4537");
   EXPECT_EQ(fileMode(dir.file("plaxor.ini")), 0600u);

   // The server log is appended to, the main log started afresh.
   ChildResult again =
      TestSupport::runChild(TestSupport::plaxorExecutable(), {"-dedicated", "-rootdatadir", dir.path()}, dir.path());
   EXPECT_EQ(again.exitCode, 1);
   std::string serverLog2 = readFile(dir.file("plaxor_server.log"));
   EXPECT_EQ(serverLog2.rfind(serverLog, 0), 0u);
   EXPECT_GT(serverLog2.size(), serverLog.size());
   // The main log holds this run only.
   EXPECT_EQ(readFile(dir.file("plaxor.log")), mainLog);
}

TEST(Startup, FoldersFromTheCommandLine)
{
   TempDir dir;
   mkdir(dir.file("ini").c_str(), 0755);
   mkdir(dir.file("logs").c_str(), 0755);
   // An empty level folder in the working folder: without it the program would find the game's
   // own levels beside it and host them.
   mkdir(dir.file("levels").c_str(), 0755);
   ChildResult r = TestSupport::runChild(
      TestSupport::plaxorExecutable(),
      {"-dedicated", "-inidir", dir.file("ini"), "-logdir", dir.file("logs") + "/", "-hostaddr", "IP:127.0.0.1:0"},
      dir.path());
   EXPECT_EQ(r.exitCode, 1) << "no level to host";
   EXPECT_FALSE(readFile(dir.file("ini/plaxor.ini")).empty());
   EXPECT_FALSE(readFile(dir.file("logs/plaxor.log")).empty());
   EXPECT_FALSE(readFile(dir.file("logs/plaxor_server.log")).empty());
}

TEST(Startup, DedicatedServerEndsInOrderOnSignals)
{
   for(int sig : {SIGTERM, SIGINT}) {
      TempDir dir;
      mkdir(dir.file("levels").c_str(), 0755);
      writeFile(dir.file("levels/one.level"), "GameType 8 8\nLevelName One\n");
      LoopbackUdpPort master;
      Child child(
         TestSupport::plaxorExecutable(),
         {"-dedicated", "-rootdatadir", dir.path(), "-hostaddr", "IP:127.0.0.1:0", "-master", master.address()},
         dir.path());
      // The main loop has read the level's header and started hosting once the level list is logged.
      ASSERT_TRUE(child.waitUntil([&] {
         return contains(readFile(dir.file("plaxor_server.log")), "Loaded 1 levels:\n\tOne [one.level]\n");
      })) << child.currentOut();
      std::string iniBefore = readFile(dir.file("plaxor.ini"));
      // The settings written at exit carry a change made while running: none here, so the file is
      // rewritten in place; remove it to see that it is written again.
      unlink(dir.file("plaxor.ini").c_str());
      child.signal(sig);
      ChildResult r = child.wait();
      EXPECT_EQ(r.exitCode, 0) << "signal " << sig;
      EXPECT_EQ(r.signal, 0);
      EXPECT_TRUE(contains(r.out, "Bye!\n")) << r.out;
      EXPECT_TRUE(contains(readFile(dir.file("plaxor.log")), "Bye!\n"));
      std::string iniAfter = readFile(dir.file("plaxor.ini"));
      EXPECT_EQ(iniValue(iniAfter, "Version"), "4537");
      EXPECT_EQ(iniValue(iniAfter, "LevelDir"), dir.file("levels"));
      EXPECT_FALSE(iniBefore.empty());
   }
}

TEST(Startup, OldSettingsAreUpgradedBeforeAOneShotCommandExits)
{
   struct Case {
      std::string version;
      std::string maxBots;
      std::string expectedBots;
      bool masterReset;
   } cases[] = {
      {"1000", "127", "10", true},
      {"1000", "50", "50", true},
      {"3000", "127", "127", true},
      {"4000", "127", "127", false},
   };
   for(const Case &c : cases)
      for(const char *command : {"-rules", "-help"}) {
         TempDir dir;
         writeFile(dir.file("plaxor.ini"),
                   "[Settings]\nVersion=" + c.version +
                      "\nMasterServerAddressList=IP:10.0.0.1:1\n[Host]\nMaxBots=" + c.maxBots + "\n");
         ChildResult r =
            TestSupport::runChild(TestSupport::plaxorExecutable(), {command, "-rootdatadir", dir.path()}, dir.path());
         EXPECT_EQ(r.exitCode, 0);
         std::string ini = readFile(dir.file("plaxor.ini"));
         std::string label = std::string(command) + " version " + c.version;
         EXPECT_EQ(iniValue(ini, "Version"), "4537") << label;
         EXPECT_EQ(iniValue(ini, "MaxBots"), c.expectedBots) << label;
         if(c.masterReset) {
            EXPECT_EQ(iniValue(ini, "MasterServerAddressList"), DEFAULT_MASTER_SERVER_ADDRESS_LIST) << label;
            EXPECT_EQ(iniValue(ini, "Plugin1"), "Ctrl+;|draw_arcs.lua|Make curves!") << label;
         }
         else {
            EXPECT_EQ(iniValue(ini, "MasterServerAddressList"), "IP:10.0.0.1:1") << label;
            EXPECT_EQ(iniValue(ini, "Plugin1"), "<missing>") << label;
         }
      }
}

// The main log's switches: each clears or sets its own type; types without a switch stay on.
TEST(Startup, MainLogSwitches)
{
   IniSettings ini;
   U32 mask = computeMainLogMask(ini);
   // Defaults: the network switches and the Lua-lifecycle and server switches are off.
   for(U32 off : {LogConnectionProtocol, LogNetConnection, LogEventConnection, LogGhostConnection, LogNetInterface,
                  LogPlatform, LogNetBase, LogUDP, LogLuaObjectLifecycle, ServerFilter})
      EXPECT_FALSE(mask & off) << off;
   for(U32 on : {LogFatalError, LogError, LogWarning, LogConnection, LogLevelLoaded, LogLevelError,
                 LogConfigurationError, LuaLevelGenerator, LuaBotMessage, StatisticsFilter, LuaScriptError})
      EXPECT_TRUE(mask & on) << on;
   ini.logUdp = true;
   ini.logError = false;
   ini.serverFilter = true;
   mask = computeMainLogMask(ini);
   EXPECT_TRUE(mask & LogUDP);
   EXPECT_FALSE(mask & LogError);
   EXPECT_TRUE(mask & ServerFilter);
   EXPECT_TRUE(mask & 0x80000000u);  // bits without a switch stay set
}

namespace {

struct ConsoleRecorder {
   std::string text;
};

}  // namespace

// Which lines reach standard output, the console, the server log and the main log once the logs
// are set up, and the main log's switches applied afterwards.
TEST(Startup, EachLogGetsItsKindsOfLines)
{
   TempDir dir;
   ConsoleRecorder console;
   gConsoleLog.setPrinter([&console](const std::string &line) { console.text += line; });
   setupLogging(dir.path());
   struct Row {
      U32 type;
      const char *text;
      bool toStdout, toConsole, toServerLog;
   } rows[] = {
      {LogFatalError, "fatal line", true, true, true},
      {LogError, "error line", true, true, true},
      {LogWarning, "warning line", true, true, true},
      {LogConnection, "connection line", true, false, false},
      {LogConfigurationError, "configuration line", true, true, true},
      {LogLevelError, "level error line", true, true, true},
      {LuaLevelGenerator, "levelgen line", true, true, false},
      {LuaBotMessage, "robot line", true, true, false},
      {LuaScriptError, "script error line", false, true, false},
      {ServerFilter, "server line", false, false, true},
      {StatisticsFilter, "statistics line", false, false, true},
      {LogNetInterface, "interface line", false, false, false},
   };
   testing::internal::CaptureStdout();
   for(const Row &row : rows)
      logMessage(row.type, "%s", row.text);
   std::string out = testing::internal::GetCapturedStdout();

   IniSettings ini;  // default switches: the interface's lines leave the main log
   applyLogSettings(ini);
   logMessage(LogNetInterface, "%s", "interface line after the switches");
   gMainLog.close();
   gServerLog.close();
   gConsoleLog.setTypeMask(0);
   gConsoleLog.setPrinter(nullptr);

   std::string mainLog = readFile(dir.file("plaxor.log"));
   std::string serverLog = readFile(dir.file("plaxor_server.log"));
   for(const Row &row : rows) {
      SCOPED_TRACE(row.text);
      std::string line = std::string(row.text) + "\n";
      EXPECT_EQ(out.find(line) != std::string::npos, row.toStdout);
      EXPECT_EQ(console.text.find(line) != std::string::npos, row.toConsole);
      EXPECT_EQ(serverLog.find(line) != std::string::npos, row.toServerLog);
      EXPECT_NE(mainLog.find(line), std::string::npos);  // every kind until the switches apply
   }
   EXPECT_EQ(mainLog.find("interface line after the switches"), std::string::npos);
}

// The updater: updater/pxup beside the executable (this test program), started without a shell.
TEST(Updater, StartsBesideTheExecutableWithTheBuildNumber)
{
   char self[PATH_MAX];
   ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
   ASSERT_GT(n, 0);
   self[n] = '\0';
   std::string exeDir = std::string(self).substr(0, std::string(self).rfind('/') + 1);
   std::string updaterDir = exeDir + "updater";
   std::string updater = updaterDir + "/pxup";
   TempDir out;

   struct Capture : Wexor::LogConsumer {
      std::string text;
      void output(const char *t) override { text += t; }
   } capture;

   // Missing: logged, and play goes on.
   if(access(updater.c_str(), F_OK) != 0) {
      EXPECT_FALSE(launchUpdater("ignored", false));
      EXPECT_TRUE(contains(capture.text,
                           "Could not launch updater, returned error: The specified file was not found (tried " +
                              updater + ")."))
         << capture.text;
   }

   mkdir(updaterDir.c_str(), 0755);
   std::string record = out.file("args");
   // Arguments with a blank or a quote would show if a shell got between: it must not.
   writeFile(updater, "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$#\" \"$1\" \"$(pwd)\" >> '" + record + "'\n");
   chmod(updater.c_str(), 0755);

   for(bool force : {false, true}) {
      unlink(record.c_str());
      EXPECT_TRUE(launchUpdater("ignored", force));
      for(int i = 0; i < 3000 && readFile(record).empty(); i++)
         usleep(10000);
      std::string expectedDir = updaterDir;
      char real[PATH_MAX];
      if(realpath(updaterDir.c_str(), real))
         expectedDir = real;
      EXPECT_EQ(readFile(record), std::string("1|") + (force ? "0" : "4537") + "|" + expectedDir + "\n");
   }

   // Present but not executable: refused and logged.
   chmod(updater.c_str(), 0644);
   capture.text.clear();
   EXPECT_FALSE(launchUpdater("ignored", false));
   EXPECT_TRUE(contains(capture.text, "Could not launch updater, returned error: ")) << capture.text;

   unlink(updater.c_str());
   rmdir(updaterDir.c_str());
}
