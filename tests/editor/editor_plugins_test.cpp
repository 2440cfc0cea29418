// Editor plug-ins run from the editor over real script files: the key of an [EditorPlugins]
// entry opens its argument menu over the editor (only the first entry of a key), "Run plugin"
// runs it with the items' values as one undo step, the values come back next time under the same
// signature, a missing script shows "Plugin not Found", a plug-in that fails anywhere shows its
// failure box and leaves the level as it was, one that never ends is stopped by the script bound,
// and the game's own draw_arcs.lua makes curved walls.
#include "EditorStandIn.h"
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "client/gfx/ScreenInfo.h"
#include "client/screen/ErrorMessageUserInterface.h"
#include "client/screen/UIManager.h"
#include "core/EditorObject.h"
#include "core/FolderManager.h"
#include "core/ObjectTypes.h"
#include "editor/EditorDocument.h"
#include "editor/EditorPlugins.h"
#include "editor/PluginMenuUI.h"
#include "net/Log.h"
#include "objects/items/TextItem.h"
#include "objects/walls/WallItem.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orv;
using namespace TestSupport;

namespace {

// Joins the logged lines without separators, so a test can search the whole text for a fragment.
// It has to be declared before the plug-in is opened, as it holds only what is logged while it
// exists.
struct CapturedLog : Wexor::LogConsumer {
   std::string text;
   void output(const char *line) override { text += line; }
};

// Hands its arguments back as a text item's text (joined by "|").
const char *const EchoPlugin = R"(
function getArgsMenu()
   return "Echo", { CounterMenuItem("Count:", 3, 1, 0, 10, "", "", "help"),
                    ToggleMenuItem("Kind:", { "Round", "Square", "Star" }, 1, "kinds"),
                    YesNoMenuItem("Fill:", 1, "fill it"),
                    TextEntryMenuItem("Name:", "abc", "", 20, "a name") }
end
function main()
   levelgen:addItem("TextItem", -1, 0, 0, 4, 0, 20, table.concat(arg, "|"))
end
)";

// Members are built in this order and each leans on earlier ones: the manager takes the client's
// settings and game, the editor takes the manager. The document and the runner are pointers
// because they can be made only in the constructor's body, once the folders are set.
struct PluginWorld {
   TempDir dir;
   TempDir plugins;
   TestClient client{"Editor"};
   UIManager manager{&client.settings, client.game.get()};
   EditorStandIn editor{&manager};
   std::unique_ptr<EditorDocument> document;
   std::unique_ptr<EditorPlugins> runner;

   // Sets the folders first, then loads a level with one team and no objects, so whatever a test
   // finds in the document was put there by a plug-in.
   PluginWorld()
   {
      FolderManager *folders = client.settings.getFolderManager();
      folders->levelDir = dir.path();
      folders->luaDir = std::string(PLAXOR_SOURCE_DIR) + "/data/scripts";
      // Plug-ins written by a test go into a fresh temporary folder, while the game's own ones are
      // taken from the source tree. This lets one test open draw_arcs.lua without writing it.
      folders->pluginDir = plugins.path();
      folders->gamePluginDir = std::string(PLAXOR_SOURCE_DIR) + "/data/editor_plugins";
      manager.setDisplayModeApplier([] {});
      document = std::make_unique<EditorDocument>(client.game.get());
      // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
      // and closed before loadLevel reads it.
      std::ofstream(dir.file("t.level"), std::ios::binary) << "GameType 10 8\nTeam Blue 0 0 1\n";
      document->setLevelFileName("t");
      document->loadLevel(800);
      runner = std::make_unique<EditorPlugins>(*document, &manager);
      // Makes the editor the current screen before a menu or box opens over it; the tests compare
      // UserInterface::current with it to see that one has closed.
      editor.activate(false);
   }
   ~PluginWorld()
   {
      // The runner was made with a reference to the document, so it goes first.
      runner.reset();
      document.reset();
      // These pointers are static and outlive the world. Tests that loop over cases build several
      // worlds in one process, and the next one must not start with a pointer to a destroyed
      // screen.
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
   }
   // Writing under a name already used replaces the old text, which is how a test changes a script
   // between two openings.
   void writePlugin(const std::string &name, const std::string &text)
   {
      std::ofstream(plugins.file(name), std::ios::binary) << text;
   }
   // Gives null when the current screen is of another type, so tests check the result before they
   // use it. box() works the same way.
   PluginMenuUI *menu() { return dynamic_cast<PluginMenuUI *>(UserInterface::current); }
   ErrorMessageUserInterface *box() { return dynamic_cast<ErrorMessageUserInterface *>(UserInterface::current); }
   void press(InputCode code, char ascii = 0)
   {
      UserInterface::current->onKeyDown(code, ascii);
      // The current screen is read again because the key press may have changed it: Enter on "Run
      // plugin" closes the menu, and the release then goes to the screen that is shown after it.
      UserInterface::current->onKeyUp(code);
   }
   /// Down to "Run plugin" and Enter.
   void runFromMenu()
   {
      PluginMenuUI *m = menu();
      // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
      // its own checks report the rest.
      ASSERT_NE(m, nullptr);
      // The run item comes after the script's own items, so it has the last index: 4 in the echo
      // menu, which has four items of its own.
      m->setSelectedIndex(m->getMenuItemCount() - 1);
      press(KeyEnter);
   }
   // Returns pointers to the document's objects, not copies, so the list has to be fetched again
   // after a run or an undo changes the level.
   template <class T> std::vector<T *> objectsOf()
   {
      std::vector<T *> found;
      for(EditorObject *object : document->getObjects())
         if(T *t = dynamic_cast<T *>(object))
            found.push_back(t);
      return found;
   }
   /// The box's lines 1..n.
   std::vector<std::string> boxLines(int n)
   {
      std::vector<std::string> lines;
      for(int i = 1; i <= n; i++)
         lines.push_back(box()->getMessage(i));
      return lines;
   }
};

}  // namespace

TEST(EditorPlugins, RunPluginPassesEveryValueButItsOwnAsOneUndoStep)
{
   PluginWorld w;
   w.writePlugin("echo.lua", EchoPlugin);
   w.client.settings.getIniSettings()->editorPlugins = {{"Ctrl+E", "echo.lua", "Echo"}};
   EXPECT_FALSE(w.runner->runPluginForKey("Ctrl+e"));  // exact comparison
   ASSERT_TRUE(w.runner->runPluginForKey("Ctrl+E"));
   PluginMenuUI *menu = w.menu();
   ASSERT_NE(menu, nullptr);
   EXPECT_EQ(menu->getTitle(), "Echo");
   // Four items from the script and the run item added after them.
   ASSERT_EQ(menu->getMenuItemCount(), 5);
   EXPECT_EQ(menu->getMenuItem(4)->getDisplayText(), "Run plugin");
   EXPECT_EQ(menu->getMenuItem(4)->getHelp(), "Saves values and runs plugin");
   EXPECT_FLOAT_EQ(menu->getAnchorX(), F32(gScreenInfo.getGameCanvasWidth() / 2));
   EXPECT_FLOAT_EQ(menu->getAnchorY(), F32(gScreenInfo.getGameCanvasHeight() / 2));

   // Before the menu is drawn the mouse picks the first item, wherever it is.
   gScreenInfo.setCanvasMousePos(400, 590, 0);
   menu->onMouseMoved();
   EXPECT_EQ(menu->getSelectedIndex(), 0);

   // Item 0 is still selected, so Right raises Count by its step of 1, from 3 to 4. The next item
   // starts at choice 1, "Round", and one Right takes it to "Square".
   w.press(KeyRight);  // Count 4
   w.press(KeyDown);
   w.press(KeyRight);  // Square
   w.runFromMenu();
   EXPECT_EQ(UserInterface::current, &w.editor);
   auto texts = w.objectsOf<TextItem>();
   ASSERT_EQ(texts.size(), 1u);
   // The values arrive in arg in menu order. The Yes/No item made with 1 gives "No", and the run
   // item adds no value of its own.
   EXPECT_EQ(texts[0]->getText(), "4|Square|No|abc");
   EXPECT_TRUE(w.document->needToSave());
   // After one undo the item is gone and nothing is left to undo, so adding the object and
   // everything else the run did were recorded together.
   EXPECT_TRUE(w.document->undo());
   EXPECT_TRUE(w.objectsOf<TextItem>().empty());
   EXPECT_FALSE(w.document->getUndoRing().canUndo()) << "one undo step";

   // The same plug-in again: the values used last are offered.
   ASSERT_TRUE(w.runner->runPluginForKey("Ctrl+E"));
   menu = w.menu();
   ASSERT_NE(menu, nullptr);
   EXPECT_EQ(menu->collectValues(), (std::vector<std::string>{"4", "Square", "No", "abc"}));
   // The signature begins with the script's full path, so equal menus in two files do not share
   // values. As many numbers follow as the menu has items, here five.
   EXPECT_EQ(w.runner->getPluginSignature(), w.plugins.file("echo.lua") + "2-1-1-4-0-");
   w.press(KeyEscape);
   EXPECT_EQ(UserInterface::current, &w.editor);
   EXPECT_TRUE(w.objectsOf<TextItem>().empty()) << "Esc runs nothing";
}

TEST(EditorPlugins, AChangedMenuHasAnotherSignatureAndNoRememberedValues)
{
   PluginWorld w;
   w.writePlugin("echo.lua", EchoPlugin);
   w.runner->openPlugin("echo.lua", {});
   // Count goes to 4, which differs from the default, so a value wrongly carried over to the
   // changed menu would show.
   w.press(KeyRight);
   w.runFromMenu();
   ASSERT_EQ(w.runner->getPluginArgs().size(), 1u);

   // Same file name, but other items in another order. Values remembered by path alone would be
   // offered to items they do not belong to.
   w.writePlugin("echo.lua", R"(
function getArgsMenu()
   return "Echo", { YesNoMenuItem("Fill:", 2, ""), CounterMenuItem("Count:", 3, 1, 0, 10, "", "", "") }
end
function main() end
)");
   w.runner->openPlugin("echo.lua", {});
   ASSERT_NE(w.menu(), nullptr);
   // Both are the new script's defaults: 2 means "Yes", and Count is 3 again rather than the 4
   // used before.
   EXPECT_EQ(w.menu()->collectValues(), (std::vector<std::string>{"Yes", "3"}));
}

TEST(EditorPlugins, PluginsWithoutAMenuRunAtOnce)
{
   // The three ways to have no menu: no getArgsMenu at all, one that returns nil, and one that
   // returns a title with an empty list. Each gets a world of its own, so exactly one wall is
   // expected every time.
   for(const char *menu :
       {"", "function getArgsMenu() return nil end\n", "function getArgsMenu() return 'Empty', {} end\n"}) {
      SCOPED_TRACE(menu);
      PluginWorld w;
      w.writePlugin("now.lua",
                    std::string(menu) +
                       "function main() levelgen:addWall(20, nil, {vec.new(0, 0), vec.new(3, 0)}) end\n");
      w.runner->openPlugin("now.lua", {});
      EXPECT_EQ(UserInterface::current, &w.editor);
      EXPECT_EQ(w.objectsOf<WallItem>().size(), 1u);
   }
}

TEST(EditorPlugins, AMissingPluginShowsPluginNotFound)
{
   PluginWorld w;
   w.client.settings.getIniSettings()->editorPlugins = {{"Ctrl+;", "no_such_plugin.lua", "Missing"}};
   // The result tells whether an entry matched the key, not whether the plug-in ran, so it is true
   // even though the script does not exist.
   ASSERT_TRUE(w.runner->runPluginForKey("Ctrl+;"));
   ASSERT_NE(w.box(), nullptr);
   EXPECT_EQ(w.box()->getTitle(), "Plugin not Found");
   EXPECT_EQ(w.box()->getInstructions(), "Press any key to return to the editor");
   EXPECT_EQ(w.boxLines(6),
             (std::vector<std::string>{"", "Could not find the plugin called no_such_plugin.lua",
                                       "I looked in the " + w.plugins.path() + " folder.", "",
                                       "You likely have a typo in the [EditorPlugins]", "section of your INI file."}));
   w.press(KeyA, 'a');
   EXPECT_EQ(UserInterface::current, &w.editor);
}

TEST(EditorPlugins, AFailingPluginShowsItsBoxAndChangesNothing)
{
   // One way to fail. The box's first line tells the stage: an error before main, a compile error
   // included, is blamed on the options menu, and one inside main on the run.
   struct Case {
      const char *name;
      const char *script;
      const char *firstLine;
      const char *logged;
   };
   // The scripts that fail in main add a wall first, so an unchanged level shows that work already
   // done was taken back, not merely that nothing had happened yet.
   const std::vector<Case> cases = {
      {"does not compile", "function main( end", "This plugin encountered an error configuring its options menu.",
       "***LEVELGEN ERROR***"},
      {"menu fails", "function getArgsMenu() error('no menu today') end",
       "This plugin encountered an error configuring its options menu.", "Error running getArgsMenu() -- "},
      {"menu of no items", "function getArgsMenu() return 'Bad', { 'text' } end",
       "This plugin encountered an error configuring its options menu.",
       "Error running function getArgs(): getArgsMenu expected a MenuItem at position 1.  Aborting script."},
      {"main fails halfway",
       "function main() levelgen:addWall(20, nil, {vec.new(0, 0), vec.new(3, 0)}) error('broken') end",
       "This plugin encountered an error while it ran.", "broken"},
      {"main never ends",
       "function main() levelgen:addWall(20, nil, {vec.new(0, 0), vec.new(3, 0)}) while true do end end",
       "This plugin encountered an error while it ran.", "script stopped: it ran past"},
      {"menu never ends", "function getArgsMenu() while true do end end",
       "This plugin encountered an error configuring its options menu.", "script stopped: it ran past"},
      {"outside the sandbox",
       "function main() levelgen:addWall(20, nil, {vec.new(0, 0), vec.new(3, 0)}) "
       "io.open('/tmp/plaxor_plugin_escape', 'w') end",
       "This plugin encountered an error while it ran.", "attempt to index global 'io'"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      PluginWorld w;
      CapturedLog log;
      w.writePlugin("bad.lua", c.script);
      // Taken before the plug-in opens and compared as level text afterwards. The object list, the
      // save flag and the undo ring are checked separately, as each could change without the text
      // showing it.
      const std::string before = w.document->levelText();
      w.runner->openPlugin("bad.lua", {});
      EXPECT_NE(log.text.find(c.logged), std::string::npos) << log.text;
      ASSERT_NE(w.box(), nullptr);
      EXPECT_EQ(w.box()->getTitle(), "Problem With Plugin");
      EXPECT_EQ(w.box()->getMessage(1), c.firstLine);
      EXPECT_EQ(w.box()->getMessage(4), "See the Plaxor logfile or console for details.");
      EXPECT_EQ(w.document->levelText(), before);
      EXPECT_TRUE(w.document->getObjects().empty());
      EXPECT_FALSE(w.document->needToSave());
      EXPECT_FALSE(w.document->getUndoRing().canUndo());
      w.press(KeyA, 'a');
      EXPECT_EQ(UserInterface::current, &w.editor);

      // The editor goes on: another plug-in runs.
      w.writePlugin("good.lua", "function main() levelgen:addWall(20, nil, {vec.new(0, 0), vec.new(5, 0)}) end\n");
      // Uses the same runner and document as the failed plug-in, so anything the failure left
      // behind would show here. The wall count of 1 also shows that the failed script's wall did
      // not come back.
      w.runner->openPlugin("good.lua", {});
      EXPECT_EQ(UserInterface::current, &w.editor);
      EXPECT_EQ(w.objectsOf<WallItem>().size(), 1u);
   }
   // access returns 0 when the file exists. The script has no io table, so it stops at the
   // indexing, before anything could be opened.
   EXPECT_NE(access("/tmp/plaxor_plugin_escape", F_OK), 0);
}

TEST(EditorPlugins, OnlyTheFirstEntryOfAKeyOpens)
{
   PluginWorld w;
   w.writePlugin("echo.lua", EchoPlugin);
   w.writePlugin("wall.lua", "function main() levelgen:addWall(20, nil, {vec.new(0, 0), vec.new(3, 0)}) end\n");
   w.client.settings.getIniSettings()->editorPlugins = {{"Ctrl+;", "echo.lua", "one"}, {"Ctrl+;", "wall.lua", "two"}};
   ASSERT_TRUE(w.runner->runPluginForKey("Ctrl+;"));
   ASSERT_NE(w.menu(), nullptr);
   // The title comes from what the script's getArgsMenu returns; the entry's own third text is
   // "one".
   EXPECT_EQ(w.menu()->getTitle(), "Echo");
   // wall.lua has no menu and would add its wall at once, so an empty list shows that the second
   // entry was not run.
   EXPECT_TRUE(w.objectsOf<WallItem>().empty());
}

TEST(EditorPlugins, AMenuStillShownIsNotDeletedWhenAnotherPluginOpens)
{
   PluginWorld w;
   w.writePlugin("echo.lua", EchoPlugin);
   w.runner->openPlugin("echo.lua", {});
   PluginMenuUI *first = w.menu();
   ASSERT_NE(first, nullptr);
   // Another plug-in opened while the first one's menu is shown (a second entry, the console).
   w.runner->openPlugin("echo.lua", {});
   PluginMenuUI *second = w.menu();
   ASSERT_NE(second, nullptr);
   // Opening the same script again makes a new menu object instead of reusing the one on screen.
   EXPECT_NE(second, first);
   // The first menu is on the back-stack under the second, still whole.
   EXPECT_EQ(w.manager.getBackStack().back(), first);
   EXPECT_EQ(first->getTitle(), "Echo");
   EXPECT_EQ(first->getMenuItemCount(), 5);
   w.press(KeyEscape);
   EXPECT_EQ(UserInterface::current, first);
   // Drawing goes through the menu's items once more, after the menu above it has closed, so it
   // has to be complete and not just still in memory.
   first->render();
   w.press(KeyEscape);
   EXPECT_EQ(UserInterface::current, &w.editor);
}

// A menu under a later plug-in (its menu on top, or one that ran at once) runs the plug-in it was
// made for, and its values are remembered for that plug-in, not for the one loaded last.
TEST(EditorPlugins, AMenuReachedAgainRunsItsOwnPlugin)
{
   // With a menu, the second plug-in covers the first one's menu until Esc; without one, it runs
   // at once and the first menu is current again without a key.
   const struct {
      const char *name;
      const char *second;
      bool secondHasMenu;
   } cases[] = {
      {"second with a menu",
       "function getArgsMenu() return 'Walls', { CounterMenuItem('Width:', 30, 1, 1, 100, '', '', 'w') } end\n"
       "function main() levelgen:addWall(tonumber(arg[1]), nil, {vec.new(0, 0), vec.new(3, 0)}) end\n",
       true},
      {"second without a menu", "function main() levelgen:addWall(20, nil, {vec.new(0, 0), vec.new(3, 0)}) end\n",
       false},
   };
   for(const auto &c : cases) {
      SCOPED_TRACE(c.name);
      PluginWorld w;
      w.writePlugin("echo.lua", EchoPlugin);
      w.writePlugin("walls.lua", c.second);
      w.runner->openPlugin("echo.lua", {});
      PluginMenuUI *first = w.menu();
      ASSERT_NE(first, nullptr);
      w.press(KeyRight);  // Count 4
      // Kept now because opening walls.lua replaces the runner's current signature.
      const std::string echoSignature = w.runner->getPluginSignature();

      w.runner->openPlugin("walls.lua", {});
      if(c.secondHasMenu) {
         ASSERT_NE(w.menu(), first);
         EXPECT_EQ(w.menu()->getTitle(), "Walls");
         w.press(KeyEscape);
      }
      else {
         EXPECT_EQ(w.objectsOf<WallItem>().size(), 1u) << "ran at once";
         // Takes the second plug-in's wall away, so the later check for no walls can only fail if
         // walls.lua runs again.
         w.document->undo();
      }
      ASSERT_EQ(UserInterface::current, first);
      // The runner still has walls.lua loaded while the echo menu is shown, so running from this
      // menu must go by the menu's own plug-in and not by the one loaded last.
      EXPECT_EQ(w.runner->getPluginRunner()->getScriptName(), w.plugins.file("walls.lua"));

      w.runFromMenu();
      EXPECT_EQ(UserInterface::current, &w.editor);
      EXPECT_TRUE(w.objectsOf<WallItem>().empty()) << "the later plug-in did not run";
      auto texts = w.objectsOf<TextItem>();
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0]->getText(), "4|Round|No|abc");
      EXPECT_TRUE(w.document->undo());
      EXPECT_TRUE(w.objectsOf<TextItem>().empty()) << "one undo step";
      // Looked up under the first plug-in's signature: storing the values under the signature
      // loaded last would leave this entry missing.
      auto remembered = w.runner->getPluginArgs().find(echoSignature);
      ASSERT_NE(remembered, w.runner->getPluginArgs().end());
      EXPECT_EQ(remembered->second, (std::vector<std::string>{"4", "Round", "No", "abc"}));

      // Opened again, the first plug-in offers what its menu ran with.
      w.runner->openPlugin("echo.lua", {});
      ASSERT_NE(w.menu(), nullptr);
      EXPECT_EQ(w.menu()->collectValues(), (std::vector<std::string>{"4", "Round", "No", "abc"}));
   }
}

TEST(EditorPlugins, DrawArcsMakesACurvedWallThroughItsMenu)
{
   PluginWorld w;
   w.client.settings.getIniSettings()->editorPlugins = {{"Ctrl+;", "draw_arcs.lua", "Make curves!"}};
   ASSERT_TRUE(w.runner->runPluginForKey("Ctrl+;"));
   PluginMenuUI *menu = w.menu();
   ASSERT_NE(menu, nullptr);
   EXPECT_EQ(menu->getTitle(), "Make curves!");
   // Centre (0, 0), radius 5, from 0 degrees round 180 in 12 pieces, width 50, clockwise.
   EXPECT_EQ(menu->collectValues(), (std::vector<std::string>{"0", "0", "5", "0", "180", "12", "50", "Clockwise"}));
   menu->getMenuItem(2)->setValue("4");   // radius
   menu->getMenuItem(4)->setValue("90");  // a quarter circle
   menu->getMenuItem(5)->setValue("6");
   w.runFromMenu();
   auto walls = w.objectsOf<WallItem>();
   ASSERT_EQ(walls.size(), 1u);
   WallItem *wall = walls[0];
   // Six pieces have seven corners, both ends counted.
   ASSERT_EQ(wall->getVertCount(), 7);
   // The menu takes the radius in grid units while the wall's vertices are in level units, so 4
   // becomes 4 * grid. The tolerance is 2% of one grid unit.
   const F32 grid = w.client.game->getGridSize();
   for(S32 i = 0; i < wall->getVertCount(); i++) {
      SCOPED_TRACE(i);
      const Point p = wall->getVert(i);
      EXPECT_NEAR(p.len(), 4 * grid, 0.02 * grid) << "every corner on the circle";
      // A quarter circle from 0 degrees stays where x and y are both at least 0, starting on the x
      // axis at vertex 0 and ending on the y axis at vertex 6. The small margin allows for
      // rounding.
      EXPECT_GE(p.x, -0.01);
      EXPECT_GE(p.y, -0.01);
   }
   EXPECT_NEAR(wall->getVert(0).x, 4 * grid, 0.02 * grid);
   EXPECT_NEAR(wall->getVert(6).y, 4 * grid, 0.02 * grid);
   EXPECT_EQ(wall->getWidth(), 50);

   // The ring: 360 degrees closes on its first point.
   ASSERT_TRUE(w.runner->runPluginForKey("Ctrl+;"));
   ASSERT_NE(w.menu(), nullptr);
   EXPECT_EQ(w.menu()->getMenuItem(2)->getValue(), "4") << "the last values are offered";
   // Only the angle changes; the radius of 4 and the 6 pieces are carried over from the first run.
   w.menu()->getMenuItem(4)->setValue("360");
   w.runFromMenu();
   walls = w.objectsOf<WallItem>();
   ASSERT_EQ(walls.size(), 2u);
   // Picks the wall that is not the earlier one, so the test does not depend on where the document
   // puts new objects.
   WallItem *ring = walls[0] == wall ? walls[1] : walls[0];
   EXPECT_EQ(ring->getVert(0), ring->getVert(ring->getVertCount() - 1));
}

// The build folder holds its own copy of the script; comparing the contents catches a copy that
// was not renewed after the source changed.
TEST(EditorPlugins, TheBuildCarriesTheGamesOwnPlugin)
{
   EXPECT_EQ(readFile(std::string(PLAXOR_BINARY_DIR) + "/editor_plugins/draw_arcs.lua"),
             readFile(std::string(PLAXOR_SOURCE_DIR) + "/data/editor_plugins/draw_arcs.lua"));
}
