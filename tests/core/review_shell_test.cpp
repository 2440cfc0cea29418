// The program shell where it meets the client: the error screen of hosting without levels, the
// client's identity nonce; the orderly exit's last log lines; log files started afresh.
#include "core/ClientServices.h"
#include "core/GameMain.h"
#include "core/GameSettings.h"
#include "core/StringUtils.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ServerGame.h"
#include "net/Log.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace Orv;
using TestSupport::Child;
using TestSupport::ChildResult;
using TestSupport::TempDir;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

bool contains(const std::string &text, const std::string &part)
{
   return text.find(part) != std::string::npos;
}

// Takes the place of the client's screens and keeps what they would show. Each error message
// overwrites the one before, while the progress calls are appended, so their number and order can
// be checked too.
struct RecordingServices : ClientServices {
   std::string title;
   std::vector<std::string> lines;
   std::vector<bool> progressShown;
   void showErrorMessage(const std::string &t, const std::vector<std::string> &l) override
   {
      title = t;
      lines = l;
   }
   void setHostingProgressShown(bool shown) override { progressShown.push_back(shown); }
};

}  // namespace

TEST(HostingWithoutLevels, ClientShowsTheErrorScreenAndKeepsRunning)
{
   // An empty level folder is shown as a placeholder, so the last line of the screen is not left
   // blank.
   struct Case {
      std::string levelDir;
      std::string lastLine;
   } cases[] = {
      {"", "<<Unresolvable>>"},
      {"/some/levels", "/some/levels"},
   };
   for(const Case &c : cases) {
      RecordingServices services;
      // Installed before hosting starts, so that the error screen and the progress call land in
      // this object.
      setClientServices(&services);
      GameSettings settings;
      settings.getFolderManager()->levelDir = c.levelDir;
      gClientGame1 = new ClientGame(Address(), &settings);
      // Both globals name the same client. It is therefore deleted once, through one of them, and
      // both are cleared afterwards.
      gClientGame = gClientGame1;

      initHosting(&settings, {}, true, false);

      EXPECT_EQ(gServerGame, nullptr);
      EXPECT_EQ(services.title, "HOUSTON, WE HAVE A PROBLEM");
      const std::vector<std::string> expected = {
         "No levels were loaded.  Cannot host a game.",
         "",
         "Check the LevelDir parameter in your INI file,",
         "or your command-line parameters to make sure",
         "you have correctly specified a folder containing",
         "valid level files.",
         "",
         "Trying to load levels from folder:",
         c.lastLine,
      };
      EXPECT_EQ(services.lines, expected);
      // Comparing the whole vector demands exactly one call, with false; an additional call
      // showing the list would fail here.
      EXPECT_EQ(services.progressShown, std::vector<bool>{false});   // the loading list is hidden

      delete gClientGame1;
      gClientGame1 = gClientGame = nullptr;
      // The recorder is local to this pass of the loop, so it is uninstalled before it goes out of
      // scope; otherwise the installed pointer would dangle.
      setClientServices(nullptr);
   }
}

TEST(ClientStart, GeneratesTheClientIdentityNonce)
{
   GameSettings settings;
   settings.resolveSettings();
   createClientGame(&settings);
   ASSERT_NE(gClientGame1, nullptr);
   const Nonce &id = *gClientGame1->getClientId();
   EXPECT_TRUE(id.valid);
   std::vector<U8> bytes = nonceToByteVector(id);
   // The size has to be settled first: this form of std::equal reads as many bytes from id.data as
   // the vector holds.
   ASSERT_EQ(bytes.size(), 8u);
   EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), id.data));
   delete gClientGame1;
   gClientGame1 = gClientGame = nullptr;

   // A default-constructed nonce converts to no bytes at all, not to eight.
   EXPECT_TRUE(nonceToByteVector(Nonce()).empty());
}

// The orderly exit logs the replication statistics before its farewell (both reach the main log
// when [Diagnostics] LogNetBase is on).
TEST(Shutdown, LogsBitUsageBeforeBye)
{
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   writeFile(dir.file("levels/one.level"), "GameType 8 8\nLevelName One\n");
   writeFile(dir.file("plaxor.ini"), "[Settings]\nVersion=4537\n[Diagnostics]\nLogNetBase=Yes\n");
   Child child(TestSupport::plaxorExecutable(), {"-dedicated", "-rootdatadir", dir.path()}, dir.path());
   // The signal waits until the server log reports the loaded level, so SIGTERM meets a server
   // that has got through loading and not one still starting up.
   ASSERT_TRUE(child.waitUntil([&] {
      return contains(readFile(dir.file("plaxor_server.log")), "Loaded 1 levels:\n\tone.level\n");
   })) << child.currentOut();
   child.signal(SIGTERM);
   ChildResult r = child.wait();
   EXPECT_EQ(r.exitCode, 0);
   std::string log = readFile(dir.file("plaxor.log"));
   std::size_t usage = log.find("Net Class Bit Usage (i.e. how much data did we transmit?):\n");
   std::size_t bye = log.find("Bye!\n");
   // A failed find gives npos, the largest size_t, so without these assertions a missing farewell
   // would pass the order check below.
   ASSERT_NE(usage, std::string::npos) << log;
   ASSERT_NE(bye, std::string::npos) << log;
   EXPECT_LT(usage, bye);
}

// A log file started afresh replaces the old file instead of writing through what stands there.
TEST(FileLog, FreshLogReplacesTheOldFile)
{
   TempDir dir;
   const std::string target = dir.file("elsewhere.txt");
   const std::string logPath = dir.file("plaxor.log");
   writeFile(target, "keep me\n");
   // The log path is a link to the target file, so simply truncating and writing through it would
   // destroy the target's text.
   ASSERT_EQ(symlink(target.c_str(), logPath.c_str()), 0);

   {
      FileLogConsumer log;
      // An empty type mask does not hold back logTo, which names its consumer directly: the line
      // still reaches the file.
      log.setTypeMask(0);
      ASSERT_TRUE(log.open(logPath.c_str(), "w"));
      logTo(&log, "first line");
   }
   // Read only after the consumer's scope has ended, so the log is closed by then.
   EXPECT_EQ(readFile(target), "keep me\n");
   struct stat st;
   // lstat looks at the path itself. stat would follow a surviving link and report the target,
   // which is a regular file as well.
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
   // The empty ending filters nothing by suffix, so a leftover temporary file would appear as a
   // third name; sorting makes the result independent of directory order.
   ASSERT_TRUE(getFilesFromFolder(dir.path(), names, ""));
   std::sort(names.begin(), names.end());
   EXPECT_EQ(names, (std::vector<std::string>{"elsewhere.txt", "plaxor.log"}));
   FileLogConsumer missing;
   EXPECT_FALSE(missing.open(dir.file("no/such/plaxor.log").c_str(), "w"));
}
