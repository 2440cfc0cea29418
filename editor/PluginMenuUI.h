// The argument menu of an editor plug-in: the items the plug-in's getArgsMenu made, then "Run
// plugin", which closes the menu and runs the plug-in with every item's value but its own
// (EditorPlugins::runPlugin). Opened by EditorPlugins::openPlugin, at the canvas centre.
// The menu keeps the plug-in it was made for: reached again from the back-stack after another
// plug-in was loaded, it still runs its own.
#pragma once

#include "client/screen/QuickMenuUI.h"

#include <memory>
#include <string>
#include <vector>

namespace Orv {

class EditorPlugin;
class EditorPlugins;

class PluginMenuUI : public QuickMenuUI {
public:
   PluginMenuUI(UIManager *manager, const std::string &title, EditorPlugins *plugins,
                std::shared_ptr<EditorPlugin> plugin);

   std::string getTitle() const override { return mTitle; }
   /// The value text of every item but the last, in order, to EditorPlugins::runPlugin.
   void applyChanges() override;
   /// What applyChanges hands over.
   std::vector<std::string> collectValues() const;
   /// The plug-in whose getArgsMenu made the items.
   const std::shared_ptr<EditorPlugin> &getPlugin() const { return mPlugin; }

private:
   std::string mTitle;
   EditorPlugins *mPlugins;
   std::shared_ptr<EditorPlugin> mPlugin;
};

}  // namespace Orv
