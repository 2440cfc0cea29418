/*
 * Shows the settings as a list of toggles and applies a change inside the callback of the item
 * that was turned, so the settings hold the state and the items display it. Rebuilding on
 * activation picks up changes made elsewhere. Two items are also updated in place: the display
 * mode is expected at position 1, and the position of the primary input is kept in
 * mPrimaryInputItem. Adding or moving items in buildItems must respect the first of these. Changes
 * gather in memory and are written to the settings file on escape.
 */
#include "ui/OptionsMenuUserInterface.h"

#include "client/input/ControllerInput.h"
#include "client/platform/SdlJoystickDriver.h"
#include "client/screen/UIManager.h"
#include "config/SettingsFile.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"

namespace Orv {

namespace {

// Starts at 0, so changePrimaryInput treats the first joystick it finds as a change and renews its
// options.
S32 gLastSeenJoystickCount = 0;

bool isFullScreen(S32 mode)
{
   return mode == DISPLAY_MODE_FULL_SCREEN_STRETCHED || mode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED;
}

}  // namespace

MenuItem *getDisplayModeMenuItem(S32 currentMode, MenuItemCallback callback)
{
   // The option's position is stored directly as the display mode, so these texts must stay in the
   // order of the DISPLAY_MODE constants.
   return new ToggleMenuItem("DISPLAY MODE:", currentMode, true, std::move(callback),
                             "Set the game mode to windowed or fullscreen", KeyG, KeyUnknown,
                             {"WINDOWED", "FULLSCREEN STRETCHED", "FULLSCREEN"});
}

OptionsMenuUserInterface::OptionsMenuUserInterface(UIManager *manager) : MenuUserInterface(manager, "OPTIONS MENU:")
{
   setScreenId(ScreenId::OptionsMenuScreen);
   // Gives the editor's toggle a mode to go back to even if this menu has not been opened yet.
   if(GameSettings *settings = getSettings())
      mPreviousDisplayMode = settings->getIniSettings()->displayMode;
}

S32 OptionsMenuUserInterface::getLastSeenJoystickCount()
{
   return gLastSeenJoystickCount;
}

void OptionsMenuUserInterface::setLastSeenJoystickCount(S32 count)
{
   gLastSeenJoystickCount = count;
}

std::vector<std::string> OptionsMenuUserInterface::getVolumeOptions()
{
   std::vector<std::string> options;
   // The position equals the volume in tenths, which volumeToIndex and changeVolume rely on:
   // position 7 is 0.7.
   for(S32 i = 0; i <= 10; i++)
      options.push_back(i == 0 ? "0 [MUTE]" : std::to_string(i));
   return options;
}

S32 OptionsMenuUserInterface::volumeToIndex(F32 volume)
{
   // Adding half a step before truncating rounds to the nearest option: 0.36 becomes 4.1 and gives
   // 4. Without it, a value just under a step, such as 0.6999, would show as 6 instead of 7.
   // Nothing is clamped, so the volume must already lie within 0 to 1.
   return S32((volume + 0.05f) * 10);
}

std::vector<std::string> OptionsMenuUserInterface::getPrimaryInputOptions(S32 joystickCount)
{
   // The keyboard takes position 0, so position n is joystick n and stands for controller n - 1.
   // buildItems and changePrimaryInput convert between the two.
   std::vector<std::string> options = {"KEYBOARD"};
   for(S32 i = 1; i <= joystickCount; i++)
      options.push_back("JOYSTICK " + std::to_string(i));
   return options;
}

void OptionsMenuUserInterface::onActivate()
{
   MenuUserInterface::onActivate();
   buildItems();
}

void OptionsMenuUserInterface::buildItems()
{
   clearMenuItems();
   GameSettings *settings = getSettings();
   // Several callbacks below keep this pointer, so the settings object must outlive the menu
   // items.
   IniSettings *ini = settings->getIniSettings();
   KeyBindings *bindings = settings->getKeyBindings();
   ControllerInput &controllers = getControllerInput();

   addMenuItem(new ToggleMenuItem(
      "CONTROLS:", ini->controlsRelative ? 1 : 0, true,
      [ini](ClientGame *, U32 index) { ini->controlsRelative = index == 1; }, "Set controls to absolute or relative mode",
      KeyC, KeyUnknown, {"ABSOLUTE", "RELATIVE"}));

   addMenuItem(getDisplayModeMenuItem(ini->displayMode, [this, ini](ClientGame *, U32 index) {
      // The outgoing mode is saved twice before it is overwritten: in the settings, and here for
      // the editor's toggle. applyDisplayMode takes no argument, so the new mode has to be stored
      // before the call.
      ini->oldDisplayMode = ini->displayMode;
      mPreviousDisplayMode = ini->displayMode;
      ini->displayMode = S32(index);
      applyDisplayMode();
   }));

   const S32 joysticks = S32(controllers.getDetectedNames().size());
   const S32 inputIndex = bindings->inputMode == InputModeJoystick ? controllers.getSelectedController() + 1 : 0;
   // Taken right before the item is added, when the count equals the position the item will get.
   mPrimaryInputItem = getMenuItemCount();
   addMenuItem(new ToggleMenuItem(
      "PRIMARY INPUT:", inputIndex, true, [this](ClientGame *, U32 index) { changePrimaryInput(index); },
      "Specify whether you want to play with your keyboard or joystick", KeyP, KeyI, getPrimaryInputOptions(joysticks)));

   std::vector<std::string> presets;
   for(const ControllerPreset &preset : controllers.getPresets())
      presets.push_back(preset.name);
   addMenuItem(new ToggleMenuItem(
      "JOYSTICK:", controllers.getCurrentPresetIndex(), true,
      [ini](ClientGame *, U32 index) {
         ControllerInput &input = getControllerInput();
         // The presets are fetched again at the time of the change, so the index is checked
         // against the present list. The settings keep the preset by name, while the controller
         // input works with its position.
         if(index < input.getPresets().size()) {
            ini->joystickType = input.getPresets()[index].name;
            input.setCurrentPresetIndex(S32(index));
         }
      },
      "Choose which joystick to use in joystick mode", KeyJ, KeyUnknown, presets));

   UIManager *manager = getUIManager();
   addMenuItem(new MenuItem(
      "DEFINE KEYS / BUTTONS",
      [manager](ClientGame *, U32) {
         if(UserInterface *keyDef = manager->getScreenById(ScreenId::KeyDefMenuScreen))
            keyDef->activate(true);
      },
      "Remap keyboard or joystick controls", KeyD, KeyK));

   // The three volume items share changeVolume, which gets the setting by reference. Voice chat
   // alone passes true, because the server has to know about its muting.
   addMenuItem(new ToggleMenuItem(
      "SFX VOLUME:", volumeToIndex(ini->effectsVolume), false,
      [this, ini](ClientGame *, U32 index) { changeVolume(ini->effectsVolume, index, false); },
      "Set sound effects volume", KeyS, KeyUnknown, getVolumeOptions()));
   addMenuItem(new ToggleMenuItem(
      "MUSIC VOLUME:", volumeToIndex(ini->musicVolume), false,
      [this, ini](ClientGame *, U32 index) { changeVolume(ini->musicVolume, index, false); }, "Set music volume",
      KeyM, KeyUnknown, getVolumeOptions()));
   addMenuItem(new ToggleMenuItem(
      "VOICE CHAT VOLUME:", volumeToIndex(ini->voiceChatVolume), false,
      [this, ini](ClientGame *, U32 index) { changeVolume(ini->voiceChatVolume, index, true); },
      "Set voice chat volume", KeyV, KeyUnknown, getVolumeOptions()));

   addMenuItem(new ToggleMenuItem(
      "VOICE ECHO:", ini->voiceEcho ? 1 : 0, true, [ini](ClientGame *, U32 index) { ini->voiceEcho = index == 1; },
      "Toggle whether you hear your voice on voice chat", KeyE, KeyUnknown, {"DISABLED", "ENABLED"}));
}

void OptionsMenuUserInterface::changeVolume(F32 &volume, U32 index, bool voice)
{
   // The old value is kept because the comparison below needs both sides of the change.
   const F32 old = volume;
   volume = F32(index) * 0.1f;
   // The server hears about voice only when it crosses between silent and audible: going from 3 to
   // 5 sends nothing, 5 to 0 sends false, and 0 to 2 sends true.
   if(!voice || (old > 0) == (volume > 0))
      return;
   // The server sends voice to this player only while it can be heard.
   ClientGame *game = getGame();
   if(game && game->isConnectedToServer())
      if(GameConnection *connection = game->getConnectionToServer())
         connection->s2rVoiceChatEnable(volume > 0);
}

void OptionsMenuUserInterface::changePrimaryInput(U32 index)
{
   GameSettings *settings = getSettings();
   ControllerInput &controllers = getControllerInput();
   // Started before the names are counted, so the count reflects what the driver reports now
   // rather than when the menu was built.
   controllers.start(getSdlJoystickDriver(), settings);
   const S32 count = S32(controllers.getDetectedNames().size());

   if(count != gLastSeenJoystickCount) {
      if(ToggleMenuItem *item = dynamic_cast<ToggleMenuItem *>(getMenuItem(mPrimaryInputItem))) {
         item->setOptions(getPrimaryInputOptions(count));
         // A joystick may be gone since the options were made: choosing 2 with one joystick left
         // falls back to 0, the keyboard.
         if(S32(index) > count)
            index = 0;
         item->setValueIndex(gLastSeenJoystickCount == 0 && count == 1 ? 1 : S32(index));
      }
   }
   // Stored after the comparison above, which would otherwise find no difference.
   gLastSeenJoystickCount = count;

   KeyBindings *bindings = settings->getKeyBindings();
   if(index == 0)
      bindings->inputMode = InputModeKeyboard;
   else {
      bindings->inputMode = InputModeJoystick;
      controllers.setSelectedController(S32(index) - 1);
   }
   // Worked out once the input mode is stored, from the binding set that is current then.
   bindings->keypadInUse = bindings->getCurrentSet().hasKeypadBinding();
}

void OptionsMenuUserInterface::onEscape()
{
   if(GameSettings *settings = getSettings())
      writeSettingsFile(settings);
   getUIManager()->returnToPreviousScreen();
}

void OptionsMenuUserInterface::applyDisplayMode()
{
   getUIManager()->applyDisplayMode();
}

void OptionsMenuUserInterface::toggleDisplayMode()
{
   GameSettings *settings = getSettings();
   if(!settings)
      return;
   IniSettings *ini = settings->getIniSettings();
   // Read before the next line replaces it; the editor's branch still needs the mode from before
   // the last switch.
   const S32 remembered = mPreviousDisplayMode;
   mPreviousDisplayMode = ini->displayMode;
   ini->oldDisplayMode = ini->displayMode;

   // The screen being shown decides, not this menu, since the toggle can be called while another
   // screen is current.
   const bool editor = current && current->usesEditorScreenMode();
   if(editor) {
      // Starting in unstretched full screen, the first press goes to windowed and remembers
      // unstretched, and the second press returns to it. If the remembered mode is windowed,
      // stretched is used, so the press still changes the mode.
      if(isFullScreen(ini->displayMode))
         ini->displayMode = DISPLAY_MODE_WINDOWED;
      else
         ini->displayMode = isFullScreen(remembered) ? remembered : DISPLAY_MODE_FULL_SCREEN_STRETCHED;
   }
   else if(ini->displayMode == DISPLAY_MODE_WINDOWED)
      ini->displayMode = DISPLAY_MODE_FULL_SCREEN_STRETCHED;
   else if(ini->displayMode == DISPLAY_MODE_FULL_SCREEN_STRETCHED)
      ini->displayMode = DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED;
   else
      ini->displayMode = DISPLAY_MODE_WINDOWED;
   applyDisplayMode();

   // A menu showing the mode shows the new one.
   if(current == this && getMenuItemCount() > 1)
      if(ToggleMenuItem *item = dynamic_cast<ToggleMenuItem *>(getMenuItem(1)))
         item->setValueIndex(ini->displayMode);
}

}  // namespace Orv
