/*
 * Opens editor plug-ins by key or by file name and runs them on the document. Opening loads the
 * script and asks it for an argument menu; without one the plug-in runs at once, otherwise the
 * menu is shown, filled with the values of its last run. A run started from a menu uses the
 * plug-in that menu holds, not the one opened last. Arguments are remembered under a signature
 * made of the script name and the kinds of the menu's items. Replaced menus are kept until the
 * screen no longer uses them.
 */
#include "editor/EditorPlugins.h"

#include "client/gfx/ScreenInfo.h"
#include "client/screen/UIManager.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "editor/EditorDocument.h"
#include "multiplayer/ClientGame.h"

#include <algorithm>

namespace Orv {

using namespace Wexor;

const char *const EditorPlugins::NotFoundTitle = "Plugin not Found";
const char *const EditorPlugins::ProblemTitle = "Problem With Plugin";
const char *const EditorPlugins::ReturnInstruction = "Press any key to return to the editor";

EditorPlugins::EditorPlugins(EditorDocument &document, UIManager *manager) : mDocument(document), mManager(manager) {}

EditorPlugins::~EditorPlugins() = default;

// True means that an entry has this key, even if its plug-in was not found or failed. The list is
// a copy, so the entry stays valid while the plug-in runs.
bool EditorPlugins::runPluginForKey(const std::string &keyCombo)
{
   GameSettings *settings = mDocument.getGame()->getSettings();
   if(!settings)
      return false;
   // Only the first entry with the key opens: a second one would replace the first one's menu
   // while it is shown.
   const std::vector<EditorPluginEntry> plugins = settings->getIniSettings()->editorPlugins;
   for(const EditorPluginEntry &entry : plugins)
      if(entry.keyCombo == keyCombo) {
         openPlugin(entry.scriptName, {});
         return true;
      }
   return false;
}

void EditorPlugins::openPlugin(const std::string &fileName, const std::vector<std::string> &arguments)
{
   freeRetiredMenus();
   ClientGame *game = mDocument.getGame();
   GameSettings *settings = game->getSettings();
   if(!settings)
      return;
   FolderManager *folders = settings->getFolderManager();
   const std::string path = folders->findPlugin(fileName);
   if(path.empty()) {
      showNotFound(fileName);
      return;
   }

   // Replacing the runner does not free the previous plug-in while its menu still holds a share of
   // it.
   mRunner = std::make_shared<EditorPlugin>(path, folders->luaDir, arguments, game->getGridSize(),
                                            mDocument.getLevelDatabase(), game);
   // The earlier plug-in's menu keeps its own runner, and is kept while it is still shown.
   if(mMenu)
      retireMenu(std::move(mMenu));
   if(!mRunner->runScriptFile()) {
      showProblem();
      return;
   }

   std::string title;
   bool error = false;
   if(!mRunner->runGetArgsMenu(title, error)) {
      runPlugin(arguments);
      return;
   }
   if(error) {
      showProblem();
      return;
   }
   const std::vector<RefPtr<MenuItem>> &items = mRunner->getMenuItems();
   if(items.empty()) {
      // The earlier menu has been moved away by now, so these arguments are remembered under the
      // script name alone.
      runPlugin(arguments);
      return;
   }

   mMenu = std::make_unique<PluginMenuUI>(mManager, title, this, mRunner);
   for(const RefPtr<MenuItem> &item : items)
      mMenu->addMenuItem(item);
   QuickMenuUI::addSaveAndQuitMenuItem(mMenu.get(), "Run plugin", "Saves values and runs plugin");
   mMenu->setAnchor(F32(gScreenInfo.getGameCanvasWidth() / 2), F32(gScreenInfo.getGameCanvasHeight() / 2));

   // Looked up only after the menu is filled, because the signature includes the kind of each
   // item; an earlier lookup would give another key than the one the run stores under.
   auto remembered = mPluginArgs.find(getPluginSignature());
   if(remembered != mPluginArgs.end()) {
      const std::vector<std::string> &values = remembered->second;
      // Both lengths bound the loop: items beyond the remembered values keep what the script gave
      // them, and surplus values are ignored.
      for(size_t i = 0; i < values.size() && S32(i) < mMenu->getMenuItemCount(); i++)
         offerValue(mMenu->getMenuItem(S32(i)), values[i]);
   }
   mMenu->activate(true);
}

void EditorPlugins::offerValue(MenuItem *item, const std::string &value)
{
   // A toggle's value is its option's text, which its own setValue does not take back (a yes/no
   // item reads only "yes"): the option of that text is chosen instead.
   if(ToggleMenuItem *toggle = dynamic_cast<ToggleMenuItem *>(item)) {
      // With the options "Red" and "Blue", the value "Blue" selects index 1. A text that is no
      // longer among the options leaves the toggle as the script set it.
      const std::vector<std::string> &options = toggle->getOptions();
      auto found = std::find(options.begin(), options.end(), value);
      if(found != options.end())
         toggle->setValueIndex(S32(found - options.begin()));
      return;
   }
   item->setValue(value);
}

// A script named "walls" with items of kinds 2 and 0 gives "walls2-0-". The dash keeps kinds 1 and
// 12 apart from 11 and 2. When a script changes the kinds in its menu the key changes too, so old
// values are not offered to items of another kind. A null plug-in or menu adds nothing.
std::string EditorPlugins::signatureOf(const EditorPlugin *plugin, const PluginMenuUI *menu)
{
   std::string signature = plugin ? plugin->getScriptName() : std::string();
   if(menu)
      for(S32 i = 0; i < menu->getMenuItemCount(); i++)
         signature += std::to_string(S32(menu->getMenuItem(i)->getKind())) + "-";
   return signature;
}

std::string EditorPlugins::getPluginSignature() const
{
   return signatureOf(mRunner.get(), mMenu.get());
}

bool EditorPlugins::runPlugin(const std::vector<std::string> &arguments)
{
   if(!mRunner)
      return false;
   return run(*mRunner, getPluginSignature(), arguments);
}

// The signature is built from this menu and its own plug-in, since another plug-in may have been
// opened after the menu was made.
bool EditorPlugins::runPlugin(const PluginMenuUI &menu, const std::vector<std::string> &arguments)
{
   // Hold the plug-in for the run: nothing the run does may free it under its own script.
   const std::shared_ptr<EditorPlugin> plugin = menu.getPlugin();
   if(!plugin)
      return false;
   return run(*plugin, signatureOf(plugin.get(), &menu), arguments);
}

bool EditorPlugins::run(EditorPlugin &plugin, const std::string &signature, const std::vector<std::string> &arguments)
{
   // Stored before the run, so the values are offered again even when the run fails.
   mPluginArgs[signature] = arguments;
   if(!mDocument.runPlugin(plugin, arguments)) {
      showRunProblem();
      return false;
   }
   return true;
}

void EditorPlugins::showNotFound(const std::string &fileName)
{
   GameSettings *settings = mDocument.getGame()->getSettings();
   const std::string folder = settings ? settings->getFolderManager()->pluginDir : std::string();
   mManager->showMessageBox(NotFoundTitle, ReturnInstruction,
                            {"", "Could not find the plugin called " + fileName,
                             "I looked in the " + folder + " folder.", "",
                             "You likely have a typo in the [EditorPlugins]", "section of your INI file."});
}

// Used both when the script fails to load and when building its menu reports an error.
void EditorPlugins::showProblem()
{
   mManager->showMessageBox(ProblemTitle, ReturnInstruction,
                            {"This plugin encountered an error configuring its options menu.",
                             "It is likely that it has been misconfigured.", "",
                             "See the Plaxor logfile or console for details."});
}

void EditorPlugins::showRunProblem()
{
   mManager->showMessageBox(ProblemTitle, ReturnInstruction,
                            {"This plugin encountered an error while it ran.", "Nothing it did was kept in the level.",
                             "", "See the Plaxor logfile or console for details."});
}

// Takes over the menu and sweeps at once, so a menu that is no longer in use is freed here, while
// one still in use waits for a later sweep.
void EditorPlugins::retireMenu(std::unique_ptr<PluginMenuUI> menu)
{
   mRetiredMenus.push_back(std::move(menu));
   freeRetiredMenus();
}

// Runs at each opening of a plug-in and whenever a menu is retired. Freeing a menu also gives up
// its share of the plug-in.
void EditorPlugins::freeRetiredMenus()
{
   // A menu that is shown or waits on the back-stack is still in use: it stays until it is not.
   auto inUse = [this](const std::unique_ptr<PluginMenuUI> &menu) {
      if(UserInterface::current == menu.get())
         return true;
      const std::vector<UserInterface *> &stack = mManager->getBackStack();
      return std::find(stack.begin(), stack.end(), menu.get()) != stack.end();
   };
   mRetiredMenus.erase(std::remove_if(mRetiredMenus.begin(), mRetiredMenus.end(),
                                      [&](const std::unique_ptr<PluginMenuUI> &menu) { return !inUse(menu); }),
                       mRetiredMenus.end());
}

}  // namespace Orv
