// The game out of the box: scripts/run.sh on a machine without a display (as a child process,
// skipping only its build) starts a dedicated server on the game's own levels, says first where
// clients connect and how to stop it, and hosts the bundled levels in turn while a plaxor-probe
// client stays connected and sees each level's name and game type. A test settings file makes the
// games short: its GlobalLevelScript sets every level's game time.
//
// One test starts the server on the whole folder; one test for each bundled level hosts that
// level and the next one of the folder's order (the last one's next is the first), so that every
// level and every change from one level to the next is played, the tests side by side.
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include "core/LevelClassRegistry.h"
#include "gametypes/GameType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <memory>
#include <regex>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

std::string binaryDir()
{
   if(const char *dir = std::getenv("PLAXOR_BINARY_DIR"))
      return dir;
   return PLAXOR_BINARY_DIR;
}

bool contains(const std::string &text, const std::string &part)
{
   return text.find(part) != std::string::npos;
}

size_t count(const std::string &text, const std::string &part)
{
   size_t n = 0;
   for(size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
      n++;
   return n;
}

/// The level files the game ships, in the order the server hosts a folder (by file name).
std::vector<std::string> bundledLevelFiles()
{
   std::vector<std::string> files;
   if(DIR *dir = opendir((std::string(PLAXOR_SOURCE_DIR) + "/data/levels").c_str())) {
      while(dirent *entry = readdir(dir)) {
         std::string name = entry->d_name;
         if(name.size() > 6 && name.compare(name.size() - 6, 6, ".level") == 0)
            files.push_back(name);
      }
      closedir(dir);
   }
   std::sort(files.begin(), files.end());
   return files;
}

/// The name a game type's keyword stands for, as clients see it.
std::string gameTypeName(const std::string &keyword)
{
   std::unique_ptr<Orv::GameRules> rules(Orv::GameRulesClasses::create(keyword.c_str()));
   auto *gameType = dynamic_cast<Orv::GameType *>(rules.get());
   return gameType ? gameType->getGameTypeName() : "";
}

struct HostedLevel {
   std::string name, file, gameType;
};

/// The levels as the server listed them when it started hosting ("\tNAME [FILE]" lines).
std::vector<HostedLevel> listedLevels(const std::string &log)
{
   std::vector<HostedLevel> levels;
   std::regex line("\n\t([^\n]*) \\[([^\n\\]]*\\.level)\\]");
   for(std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
      HostedLevel level;
      level.name = (*it)[1];
      level.file = (*it)[2];
      std::string text = readFile(std::string(PLAXOR_SOURCE_DIR) + "/data/levels/" + level.file);
      std::smatch keyword;
      if(std::regex_search(text, keyword, std::regex("(^|\n)([A-Za-z]*GameType)[ \n]")))
         level.gameType = gameTypeName(keyword[2]);
      levels.push_back(level);
   }
   return levels;
}

/// scripts/run.sh without a display, with three-second games (the server runs the settings'
/// generator after each level's own), the arguments given added last.
class RunScriptServer {
public:
   explicit RunScriptServer(const std::vector<std::string> &extraArgs = {})
   {
      mkdir(mDir.file("scripts").c_str(), 0755);
      std::string copy =
         "cp '" + std::string(PLAXOR_SOURCE_DIR) + "'/data/scripts/*.lua '" + mDir.file("scripts") + "'";
      EXPECT_EQ(std::system(copy.c_str()), 0);
      writeFile(mDir.file("scripts/short_game.levelgen"), "levelgen:setGameTime(0.05)\n");
      writeFile(mDir.file("plaxor.ini"), "[Host]\nGlobalLevelScript=short_game\n");

      std::vector<std::string> args = {std::string(PLAXOR_SOURCE_DIR) + "/scripts/run.sh",
                                       "-inidir",
                                       mDir.path(),
                                       "-logdir",
                                       mDir.path(),
                                       "-scriptsdir",
                                       mDir.file("scripts"),
                                       "-hostaddr",
                                       "IP:127.0.0.1:0",
                                       "-master",
                                       mMaster.address()};
      args.insert(args.end(), extraArgs.begin(), extraArgs.end());
      mServer = std::make_unique<Child>(
         "/bin/bash", args, mDir.path(),
         std::vector<std::string>{"DISPLAY=", "PLAXOR_NO_BUILD=1", "PLAXOR_BUILD_DIR=" + binaryDir()});
   }

   Child &server() { return *mServer; }
   const TempDir &dir() const { return mDir; }
   std::string log() const { return readFile(mDir.file("plaxor_server.log")); }

   /// Waits for the "Server listening on" line; its address and level folder, or false.
   bool waitUntilListening(std::string &address, std::string &folder)
   {
      std::smatch match;
      bool listening = mServer->waitUntil([&] {
         mOut = mServer->currentOut();
         return std::regex_search(mOut, match,
                                  std::regex("Server listening on (IP:127\\.0\\.0\\.1:[0-9]+), hosting "
                                             "levels from folder ([^\n]*)\n"));
      });
      if(listening) {
         address = match[1];
         folder = match[2];
      }
      return listening;
   }
   /// What the server printed when it last looked.
   const std::string &out() const { return mOut; }

   /// The levels it hosts, once it has listed them.
   std::vector<HostedLevel> waitForLevelList()
   {
      if(!mServer->waitUntil([&] { return contains(log(), "Loading "); }))
         return {};
      return listedLevels(log());
   }

   /// The server's output holds no error of any level it loaded; it ends on SIGTERM with status 0.
   void expectCleanOutputAndEnd()
   {
      const std::string hosted = mServer->currentOut();
      for(const char *mark : {"LEVEL ERROR", "Invalid", "ERROR", "Unknown object type", "Warning:"})
         EXPECT_FALSE(contains(hosted, mark)) << mark << "\n" << hosted;
      mServer->signal(SIGTERM);
      EXPECT_EQ(mServer->wait().exitCode, 0);
   }

private:
   TempDir mDir;
   LoopbackUdpPort mMaster;
   std::unique_ptr<Child> mServer;
   std::string mOut;
};

/// A probe that flies (and so is never idle) for the first half of its run, longer than a test.
std::unique_ptr<Child> flyingProbe(const std::string &address, const TempDir &dir)
{
   return std::make_unique<Child>(builtProgram("tools/probe/plaxor-probe"),
                                  std::vector<std::string>{address, "--name", "Watcher", "--fly", "--seconds", "900"},
                                  dir.path());
}

}  // namespace

// On the whole folder: before the program's first line, where clients connect and how to stop
// the server; then the game's own levels, every one listed in the folder's order; a probe joins
// the first and sees it.
TEST(BundledServer, RunScriptSaysWhereClientsConnectAndHostsEveryBundledLevel)
{
   RunScriptServer run;
   std::string address, folder;
   ASSERT_TRUE(run.waitUntilListening(address, folder)) << run.out();
   EXPECT_EQ(folder, binaryDir() + "/levels") << "the game's own levels, copied beside the program";

   const std::string out = run.out();
   const size_t welcome = out.find("Welcome to Plaxor!");
   ASSERT_NE(welcome, std::string::npos) << out;
   const std::string preface = out.substr(0, welcome);
   EXPECT_TRUE(contains(preface, "Clients connect to the address of the \"Server listening on\" line below"))
      << preface;
   EXPECT_TRUE(contains(preface,
                        "Stop the server with Ctrl+C, or from another terminal: kill " +
                           std::to_string(run.server().pid()) + "\n"))
      << preface;

   const std::vector<HostedLevel> levels = run.waitForLevelList();
   std::vector<std::string> files;
   for(const HostedLevel &level : levels)
      files.push_back(level.file);
   EXPECT_EQ(files, bundledLevelFiles()) << run.log();
   ASSERT_GE(levels.size(), 9u) << run.log();

   std::unique_ptr<Child> probe = flyingProbe(address, run.dir());
   const std::string seen = "level " + levels[0].name + " (" + levels[0].gameType + ")\n";
   EXPECT_TRUE(probe->waitUntil([&] { return contains(probe->currentOut(), seen); })) << probe->currentOut();

   run.expectCleanOutputAndEnd();
   EXPECT_TRUE(probe->waitUntil([&] { return contains(probe->currentOut(), "disconnected"); }, 30))
      << probe->currentOut();
}

class BundledServerLevel : public testing::TestWithParam<std::string> {};

// The level and the next one, then the level again: the server loads each in turn and the probe,
// connected all along, joins each afresh and names it.
TEST_P(BundledServerLevel, HostedInTurnWithTheNextWhileAProbeStaysConnected)
{
   const std::vector<std::string> files = bundledLevelFiles();
   const auto at = std::find(files.begin(), files.end(), GetParam());
   ASSERT_NE(at, files.end());
   const std::string next = std::next(at) == files.end() ? files.front() : *std::next(at);

   RunScriptServer run({"-levels", GetParam(), next});
   std::string address, folder;
   ASSERT_TRUE(run.waitUntilListening(address, folder)) << run.out();
   EXPECT_EQ(folder, binaryDir() + "/levels");
   const std::vector<HostedLevel> levels = run.waitForLevelList();
   ASSERT_EQ(levels.size(), 2u) << run.log();
   EXPECT_EQ(levels[0].file, GetParam());
   EXPECT_EQ(levels[1].file, next);

   std::unique_ptr<Child> probe = flyingProbe(address, run.dir());
   ASSERT_TRUE(probe->waitUntil([&] { return contains(probe->currentOut(), "connected "); })) << probe->currentOut();

   const std::string serverLog = run.dir().file("plaxor_server.log");
   size_t searchFrom = 0;
   for(size_t step = 0; step <= levels.size(); step++) {
      const HostedLevel &level = levels[step % levels.size()];
      SCOPED_TRACE(level.file);
      ASSERT_FALSE(level.gameType.empty());
      const std::string loaded = "Loading " + level.name + " [" + level.file + "]... ";
      size_t found = std::string::npos;
      ASSERT_TRUE(run.server().waitUntil(
         [&] { return (found = readFile(serverLog).find(loaded, searchFrom)) != std::string::npos; }, 60))
         << readFile(serverLog);
      searchFrom = found + loaded.size();  // levels load in this order, and the first comes round again
      ASSERT_TRUE(
         probe->waitUntil([&] { return count(probe->currentOut(), "message Welcome to the game!\n") > step; }, 60))
         << probe->currentOut();
      const std::string seen = "level " + level.name + " (" + level.gameType + ")\n";
      EXPECT_TRUE(probe->waitUntil([&] { return count(probe->currentOut(), seen) > step / levels.size(); }, 10))
         << probe->currentOut();
      EXPECT_FALSE(contains(probe->currentOut(), "disconnected")) << probe->currentOut();
   }

   run.expectCleanOutputAndEnd();
   EXPECT_TRUE(probe->waitUntil([&] { return contains(probe->currentOut(), "disconnected"); }, 30))
      << probe->currentOut();
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, BundledServerLevel, testing::ValuesIn(bundledLevelFiles()),
                         [](const testing::TestParamInfo<std::string> &info) {
                            return info.param.substr(0, info.param.size() - 6);  // the name without ".level"
                         });
