// The argument menu of an editor plug-in: the items the plug-in's getArgsMenu made, then "Run
// plugin", which closes the menu and runs the plug-in with every item's value but its own
// (EditorPlugins::runPlugin). Opened by EditorPlugins::openPlugin, at the canvas centre.
#pragma once

#include "client/screen/QuickMenuUI.h"

#include <string>
#include <vector>

namespace Orv {

class EditorPlugins;

class PluginMenuUI : public QuickMenuUI {
public:
   PluginMenuUI(UIManager *manager, const std::string &title, EditorPlugins *plugins);

   std::string getTitle() const override { return mTitle; }
   /// The value text of every item but the last, in order, to EditorPlugins::runPlugin.
   void applyChanges() override;
   /// What applyChanges hands over.
   std::vector<std::string> collectValues() const;

private:
   std::string mTitle;
   EditorPlugins *mPlugins;
};

}  // namespace Orv
