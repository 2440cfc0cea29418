/*
 * Shows the host settings as menu items, stores them when the player starts hosting or leaves, and
 * lists the levels while a hosted game loads. Items are read back by position, so buildItems() and
 * HostItem must keep the same order. The password texts are remembered as shown, which lets
 * saveSettings() tell an untouched item from a new password. The loading list runs beside the
 * menu: idle() advances its fade and render() draws it.
 */
#include "ui/HostMenuUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/screen/UIManager.h"
#include "config/SettingsFile.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"

namespace Orv {

namespace {

// Positions in the menu, from 0. A new item needs its place here and the same place in
// buildItems(), or saveSettings() stores values under the wrong setting.
enum HostItem {
   StartHostingItem,
   ServerNameItem,
   DescriptionItem,
   LevelChangePasswordItem,
   AdminPasswordItem,
   ConnectionPasswordItem,
   MapDownloadsItem,
};

}  // namespace

HostMenuUserInterface::HostMenuUserInterface(UIManager *manager) : MenuUserInterface(manager, "HOST A GAME:")
{
   setScreenId(ScreenId::HostMenuScreen);
   // Given its length and cleared at once, the timer starts out at rest.
   mLevelLoadDisplayFadeTimer.reset(FadeMs);
   mLevelLoadDisplayFadeTimer.clear();
}

void HostMenuUserInterface::onActivate()
{
   MenuUserInterface::onActivate();
   // Lines from an earlier hosting would otherwise still be listed.
   clearLevelLoadDisplay();
   buildItems();
}

void HostMenuUserInterface::buildItems()
{
   clearMenuItems();
   GameSettings *settings = getSettings();

   addMenuItem(new MenuItem(
      "START HOSTING", [this](ClientGame *, U32) { startHosting(); }, "", KeyH));
   addMenuItem(new TextEntryMenuItem("SERVER NAME:", settings->getHostName(), "<Plaxor Host>", "", 40, KeyN));
   addMenuItem(new TextEntryMenuItem("DESCRIPTION:", settings->getHostDescr(), "<Empty>", "", 254, KeyD));

   // The passwords are kept as digests: a set one shows as asterisks of the digest's length, and
   // the password itself is never shown.
   mShownLevelChangePassword = settings->getLevelChangePassword();
   // The three remembered texts are what saveSettings() compares the items with.
   mShownAdminPassword = settings->getAdminPassword();
   mShownServerPassword = settings->getServerPassword();
   MenuItem *item = new TextEntryMenuItem("LEVEL CHANGE PASSWORD:", mShownLevelChangePassword,
                                          "<Anyone can change levels>", "", 32, KeyL);
   item->setMasked(true);
   addMenuItem(item);
   item = new TextEntryMenuItem("ADMIN PASSWORD:", mShownAdminPassword, "<No remote admin access>", "", 32, KeyA);
   item->setMasked(true);
   addMenuItem(item);
   item = new TextEntryMenuItem("CONNECTION PASSWORD:", mShownServerPassword, "<Anyone can connect>", "", 32, KeyC);
   item->setMasked(true);
   addMenuItem(item);

   addMenuItem(new YesNoMenuItem("ALLOW MAP DOWNLOADS:", settings->getIniSettings()->allowGetMap ? 1 : 0, "", KeyM));
}

void HostMenuUserInterface::saveSettings()
{
   // The last position must exist: before the first activation the menu has no items, and there is
   // nothing to save.
   if(getMenuItemCount() <= MapDownloadsItem)
      return;
   GameSettings *settings = getSettings();
   settings->setHostName(getMenuItem(ServerNameItem)->getValue(), true);
   settings->setHostDescr(getMenuItem(DescriptionItem)->getValue(), true);

   const std::string admin = getMenuItem(AdminPasswordItem)->getValue();
   // An untouched item holds the stored digest, not a password, so only differing text goes to the
   // setter. Emptying the item counts as a change too.
   if(admin != mShownAdminPassword)
      settings->setAdminPassword(admin, true);
   const std::string levelChange = getMenuItem(LevelChangePasswordItem)->getValue();
   if(levelChange != mShownLevelChangePassword)
      settings->setLevelChangePassword(levelChange, true);
   const std::string server = getMenuItem(ConnectionPasswordItem)->getValue();
   if(server != mShownServerPassword)
      settings->setServerPassword(server, true);
   // What is stored now is what the items show: a second save keeps it.
   mShownAdminPassword = settings->getAdminPassword();
   mShownLevelChangePassword = settings->getLevelChangePassword();
   mShownServerPassword = settings->getServerPassword();
   // Otherwise the item would keep the typed text, which differs from the remembered digest, and
   // the next save would take it for another change.
   getMenuItem(AdminPasswordItem)->setValue(mShownAdminPassword);
   getMenuItem(LevelChangePasswordItem)->setValue(mShownLevelChangePassword);
   getMenuItem(ConnectionPasswordItem)->setValue(mShownServerPassword);

   settings->getIniSettings()->allowGetMap = getMenuItem(MapDownloadsItem)->getIntValue() != 0;
   // Written last, when all the values are in the settings.
   writeSettingsFile(settings);
}

void HostMenuUserInterface::startHosting()
{
   saveSettings();
   // Saving comes first so that the game starts with the values just entered.
   getUIManager()->getHostingControl()->startHosting(getSettings()->getLevelList());
}

void HostMenuUserInterface::onEscape()
{
   // Leaving keeps the edits; Escape does not discard them.
   saveSettings();
   getUIManager()->returnToPreviousScreen();
}

// ---- the level-loading display -----------------------------------------------------------------

void HostMenuUserInterface::clearLevelLoadDisplay()
{
   mLevelLoadDisplayNames.clear();
}

void HostMenuUserInterface::addProgressListItem(const std::string &text)
{
   mLevelLoadDisplayNames.push_back(text);
   // Lines arrive one at a time, so removing one is enough to hold the limit.
   if(mLevelLoadDisplayNames.size() > MaxLoadingLines)
      mLevelLoadDisplayNames.erase(mLevelLoadDisplayNames.begin());
}

void HostMenuUserInterface::setLoadingInProgress(bool loading)
{
   // A repeated call must not touch the timer: repeating false would start the fade over and keep
   // the list visible.
   if(loading == mLoadingInProgress)
      return;
   mLoadingInProgress = loading;
   if(loading)
      mLevelLoadDisplayFadeTimer.clear();
   else
      mLevelLoadDisplayFadeTimer.reset(FadeMs);
}

void HostMenuUserInterface::renderLevelLoadDisplay() const
{
   // Once loading is over, the list shows only while the timer has time left.
   if(!mLoadingInProgress && mLevelLoadDisplayFadeTimer.getCurrent() == 0)
      return;
   const F32 strength = mLoadingInProgress ? 1.0f : mLevelLoadDisplayFadeTimer.getFraction();
   const S32 n = S32(mLevelLoadDisplayNames.size());
   const S32 bottom = gScreenInfo.getGameCanvasHeight() - vertMargin;
   // Line i of n (from 1, the newest last) is drawn (n - i) rows above the bottom, fainter the
   // older it is.
   for(S32 i = 1; i <= n; i++) {
      // The newest line has the factor 1.4, and each older one 0.1 less. During loading the newest
      // five thus stay at 1.0 or more, while the oldest of 15 comes to about 0.
      setColor(Colors::white, strength * (1.4f - F32(n - i) * 0.1f));
      drawString(100, bottom - (n - i) * 20, 15, mLevelLoadDisplayNames[i - 1].c_str());
   }
}

void HostMenuUserInterface::render()
{
   MenuUserInterface::render();
   // Drawn after the menu, so the lines lie on top of it.
   renderLevelLoadDisplay();
}

void HostMenuUserInterface::idle(U32 timeDelta)
{
   MenuUserInterface::idle(timeDelta);
   mLevelLoadDisplayFadeTimer.update(timeDelta);
}

}  // namespace Orv
