// A headless client as a server's administrator: with the admin password it gets the rights and
// kicks another player, who is sent away with the kick's message; a wrong password gives none.
#include "support/ChildProcess.h"
#include "support/RunningServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

bool has(const std::string &text, const std::string &line)
{
   return text.find(line + "\n") != std::string::npos;
}

}  // namespace

TEST(ProbeAdmin, AnAdministratorKicksAPlayer)
{
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   writeFile(dir.file("levels/a.level"), "GameType 10 8\nLevelName Court\nTeam Blue 0 0 1\nSpawn 0 0 0\n");
   auto server = std::make_unique<RunningServer>(
      dir.path(), std::vector<std::string>{"-rootdatadir", dir.path(), "-adminpassword", "s3cret"});
   const std::string address = server->address();
   ASSERT_FALSE(address.empty()) << server->child().currentOut();

   const std::string probe = builtProgram("tools/probe/plaxor-probe");
   Child victim(probe, {address, "--name", "Victim", "--seconds", "20"}, dir.path());
   ASSERT_TRUE(victim.waitUntil([&] { return has(victim.currentOut(), "message You have joined team Blue."); }))
      << victim.currentOut();
   // A wrong password: no rights, so no kick.
   ChildResult pretender = runChild(
      probe, {address, "--name", "Pretender", "--admin", "guess", "--kick", "Victim", "--seconds", "3"}, dir.path());
   EXPECT_FALSE(has(pretender.out, "admin granted")) << pretender.out;
   EXPECT_FALSE(has(pretender.out, "kick sent Victim")) << pretender.out;

   ChildResult admin = runChild(
      probe, {address, "--name", "Boss", "--admin", "s3cret", "--kick", "Victim", "--seconds", "4"}, dir.path());
   ChildResult kicked = victim.wait();
   server.reset();

   EXPECT_TRUE(has(admin.out, "admin granted")) << admin.out;
   EXPECT_TRUE(has(admin.out, "kick sent Victim")) << admin.out;
   EXPECT_TRUE(has(admin.out, "message Victim was kicked from the game by Boss.")) << admin.out;
   EXPECT_EQ(kicked.exitCode, 1) << "sent away before its time: " << kicked.out;
   EXPECT_NE(kicked.out.find("disconnected: You were kicked off the server by an admin."), std::string::npos)
      << kicked.out;
}
