// Screenshot files without a window: the numbering, the PNG written, and failures that log and
// leave no file behind.
#include "client/gfx/ScreenInfo.h"
#include "client/gfx/Screenshot.h"
#include "net/Log.h"
#include "net/platform/FileSystem.h"
#include "support/ChildProcess.h"
#include "support/PngFile.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using namespace Orv;
using TestSupport::TempDir;

namespace {

class LogLines : public Wexor::LogConsumer {
public:
   void output(const char *text) override { lines += text; }
   std::string lines;
};

std::vector<std::string> folderNames(const std::string &dir)
{
   std::vector<std::string> names;
   Wexor::listFolder(dir, names);
   std::sort(names.begin(), names.end());
   return names;
}

}  // namespace

TEST(Screenshot, TheFirstFreeNumber)
{
   struct Case {
      std::vector<int> present;
      std::string next;
   };
   const Case cases[] = {
      {{}, "screenshot_0.png"},
      {{0, 1, 2, 3, 4}, "screenshot_5.png"},
      {{1}, "screenshot_0.png"},
      {{0, 2}, "screenshot_1.png"},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "screenshot_11.png"},
   };
   for(const Case &k : cases) {
      SCOPED_TRACE(k.next);
      TempDir dir;
      for(int n : k.present)
         TestSupport::writeFile(dir.file("screenshot_" + std::to_string(n) + ".png"), "x");
      EXPECT_EQ(getNextScreenshotPath(dir.path()), dir.file(k.next));
   }
}

TEST(Screenshot, WritesAnRgbPngOfTheWindowTopRowFirst)
{
   const int w = 7, h = 3;
   std::vector<unsigned char> pixels(w * h * 3, 0);
   for(int x = 0; x < w; x++)
      pixels[size_t(x) * 3] = 255;  // the first row red
   std::vector<const unsigned char *> rows;
   for(int y = 0; y < h; y++)
      rows.push_back(&pixels[size_t(y) * w * 3]);
   TempDir dir;
   ASSERT_TRUE(writePngFile(dir.file("a.png"), rows.data(), w, h));
   TestSupport::PngFile png(dir.file("a.png"));
   ASSERT_TRUE(png.ok()) << png.problem();
   EXPECT_EQ(png.width, w);
   EXPECT_EQ(png.height, h);
   EXPECT_EQ(png.bitDepth, 8);
   EXPECT_TRUE(png.rgb);
   EXPECT_FALSE(png.interlaced);
   EXPECT_TRUE(png.isColorAt(3, 0, Colors::red));
   EXPECT_TRUE(png.isColorAt(3, 2, Colors::black));
   EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"a.png"}) << "no temporary file left";

   // Without a window the frame reads black, at the window's size.
   TestSupport::RecordingDrawBackend rec;
   ScreenInfo saved = gScreenInfo;
   gScreenInfo.setWindowSize(40, 30);
   std::string path = saveScreenshot(dir.path());
   gScreenInfo = saved;
   EXPECT_EQ(path, dir.file("screenshot_0.png"));
   TestSupport::PngFile black(path);
   ASSERT_TRUE(black.ok());
   EXPECT_EQ(black.width, 40);
   EXPECT_EQ(black.height, 30);
   EXPECT_TRUE(black.isColorAt(0, 0, Colors::black));
}

TEST(Screenshot, FailuresAreLoggedAndLeaveNoFile)
{
   LogLines log;
   TempDir dir;
   TestSupport::RecordingDrawBackend rec;
   ScreenInfo saved = gScreenInfo;
   gScreenInfo.setWindowSize(16, 16);

   // A folder that cannot be made (a file stands where its parent should be).
   TestSupport::writeFile(dir.file("file"), "x");
   std::string folder = dir.file("file/shots");
   EXPECT_EQ(saveScreenshot(folder), "");
   EXPECT_NE(log.lines.find("Could not create folder " + folder), std::string::npos) << log.lines;
   EXPECT_NE(log.lines.find("Unable to open '" + folder + "/screenshot_0.png' for writing."), std::string::npos)
      << log.lines;
   EXPECT_NE(log.lines.find("Creating screenshot failed!!"), std::string::npos) << log.lines;

   // A folder that exists but takes no files (not even for root: a folder standing at the name).
   log.lines.clear();
   mkdir(dir.file("shots").c_str(), 0755);
   mkdir(dir.file("shots/screenshot_0.png.d").c_str(), 0755);
   const unsigned char pixel[3] = {1, 2, 3};
   const unsigned char *row = pixel;
   EXPECT_FALSE(writePngFile(dir.file("shots/screenshot_0.png.d"), &row, 1, 1));
   EXPECT_NE(log.lines.find("Unable to open '"), std::string::npos) << log.lines;
   EXPECT_EQ(folderNames(dir.file("shots")), std::vector<std::string>{"screenshot_0.png.d"})
      << "no empty or partial file";

   // An image of no size is refused before any file is made.
   log.lines.clear();
   EXPECT_FALSE(writePngFile(dir.file("shots/none.png"), &row, 0, 0));
   EXPECT_NE(log.lines.find("Unable to create PNG container."), std::string::npos) << log.lines;
   EXPECT_EQ(folderNames(dir.file("shots")).size(), 1u);

   // The screenshot goes on into a new folder that can be made.
   EXPECT_EQ(saveScreenshot(dir.file("new/deeper")), dir.file("new/deeper/screenshot_0.png"));
   gScreenInfo = saved;
}
