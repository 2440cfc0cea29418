// The orderly exit of a dedicated server run as a child process: its last log lines.
#include "support/ChildProcess.h"
#include "support/LoopbackUdpPort.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>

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

}  // namespace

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
      return contains(readFile(dir.file("plaxor_server.log")), "Loaded 1 levels:\n\tOne [one.level]\n");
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
