// Bad levels never stop a server program: the dedicated server, on the folder of broken levels
// that broken_levels_test.cpp loads in one process, hosts each of them in turn with a probe
// flying and firing in it, and comes round to the sound levels again.
#include "app/BrokenLevelFolder.h"

#include "support/LoopbackUdpPort.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <sys/stat.h>

using namespace TestSupport;

// The real server program on that folder, with short games and a probe flying through every
// level: it hosts them all in turn, twice the sound ones, and ends in order on SIGTERM.
TEST(BrokenLevels, TheServerProgramCyclesThroughThemWithAPlayer)
{
   TempDir dir;
   const std::string levels = makeBrokenLevelFolder(dir);
   mkdir(dir.file("scripts").c_str(), 0755);
   std::string copy = "cp '" + std::string(PLAXOR_SOURCE_DIR) + "'/data/scripts/*.lua '" + dir.file("scripts") + "'";
   ASSERT_EQ(std::system(copy.c_str()), 0);
   writeFile(dir.file("scripts/short_game.levelgen"), "levelgen:setGameTime(0.03)\n");
   writeFile(dir.file("plaxor.ini"), "[Host]\nGlobalLevelScript=short_game\n");

   LoopbackUdpPort master;
   Child server(plaxorExecutable(),
                {"-dedicated", "-leveldir", levels, "-scriptsdir", dir.file("scripts"), "-inidir", dir.path(),
                 "-logdir", dir.path(), "-hostaddr", "IP:127.0.0.1:0", "-master", master.address()},
                dir.path());
   std::smatch match;
   std::string out;
   ASSERT_TRUE(server.waitUntil([&] {
      out = server.currentOut();
      return std::regex_search(out, match, std::regex("Server listening on (IP:127\\.0\\.0\\.1:[0-9]+)"));
   })) << out;
   Child probe(builtProgram("tools/probe/plaxor-probe"),
               {std::string(match[1]), "--name", "Pilot", "--fly", "--fire", "--seconds", "900"}, dir.path());

   // The level list is alphabetical: after the last broken level the sound ones come round again.
   const std::string serverLog = dir.file("plaxor_server.log");
   for(const char *name : {"Truncated", "Good Two", "Good One"}) {
      SCOPED_TRACE(name);
      size_t from = readFile(serverLog).find(std::string("Loading ") + name + " [");
      EXPECT_TRUE(server.waitUntil(
         [&] {
            std::string text = readFile(serverLog);
            return from == std::string::npos ? text.find(std::string("Loading ") + name + " [") != std::string::npos
                                             : text.find(std::string("Loading ") + name + " [", from + 1) !=
                  std::string::npos;
         },
         150))
         << readFile(serverLog) << "\n-- server --\n" << server.currentOut() << "\n-- probe --\n" << probe.currentOut();
   }
   EXPECT_FALSE(probe.currentOut().find("disconnected") != std::string::npos) << probe.currentOut();

   server.signal(SIGTERM);
   ChildResult ended = server.wait();
   EXPECT_EQ(ended.exitCode, 0) << ended.out;
   EXPECT_NE(ended.out.find("script stopped: it ran past"), std::string::npos) << ended.out;
}
