// The game out of the box: scripts/run.sh on a machine without a display (as a child process,
// skipping only its build) starts a dedicated server on the game's own levels, says first where
// clients connect and how to stop it, and then hosts every bundled level in turn while a
// plaxor-probe client stays connected and sees each level's name and game type. A test settings
// file makes the games short: its GlobalLevelScript sets every level's game time.
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include "core/LevelClassRegistry.h"
#include "gametypes/GameType.h"

#include <gtest/gtest.h>

#include <csignal>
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

}  // namespace

TEST(BundledServer, RunScriptHostsEveryLevelInTurnWithAProbeConnected)
{
   TempDir dir;
   mkdir(dir.file("scripts").c_str(), 0755);
   std::string copy = "cp '" + std::string(PLAXOR_SOURCE_DIR) + "'/data/scripts/*.lua '" + dir.file("scripts") + "'";
   ASSERT_EQ(std::system(copy.c_str()), 0);
   // Three-second games: the server runs this generator after each level's own.
   writeFile(dir.file("scripts/short_game.levelgen"), "levelgen:setGameTime(0.05)\n");
   writeFile(dir.file("plaxor.ini"), "[Host]\nGlobalLevelScript=short_game\n");

   LoopbackUdpPort master;
   Child server("/bin/bash",
                {std::string(PLAXOR_SOURCE_DIR) + "/scripts/run.sh", "-inidir", dir.path(), "-logdir", dir.path(),
                 "-scriptsdir", dir.file("scripts"), "-hostaddr", "IP:127.0.0.1:0", "-master", master.address()},
                dir.path(), {"DISPLAY=", "PLAXOR_NO_BUILD=1", "PLAXOR_BUILD_DIR=" + binaryDir()});
   std::smatch match;
   std::string out;
   ASSERT_TRUE(server.waitUntil([&] {
      out = server.currentOut();
      return std::regex_search(out, match, std::regex("Server listening on (IP:127\\.0\\.0\\.1:[0-9]+), hosting "
                                                      "levels from folder ([^\n]*)\n"));
   })) << out;
   const std::string address = match[1];
   EXPECT_EQ(match[2], binaryDir() + "/levels") << "the game's own levels, copied beside the program";

   // Before the program's first line: where clients connect and how to stop the server.
   const size_t welcome = out.find("Welcome to Plaxor!");
   ASSERT_NE(welcome, std::string::npos) << out;
   const std::string preface = out.substr(0, welcome);
   EXPECT_TRUE(contains(preface, "Clients connect to the address of the \"Server listening on\" line below"))
      << preface;
   EXPECT_TRUE(contains(preface, "Stop the server with Ctrl+C, or from another terminal: kill " +
                                    std::to_string(server.pid()) + "\n"))
      << preface;

   ASSERT_TRUE(server.waitUntil([&] { return contains(readFile(dir.file("plaxor_server.log")), "Loading "); }));
   const std::vector<HostedLevel> levels = listedLevels(readFile(dir.file("plaxor_server.log")));
   ASSERT_GE(levels.size(), 9u) << readFile(dir.file("plaxor_server.log"));

   // The probe flies (and so is never idle) for the first half of its run, longer than the test.
   Child probe(builtProgram("tools/probe/plaxor-probe"), {address, "--name", "Watcher", "--fly", "--seconds", "900"}, dir.path());
   ASSERT_TRUE(probe.waitUntil([&] { return contains(probe.currentOut(), "connected "); })) << probe.currentOut();

   const std::string serverLog = dir.file("plaxor_server.log");
   size_t searchFrom = readFile(serverLog).find("Loading " + levels[0].name + " [");
   ASSERT_NE(searchFrom, std::string::npos);
   searchFrom++;
   // Every level after the first, then the first again: the server loads it and the probe sees it.
   for(size_t step = 1; step <= levels.size(); step++) {
      const HostedLevel &level = levels[step % levels.size()];
      SCOPED_TRACE(level.file);
      ASSERT_FALSE(level.gameType.empty());
      const std::string loaded = "Loading " + level.name + " [" + level.file + "]... ";
      size_t at = std::string::npos;
      ASSERT_TRUE(server.waitUntil(
         [&] { return (at = readFile(serverLog).find(loaded, searchFrom)) != std::string::npos; }, 60))
         << readFile(serverLog);
      searchFrom = at + loaded.size();  // levels load in this order, and the first comes round again
      // The probe joins each level afresh (the server welcomes it again) and names it.
      ASSERT_TRUE(probe.waitUntil([&] { return count(probe.currentOut(), "message Welcome to the game!\n") > step; }, 60))
         << probe.currentOut();
      const std::string seen = "level " + level.name + " (" + level.gameType + ")\n";
      EXPECT_TRUE(probe.waitUntil([&] { return contains(probe.currentOut(), seen); }, 10)) << probe.currentOut();
      EXPECT_FALSE(contains(probe.currentOut(), "disconnected")) << probe.currentOut();
   }

   // The server's log holds no error of any level it loaded.
   const std::string hosted = server.currentOut();
   for(const char *mark : {"LEVEL ERROR", "Invalid", "ERROR", "Unknown object type", "Warning:"})
      EXPECT_FALSE(contains(hosted, mark)) << mark << "\n" << hosted;

   server.signal(SIGTERM);
   EXPECT_EQ(server.wait().exitCode, 0);
   EXPECT_TRUE(probe.waitUntil([&] { return contains(probe.currentOut(), "disconnected"); }, 30))
      << probe.currentOut();
}
