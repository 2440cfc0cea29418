// Running editor plug-ins ([EditorPlugins] in the settings: key combination, script, help text)
// from the level editor. The editor screen owns one and calls:
//
//   runPluginForKey(combo)  from its key handler, with the pressed combination as its input
//                           string ("Ctrl+;"); true when a plug-in has that key (only the first
//                           entry with it opens)
//   openPlugin(name, args)  to open a plug-in by its script name
//
// Opening finds the script (the player's plug-in folder, then the game's own), loads it in the
// script sandbox and asks it for its argument menu. Without one it runs at once; with one, the
// menu (PluginMenuUI) opens over the editor at the canvas centre, holding the values last used
// with the same plug-in signature (script name and item kinds), and "Run plugin" runs it.
// A run is one undo step; a plug-in that fails (load, menu or run) changes nothing in the level
// and shows "Problem With Plugin"; a script not found shows "Plugin not Found".
#pragma once

#include "editor/EditorPlugin.h"
#include "editor/PluginMenuUI.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Orv {

class EditorDocument;
class UIManager;

class EditorPlugins {
public:
   EditorPlugins(EditorDocument &document, UIManager *manager);
   ~EditorPlugins();
   EditorPlugins(const EditorPlugins &) = delete;
   EditorPlugins &operator=(const EditorPlugins &) = delete;

   /// The first [EditorPlugins] entry whose key combination is exactly the combo is opened;
   /// true when one matched.
   bool runPluginForKey(const std::string &keyCombo);
   /// See the class comment.
   void openPlugin(const std::string &fileName, const std::vector<std::string> &arguments);
   /// The loaded plug-in's main with the arguments, as one undo step; the arguments are
   /// remembered under the plug-in's signature. False when it failed (the level is as before).
   bool runPlugin(const std::vector<std::string> &arguments);
   /// The same for the plug-in a menu was made for, remembered under that menu's signature (the
   /// menu's "Run plugin", also when a later plug-in has been loaded since).
   bool runPlugin(const PluginMenuUI &menu, const std::vector<std::string> &arguments);
   /// The script's path followed by "<kind>-" for each item of the plug-in's menu.
   std::string getPluginSignature() const;

   EditorPlugin *getPluginRunner() const { return mRunner.get(); }
   PluginMenuUI *getPluginMenu() const { return mMenu.get(); }
   const std::map<std::string, std::vector<std::string>> &getPluginArgs() const { return mPluginArgs; }

   static const char *const NotFoundTitle;
   static const char *const ProblemTitle;
   static const char *const ReturnInstruction;

private:
   /// A remembered value back into its item.
   static void offerValue(MenuItem *item, const std::string &value);
   static std::string signatureOf(const EditorPlugin *plugin, const PluginMenuUI *menu);
   bool run(EditorPlugin &plugin, const std::string &signature, const std::vector<std::string> &arguments);
   void showNotFound(const std::string &fileName);
   void showProblem();
   void showRunProblem();
   /// Menus replaced while still shown or on the back-stack wait here until they are not.
   void retireMenu(std::unique_ptr<PluginMenuUI> menu);
   void freeRetiredMenus();

   EditorDocument &mDocument;
   UIManager *mManager;
   /// Shared with its menu, which may outlive it as the plug-ins' current one.
   std::shared_ptr<EditorPlugin> mRunner;
   std::unique_ptr<PluginMenuUI> mMenu;
   std::vector<std::unique_ptr<PluginMenuUI>> mRetiredMenus;
   std::map<std::string, std::vector<std::string>> mPluginArgs;
};

}  // namespace Orv
