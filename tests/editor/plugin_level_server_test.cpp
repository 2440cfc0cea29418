// A level made with the game's own plug-in, end to end: draw_arcs.lua run from its key with
// values chosen in its menu adds a curved wall, the editor saves the level, a real dedicated
// server (its own process, on loopback, its master a loopback port that never answers) hosts it,
// and a headless client that joins holds every piece of the curve.
#include "EditorStandIn.h"
#include "support/ChildProcess.h"
#include "support/HostedGames.h"
#include "support/RunningServer.h"

#include "client/screen/UIManager.h"
#include "core/FolderManager.h"
#include "editor/EditorDocument.h"
#include "editor/EditorPlugins.h"
#include "editor/EditorSave.h"
#include "editor/PluginMenuUI.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Orv;
using namespace TestSupport;

namespace {

bool has(const std::string &text, const std::string &line)
{
   return text.find(line + "\n") != std::string::npos;
}

}  // namespace

TEST(PluginLevelOnAServer, DrawArcsWallsAreHosted)
{
   TempDir dir;
   ASSERT_EQ(mkdir(dir.file("levels").c_str(), 0755), 0);
   writeFile(dir.file("levels/arcs.level"), "GameType 10 8\nLevelName Arcs\nTeam Blue 0 0 1\nSpawn 0 0 0\n");
   {
      TestClient client("Editor");
      FolderManager *folders = client.settings.getFolderManager();
      folders->levelDir = dir.file("levels");
      folders->luaDir = std::string(PLAXOR_SOURCE_DIR) + "/data/scripts";
      folders->pluginDir = dir.file("plugins");
      folders->gamePluginDir = std::string(PLAXOR_SOURCE_DIR) + "/data/editor_plugins";
      client.settings.getIniSettings()->editorPlugins = {{"Ctrl+;", "draw_arcs.lua", "Make curves!"}};
      UIManager manager(&client.settings, client.game.get());
      manager.setDisplayModeApplier([] {});
      EditorStandIn editor(&manager);
      editor.activate(false);
      EditorDocument document(client.game.get());
      document.setLevelFileName("arcs");
      ASSERT_TRUE(document.loadLevel(800));
      EditorPlugins plugins(document, &manager);

      ASSERT_TRUE(plugins.runPluginForKey("Ctrl+;"));
      auto *menu = dynamic_cast<PluginMenuUI *>(UserInterface::current);
      ASSERT_NE(menu, nullptr);
      // Centre (3, 0), radius 6, a half circle in 7 pieces.
      menu->getMenuItem(0)->setValue("3");
      menu->getMenuItem(2)->setValue("6");
      menu->getMenuItem(5)->setValue("7");
      menu->setSelectedIndex(menu->getMenuItemCount() - 1);
      menu->onKeyDown(KeyEnter, 0);
      ASSERT_EQ(UserInterface::current, &editor);
      ASSERT_TRUE(EditorSave::saveLevel(document, true, false, false).saved);
      EXPECT_FALSE(document.needToSave());
      UserInterface::current = nullptr;
      UserInterface::previous = nullptr;
   }
   const std::string saved = readFile(dir.file("levels/arcs.level"));
   ASSERT_NE(saved.find("\nBarrierMaker 50 "), std::string::npos) << saved;

   auto server = std::make_unique<RunningServer>(dir.path(), std::vector<std::string>{"-rootdatadir", dir.path()});
   const std::string address = server->address();
   ASSERT_FALSE(address.empty()) << server->child().currentOut();
   ChildResult probe =
      runChild(builtProgram("tools/probe/plaxor-probe"), {address, "--name", "Visitor", "--seconds", "3"}, dir.path());
   const std::string serverOut = server->child().currentOut();
   server.reset();
   EXPECT_NE(probe.out.find("level Arcs ("), std::string::npos) << probe.out;
   EXPECT_TRUE(has(probe.out, "walls 7")) << probe.out;
   EXPECT_EQ(serverOut.find("Invalid arguments in object"), std::string::npos) << serverOut;
}
