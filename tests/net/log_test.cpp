#include "net/Log.h"
#include "net/platform/Platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using namespace Wexor;

namespace {
struct CaptureConsumer : LogConsumer {
   std::string text;
   void output(const char *t) override { text += t; }
};
}  // namespace

TEST(Log, BackslashContinuesTheLine)
{
   CaptureConsumer c;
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
   logMessage(LogError | LogUDP, "both");
   logMessageAll("all");
   logTo(&nothing, "direct %d", 7);
   EXPECT_EQ(errors.text, "both\nall\n");
   EXPECT_EQ(nothing.text, "direct 7\n");
   errors.setTypeEnabled(LogUDP, true);
   logMessage(LogUDP, "udp again");
   EXPECT_EQ(errors.text, "both\nall\nudp again\n");
}

TEST(Log, LongMessageIsWrittenWhole)
{
   CaptureConsumer c;
   std::string big(20000, 'x');
   logMessageAll("%s", big.c_str());
   EXPECT_EQ(c.text, big + "\n");
   c.text.clear();
   logTo(&c, "%s%d", big.c_str(), 7);
   EXPECT_EQ(c.text, big + "7\n");
   logTo(nullptr, "ignored");
}

TEST(Log, FileConsumerWritesLinesAndSurvivesAFullDisk)
{
   FileLogConsumer full;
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
      EXPECT_EQ(LogConsumer::getHead(), &b);
      EXPECT_EQ(b.getNext(), &a);
   }
   EXPECT_EQ(LogConsumer::getHead(), head);
}

TEST(Platform, FormatToBufferTruncatesAndTerminates)
{
   char buf[8];
   int n = formatToBuffer(buf, sizeof(buf), "%s", "a longer text");
   EXPECT_EQ(n, 13);
   EXPECT_STREQ(buf, "a longe");
}

TEST(Platform, HighPrecisionConversion)
{
   HighPrecisionTimerCalibration saved = highPrecisionTimerCalibration();
   highPrecisionTimerCalibration().counterAvailable = false;
   EXPECT_DOUBLE_EQ(getHighPrecisionMilliseconds(1234), 1234.0);
   highPrecisionTimerCalibration() = saved;
   ASSERT_TRUE(saved.counterAvailable);
   EXPECT_DOUBLE_EQ(getHighPrecisionMilliseconds(2000000), 2.0);
   S64 a = getHighPrecisionTimerValue();
   sleepMilliseconds(2);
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
