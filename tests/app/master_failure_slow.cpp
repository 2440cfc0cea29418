// A dedicated server (its own process) pointed at a master that never answers: after its
// connect attempt has run out, the log says once that it could not connect and that it keeps
// trying, instead of only announcing every new attempt.
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace TestSupport;

TEST(MasterFailure, AnUnansweredMasterIsLoggedOnce)
{
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   writeFile(dir.file("levels/one.level"), "GameType 8 8\nLevelName One\n");
   LoopbackUdpPort master;   // receives, never answers
   Child server(plaxorExecutable(),
                {"-dedicated", "-rootdatadir", dir.path(), "-hostaddr", "IP:127.0.0.1:0", "-master", master.address()},
                dir.path());
   const std::string failed = "Server could not connect to master [" + master.address() + "]; still trying";
   EXPECT_TRUE(server.waitUntil([&] { return readFile(dir.file("plaxor.log")).find(failed) != std::string::npos; },
                                60))
      << readFile(dir.file("plaxor.log"));
   server.signal(SIGTERM);
   EXPECT_EQ(server.wait().exitCode, 0);
   const std::string log = readFile(dir.file("plaxor.log"));
   size_t count = 0;
   for(size_t at = log.find(failed); at != std::string::npos; at = log.find(failed, at + 1))
      count++;
   EXPECT_EQ(count, 1u);
   EXPECT_NE(log.find("Server connecting to master [" + master.address() + "]"), std::string::npos);
}
