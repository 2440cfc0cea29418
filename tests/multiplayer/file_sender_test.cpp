// The line-wise file sender of level downloads and the resource transfer: how a file is cut into
// lines, the size limit, which names a peer may give, and the order of lines and end mark.
#include "core/FolderManager.h"
#include "multiplayer/DataSendable.h"
#include "multiplayer/FileSender.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Orv;
using TestSupport::TempDir;

namespace {

/// Records what a sender sends.
class RecordingSendable : public DataSendable {
public:
   void sendDataLine(const std::string &line) override { lines.push_back(line); }
   void sendDataComplete(Wexor::U32 status) override { completes.push_back(status); }
   FileSender &getFileSender() override { return sender; }

   std::vector<std::string> lines;
   std::vector<Wexor::U32> completes;
   FileSender sender;
};

/// A level folder and a robot folder in a temporary folder.
struct Folders {
   TempDir dir;
   FolderManager folders;
   Folders()
   {
      mkdir(dir.file("levels").c_str(), 0755);
      mkdir(dir.file("robots").c_str(), 0755);
      folders.levelDir = dir.file("levels");
      folders.robotDir = dir.file("robots");
   }
   void write(const std::string &name, const std::string &text) { TestSupport::writeFile(dir.file(name), text); }
};

}  // namespace

TEST(FileSender, ResourceTypeWords)
{
   struct Case {
      const char *word;
      ResourceType type;
   } cases[] = {
      {"bot", ResourceType::Robot},         {"BOT", ResourceType::Robot},         {"Level", ResourceType::Level},
      {"LEVELGEN", ResourceType::LevelGen}, {"levelgen", ResourceType::LevelGen}, {"map", ResourceType::Invalid},
      {"", ResourceType::Invalid},          {"levels", ResourceType::Invalid},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.word);
      EXPECT_EQ(resourceTypeFromWord(c.word), c.type);
   }
}

// Pieces of 255 bytes, one line each; a zero byte ends its piece's text; 262,140 bytes is the most
// that is sent and an empty file is refused as if it could not be opened.
TEST(FileSender, FilesAreCutIntoLinesUpToTheLimit)
{
   struct Case {
      size_t size;
      FileSender::Status status;
      size_t lines;
      size_t lastLength;
   } cases[] = {
      {0, FileSender::Status::CannotOpen, 0, 0},      {1, FileSender::Status::Ready, 1, 1},
      {255, FileSender::Status::Ready, 1, 255},       {256, FileSender::Status::Ready, 2, 1},
      {262140, FileSender::Status::Ready, 1028, 255}, {262141, FileSender::Status::TooBig, 0, 0},
      {400000, FileSender::Status::TooBig, 0, 0},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.size);
      Folders f;
      std::string text;
      for(size_t i = 0; i < c.size; i++)
         text += char('a' + i % 26);
      f.write("levels/x.level", text);
      RecordingSendable to;
      EXPECT_EQ(to.sender.initialize(&to, f.folders, "x.level", ResourceType::Level, true), c.status);
      ASSERT_EQ(to.sender.getLines().size(), c.lines);
      EXPECT_EQ(to.sender.isDone(), c.status != FileSender::Status::Ready);
      if(c.lines) {
         EXPECT_EQ(to.sender.getLines().back().size(), c.lastLength);
         std::string joined;
         for(const std::string &line : to.sender.getLines())
            joined += line;
         EXPECT_EQ(joined, text);
      }
   }

   Folders f;
   f.write("levels/zero.level", std::string("ab\0cd", 5) + std::string(300, 'e'));
   RecordingSendable to;
   ASSERT_EQ(to.sender.initialize(&to, f.folders, "zero.level", ResourceType::Level, true), FileSender::Status::Ready);
   ASSERT_EQ(to.sender.getLines().size(), 2u);
   EXPECT_EQ(to.sender.getLines()[0], "ab");
   EXPECT_EQ(to.sender.getLines()[1], std::string(50, 'e'));
}

// A name from a peer must be a bare name in the type's folders; the user's own upload may name any
// path. The error texts name the file.
TEST(FileSender, WhichNamesAreFound)
{
   Folders f;
   f.write("levels/one.level", "GameType\n");
   f.write("robots/bot.bot", "-- robot\n");
   f.write("levels/gen.levelgen", "-- generator\n");
   f.write("outside.level", "GameType\n");
   mkdir(f.dir.file("levels/folder.level").c_str(), 0755);
   struct Case {
      std::string name;
      ResourceType type;
      bool peer;
      FileSender::Status status;
   } cases[] = {
      {"one.level", ResourceType::Level, true, FileSender::Status::Ready},
      {"one", ResourceType::Level, true, FileSender::Status::Ready},
      {"bot.bot", ResourceType::Robot, true, FileSender::Status::Ready},
      {"gen.levelgen", ResourceType::LevelGen, true, FileSender::Status::Ready},
      {"one.level", ResourceType::Robot, true, FileSender::Status::NotFound},
      {"missing.level", ResourceType::Level, true, FileSender::Status::NotFound},
      {"../outside.level", ResourceType::Level, true, FileSender::Status::NotFound},
      {f.dir.file("outside.level"), ResourceType::Level, true, FileSender::Status::NotFound},
      {"", ResourceType::Level, true, FileSender::Status::NotFound},
      {"folder.level", ResourceType::Level, true, FileSender::Status::CannotOpen},
      {f.dir.file("outside.level"), ResourceType::Level, false, FileSender::Status::Ready},
      {"missing.level", ResourceType::Level, false, FileSender::Status::CannotOpen},
      {"x", ResourceType::Invalid, true, FileSender::Status::NotFound},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name + (c.peer ? " from the peer" : " of the user"));
      RecordingSendable to;
      EXPECT_EQ(to.sender.initialize(&to, f.folders, c.name, c.type, c.peer), c.status);
   }
   EXPECT_EQ(FileSender::statusText(FileSender::Status::CannotOpen, "foo.level"), "Could not open file foo.level");
   EXPECT_EQ(FileSender::statusText(FileSender::Status::NotFound, "foo.level"), "Could not find file foo.level");
   EXPECT_EQ(FileSender::statusText(FileSender::Status::TooBig, "foo.level"), "File foo.level is too big to send");
   EXPECT_EQ(FileSender::statusText(FileSender::Status::Ready, "foo.level"), "Unknown problem");
}

// One line a call, then the end mark with status 0 once; a detached sender sends nothing.
TEST(FileSender, LinesThenTheEndMark)
{
   Folders f;
   f.write("levels/x.level", std::string(600, 'q'));
   RecordingSendable to;
   ASSERT_EQ(to.sender.initialize(&to, f.folders, "x.level", ResourceType::Level, true), FileSender::Status::Ready);
   for(int i = 0; i < 3; i++) {
      to.sender.sendNextLine();
      EXPECT_EQ(to.lines.size(), size_t(i + 1));
      EXPECT_TRUE(to.completes.empty());
   }
   to.sender.sendNextLine();
   EXPECT_EQ(to.completes, std::vector<Wexor::U32>{0});
   EXPECT_TRUE(to.sender.isDone());
   to.sender.sendNextLine();
   EXPECT_EQ(to.lines.size(), 3u);
   EXPECT_EQ(to.completes.size(), 1u);

   ASSERT_EQ(to.sender.initialize(&to, f.folders, "x.level", ResourceType::Level, true), FileSender::Status::Ready);
   to.sender.detach();
   to.sender.sendNextLine();
   EXPECT_TRUE(to.sender.isDone());
   EXPECT_EQ(to.lines.size(), 3u);
}
