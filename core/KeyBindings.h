// The key bindings the settings holder keeps: which input code performs each bindable action, in
// one set per input mode (keyboard, joystick), and whether any keyboard binding is a keypad key.
// The settings file stores the first twenty actions by name in [KeyboardKeyBindings] and
// [JoystickKeyBindings]; the last five keep their built-in keys.
#pragma once

#include "core/BasicTypes.h"
#include "core/InputCode.h"

#include <array>
#include <string>

namespace Orv {

/// The bindable actions, in the order of the settings file and of every action key set.
enum class BoundAction : S32 {
   SelWeapon1 = 0,
   SelWeapon2,
   SelWeapon3,
   SelNextWeapon,
   ShowCmdrMap,
   TeamChat,
   GlobalChat,
   QuickChat,
   Command,
   ShowLoadoutMenu,
   ActivateModule1,
   ActivateModule2,
   Fire,
   DropItem,
   VoiceChat,
   ShipUp,
   ShipDown,
   ShipLeft,
   ShipRight,
   ShowScoreboard,
   Help,
   OutOfGameChat,
   Mission,
   FPS,
   Diagnostics,
};

constexpr S32 BoundActionCount = 25;
/// Actions 0..19 are read from and written to the settings file; 20..24 never are.
constexpr S32 StoredActionCount = 20;
/// Indices 25..33 are pseudo-actions that help texts use to show fixed keys.
constexpr S32 PseudoActionFirst = 25;
constexpr S32 PseudoActionLast = 33;

constexpr S32 InputModeKeyboard = 0;
constexpr S32 InputModeJoystick = 1;

/// The settings-file name of an action 0..24 ("SelWeapon1" ... "Diagnostics"); "" for any other
/// index.
std::string getActionSettingName(S32 index);

/// The built-in code of an action 0..24 in an input mode (0 keyboard, anything else joystick);
/// KeyNone for any other index.
InputCode getDefaultBinding(S32 inputMode, S32 index);

/// One code per action 0..24.
class ActionKeySet {
public:
   /// The built-in codes of the input mode.
   explicit ActionKeySet(S32 inputMode = InputModeKeyboard);

   /// 0..24 from the set, 25..33 the fixed keys of the pseudo-actions, KeyNone otherwise.
   InputCode getBinding(S32 index) const;
   InputCode getBinding(BoundAction action) const { return getBinding(S32(action)); }
   /// Stores the code for 0..24; other indices are ignored.
   void setBinding(InputCode code, S32 index);
   /// True when any action is bound to a keypad key.
   bool hasKeypadBinding() const;

private:
   std::array<InputCode, BoundActionCount> mCodes;
};

class KeyBindings {
public:
   /// Both sets start with the built-in codes of their input modes; the settings reader
   /// replaces actions 0..19 with what the file holds.
   KeyBindings();

   /// True when some binding of the keyboard set is a keypad key: screens then compare keypad
   /// codes as they are, otherwise as their main-keyboard twins.
   bool keypadInUse = false;
   /// 0 keyboard, 1 joystick: selects the set every binding look-up uses.
   S32 inputMode = InputModeKeyboard;

   /// The set of an input mode (0 keyboard, anything else joystick).
   ActionKeySet &getSet(S32 mode) { return mSets[mode == InputModeKeyboard ? 0 : 1]; }
   const ActionKeySet &getSet(S32 mode) const { return mSets[mode == InputModeKeyboard ? 0 : 1]; }
   ActionKeySet &getKeyboardSet() { return mSets[0]; }
   const ActionKeySet &getKeyboardSet() const { return mSets[0]; }
   const ActionKeySet &getCurrentSet() const { return getSet(inputMode); }

   /// The code bound to an action (or pseudo-action) in the current input mode's set.
   InputCode getBinding(S32 index) const { return getCurrentSet().getBinding(index); }
   InputCode getBinding(BoundAction action) const { return getBinding(S32(action)); }

   /// Stores the code in the set of the mode (0 keyboard, 1 joystick; other modes and indices
   /// outside 0..24 are ignored), then updates keypadInUse: a keypad code sets it; any other
   /// code, while it is set, recomputes it from the keyboard set.
   void setBinding(S32 mode, S32 index, InputCode code);
   /// Recomputes keypadInUse from the keyboard set.
   void updateKeypadInUse() { keypadInUse = getKeyboardSet().hasKeypadBinding(); }

   /// Whether a pressed code performs an action in the current input mode. Unless keypadInUse
   /// is set, the pressed code is taken as its main-keyboard twin. Codes nothing can press (an
   /// unknown key, an unknown button, no key, the help-text codes) never match: an action bound
   /// to one of them acts as unbound.
   bool matches(S32 index, InputCode pressed) const;
   bool matches(BoundAction action, InputCode pressed) const { return matches(S32(action), pressed); }

   /// "Keyboard" in keyboard mode, otherwise "Joystick " and the selected controller's number
   /// counted from 1 (the argument is its 0-based index).
   std::string getInputModeString(S32 selectedController) const;

private:
   std::array<ActionKeySet, 2> mSets;  ///< [0] keyboard, [1] joystick
};

/// The code bound, in the current input mode's set, to the first action 0..24 whose settings
/// name equals the text ignoring letter case; KeyUnknown when no action has that name.
InputCode findBindingByActionName(const KeyBindings &keyBindings, const std::string &name);

}  // namespace Orv
