// The quick menus drawn in a real window (SDL and OpenGL on a virtual screen), read back and
// looked at: the attribute menu of three turrets near the right edge of the canvas over the
// screen below it (its grey box ending at the edge, the red title, the highlighted row, the green
// help under the box), and draw_arcs.lua's argument menu at the canvas centre.
#include "EditorStandIn.h"
#include "support/CanvasImage.h"
#include "support/ChildProcess.h"
#include "support/HostedGames.h"
#include "support/TestWindow.h"
#include "support/VirtualScreen.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/GfxCanvas.h"
#include "client/input/KeyState.h"
#include "client/screen/UIManager.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "core/ObjectTypes.h"
#include "editor/EditorAttributeMenuUI.h"
#include "editor/EditorDocument.h"
#include "editor/EditorPlugins.h"
#include "editor/EditorUserInterface.h"
#include "editor/PluginMenuUI.h"
#include "ui/ClientScreens.h"
#include "ui/MainMenuUserInterface.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orv;
using TestSupport::CanvasImage;
using TestSupport::PixelBox;

namespace {

/// Stands for the editor: a dark blue field with a white frame, so that the menu is seen over it.
class PaintedEditor : public TestSupport::EditorStandIn {
public:
   using EditorStandIn::EditorStandIn;
   void render() override
   {
      setColor(Color(0, 0, 0.25f));
      drawFilledRect(0.f, 0.f, 800.f, 600.f);
      setColor(Colors::white);
      drawRect(20, 20, 780, 580, PrimitiveMode::LineLoop);
   }
};

class QuickMenusWindow : public testing::Test {
protected:
   void SetUp() override
   {
      if(!display.ok())
         GTEST_SKIP() << display.problem();
      window = std::make_unique<TestSupport::TestWindow>(0);
      ASSERT_TRUE(window->ok()) << window->problem();
      FolderManager *folders = client.settings.getFolderManager();
      folders->levelDir = dir.path();
      folders->luaDir = std::string(PLAXOR_SOURCE_DIR) + "/data/scripts";
      folders->pluginDir = dir.path();
      folders->gamePluginDir = std::string(PLAXOR_SOURCE_DIR) + "/data/editor_plugins";
      manager.setDisplayModeApplier([] {});
      document = std::make_unique<EditorDocument>(client.game.get());
      editor.activate(false);
   }
   void TearDown() override
   {
      document.reset();
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
   }
   CanvasImage frame(const std::string &name)
   {
      window->clear();
      UserInterface::current->render();
      CanvasImage image = CanvasImage::read();
      image.save(name);
      window->swap();
      return image;
   }

   TestSupport::VirtualScreen display{1024, 768};
   std::unique_ptr<TestSupport::TestWindow> window;
   TestSupport::TempDir dir;
   TestSupport::TestClient client{"Editor"};
   UIManager manager{&client.settings, client.game.get()};
   PaintedEditor editor{&manager};
   std::unique_ptr<EditorDocument> document;
};

const Color Grey(0.5f, 0.5f, 0.5f);
const Color BoxFill(0.1f, 0.1f, 0.1f);

}  // namespace

TEST_F(QuickMenusWindow, ThreeTurretsNearTheRightEdge)
{
   std::ofstream(dir.file("t.level")) << "GameType 10 8\nTeam Blue 0 0 1\nTurret 0 1 1 10\nTurret 0 1 2 10\n"
                                         "Turret 0 1 3 10\n";
   document->setLevelFileName("t");
   document->loadLevel(800);
   document->selectAll();
   // The turrets at the canvas's right edge, halfway down.
   document->scale = 0.1f;
   const Rect extent = document->getObjects().front()->getExtent();
   document->offset = Point(795 - extent.getCenter().x * 0.1f, 300 - extent.getCenter().y * 0.1f);
   ASSERT_TRUE(EditorAttributeMenuUI::openForSelection(&manager, *document));
   auto *menu = dynamic_cast<EditorAttributeMenuUI *>(UserInterface::current);
   ASSERT_NE(menu, nullptr);
   EXPECT_EQ(menu->getTitle(), "Attributes for 3 Turrets");

   CanvasImage image = frame("quick_menu_three_turrets");
   ASSERT_EQ(image.width, 800);
   const auto box = menu->getLastLayout();
   EXPECT_FLOAT_EQ(box.right, 800);
   const int left = int(box.left), top = int(box.top), bottom = int(box.bottom);
   // The grey outline: its left side, and its top and bottom edges reaching the last column.
   EXPECT_TRUE(image.isColorAt(left, (top + bottom) / 2, Grey, 30));
   EXPECT_FALSE(image.boxOfColor(Grey, 30, PixelBox{790, top - 1, 799, top + 1}).empty());
   EXPECT_FALSE(image.boxOfColor(Grey, 30, PixelBox{790, bottom - 1, 799, bottom + 1}).empty());
   // The editor under it shows around the box, the box's dark fill inside it.
   EXPECT_TRUE(image.isColorAt(left - 20, (top + bottom) / 2, Color(0, 0, 0.25f), 12));
   EXPECT_TRUE(image.isColorAt(left + 3, bottom - 2, BoxFill, 12));
   // The red title in the box's top row of text, centred in the box.
   const PixelBox title = image.boxOfColor(Colors::red, 60, PixelBox{left, top, 799, top + 18});
   ASSERT_FALSE(title.empty());
   EXPECT_NEAR((title.left + title.right) / 2.0, (box.left + box.right) / 2, 4);
   // The first row is selected: the dark blue highlight under it.
   const int firstRow = menu->getYStart();
   EXPECT_FALSE(image.boxOfColor(Color(0, 0, 0.4f), 20, PixelBox{left + 4, firstRow, 795, firstRow + 24}).empty());
   // Its help text in green under the box, kept on the canvas.
   const PixelBox help = image.boxOfColor(Colors::green, 60, PixelBox{0, bottom + 2, 799, bottom + 30});
   ASSERT_FALSE(help.empty());
   EXPECT_LE(help.right, 799);
   EXPECT_GT(help.width(), int(box.right - box.left)) << "the help is wider than the box";
}

TEST_F(QuickMenusWindow, TheArcPluginsMenuAtTheCentre)
{
   std::ofstream(dir.file("t.level")) << "GameType 10 8\nTeam Blue 0 0 1\n";
   document->setLevelFileName("t");
   document->loadLevel(800);
   EditorPlugins plugins(*document, &manager);
   plugins.openPlugin("draw_arcs.lua", {});
   auto *menu = dynamic_cast<PluginMenuUI *>(UserInterface::current);
   ASSERT_NE(menu, nullptr);
   CanvasImage image = frame("quick_menu_draw_arcs");
   const auto box = menu->getLastLayout();
   EXPECT_NEAR((box.left + box.right) / 2, 400, 1);
   EXPECT_FLOAT_EQ(box.bottom, 310);
   const PixelBox title =
      image.boxOfColor(Colors::red, 60, PixelBox{int(box.left), int(box.top), int(box.right), int(box.top) + 18});
   ASSERT_FALSE(title.empty());
   EXPECT_NEAR((title.left + title.right) / 2.0, 400, 4);
   // Nine rows of text (yellow for the selected one, white and cyan for the others).
   const PixelBox rows =
      image.boxOfColor(Colors::cyan, 60, PixelBox{int(box.left), menu->getYStart(), int(box.right), int(box.bottom)});
   ASSERT_FALSE(rows.empty());
   EXPECT_GT(rows.height(), 7 * 26 - 26) << "the values of the counters down the box";
}

TEST_F(QuickMenusWindow, TheTextItemsMenuOverTheRealEditor)
{
   // The editor's own screen, drawn by its renderer, with the menu Enter opens over it.
   GfxCanvas canvas;
   client.game->setCanvas(&canvas);
   auto screens = std::make_unique<ClientScreens>(&client.settings, client.game.get());
   UIManager &real = screens->getUIManager();
   real.setDisplayModeApplier([] {});
   real.setScreenMaker(ScreenId::EditorScreen, [&real] { return real.getScreen<EditorUserInterface>(); });
   screens->getMainMenu()->activate(true);
   auto *screen = dynamic_cast<EditorUserInterface *>(real.getScreenById(ScreenId::EditorScreen));
   ASSERT_NE(screen, nullptr);
   std::ofstream(dir.file("w.level")) << "GameType 10 8\nTeam Blue 0 0 1\nBarrierMaker 40 -2 1 2 1\n"
                                         "TextItem -1 -2 -1 2 -1 30 HELLO\n";
   screen->setLevelFileName("w");
   screen->activate(true);
   for(EditorObject *object : screen->getDocument().getObjects())
      if(object->getObjectTypeNumber() == TextItemType)
         object->setSelected(true);
   getKeyState().clear();
   UserInterface::current->onKeyDown(KeyEnter, 0);
   auto *menu = dynamic_cast<EditorAttributeMenuUI *>(UserInterface::current);
   ASSERT_NE(menu, nullptr);
   EXPECT_EQ(menu->getTitle(), "Attributes for Text");
  UserInterface::current->onKeyDown(KeyW, 'W');
   CanvasImage image = frame("quick_menu_over_the_editor");
   const auto box = menu->getLastLayout();
   EXPECT_TRUE(image.isColorAt(int(box.left) + 3, int(box.bottom) - 2, BoxFill, 12));
   EXPECT_FALSE(
      image.boxOfColor(Colors::red, 60, PixelBox{int(box.left), int(box.top), int(box.right), int(box.top) + 18})
         .empty());
   // The editor is drawn around the box: its grid or walls somewhere outside it.
   EXPECT_GT(image.countDrawn(PixelBox{0, 0, 799, int(box.top) - 30}), 1000);
   UserInterface::current->onKeyDown(KeyEscape, 0);
   EXPECT_EQ(UserInterface::current, screen);
   screens.reset();
   client.game->setCanvas(nullptr);
}
