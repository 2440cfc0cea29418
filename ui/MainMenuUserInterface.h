// The main menu, the root of all navigation: its activation empties the back-stack. It fades in
// from black the first time it shows (opening the splash screen, when there is one, above it),
// scrolls the master server's message of the day along its bottom and tells the player once when
// the master says this version is outdated.
#pragma once

#include "client/screen/MenuUserInterface.h"
#include "core/Timer.h"

#include <string>

namespace Orv {

class MainMenuUserInterface : public MenuUserInterface {
public:
   static constexpr U32 FadeInMs = 400;
   static constexpr std::size_t MaxMotdLength = 255;

   explicit MainMenuUserInterface(UIManager *manager);

   void onActivate() override;
   void render() override;
   void idle(U32 timeDelta) override;
   void renderExtras() override;
   /// Leaves the program.
   void onEscape() override;

   /// Keeps the first 255 characters and the game's time at which the message came.
   void setMOTD(const std::string &message);
   const std::string &getMOTD() const { return mMotd; }
   /// When the version is outdated, the notice (once).
   void setNeedToUpgrade(bool needsUpgrade);
   bool getNeedToUpgrade() const { return mNeedsUpgrade; }
   void showOutdatedVersionNotice();

   /// The message's left edge now (it moves 100 pixels a second from the right edge).
   S32 getMotdX(U32 now) const;
   const Timer &getFadeTimer() const { return mFadeTimer; }

   /// The web-site line under the menu.
   static const char *const WebSiteText;

private:
   /// The game's clock (0 without a game).
   U32 getTime() const;

   std::string mMotd;
   U32 mMotdTime = 0;
   Timer mFadeTimer;
   bool mNotYetActivated = true;
   bool mNeedsUpgrade = false;
   bool mUpgradeNoticeShown = false;
};

}  // namespace Orv
