// A log file started afresh replaces the old file; one appended to keeps it.
#include "net/Log.h"
#include "net/platform/FileSystem.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Wexor;
using TestSupport::readFile;
using TestSupport::TempDir;
using TestSupport::writeFile;

// A log file started afresh replaces the old file instead of writing through what stands there.
TEST(FileLog, FreshLogReplacesTheOldFile)
{
   TempDir dir;
   const std::string target = dir.file("elsewhere.txt");
   const std::string logPath = dir.file("plaxor.log");
   writeFile(target, "keep me\n");
   writeFile(logPath, "the last run's lines\n");

   {
      FileLogConsumer log;
      log.setTypeMask(0);
      ASSERT_TRUE(log.open(logPath.c_str(), "w"));
      logTo(&log, "first line");
   }
   EXPECT_EQ(readFile(target), "keep me\n");
   struct stat st;
   ASSERT_EQ(lstat(logPath.c_str(), &st), 0);
   EXPECT_TRUE(S_ISREG(st.st_mode));
   EXPECT_EQ(readFile(logPath), "first line\n");

   // Appending keeps what is there.
   {
      FileLogConsumer log;
      log.setTypeMask(0);
      ASSERT_TRUE(log.open(logPath.c_str(), "a"));
      logTo(&log, "second line");
   }
   EXPECT_EQ(readFile(logPath), "first line\nsecond line\n");

   // No temporary file is left behind, and a folder that does not exist fails cleanly.
   std::vector<std::string> names;
   ASSERT_TRUE(listFolder(dir.path(), names));
   std::sort(names.begin(), names.end());
   EXPECT_EQ(names, (std::vector<std::string>{"elsewhere.txt", "plaxor.log"}));
   FileLogConsumer missing;
   EXPECT_FALSE(missing.open(dir.file("no/such/plaxor.log").c_str(), "w"));
}
