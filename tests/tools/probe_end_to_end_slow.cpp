// End to end on 127.0.0.1: a dedicated server (its own process) hosting two short fixture levels and
// two plaxor-probe clients. Both join and see each other; the spawns of the first level put the
// second player in the first one's line of fire, so the first one's shots kill him, and both see the
// kill and the score; the game ends, the next level loads and both see it; the shooter, with 30%
// loss and 200 ms lag, runs in agreement with the server once its input has stopped; SIGTERM ends
// the server in order and both probes see the disconnect.
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

std::string probeExecutable()
{
   return builtProgram("tools/probe/plaxor-probe");
}

bool has(const std::string &text, const std::string &line)
{
   return text.find(line + "\n") != std::string::npos;
}

/// The lines in their order, each found after the one before.
bool inOrder(const std::string &text, const std::vector<std::string> &lines)
{
   size_t at = 0;
   for(const std::string &line : lines) {
      at = text.find(line, at);
      if(at == std::string::npos)
         return false;
      at += line.size();
   }
   return true;
}

}  // namespace

TEST(ProbeEndToEnd, TwoProbesPlayThroughALevelChange)
{
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   // 12-second games; the red spawn 306 units to the right of the blue one, in a phaser's reach.
   writeFile(dir.file("levels/a.level"),
             "GameType 0.2 8\nLevelName Shooting Range\nTeam Blue 0 0 1\n"
             "Team Red 1 0 0\nSpawn 0 0 0\nSpawn 1 1.2 0\n");
   writeFile(dir.file("levels/b.level"),
             "GameType 0.2 8\nLevelName Second\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
             "Spawn 0 0 0\nSpawn 1 3 3\n");
   LoopbackUdpPort master;
   Child server(plaxorExecutable(),
                {"-dedicated", "-rootdatadir", dir.path(), "-hostaddr", "IP:127.0.0.1:0", "-master", master.address()},
                dir.path());
   const std::string address = waitForMatch(server, "Server listening on (IP:127\\.0\\.0\\.1:[0-9]+)");
   ASSERT_FALSE(address.empty()) << server.currentOut();
   std::smatch match;

   // The shooter joins first and so plays for the first team; both hold the trigger for the first
   // half of their run (the target's shots fly away from the shooter), which also keeps them from
   // being sent home as idle at the game's end.
   Child bob(probeExecutable(),
             {address, "--name", "Bob", "--fire", "--loss", "0.3", "--lag", "200", "--seconds", "40"}, dir.path());
   ASSERT_TRUE(bob.waitUntil([&] { return has(bob.currentOut(), "level Shooting Range (Vexmatch)"); }))
      << bob.currentOut();
   Child ann(probeExecutable(), {address, "--name", "Ann", "--fire", "--seconds", "40"}, dir.path());

   for(Child *probe : {&bob, &ann})
      EXPECT_TRUE(probe->waitUntil([&] { return has(probe->currentOut(), "message Bob zapped Ann"); }))
         << probe->currentOut();
   for(Child *probe : {&bob, &ann})
      EXPECT_TRUE(probe->waitUntil([&] { return has(probe->currentOut(), "level Second (Vexmatch)"); }))
         << probe->currentOut();
   // Well after the new level began (its ship recharged) and the shooter's input stopped (20 s
   // after its start, about 2.5 s into this level; a loaded machine delays its last correction),
   // stop the server.
   sleep(8);
   server.signal(SIGTERM);
   ChildResult serverResult = server.wait();
   EXPECT_EQ(serverResult.exitCode, 0);
   ChildResult bobResult = bob.wait();
   ChildResult annResult = ann.wait();
   EXPECT_EQ(bobResult.exitCode, 1);  // the server went away before the probes' time was up
   EXPECT_EQ(annResult.exitCode, 1);

   for(const ChildResult *r : {&bobResult, &annResult}) {
      SCOPED_TRACE(r->out);
      EXPECT_TRUE(has(r->out, "joined Bob"));
      EXPECT_TRUE(has(r->out, "joined Ann"));
      EXPECT_TRUE(has(r->out, "team 0 Blue"));
      EXPECT_TRUE(has(r->out, "team 1 Red"));
      EXPECT_TRUE(inOrder(r->out,
                          {"level Shooting Range (Vexmatch)", "message Bob zapped Ann", "team score 0 1", "game over",
                           "level Second (Vexmatch)"}));
      EXPECT_TRUE(has(r->out,
                      "disconnected: Remote server shut down. | Please try a different server, | or host "
                      "a game of your own!"));
      EXPECT_FALSE(has(r->out, "left Ann"));
      EXPECT_FALSE(has(r->out, "left Bob"));
   }
   EXPECT_TRUE(has(bobResult.out, "message You have joined team Blue."));
   EXPECT_TRUE(has(annResult.out, "message You have joined team Red."));
   EXPECT_TRUE(has(annResult.out, "message Bob joined the game."));

   // The lossy shooter: corrections while its state changed, none in the last seconds before the
   // server went away (the ship at rest with full energy, the states in agreement).
   ASSERT_TRUE(std::regex_search(bobResult.out, match,
                                 std::regex("corrections ([0-9]+) \\(([0-9]+) after input stopped; none in the last "
                                            "([0-9]+) ms\\)")))
      << bobResult.out;
   EXPECT_GE(std::stoi(match[3]), 2000) << bobResult.out;
   std::string serverLog = readFile(dir.file("plaxor_server.log"));
   EXPECT_TRUE(std::regex_search(serverLog, std::regex("Bob \\[IP:127\\.0\\.0\\.1:[0-9]+\\] quit \\[")));
}
