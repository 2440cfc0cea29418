#include "editor/PluginMenuUI.h"

#include "editor/EditorPlugins.h"

namespace Orv {

PluginMenuUI::PluginMenuUI(UIManager *manager, const std::string &title, EditorPlugins *plugins)
   : QuickMenuUI(manager), mTitle(title), mPlugins(plugins)
{
}

std::vector<std::string> PluginMenuUI::collectValues() const
{
   std::vector<std::string> values;
   for(S32 i = 0; i + 1 < getMenuItemCount(); i++)
      values.push_back(getMenuItem(i)->getValue());
   return values;
}

void PluginMenuUI::applyChanges()
{
   if(mPlugins)
      mPlugins->runPlugin(collectValues());
}

}  // namespace Orv
