// The editor's screen in the real screen set: what its activation does without a level folder,
// without a level name (the level-name prompt names the level and opens the editor on it), and
// with both (the level is loaded).
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "client/gfx/ScreenInfo.h"
#include "client/screen/ErrorMessageUserInterface.h"
#include "client/screen/TextEntryUserInterface.h"
#include "client/screen/UIManager.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "core/IniFile.h"
#include "editor/EditorUserInterface.h"
#include "ui/ClientScreens.h"
#include "ui/MainMenuUserInterface.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orv;
using namespace TestSupport;

namespace {

// Fixture that stands up the whole screen set on an "Editor" client. Members are built in
// declaration order, since screens takes pointers into client's settings and game and so must be
// made after it.
struct EditorScreens {
   TempDir dir;
   TestClient client{"Editor"};
   std::unique_ptr<ClientScreens> screens;

   // The ini path is set before the screens exist, so settings go to the temporary folder from the
   // start. The empty applier keeps a display mode change from touching a real window. The main
   // menu is activated last, so each test starts from a current screen.
   EditorScreens()
   {
      settingsIniFile.setPath(dir.file("plaxor.ini"));
      screens = std::make_unique<ClientScreens>(&client.settings, client.game.get());
      UIManager &manager = screens->getUIManager();
      manager.setDisplayModeApplier([] {});
      manager.setScreenMaker(ScreenId::EditorScreen, [&manager] { return manager.getScreen<EditorUserInterface>(); });
      screens->getMainMenu()->activate(true);
   }
   // The screens go first, while the client they point into is still alive. current and previous
   // are static and would otherwise keep pointing at destroyed screens in the next test; the ini
   // path is global too and names a file in this fixture's folder.
   ~EditorScreens()
   {
      screens.reset();
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
      settingsIniFile.setPath("");
   }
   EditorUserInterface *editor()
   {
      return dynamic_cast<EditorUserInterface *>(screens->getUIManager().getScreenById(ScreenId::EditorScreen));
   }
};

}  // namespace

TEST(EditorScreen, WithoutALevelFolderTheEditorDoesNotOpen)
{
   EditorScreens s;
   s.client.settings.getFolderManager()->levelDir = "";
   // Making the screen (the main menu names the level first) leaves the game's teams alone.
   TeamList *ownTeams = s.client.game->getActiveTeamList();
   ASSERT_NE(s.editor(), nullptr);
   s.editor()->setLevelFileName("");
   EXPECT_EQ(s.client.game->getActiveTeamList(), ownTeams);
   s.editor()->activate(true);
   auto *box = dynamic_cast<ErrorMessageUserInterface *>(UserInterface::current);
   ASSERT_NE(box, nullptr);
   EXPECT_EQ(box->getTitle(), "HOUSTON, WE HAVE A PROBLEM");
   EXPECT_EQ(box->getMessage(1), "No valid level folder was found...");
   EXPECT_EQ(box->getMessage(6), "you have correctly specified a valid folder.");
}

TEST(EditorScreen, TheLevelNamePromptOpensTheNamedLevel)
{
   EditorScreens s;
   s.client.settings.getFolderManager()->levelDir = s.dir.path();
   {
      // The enclosing block destroys the stream, which flushes and closes the file before the
      // editor reads it.
      std::ofstream out(s.dir.file("castle.level"));
      out << "GameType 10 8\nTeam Red 1 0 0\nSpawn 0 1 1\nBarrierMaker 40 0 0 2 0\n";
   }
   EditorUserInterface *editor = s.editor();
   editor->setLevelFileName("");
   editor->activate(true);
   auto *prompt = dynamic_cast<LevelNameEntryUserInterface *>(UserInterface::current);
   ASSERT_NE(prompt, nullptr);

   // Accepting is called directly in place of key presses. The name goes in bare, and the editor
   // holds it as castle.level afterwards.
   prompt->onAccept("castle");
   EXPECT_EQ(UserInterface::current, editor);
   EXPECT_TRUE(editor->usesEditorScreenMode());
   EXPECT_EQ(editor->getLevelFileName(), "castle.level");
   EditorDocument &document = editor->getDocument();
   // The spawn and the barrier are the two objects; the GameType and Team lines are not counted
   // among them.
   EXPECT_EQ(document.getObjects().size(), 2u);
   EXPECT_EQ(s.client.game->getTeamCount(), 1);
   EXPECT_STREQ(s.client.game->getTeam(0)->getName().getString(), "Red");
   EXPECT_EQ(document.getDockItems().size(), 18u);
   EXPECT_FALSE(document.needToSave());
   EXPECT_TRUE(document.isEditorCurrent());
   // Activating another screen is enough to end the editor's turn as the current one.
   s.screens->getMainMenu()->activate(true);
   EXPECT_FALSE(document.isEditorCurrent());
}

TEST(EditorScreen, ADisplayModeChangeKeepsTheViewCentredAndMovesTheDock)
{
   EditorScreens s;
   EditorUserInterface *editor = s.editor();
   editor->onDisplayModeChange();  // nothing changed yet
   EditorDocument &document = editor->getDocument();
   document.offset = Point(10, 20);
   document.loadLevel(EditorUserInterface::canvasWidth());

   S32 width = gScreenInfo.getGameCanvasWidth(), height = gScreenInfo.getGameCanvasHeight();
   // The odd increments bring integer rounding into play: from a canvas 800 wide, 1001 / 2 - 800 /
   // 2 = 500 - 400 = 100, so the x offset goes from 10 to 110.
   gScreenInfo.setGameCanvasSize(width + 201, height + 101);
   editor->onDisplayModeChange();
   EXPECT_EQ(document.offset, Point(10 + (width + 201) / 2 - width / 2, 20 + (height + 101) / 2 - height / 2));
   ASSERT_EQ(document.getDockItems().size(), 18u);
   EXPECT_EQ(document.getDockItems()[0]->getVert(0).x, width + 201 - 40);
   // gScreenInfo is global, so the old size is put back for the tests that follow.
   gScreenInfo.setGameCanvasSize(width, height);
}
