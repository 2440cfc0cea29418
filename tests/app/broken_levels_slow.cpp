// Bad levels never stop a server program: the dedicated server, on the folder of broken levels
// that broken_levels_test.cpp loads in one process, hosts each of them with a probe flying and
// firing in it, and comes round to a sound level and back again. One test for each level of the
// folder, side by side: the server hosts that level and the sound "Good Two" in turn.
#include "app/BrokenLevelFolder.h"

#include "support/LoopbackUdpPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <regex>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

const std::string SoundPartner = "z_good.level";

/// The level files of the broken folder but the sound partner: the fixture folder's and those
/// makeBrokenLevelFolder makes (a folder named like a level among them), by name.
std::vector<std::string> brokenFolderLevels()
{
   std::vector<std::string> files = {"many_words.level", "garbage.level", "a_folder.level"};
   if(DIR *dir = opendir(BrokenLevelFixtures.c_str())) {
      while(dirent *entry = readdir(dir)) {
         std::string name = entry->d_name;
         if(name.size() > 6 && name.compare(name.size() - 6, 6, ".level") == 0 && name != SoundPartner)
            files.push_back(name);
      }
      closedir(dir);
   }
   std::sort(files.begin(), files.end());
   return files;
}

/// The level names the server listed when it started hosting ("\tNAME [FILE]" lines), by file.
std::vector<std::pair<std::string, std::string>> listedLevels(const std::string &log)
{
   std::vector<std::pair<std::string, std::string>> levels;
   std::regex line("\n\t([^\n]*) \\[([^\n\\]]*\\.level)\\]");
   for(std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
      levels.emplace_back((*it)[2], (*it)[1]);
   return levels;
}

}  // namespace

class BrokenLevelProgram : public testing::TestWithParam<std::string> {};

// The real server program on that folder, with short games and a probe flying and firing: it
// hosts the level, then "Good Two", then the level again, and ends in order on SIGTERM. A folder
// named like a level is no level: the server says so and hosts "Good Two" alone.
TEST_P(BrokenLevelProgram, TheServerHostsItAndASoundLevelInTurnWithAPlayer)
{
   const std::string file = GetParam();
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
                 "-logdir", dir.path(), "-hostaddr", "IP:127.0.0.1:0", "-master", master.address(), "-levels", file,
                 SoundPartner},
                dir.path());
   std::smatch match;
   std::string out;
   ASSERT_TRUE(server.waitUntil([&] {
      out = server.currentOut();
      return std::regex_search(out, match, std::regex("Server listening on (IP:127\\.0\\.0\\.1:[0-9]+)"));
   })) << out;
   Child probe(builtProgram("tools/probe/plaxor-probe"),
               {std::string(match[1]), "--name", "Pilot", "--fly", "--fire", "--seconds", "900"}, dir.path());

   const std::string serverLog = dir.file("plaxor_server.log");
   ASSERT_TRUE(server.waitUntil([&] { return readFile(serverLog).find("Loading ") != std::string::npos; }))
      << readFile(serverLog);
   const auto listed = listedLevels(readFile(serverLog));
   std::vector<std::string> names;
   if(file == "a_folder.level") {
      EXPECT_NE(readFile(serverLog).find("Could not load level a_folder.level"), std::string::npos)
         << readFile(serverLog);
      ASSERT_EQ(listed.size(), 1u) << readFile(serverLog);
      names = {"Good Two", "Good Two"};
   }
   else {
      ASSERT_EQ(listed.size(), 2u) << readFile(serverLog);
      EXPECT_EQ(listed[0].first, file);
      EXPECT_EQ(listed[1].first, SoundPartner);
      names = {listed[0].second, "Good Two", listed[0].second};
   }

   size_t from = 0;
   for(const std::string &name : names) {
      SCOPED_TRACE(name);
      const std::string loading = "Loading " + name + " [";
      size_t found = std::string::npos;
      ASSERT_TRUE(
         server.waitUntil([&] { return (found = readFile(serverLog).find(loading, from)) != std::string::npos; }, 150))
         << readFile(serverLog) << "\n-- server --\n"
         << server.currentOut() << "\n-- probe --\n"
         << probe.currentOut();
      from = found + loading.size();
   }
   EXPECT_FALSE(probe.currentOut().find("disconnected") != std::string::npos) << probe.currentOut();

   server.signal(SIGTERM);
   ChildResult ended = server.wait();
   EXPECT_EQ(ended.exitCode, 0) << ended.out;
   if(file == "loops.level") {
      EXPECT_NE(ended.out.find("script stopped: it ran past"), std::string::npos) << ended.out;
   }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, BrokenLevelProgram, testing::ValuesIn(brokenFolderLevels()),
                         [](const testing::TestParamInfo<std::string> &info) {
                            return info.param.substr(0, info.param.size() - 6);  // the name without ".level"
                         });
