// The host menu: the server's name, description, passwords and map downloads, and START HOSTING,
// which starts a server game in this process that the client then joins. While the hosted game
// reads its level headers the menu lists the levels loaded (the newest 15), and the list fades out
// once loading is over.
#pragma once

#include "client/screen/MenuUserInterface.h"
#include "core/Timer.h"

#include <string>
#include <vector>

namespace Orv {

class HostMenuUserInterface : public MenuUserInterface {
public:
   static constexpr std::size_t MaxLoadingLines = 15;
   static constexpr U32 FadeMs = 1000;

   explicit HostMenuUserInterface(UIManager *manager);

   void onActivate() override;
   void render() override;
   void idle(U32 timeDelta) override;
   /// Saves the settings, then returns to the previous screen.
   void onEscape() override;

   /// Stores the menu's values in the settings (the passwords only where their text changed) and
   /// writes the settings file.
   void saveSettings();
   /// Saves, then starts a server game in this process on the settings' level list.
   void startHosting();

   // ---- the level-loading display --------------------------------------------------------------
   void clearLevelLoadDisplay();
   /// Appends a line; beyond 15 the oldest goes.
   void addProgressListItem(const std::string &text);
   /// Loading starts (the lines show at full strength) or ends (they fade out over 1000 ms).
   void setLoadingInProgress(bool loading);
   bool isLoadingInProgress() const { return mLoadingInProgress; }
   /// The lines, newest last, while loading or fading.
   void renderLevelLoadDisplay() const;
   const std::vector<std::string> &getLoadingLines() const { return mLevelLoadDisplayNames; }
   Timer &getFadeTimer() { return mLevelLoadDisplayFadeTimer; }

private:
   void buildItems();

   std::vector<std::string> mLevelLoadDisplayNames;
   bool mLoadingInProgress = true;
   Timer mLevelLoadDisplayFadeTimer;
   // The passwords as the menu was opened with them (digests): text left as it was keeps them.
   std::string mShownLevelChangePassword;
   std::string mShownAdminPassword;
   std::string mShownServerPassword;
};

}  // namespace Orv
