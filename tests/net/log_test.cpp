/*
 * Checks the logger by registering capturing consumers, sending messages and comparing the exact
 * text received, then checks a few platform helpers. Consumers sit on a global list that they join
 * when constructed and leave when destroyed, so each test keeps its own in a local scope. A
 * message reaches the consumers whose type mask shares a bit with it, while logTo addresses one
 * consumer directly. Since list, masks and timer calibration are process-wide, tests that change
 * existing entries put them back.
 */
#include "net/Log.h"
#include "net/platform/FileSystem.h"
#include "net/platform/Platform.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

using namespace Wexor;

namespace {
// Construction alone registers it, and until a mask is set it receives the types used here. Text
// is appended, so one string shows both order and line ends.
struct CaptureConsumer : LogConsumer {
   std::string text;
   void output(const char *t) override { text += t; }
};
}  // namespace

TEST(Log, BackslashContinuesTheLine)
{
   CaptureConsumer c;
   // The escaped pair is one backslash at run time. It is dropped along with the newline, so the
   // next message joins the same line.
   logMessage(LogError, "first part\\");
   logMessage(LogError, "second");
   EXPECT_EQ(c.text, "first partsecond\n");
}

TEST(Log, EmptyMessageIsOneNewline)
{
   CaptureConsumer c;
   logMessageAll("%s", "");
   EXPECT_EQ(c.text, "\n");
}

TEST(Log, MaskSelectsConsumers)
{
   CaptureConsumer errors, nothing;
   errors.setTypeMask(LogError);
   nothing.setTypeMask(0);
   logMessage(LogUDP, "udp");
   // One shared bit is enough: LogError matches although LogUDP is masked off.
   logMessage(LogError | LogUDP, "both");
   logMessageAll("all");
   // logTo ignores the mask, so even a consumer with mask 0 gets this line.
   logTo(&nothing, "direct %d", 7);
   EXPECT_EQ(errors.text, "both\nall\n");
   EXPECT_EQ(nothing.text, "direct 7\n");
   errors.setTypeEnabled(LogUDP, true);
   logMessage(LogUDP, "udp again");
   EXPECT_EQ(errors.text, "both\nall\nudp again\n");
}

TEST(Log, MaskedOffMessagesEvaluateNothing)
{
   // Consumers of the program linked into this test (its standard-output log) are silenced for
   // the test's span.
   std::vector<std::pair<LogConsumer *, U32>> others;
   for(LogConsumer *c = LogConsumer::getHead(); c; c = c->getNext())
      others.emplace_back(c, c->getTypeMask());
   for(auto &[consumer, mask] : others)
      consumer->setTypeMask(0);
   // Restoring in a destructor also covers an early exit. The list is declared first and so
   // outlives this reference to it.
   struct Restore {
      std::vector<std::pair<LogConsumer *, U32>> &list;
      ~Restore()
      {
         for(auto &[consumer, mask] : list)
            consumer->setTypeMask(mask);
      }
   } restore{others};

   int evaluated = 0;
   auto argument = [&evaluated] {
      evaluated++;
      return "costly";
   };
   {
      CaptureConsumer errors;
      errors.setTypeMask(LogError);
      EXPECT_TRUE(isLogTypeEnabled(LogError));
      EXPECT_FALSE(isLogTypeEnabled(LogNetConnection));
      // The macro has to test the mask before its arguments are evaluated; a plain function call
      // would already have raised the counter to 1.
      WEXOR_LOG(LogNetConnection, "per datagram %s", argument());
      EXPECT_EQ(evaluated, 0);
      WEXOR_LOG(LogError | LogNetConnection, "taken %s", argument());
      EXPECT_EQ(evaluated, 1);
      EXPECT_EQ(errors.text, "taken costly\n");

      // The union follows masks as they change and consumers as they come and go.
      {
         CaptureConsumer everything;
         EXPECT_TRUE(isLogTypeEnabled(LogNetConnection));
         everything.setTypeEnabled(LogNetConnection, false);
         EXPECT_FALSE(isLogTypeEnabled(LogNetConnection));
         everything.setTypeEnabled(LogNetConnection, true);
         WEXOR_LOG(LogNetConnection, "now %s", argument());
         EXPECT_EQ(evaluated, 2);
         EXPECT_EQ(everything.text, "now costly\n");
      }
      EXPECT_FALSE(isLogTypeEnabled(LogNetConnection));
      // The macro must behave as one statement. If the else bound to a check inside it, the
      // disabled type would run that branch and the counter would be 102 instead of 2.
      if(true)
         WEXOR_LOG(LogNetConnection, "in an if %s", argument());
      else
         evaluated += 100;
      EXPECT_EQ(evaluated, 2);
   }
   EXPECT_FALSE(isLogTypeEnabled(LogError));
}

// A log file never writes through a link or opens a pipe at its name: both are refused with a
// message naming the file, for a fresh log and for one appended to, and left as they were.
TEST(Log, FileConsumerRefusesLinksAndPipes)
{
   TestSupport::TempDir dir;
   const std::string target = dir.file("elsewhere.txt");
   TestSupport::writeFile(target, "keep me\n");
   const std::string link = dir.file("plaxor_server.log");
   ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
   const std::string fifo = dir.file("plaxor.log");
   ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

   for(const char *mode : {"w", "a"}) {
      SCOPED_TRACE(mode);
      FileLogConsumer log;
      // Mask 0 keeps broadcasts away, yet the logTo below still reaches this unopened log, which
      // must tolerate it.
      log.setTypeMask(0);
      std::string error;
      EXPECT_FALSE(log.open(link.c_str(), mode, &error));
      EXPECT_EQ(error, link + " is a symbolic link");
      EXPECT_FALSE(log.isOpen());
      logTo(&log, "never written");
      // An ordinary blocking open for writing waits for a reader, so the refusal has to come first
      // or the test would hang.
      EXPECT_FALSE(log.open(fifo.c_str(), mode, &error));
      EXPECT_EQ(error, fifo + " is not a regular file");
   }
   EXPECT_EQ(TestSupport::readFile(target), "keep me\n");
   EXPECT_EQ(getFileKind(link), FileKind::SymbolicLink);
   EXPECT_EQ(getFileKind(fifo), FileKind::Other);

   // A device given on purpose is written as it stands.
   FileLogConsumer quiet;
   quiet.setTypeMask(LogError);
   EXPECT_TRUE(quiet.open("/dev/null", "a"));
   logMessage(LogError, "into nothing");
}

TEST(Log, LongMessageIsWrittenWhole)
{
   CaptureConsumer c;
   std::string big(20000, 'x');
   logMessageAll("%s", big.c_str());
   EXPECT_EQ(c.text, big + "\n");
   c.text.clear();
   // The trailing 7 would be the first thing lost if the formatted text were cut short.
   logTo(&c, "%s%d", big.c_str(), 7);
   EXPECT_EQ(c.text, big + "7\n");
   logTo(nullptr, "ignored");
}

TEST(Log, FileConsumerWritesLinesAndSurvivesAFullDisk)
{
   FileLogConsumer full;
   // This device opens normally but fails writes with a no-space error.
   if(!full.open("/dev/full", "w"))
      GTEST_SKIP() << "no /dev/full";
   full.setTypeMask(LogError);
   logMessage(LogError, "lost line");   // reported on standard error, never a crash
   logMessage(LogError, "second lost line");
   full.close();
   EXPECT_FALSE(full.isOpen());
   // A device at the name is written as it stands, never replaced by a plain file.
   struct stat st {};
   ASSERT_EQ(stat("/dev/full", &st), 0);
   EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(Log, ConsumersUnlinkOnDestruction)
{
   LogConsumer *head = LogConsumer::getHead();
   {
      CaptureConsumer a;
      CaptureConsumer b;
      // New consumers go to the front of the list.
      EXPECT_EQ(LogConsumer::getHead(), &b);
      EXPECT_EQ(b.getNext(), &a);
   }
   EXPECT_EQ(LogConsumer::getHead(), head);
}

TEST(Platform, FormatToBufferTruncatesAndTerminates)
{
   char buf[8];
   // Eight bytes hold seven characters and the terminator, while the result is the untruncated
   // length, 13.
   int n = formatToBuffer(buf, sizeof(buf), "%s", "a longer text");
   EXPECT_EQ(n, 13);
   EXPECT_STREQ(buf, "a longe");
}

TEST(Platform, HighPrecisionConversion)
{
   HighPrecisionTimerCalibration saved = highPrecisionTimerCalibration();
   highPrecisionTimerCalibration().counterAvailable = false;
   EXPECT_DOUBLE_EQ(getHighPrecisionMilliseconds(1234), 1234.0);
   // Restored before the assertion below, which can leave the test early.
   highPrecisionTimerCalibration() = saved;
   ASSERT_TRUE(saved.counterAvailable);
   EXPECT_DOUBLE_EQ(getHighPrecisionMilliseconds(2000000), 2.0);
   S64 a = getHighPrecisionTimerValue();
   sleepMilliseconds(2);
   // Only a lower bound, with slack under the 2 ms sleep, because a busy machine may sleep longer.
   EXPECT_GE(getHighPrecisionMilliseconds(getHighPrecisionTimerValue() - a), 1.0);
}

TEST(Platform, DateTimeStringShape)
{
   std::string s = getDateTimeString();
   // "2026-12-21 Mon 02:52:42"
   ASSERT_EQ(s.size(), 23u);
   EXPECT_EQ(s[4], '-');
   EXPECT_EQ(s[10], ' ');
   EXPECT_EQ(getTimeString().size(), 5u);
}
