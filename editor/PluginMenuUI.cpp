/*
 * Passes the argument menu's values to the plug-in runner when the menu is applied.
 */
#include "editor/PluginMenuUI.h"

#include "editor/EditorPlugins.h"

namespace Orv {

PluginMenuUI::PluginMenuUI(UIManager *manager, const std::string &title, EditorPlugins *plugins,
                           std::shared_ptr<EditorPlugin> plugin)
   : QuickMenuUI(manager), mTitle(title), mPlugins(plugins), mPlugin(std::move(plugin))
{
}

std::vector<std::string> PluginMenuUI::collectValues() const
{
   std::vector<std::string> values;
   // The bound leaves out the final run item, and with no items at all the result is empty.
   for(S32 i = 0; i + 1 < getMenuItemCount(); i++)
      values.push_back(getMenuItem(i)->getValue());
   return values;
}

void PluginMenuUI::applyChanges()
{
   if(mPlugins)
      mPlugins->runPlugin(*this, collectValues());
}

}  // namespace Orv
