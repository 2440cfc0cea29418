// Two headless clients asking for the same name on a dedicated server (its own process): the
// second one is "Alice.0" on the server, and each client takes only its own record for its own.
#include "support/ChildProcess.h"
#include "support/RunningServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

// True once the text holds the line complete with its newline, so a last line still being written
// does not count. The start is not anchored: the end of a longer line matches too.
bool has(const std::string &text, const std::string &line)
{
   return text.find(line + "\n") != std::string::npos;
}

}  // namespace

TEST(ProbeSameName, TheSecondAliceKnowsHerselfAsAliceDotZero)
{
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   // Two teams, so the clients' join messages differ by team as well as by name.
   writeFile(dir.file("levels/a.level"),
             "GameType 10 8\nLevelName Twins\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 5 5\n");
   auto server = std::make_unique<RunningServer>(dir.path(), std::vector<std::string>{"-rootdatadir", dir.path()});
   const std::string address = server->address();
   ASSERT_FALSE(address.empty()) << server->child().currentOut();

   const std::string probe = builtProgram("tools/probe/plaxor-probe");
   Child first(probe, {address, "--name", "Alice", "--seconds", "6"}, dir.path());
   // The second client starts only after this one is on Blue, which settles who keeps the plain
   // name and who gets the suffix.
   ASSERT_TRUE(first.waitUntil([&] { return has(first.currentOut(), "message You have joined team Blue."); }))
      << first.currentOut();
   Child second(probe, {address, "--name", "Alice", "--seconds", "4"}, dir.path());
   ChildResult secondResult = second.wait();
   ChildResult firstResult = first.wait();
   // Stopped only after both clients have ended: a server that goes away early makes a probe exit
   // with 1, not the 0 expected below.
   server.reset();

   EXPECT_EQ(secondResult.exitCode, 0) << secondResult.out;
   EXPECT_TRUE(has(secondResult.out, "message You have joined team Red.")) << secondResult.out;
   // The first player bears the very name this client asked for, yet must be reported as someone
   // else.
   EXPECT_TRUE(has(secondResult.out, "message Alice joined team Blue.")) << secondResult.out;
   EXPECT_FALSE(has(secondResult.out, "message You have joined team Blue.")) << secondResult.out;
   EXPECT_TRUE(has(firstResult.out, "message Alice.0 joined team Red.")) << firstResult.out;
   EXPECT_TRUE(has(firstResult.out, "message Alice.0 joined the game.")) << firstResult.out;
   EXPECT_FALSE(has(firstResult.out, "message You have joined team Red.")) << firstResult.out;
}
