// The editor's console commands on a real level and a real level generator in a temporary level
// folder: "run" with a script and arguments (one undo step, only the new objects selected), "run"
// alone and with a missing script, "clear" after Ctrl+R and after Ctrl+I, "help", "quit" and an
// unknown command, the command word in any case and a quoted script name.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "editor/EditorConsole.h"
#include "editor/EditorDocument.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orv;
using namespace TestSupport;

namespace {

// A level with one spawn and a Script line, two generator scripts beside it, and a console working
// on the document. What the console and the document print goes into one list, and calls to close
// the console are counted.
class EditorConsoleTest : public ::testing::Test {
protected:
   EditorConsoleTest() : client("Editor")
   {
      client.settings.getFolderManager()->levelDir = dir.path();
      // Scripts are looked for in the level folder and in this one. The level folder is temporary,
      // while this one is the source tree's own, which the generators need to run.
      client.settings.getFolderManager()->luaDir = std::string(PLAXOR_SOURCE_DIR) + "/data/scripts";
      document = std::make_unique<EditorDocument>(client.game.get());
      document->setConsolePrinter([this](const std::string &line) { printed.push_back(line); });
      console = std::make_unique<EditorConsole>(*document);
      console->setPrinter([this](const std::string &line) { printed.push_back(line); });
      console->setCloser([this] { closed++; });
      // Adds a wall and a spawn whose place comes from the arguments: with "1 2" the spawn's line
      // is "Spawn 0 1 2".
      write("gen.levelgen",
            "levelgen:addWall(40, nil, { vec.new(0, 0), vec.new(1, 0) })\n"
            "levelgen:addLevelLine(\"Spawn 0 \" .. arg[1] .. \" \" .. arg[2])\n");
      write("two words.levelgen", "levelgen:addLevelLine(\"Spawn 0 5 5\")\n");
      // The Script line gives runLevelGenScript something to run. Loading does not run it, so the
      // level starts with one object.
      write("t.level", "GameType 10 8\nTeam Blue 0 0 1\nSpawn 0 9 9\nScript gen 4 4\n");
      document->setLevelFileName("t");
      document->loadLevel(800);
   }
   // The console was built on a reference to the document, so it goes first.
   ~EditorConsoleTest() override
   {
      console.reset();
      document.reset();
   }
   void write(const std::string &name, const std::string &text)
   {
      std::ofstream out(dir.file(name), std::ios::binary);
      out << text;
   }
   // The selected objects as level lines, in grid units, so a test can compare them with the line
   // a script added.
   std::vector<std::string> selectedLines()
   {
      std::vector<std::string> lines;
      for(EditorObject *object : document->getObjects())
         if(object->isSelected())
            lines.push_back(object->toLevelCode(client.game->getGridSize()));
      return lines;
   }

   TempDir dir;
   TestClient client;
   std::unique_ptr<EditorDocument> document;
   std::unique_ptr<EditorConsole> console;
   std::vector<std::string> printed;
   int closed = 0;
};

}  // namespace

TEST_F(EditorConsoleTest, RunAddsTheScriptsObjectsAsOneUndoStepWithOnlyThemSelected)
{
   ASSERT_EQ(document->getObjects().size(), 1u);
   // The tests compare ring positions before and after a command, which shows whether it took a
   // snapshot even when no object changed.
   const S32 lastBefore = document->getUndoRing().getLastSnapshotIndex();
   console->runCommand("RUN gen 1 2");
   EXPECT_TRUE(printed.empty()) << printed[0];
   ASSERT_EQ(document->getObjects().size(), 3u);
   // The command selects what is there, runs the script and inverts the selection: the one old
   // spawn ends unselected, the two new objects selected.
   const std::vector<std::string> selected = selectedLines();
   ASSERT_EQ(selected.size(), 2u) << "the wall and the spawn, not the level's own spawn";
   EXPECT_NE(std::find(selected.begin(), selected.end(), "Spawn 0 1 2"), selected.end());
   EXPECT_EQ(document->getUndoRing().getLastSnapshotIndex(), lastBefore + 1);
   EXPECT_TRUE(document->needToSave());
   // The command has already saved by itself; the test never calls autoSave.
   EXPECT_EQ(readFile(dir.file("auto.save")), document->levelText());

   EXPECT_TRUE(document->undo());
   EXPECT_EQ(document->getObjects().size(), 1u);
   EXPECT_FALSE(document->undo()) << "one step";

   // Starts from the single object left by the undo, so one added spawn makes two. Split at the
   // space, the name would find no script.
   console->runCommand("run \"two words\"");
   EXPECT_EQ(document->getObjects().size(), 2u) << "a quoted name is one word";
}

// Without a name the command stops before it touches the document. With a name the snapshot is
// taken although the script is not found.
TEST_F(EditorConsoleTest, RunWithoutAScriptAndWithAMissingOne)
{
   const S32 lastBefore = document->getUndoRing().getLastSnapshotIndex();
   console->runCommand("run");
   EXPECT_EQ(printed, (std::vector<std::string>{"Usage: run <script_name> {args}\n"}));
   EXPECT_EQ(document->getUndoRing().getLastSnapshotIndex(), lastBefore);
   EXPECT_FALSE(document->needToSave());

   printed.clear();
   console->runCommand("run nothing_here 1");
   ASSERT_EQ(printed.size(), 1u);
   // A search from position 0 that must match there, so this tests how the message starts; the
   // folder names after it differ from run to run.
   EXPECT_EQ(printed[0].rfind("Could not find script nothing_here; looked in folders: ", 0), 0u) << printed[0];
   EXPECT_EQ(document->getUndoRing().getLastSnapshotIndex(), lastBefore + 1) << "one undo step all the same";
   EXPECT_TRUE(selectedLines().empty()) << "everything selected, then inverted";
   EXPECT_EQ(document->getObjects().size(), 1u);
}

TEST_F(EditorConsoleTest, ClearEmptiesTheScriptResultsOnly)
{
   document->runLevelGenScript();
   // The wall and the spawn are kept apart from the level, which still has its one object.
   ASSERT_EQ(document->getScriptResults()->getEditorObjectCount(), 2);
   console->runCommand("clear");
   EXPECT_EQ(document->getScriptResults()->getEditorObjectCount(), 0);
   EXPECT_EQ(document->getObjects().size(), 1u);

   document->runLevelGenScript();
   // Moves the two results into the level, 1 + 2 = 3, so the second clear has no results left to
   // remove.
   document->copyScriptItemsToLevel();
   ASSERT_EQ(document->getObjects().size(), 3u);
   console->runCommand("Clear");
   EXPECT_EQ(document->getObjects().size(), 3u) << "after Ctrl+I the objects are the level's";
}

TEST_F(EditorConsoleTest, HelpQuitAndUnknownCommands)
{
   // An empty text means that nothing may be printed. The last field is how often the closer is
   // called.
   struct Case {
      const char *line;
      const char *printed;
      int closes;
   };
   // The unknown word is printed in lower case, and "%s%n" comes back as typed, so the input is
   // not used as a format. A blank line does nothing at all.
   const Case cases[] = {
      {"help", "Commands: help; run; clear; quit\n", 0},
      {"?", "Commands: help; run; clear; quit\n", 0},
      {"HeLp extra words", "Commands: help; run; clear; quit\n", 0},
      {"add 1 2", "Unknown command: add\n", 0},
      {"ADD 1 2", "Unknown command: add\n", 0},
      {"%s%n", "Unknown command: %s%n\n", 0},
      {"quit", "", 1},
      {"Exit", "", 1},
      {"", "", 0},
      {"   ", "", 0},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      // One console serves all the cases, so the output and the count are cleared before each.
      printed.clear();
      closed = 0;
      console->runCommand(c.line);
      // An empty list is turned into an empty text first, as there is no element 0 to read.
      EXPECT_EQ(printed.empty() ? std::string() : printed[0], c.printed);
      EXPECT_LE(printed.size(), 1u);
      EXPECT_EQ(closed, c.closes);
   }
   EXPECT_FALSE(document->needToSave());
}

// The handler is called with a null console pointer both times and still reaches this console. A
// null line is ignored, so the list stays at the one help line.
TEST_F(EditorConsoleTest, TheConsolesLineHandlerRunsTheCommand)
{
   OglConsole::EnterKeyCallback handler = console->enterKeyCallback();
   handler(nullptr, "help");
   EXPECT_EQ(printed, (std::vector<std::string>{"Commands: help; run; clear; quit\n"}));
   handler(nullptr, nullptr);
   EXPECT_EQ(printed.size(), 1u);
}
