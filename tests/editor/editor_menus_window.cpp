// The level editor's menus drawn in a real window (SDL and OpenGL on a virtual screen), driven by
// the keys a level maker presses, read back and looked at: the team screen after [Alt]+3 and a
// name being edited (the rows in the teams' colours, the selected row's bar, the error line), the
// editor menu, the game-parameters menu of a Nexus level, and the editor's help pages (the two
// control tables, the wall demonstration finished, the console and the plug-in page). The
// screenshots are in the test output folder (editor_*.png).
#include "support/CanvasImage.h"
#include "support/ChildProcess.h"
#include "support/HostedGames.h"
#include "support/TestWindow.h"
#include "support/VirtualScreen.h"

#include "client/input/KeyState.h"
#include "client/screen/UIManager.h"
#include "core/FolderManager.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "editor/EditorInstructionsUserInterface.h"
#include "editor/EditorMenuUserInterface.h"
#include "editor/EditorUserInterface.h"
#include "editor/GameParamUserInterface.h"
#include "editor/TeamDefUserInterface.h"
#include "ui/ClientScreens.h"
#include "ui/MainMenuUserInterface.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orv;
using namespace TestSupport;

namespace {

const Color DarkBlue(0, 0, 0.4f);

class EditorMenusWindow : public testing::Test {
protected:
   void SetUp() override
   {
      if(!display.ok())
         GTEST_SKIP() << display.problem();
      window = std::make_unique<TestWindow>(0);
      ASSERT_TRUE(window->ok()) << window->problem();
      settingsIniFile.setPath(dir.file("plaxor.ini"));
      client = std::make_unique<TestClient>("Editor");
      client->settings.getFolderManager()->levelDir = dir.path();
      screens = std::make_unique<ClientScreens>(&client->settings, client->game.get());
      UIManager &manager = screens->getUIManager();
      manager.setDisplayModeApplier([] {});
      manager.setScreenMaker(ScreenId::EditorScreen, [&manager] { return manager.getScreen<EditorUserInterface>(); });
      screens->getMainMenu()->activate(true);
      std::ofstream(dir.file("w.level"))
         << "NexusGameType 10 2 30 500\nLevelName \"Window Level\"\nLevelCredits Tester\nTeam Blue 0 0 1\n"
            "Team Red 1 0 0\nTeam Green 0 1 0\nTeam Pink 1 0.45 0.875\nTeam Orange 1 0.67 0\nSpawn 0 1 1\n";
      editor()->setLevelFileName("w");
      editor()->activate(true);
   }
   void TearDown() override
   {
      getKeyState().clear();
      screens.reset();
      client.reset();
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
      settingsIniFile.setPath("");
   }
   template <class T> T *screen() { return screens->getUIManager().getScreen<T>(); }
   EditorUserInterface *editor() { return screen<EditorUserInterface>(); }
   void press(InputCode code, char ascii = 0)
   {
      UserInterface::current->onKeyDown(code, ascii);
      UserInterface::current->onKeyUp(code);
   }
   /// The current screen drawn, read back (saved under the name) and shown.
   CanvasImage frame(const std::string &name)
   {
      window->clear();
      UserInterface::current->render();
      CanvasImage image = CanvasImage::read();
      image.save(name);
      window->swap();
      return image;
   }
   /// The text band of a row centred on the canvas from y to y + height.
   static PixelBox band(int top, int height) { return PixelBox{0, top, 799, top + height}; }

   VirtualScreen display{1024, 768};
   std::unique_ptr<TestWindow> window;
   TempDir dir;
   std::unique_ptr<TestClient> client;
   std::unique_ptr<ClientScreens> screens;
};

}  // namespace

TEST_F(EditorMenusWindow, TheTeamScreen)
{
   screen<TeamDefUserInterface>()->activate(true);
   getKeyState().setKeyDown(KeyAlt, true);
   press(Key3, '3');
   getKeyState().setKeyDown(KeyAlt, false);
   press(KeyDown);
   press(KeyEnter);
   press(KeyA, 'X');
   press(KeyInsert);  // while editing: nothing
   CanvasImage image = frame("editor_team_screen");
   ASSERT_EQ(image.width, 800);
   const int top = UserInterface::vertMargin + 90;
   // Title and subtitle in white, centred.
   const PixelBox title = image.boxOfColor(Colors::white, 40, band(UserInterface::vertMargin, 30));
   ASSERT_FALSE(title.empty());
   EXPECT_NEAR((title.left + title.right) / 2, 400, 4);
   // Neutral and hostile rows in their greys.
   EXPECT_FALSE(image.boxOfColor(Color(0.8f, 0.8f, 0.8f), 20, band(top, 19)).empty());
   EXPECT_FALSE(image.boxOfColor(Color(0.5f, 0.5f, 0.5f), 20, band(top + 31, 19)).empty());
   // Blue, Red, Yellow rows in their colours; the second (selected, edited) on the dark bar.
   const Color colours[3] = {Colors::blue, Colors::red, Colors::yellow};
   for(int i = 0; i < 3; i++) {
      SCOPED_TRACE(i);
      const int y = top + 62 + 31 * i;
      const PixelBox text = image.boxOfColor(colours[i], 40, band(y, 19));
      ASSERT_FALSE(text.empty());
      EXPECT_NEAR((text.left + text.right) / 2, 400, 30);
   }
   const int selected = top + 62 + 31;
   EXPECT_TRUE(image.isColorAt(5, selected + 10, DarkBlue, 12)) << "the bar of the selected team";
   EXPECT_FALSE(image.isColorAt(5, selected + 31 + 10, DarkBlue, 12));
   EXPECT_TRUE(image.isBlank(band(top + 62 + 31 * 3 + 2, 40))) << "no fourth team";
   // The green help lines and the white footer at the bottom.
   EXPECT_FALSE(image.boxOfColor(Colors::green, 40, band(600 - 15 - 115, 16)).empty());
   EXPECT_FALSE(image.boxOfColor(Colors::white, 40, band(600 - 15 - 20, 18)).empty());

   // Leaving the name, removing teams down to one: the red error line.
   press(KeyEnter);
   press(KeyDelete);
   press(KeyDelete);
   press(KeyDelete);
   CanvasImage error = frame("editor_team_screen_error");
   EXPECT_FALSE(error.boxOfColor(Colors::red, 40, band(600 - 15 - 141, 19)).empty()) << "the error";
   EXPECT_STREQ(client->game->getTeam(0)->getName().getString(), "Blue");
   press(KeyEscape);
   EXPECT_EQ(UserInterface::current, editor());
}

TEST_F(EditorMenusWindow, TheEditorMenuAndTheGameParameters)
{
   screen<EditorMenuUserInterface>()->activate(true);
   press(KeyDown);
   press(KeyDown);
   CanvasImage menu = frame("editor_menu");
   const PixelBox drawn = menu.boundingBox();
   ASSERT_FALSE(drawn.empty());
   // Eight rows: the selected one (TEST LEVEL) yellow on its bar, the others white.
   const PixelBox yellow = menu.boxOfColor(Colors::yellow, 40);
   ASSERT_FALSE(yellow.empty());
   EXPECT_LT(yellow.height(), 40) << "one yellow row";
   EXPECT_NEAR((yellow.left + yellow.right) / 2, 400, 30);
   EXPECT_GT(menu.countDrawn(PixelBox{0, 60, 799, yellow.top - 5}), 500) << "rows above";
   EXPECT_GT(menu.countDrawn(PixelBox{0, yellow.bottom + 5, 799, 540}), 1000) << "rows below";

   press(KeyL);
   CanvasImage params = frame("editor_game_parameters");
   // Fifteen rows from y 70: the first, selected, is yellow; values in cyan beside the labels.
   const PixelBox first = params.boxOfColor(Colors::yellow, 40, PixelBox{0, 60, 799, 100});
   ASSERT_FALSE(first.empty());
   EXPECT_FALSE(params.boxOfColor(Colors::cyan, 40, PixelBox{400, 60, 799, 100}).empty()) << "\"Nexus\"";
   const PixelBox values = params.boxOfColor(Colors::cyan, 40, PixelBox{0, 100, 799, 560});
   ASSERT_FALSE(values.empty());
   EXPECT_GT(values.height(), 300) << "a value on every row";
   press(KeyEscape);
   press(KeyEscape);
   EXPECT_EQ(UserInterface::current, editor());
}

TEST_F(EditorMenusWindow, TheEditorsHelpPages)
{
   client->settings.getIniSettings()->editorPlugins = {EditorPluginEntry("Ctrl+;", "draw_arcs.lua", "Make curves!")};
   EditorInstructionsUserInterface *help = screen<EditorInstructionsUserInterface>();
   help->activate(true);

   CanvasImage basic = frame("editor_help_1_basic");
   // The white title and page number, the grey lines, red sub-headings, cyan actions, white keys.
   EXPECT_FALSE(basic.boxOfColor(Colors::white, 40, PixelBox{0, 0, 400, 30}).empty());
   EXPECT_FALSE(basic.boxOfColor(Colors::white, 40, PixelBox{650, 0, 799, 30}).empty()) << "PAGE 1/5";
   EXPECT_TRUE(basic.isColorAt(400, 31, Colors::gray70, 12));
   EXPECT_TRUE(basic.isColorAt(400, 569, Colors::gray70, 12));
   const PixelBox headings = basic.boxOfColor(Colors::red, 40, PixelBox{0, 76, 799, 460});
   ASSERT_FALSE(headings.empty());
   EXPECT_LT(headings.left, 30) << "Navigation in the first column";
   EXPECT_GT(headings.right, 415) << "Object Shortcuts in the second";
   EXPECT_FALSE(basic.boxOfColor(Colors::cyan, 40, PixelBox{0, 100, 200, 460}).empty());
   EXPECT_FALSE(basic.boxOfColor(Colors::yellow, 40, PixelBox{0, 465, 799, 495}).empty()) << "special keys";
   EXPECT_FALSE(basic.boxOfColor(Colors::cyan, 40, PixelBox{0, 505, 799, 560}).empty());

   press(KeyRight);
   frame("editor_help_2_advanced");
   press(KeyRight);
   for(int i = 0; i < 8; i++)
      help->idle(1000);
   ASSERT_EQ(help->getAnimationStep(), 8);
   CanvasImage walls = frame("editor_help_3_walls");
   // The finished wall filled in pale blue around the yellow line; the red stars of the hints.
   const PixelBox wall = walls.boxOfColor(Colors::paleBlue, 20, PixelBox{0, 40, 799, 290});
   ASSERT_FALSE(wall.empty());
   EXPECT_NEAR(wall.left, 150 - 13, 6);
   EXPECT_NEAR(wall.right, 650 + 3, 6) << "the last segment ends at 650 across its slope";
   EXPECT_FALSE(walls.boxOfColor(Colors::yellow, 40, PixelBox{0, 40, 799, 290}).empty());
   const PixelBox stars = walls.boxOfColor(Colors::red, 40, PixelBox{40, 295, 70, 460});
   ASSERT_FALSE(stars.empty());
   EXPECT_GT(stars.height(), 5 * 26);
   for(int i = 0; i < 5; i++)
      help->idle(1000);
   CanvasImage grey = frame("editor_help_3_walls_done");
   EXPECT_TRUE(grey.boxOfColor(Colors::yellow, 30, PixelBox{100, 40, 720, 290}).empty()) << "the line turned grey";

   press(KeyRight);
   CanvasImage console = frame("editor_help_4_console");
   EXPECT_FALSE(console.boxOfColor(Colors::green, 40, PixelBox{0, 45, 799, 70}).empty());
   const PixelBox commands = console.boxOfColor(Colors::cyan, 40, PixelBox{0, 105, 250, 300});
   ASSERT_FALSE(commands.empty());
   EXPECT_NEAR(commands.bottom, 109 + 3 * 26 + 16, 6) << "four commands";

   press(KeyRight);
   CanvasImage plugins = frame("editor_help_5_plugins");
   const PixelBox plugin = plugins.boxOfColor(Colors::cyan, 40, PixelBox{0, 105, 250, 300});
   ASSERT_FALSE(plugin.empty());
   EXPECT_LT(plugin.bottom, 109 + 26) << "one plug-in";
   EXPECT_FALSE(plugins.boxOfColor(Colors::white, 40, PixelBox{250, 105, 799, 130}).empty()) << "its help";
   press(KeyEscape);
   EXPECT_EQ(UserInterface::current, editor());
}
