/*
 * Holds which input code performs each action and decides whether a pressed code triggers one.
 * Tables indexed by action number supply names and default codes; two ActionKeySets start from the
 * defaults, and KeyBindings::setBinding changes them while keeping keypadInUse current. The
 * matches test reads that flag and the set picked by inputMode, so writing to a set directly calls
 * for updateKeypadInUse afterwards.
 */
#include "core/KeyBindings.h"

#include "core/StringUtils.h"

namespace Orv {

namespace {

const char *const ActionNames[BoundActionCount] = {
   "SelWeapon1",  "SelWeapon2",     "SelWeapon3", "SelNextWeapon",   "ShowCmdrMap",     "TeamChat",
   "GlobalChat",  "QuickChat",      "Command",    "ShowLoadoutMenu", "ActivateModule1", "ActivateModule2",
   "Fire",        "DropItem",       "VoiceChat",  "ShipUp",          "ShipDown",        "ShipLeft",
   "ShipRight",   "ShowScoreboard", "Help",       "OutOfGameChat",   "Mission",         "FPS",
   "Diagnostics",
};

// Position is the action number, so the order must follow BoundAction; an entry missing at the end
// would become 0, which is Key0.
const InputCode KeyboardDefaults[BoundActionCount] = {
   Key1, Key2, Key3, KeyE, KeyC, KeyT, KeyG,   KeyV,  KeySlash, KeyZ,  KeySpace, MouseRight, MouseLeft,
   KeyB, KeyR, KeyW, KeyS, KeyA, KeyD, KeyTab, KeyF1, KeyF5,    KeyF2, KeyF6,    KeyF7,
};

const InputCode JoystickDefaults[BoundActionCount] = {
   Key1, Key2, Key3,  Button1, Button2, KeyT,     KeyG,    Button3, KeySlash, Button4, Button7, Button6, MouseLeft,
   KeyB, KeyR, KeyUp, KeyDown, KeyLeft, KeyRight, Button5, KeyF1,   KeyF5,    KeyF2,   KeyF6,   KeyF7,
};

// What the pseudo-actions 25..33 show.
const InputCode PseudoActionCodes[PseudoActionLast - PseudoActionFirst + 1] = {
   KeyNone, KeyNone, HelpUnnamed1, HelpUnnamed2, HelpMouse, HelpLeftJoystick, HelpRightJoystick, HelpCtrlM, HelpCtrlQ,
};

}  // namespace

std::string getActionSettingName(S32 index)
{
   if(index < 0 || index >= BoundActionCount)
      return std::string();
   return ActionNames[index];
}

InputCode getDefaultBinding(S32 inputMode, S32 index)
{
   if(index < 0 || index >= BoundActionCount)
      return KeyNone;
   return inputMode == InputModeKeyboard ? KeyboardDefaults[index] : JoystickDefaults[index];
}

ActionKeySet::ActionKeySet(S32 inputMode)
{
   for(S32 i = 0; i < BoundActionCount; i++)
      mCodes[i] = getDefaultBinding(inputMode, i);
}

InputCode ActionKeySet::getBinding(S32 index) const
{
   if(index >= 0 && index < BoundActionCount)
      return mCodes[index];
   // Index 29 reads entry 29 - 25 = 4, HelpMouse.
   if(index >= PseudoActionFirst && index <= PseudoActionLast)
      return PseudoActionCodes[index - PseudoActionFirst];
   return KeyNone;
}

void ActionKeySet::setBinding(InputCode code, S32 index)
{
   if(index >= 0 && index < BoundActionCount)
      mCodes[index] = code;
}

bool ActionKeySet::hasKeypadBinding() const
{
   for(InputCode code : mCodes)
      if(isKeypadCode(code))
         return true;
   return false;
}

KeyBindings::KeyBindings() : mSets{ActionKeySet(InputModeKeyboard), ActionKeySet(InputModeJoystick)} {}

void KeyBindings::setBinding(S32 mode, S32 index, InputCode code)
{
   // getSet takes every mode but 0 as joystick, so without this check mode 5 would overwrite a
   // joystick binding.
   if((mode != InputModeKeyboard && mode != InputModeJoystick) || index < 0 || index >= BoundActionCount)
      return;
   getSet(mode).setBinding(code, index);
   // A non-keypad code may have replaced the last keypad one, so a set flag is recomputed; a clear
   // flag needs no scan.
   if(isKeypadCode(code))
      keypadInUse = true;
   else if(keypadInUse)
      updateKeypadInUse();
}

bool KeyBindings::matches(S32 index, InputCode pressed) const
{
   InputCode bound = getBinding(index);
   // Without this, a pressed KeyNone would equal an unbound action's KeyNone and trigger it.
   if(!isPressableCode(bound) || !isPressableCode(pressed))
      return false;
   // Keypad 7 (217) becomes 7 and matches an action on Key7; with the flag set it stays 217 and
   // matches only a keypad 7 binding.
   if(!keypadInUse)
      pressed = mapKeypadToMainKeyboard(pressed);
   return pressed == bound;
}

std::string KeyBindings::getInputModeString(S32 selectedController) const
{
   if(inputMode == InputModeKeyboard)
      return "Keyboard";
   return "Joystick " + std::to_string(selectedController + 1);
}

InputCode findBindingByActionName(const KeyBindings &keyBindings, const std::string &name)
{
   for(S32 i = 0; i < BoundActionCount; i++)
      if(caseInsensitiveEquals(ActionNames[i], name))
         return keyBindings.getBinding(i);
   // Differs from KeyNone, which a known action gives when it is bound to no key.
   return KeyUnknown;
}

}  // namespace Orv
