// The editor's own keys open the quick menus: Enter on a selection of turrets opens their
// attribute menu over the editor (and nothing for objects without attributes), and the key of an
// [EditorPlugins] entry opens the plug-in's argument menu; back in the editor the level holds
// what they did.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "client/input/KeyState.h"
#include "client/screen/UIManager.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "core/IniFile.h"
#include "core/ObjectTypes.h"
#include "editor/EditorAttributeMenuUI.h"
#include "editor/EditorUserInterface.h"
#include "editor/PluginMenuUI.h"
#include "objects/walls/WallItem.h"
#include "ui/ClientScreens.h"
#include "ui/MainMenuUserInterface.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orv;
using namespace TestSupport;

namespace {

struct EditorWithKeys : public ::testing::Test {
   TempDir dir;
   TestClient client{"Editor"};
   std::unique_ptr<ClientScreens> screens;
   EditorUserInterface *editor = nullptr;

   // Folders and the plug-in entry are set before the screens are built from the same settings.
   // The editor's screen maker must be registered before getScreenById() asks for that screen. The
   // ini path is global, so it points into the temporary directory for the length of the test.
   EditorWithKeys()
   {
      settingsIniFile.setPath(dir.file("plaxor.ini"));
      FolderManager *folders = client.settings.getFolderManager();
      folders->levelDir = dir.path();
      folders->luaDir = std::string(PLAXOR_SOURCE_DIR) + "/data/scripts";
      folders->pluginDir = dir.file("plugins");
      folders->gamePluginDir = std::string(PLAXOR_SOURCE_DIR) + "/data/editor_plugins";
      client.settings.getIniSettings()->editorPlugins = {{"Ctrl+;", "draw_arcs.lua", "Make curves!"}};
      screens = std::make_unique<ClientScreens>(&client.settings, client.game.get());
      UIManager &manager = screens->getUIManager();
      manager.setDisplayModeApplier([] {});
      manager.setScreenMaker(ScreenId::EditorScreen, [&manager] { return manager.getScreen<EditorUserInterface>(); });
      screens->getMainMenu()->activate(true);
      editor = dynamic_cast<EditorUserInterface *>(manager.getScreenById(ScreenId::EditorScreen));
      getKeyState().clear();
   }
   // The key state, the current and previous screens and the ini path are shared by the whole
   // process. They are reset here so that the next test does not start with held keys or pointers
   // to screens that are gone.
   ~EditorWithKeys() override
   {
      getKeyState().clear();
      screens.reset();
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
      settingsIniFile.setPath("");
   }
   void open(const std::string &objects)
   {
      std::ofstream(dir.file("keys.level"), std::ios::binary) << "GameType 10 8\nTeam Blue 0 0 1\n" << objects;
      editor->setLevelFileName("keys");
      editor->activate(true);
      ASSERT_EQ(UserInterface::current, editor);
   }
   // Modifiers go down before the key and come up after it, so the handler finds them held in the
   // key state. The key goes to whichever screen is current at that moment, and nothing stays held
   // for the next press.
   void press(InputCode key, std::vector<InputCode> modifiers = {}, char ascii = 0)
   {
      for(InputCode m : modifiers)
         setKeyDown(m, true);
      setKeyDown(key, true);
      UserInterface::current->onKeyDown(key, ascii);
      setKeyDown(key, false);
      for(InputCode m : modifiers)
         setKeyDown(m, false);
   }
   // Picks the menu's last row by index and presses Enter on it, which applies the menu and
   // returns to the editor in both tests below.
   void runLastItem()
   {
      auto *menu = dynamic_cast<MenuUserInterface *>(UserInterface::current);
      ASSERT_NE(menu, nullptr);
      menu->setSelectedIndex(menu->getMenuItemCount() - 1);
      press(KeyEnter);
   }
};

}  // namespace

TEST_F(EditorWithKeys, EnterOpensTheSelectionsAttributeMenu)
{
   open("Turret 0 1 1 10\nTurret 0 4 1 10\nSpawn 0 2 2\n");
   // The spawn is selected as well, yet the title counts just the two turrets.
   editor->getDocument().selectAll();
   press(KeyEnter);
   auto *menu = dynamic_cast<EditorAttributeMenuUI *>(UserInterface::current);
   ASSERT_NE(menu, nullptr);
   EXPECT_EQ(menu->getTitle(), "Attributes for 2 Turrets");
   // One press raises the heal time from 10 to 11 seconds; running the last row then gives that
   // value to both turrets.
   press(KeyRight);
   runLastItem();
   ASSERT_EQ(UserInterface::current, editor);
   for(EditorObject *object : editor->getDocument().getObjects())
      if(object->getObjectTypeNumber() == TurretType) {
         EXPECT_EQ(object->getAttributeString(), "10% Heal: 11 secs");
      }
   EXPECT_TRUE(editor->getDocument().needToSave());

   // A spawn has no attributes: Enter does nothing.
   editor->getDocument().unselectAll();
   for(EditorObject *object : editor->getDocument().getObjects())
      if(object->getObjectTypeNumber() != TurretType)
         object->setSelected(true);
   press(KeyEnter);
   EXPECT_EQ(UserInterface::current, editor);
}

TEST_F(EditorWithKeys, APluginsKeyOpensItsMenu)
{
   open("");
   // Matches the "Ctrl+;" entry put into the settings by the fixture. The level starts without
   // objects, so a wall found later can come only from the plug-in.
   press(KeySemicolon, {KeyCtrl}, ';');
   auto *menu = dynamic_cast<PluginMenuUI *>(UserInterface::current);
   ASSERT_NE(menu, nullptr);
   EXPECT_EQ(menu->getTitle(), "Make curves!");
   runLastItem();
   ASSERT_EQ(UserInterface::current, editor);
   int walls = 0;
   for(EditorObject *object : editor->getDocument().getObjects())
      walls += dynamic_cast<WallItem *>(object) ? 1 : 0;
   EXPECT_EQ(walls, 1);
   // A key that no entry names opens nothing.
   press(KeySemicolon, {KeyAlt}, ';');
   EXPECT_EQ(UserInterface::current, editor);
}
