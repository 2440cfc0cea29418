// The options: controls, display mode, primary input and joystick, key definitions, the three
// volumes and voice echo. Each change takes effect at once; leaving the menu writes the settings
// file. The menu also switches the display mode for Alt+Enter, from any screen.
#pragma once

#include "client/screen/MenuUserInterface.h"

#include <string>
#include <vector>

namespace Orv {

class OptionsMenuUserInterface : public MenuUserInterface {
public:
   explicit OptionsMenuUserInterface(UIManager *manager);

   /// The items are built afresh from the settings.
   void onActivate() override;
   /// Writes the settings file, then returns.
   void onEscape() override;

   /// Alt+Enter: windowed, stretched and full screen in turn; in the level editor between
   /// windowed and the full-screen mode it had last (stretched when none).
   void toggleDisplayMode();

   /// The volume options "0 [MUTE]", "1" .. "10".
   static std::vector<std::string> getVolumeOptions();
   /// A volume 0..1 as its option (0.349 is 3).
   static S32 volumeToIndex(F32 volume);
   /// The option texts of the primary input with that many joysticks.
   static std::vector<std::string> getPrimaryInputOptions(S32 joystickCount);

   /// Joysticks the primary-input change saw last (one count for the whole program).
   static S32 getLastSeenJoystickCount();
   static void setLastSeenJoystickCount(S32 count);

private:
   void buildItems();
   void changePrimaryInput(U32 index);
   void changeVolume(F32 &volume, U32 index, bool voice);
   void applyDisplayMode();

   S32 mPrimaryInputItem = -1;
   S32 mPreviousDisplayMode = 0;
};

/// The "DISPLAY MODE:" item over the settings' display mode (the level editor's menu uses it
/// too).
MenuItem *getDisplayModeMenuItem(S32 currentMode, MenuItemCallback callback);

}  // namespace Orv
