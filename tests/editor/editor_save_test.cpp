// Saving from the editor to real files in a temporary level folder: the file order, level text
// written as it stands (percent signs, lines longer than any write buffer), the saved marker,
// the silent autosave and the test file, and failed saves (no file can be made in the folder,
// the disk full in the middle of the text, a folder at the level's name, a read-only folder):
// the old file stays whole, no temporary file is left, the "*" stays and the failure is told.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "client/screen/ErrorMessageUserInterface.h"
#include "client/screen/UIManager.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "core/StringUtils.h"
#include "editor/EditorDocument.h"
#include "editor/EditorSave.h"
#include "net/platform/FileSystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Orv;
using namespace TestSupport;

namespace {

std::string contentsOf(const std::string &path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream text;
   text << in.rdbuf();
   return text.str();
}

std::vector<std::string> linesOf(const std::string &text)
{
   std::vector<std::string> lines;
   std::istringstream in(text);
   for(std::string line; std::getline(in, line);)
      lines.push_back(line);
   return lines;
}

const char *const Castle = "GameType 10 8\n"
                           "LevelName Castle\n"
                           "Team Red 1 0 0\n"
                           "FlagItem 0 5 5\n"
                           "BarrierMaker 40 0 0 4 0\n"
                           "Spawn 0 1 1\n"
                           "PolyWall 10 10 12 10 12 12\n";

class EditorSaveTest : public ::testing::Test {
protected:
   EditorSaveTest() : client("Editor")
   {
      client.settings.getFolderManager()->levelDir = dir.path();
      document = std::make_unique<EditorDocument>(client.game.get());
   }
   ~EditorSaveTest() override
   {
      document.reset();
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
   }

   void open(const std::string &text, const std::string &name = "castle")
   {
      std::ofstream(dir.file(name + ".level"), std::ios::binary) << text;
      document->setLevelFileName(name);
      ASSERT_TRUE(document->loadLevel(800));
   }
   /// An undoable change: the first object moved by one unit.
   void edit()
   {
      document->pushUndoSnapshot();
      document->getObjects().front()->offset(Point(1, 0));
      document->onDatabaseChanged(document->getLevelDatabase());
   }
   std::vector<std::string> folder()
   {
      std::vector<std::string> names;
      Wexor::listFolder(dir.path(), names);
      std::sort(names.begin(), names.end());
      return names;
   }

   TempDir dir;
   TestClient client;
   std::unique_ptr<EditorDocument> document;
};

/// Sets a resource limit for its lifetime.
class Limit {
public:
   Limit(int resource, rlim_t value) : mResource(resource)
   {
      getrlimit(resource, &mOld);
      rlimit lowered = mOld;
      lowered.rlim_cur = value;
      setrlimit(resource, &lowered);
   }
   ~Limit() { setrlimit(mResource, &mOld); }

private:
   int mResource;
   rlimit mOld{};
};

}  // namespace

TEST_F(EditorSaveTest, CtrlSWritesHeaderRobotsWallsThenTheRestAndClearsTheStar)
{
   open(Castle);
   document->getRobotLines().push_back("Robot 0 s_bot");
   edit();
   ASSERT_TRUE(document->needToSave());

   EditorSave::Outcome outcome = EditorSave::saveLevel(*document, true, true, false);
   EXPECT_TRUE(outcome.saved);
   EXPECT_EQ(outcome.message, "Saved castle.level");
   EXPECT_TRUE(outcome.success);
   EXPECT_FALSE(document->needToSave());

   std::string saved = contentsOf(dir.file("castle.level"));
   EXPECT_EQ(saved, document->levelText());
   std::string header = client.game->toLevelCode();
   ASSERT_EQ(saved.compare(0, header.size(), header), 0);
   std::vector<std::string> body = linesOf(saved.substr(header.size()));
   ASSERT_EQ(body.size(), 5u);
   EXPECT_EQ(body[0], "Robot 0 s_bot");
   // Both walls in drawing order, then the flag and the spawn, though the file had them mixed.
   EXPECT_EQ(body[1].rfind("BarrierMaker ", 0), 0u) << body[1];
   EXPECT_EQ(body[2].rfind("PolyWall ", 0), 0u) << body[2];
   EXPECT_EQ(body[3].rfind("FlagItem ", 0), 0u) << body[3];
   EXPECT_EQ(body[4].rfind("Spawn ", 0), 0u) << body[4];
   EXPECT_EQ(folder(), (std::vector<std::string>{"auto.save", "castle.level"}));

   // What was saved opens again as the same level.
   ASSERT_TRUE(document->loadLevel(800));
   EXPECT_EQ(document->levelText(), saved);
}

TEST_F(EditorSaveTest, LevelTextIsWrittenAsItStandsHoweverLong)
{
   // Percent signs would be conversions to a printf-style writer, and a robot line of 3000
   // characters (in words a level line holds: at most 128, of at most 99 characters) is longer
   // than one write of the old writer.
   std::string robot = "Robot 0 s_bot";
   for(int i = 0; robot.size() < 3000; i++)
      robot += " " + std::string(80, char('a' + i % 26)) + "%s%n%%d" + std::to_string(i);
   open(std::string("GameType 10 8\nLevelName \"100% %s %n\"\nLevelDescription \"%x%x%x%n\"\n"
                    "LevelCredits \"50%% %\"\nTeam \"%s team\" 1 0 0\nSpawn 0 1 1\n") +
        robot + "\n");
   ASSERT_EQ(document->getRobotLines().size(), 1u);
   edit();

   ASSERT_TRUE(EditorSave::saveLevel(*document, true, true, false).saved);
   std::string saved = contentsOf(dir.file("castle.level"));
   EXPECT_EQ(saved, document->levelText());
   for(const char *text : {"\"100% %s %n\"", "%x%x%x%n", "\"50%% %\"", "\"%s team\""})
      EXPECT_NE(saved.find(text), std::string::npos) << text;
   EXPECT_NE(saved.find("\n" + document->getRobotLines()[0] + "\n"), std::string::npos);

   ASSERT_TRUE(document->loadLevel(800));
   ASSERT_EQ(document->getRobotLines().size(), 1u);
   EXPECT_EQ(document->getRobotLines()[0].size(), robot.size());
   EXPECT_EQ(document->levelText(), saved);
}

TEST_F(EditorSaveTest, AutosaveAndTheTestFileLeaveTheLevelUnsaved)
{
   open(Castle);
   edit();
   std::string original = Castle;

   EditorSave::Outcome autosave = EditorSave::saveLevel(*document, false, false, true);
   EXPECT_TRUE(autosave.saved);
   EXPECT_TRUE(autosave.message.empty());
   EXPECT_TRUE(document->needToSave());
   EXPECT_EQ(contentsOf(dir.file("auto.save")), document->levelText());

   EditorSave::Outcome test = EditorSave::saveTestLevel(*document);
   EXPECT_TRUE(test.saved);
   EXPECT_TRUE(test.message.empty());
   EXPECT_TRUE(document->needToSave());
   EXPECT_EQ(contentsOf(dir.file("editor.tmp")), document->levelText());
   EXPECT_EQ(contentsOf(dir.file("castle.level")), original);
   EXPECT_EQ(document->getLevelFileName(), "castle.level");
}

TEST_F(EditorSaveTest, AnEmptyNameShowsTheInvalidNameBoxAndWritesNothing)
{
   open(Castle);
   edit();
   document->setLevelFileName("");
   UIManager manager(&client.settings, client.game.get());
   std::vector<std::string> before = folder();

   EditorSave::Outcome outcome = EditorSave::saveLevel(*document, false, false, false, &manager);
   EXPECT_FALSE(outcome.saved);
   EXPECT_TRUE(outcome.message.empty());
   EXPECT_TRUE(document->needToSave());
   EXPECT_EQ(folder(), before);
   auto *box = dynamic_cast<ErrorMessageUserInterface *>(UserInterface::current);
   ASSERT_NE(box, nullptr);
   EXPECT_EQ(box->getTitle(), "INVALID FILE NAME");
   EXPECT_EQ(box->getMessage(1), "The level file name is invalid or empty.  The level cannot be saved.");
   EXPECT_EQ(box->getMessage(3), "Game Parameters menu, which you can access by pressing [F3].");
}

TEST_F(EditorSaveTest, AFailedSaveKeepsTheOldFileAndTheStar)
{
   // Each case makes the save fail its own way: a resource limit held during the save, or a
   // change to the folder before it.
   struct Case {
      const char *name;
      const char *message;
      int resource;  ///< -1: no limit
      rlim_t value;
      std::function<void()> prepare;
   };
   // The lowest free descriptor: with the descriptor limit there, no file can be opened.
   int lowest = ::open("/dev/null", O_RDONLY);
   ::close(lowest);
   signal(SIGXFSZ, SIG_IGN);  // past the file-size limit a write fails instead of ending the test

   const Case cases[] = {
      {"no descriptor left to open a file", "Error Saving: Could not open file for writing", RLIMIT_NOFILE,
       rlim_t(lowest), nullptr},
      {"the disk full after 100 bytes", "Error Saving: Error writing to file", RLIMIT_FSIZE, 100, nullptr},
      {"a folder where the level file goes", "Error Saving: Could not open file for writing", -1, 0,
       [this] {
          ::unlink(dir.file("castle.level").c_str());
          ::mkdir(dir.file("castle.level").c_str(), 0755);
       }},
      {"the level folder gone", "Error Saving: Could not open file for writing", -1, 0,
       [this] { client.settings.getFolderManager()->levelDir = dir.file("missing"); }},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
#if defined(PLAXOR_ADDRESS_SANITIZER)
      // The sanitizers' own checks open descriptors (a pipe to test memory): without a free one
      // they report the exception's vtable as bad. The case runs in the normal build.
      if(c.resource == RLIMIT_NOFILE)
         continue;
#endif
      client.settings.getFolderManager()->levelDir = dir.path();
      ::rmdir(dir.file("castle.level").c_str());
      open(Castle);
      edit();
      if(c.prepare)
         c.prepare();
      std::vector<std::string> before = folder();
      auto save = [&](bool showFailures) {
         std::unique_ptr<Limit> limit;
         if(c.resource >= 0)
            limit = std::make_unique<Limit>(c.resource, c.value);
         return EditorSave::saveLevel(*document, showFailures, true, false);
      };

      EditorSave::Outcome outcome = save(true);
      EXPECT_FALSE(outcome.saved);
      EXPECT_EQ(outcome.message, c.message);
      EXPECT_FALSE(outcome.success);
      EXPECT_TRUE(document->needToSave());
      EXPECT_EQ(folder(), before);  // no temporary file left
      if(!c.prepare) {
         EXPECT_EQ(contentsOf(dir.file("castle.level")), Castle);
      }

      // Without failure messages the save fails silently.
      outcome = save(false);
      EXPECT_FALSE(outcome.saved);
      EXPECT_TRUE(outcome.message.empty());
      EXPECT_TRUE(document->needToSave());
   }
   signal(SIGXFSZ, SIG_DFL);

   // Once the failure is gone the same level saves.
   client.settings.getFolderManager()->levelDir = dir.path();
   ::rmdir(dir.file("castle.level").c_str());
   open(Castle);
   edit();
   EXPECT_TRUE(EditorSave::saveLevel(*document, true, true, false).saved);
   EXPECT_FALSE(document->needToSave());
}

TEST_F(EditorSaveTest, AReadOnlyFolderKeepsTheOldFile)
{
   open(Castle);
   edit();
   ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
   std::string probe = dir.file("probe");
   int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
   if(fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
      ::chmod(dir.path().c_str(), 0755);
      GTEST_SKIP() << "a read-only folder is still writable for this user (root); the failed saves are "
                      "covered by AFailedSaveKeepsTheOldFileAndTheStar";
   }
   EditorSave::Outcome outcome = EditorSave::saveLevel(*document, true, true, false);
   ::chmod(dir.path().c_str(), 0755);
   EXPECT_FALSE(outcome.saved);
   EXPECT_EQ(outcome.message, "Error Saving: Could not open file for writing");
   EXPECT_TRUE(document->needToSave());
   EXPECT_EQ(contentsOf(dir.file("castle.level")), Castle);
}
