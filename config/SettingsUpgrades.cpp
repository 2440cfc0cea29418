/*
 * Adjusts loaded settings by the version held in the record, changing only memory and the settings
 * file object, not the disk.
 */
#include "config/SettingsUpgrades.h"

#include "core/GameSettings.h"
#include "core/IniFile.h"
#include "core/IniSettings.h"
#include "core/StringUtils.h"

#include <string>
#include <vector>

namespace Orv {

void upgradeOldSettings(GameSettings *settings)
{
   if(settings->areOldSettingsUpgraded())
      return;
   // Set before the work, so a later call returns at once.
   settings->setOldSettingsUpgraded();

   IniSettings *ini = settings->getIniSettings();
   // Version 1839 with 127 bots drops to 10; another count, or version 1840, is kept.
   if(ini->version < 1840 && ini->maxBots == 127)
      ini->maxBots = 10;

   if(ini->version < 3737) {
      ini->masterServerAddressList = DEFAULT_MASTER_SERVER_ADDRESS_LIST;
      // A command-line master list stays in force; only the record takes the default.
      if(!settings->isMasterAddressSpecifiedOnCmdLine()) {
         std::vector<std::string> list;
         splitString(ini->masterServerAddressList, list, ',');
         settings->setMasterServerList(list);
      }
      settingsIniFile.setValue("EditorPlugins", "Plugin1", "Ctrl+;|draw_arcs.lua|Make curves!", true);
   }
}

void applySettingsUpgrades(GameSettings *settings)
{
   settingsIniFile.deleteAllSectionComments();
   upgradeOldSettings(settings);
}

}  // namespace Orv
