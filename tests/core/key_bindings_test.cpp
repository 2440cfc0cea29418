// The bindable actions and the key bindings of both input modes: the built-in keys, the
// pseudo-actions of the help texts, the keypad flag and the look-ups screens make.
#include "core/GameSettings.h"
#include "core/KeyBindings.h"

#include <gtest/gtest.h>

#include <string>

using namespace Orv;

// A row's position is the action's index in both key sets, so a new action needs its row at the
// same place as its index.
TEST(KeyBindings, BuiltInKeysOfBothModes)
{
   // Action name, keyboard key, joystick key, as the settings file shows them.
   const struct {
      const char *action;
      const char *keyboard;
      const char *joystick;
   } cases[] = {
      {"SelWeapon1", "1", "1"},
      {"SelWeapon2", "2", "2"},
      {"SelWeapon3", "3", "3"},
      {"SelNextWeapon", "E", "Button 1"},
      {"ShowCmdrMap", "C", "Button 2"},
      {"TeamChat", "T", "T"},
      {"GlobalChat", "G", "G"},
      {"QuickChat", "V", "Button 3"},
      {"Command", "/", "/"},
      {"ShowLoadoutMenu", "Z", "Button 4"},
      {"ActivateModule1", "Space", "Button 7"},
      {"ActivateModule2", "Right-mouse", "Button 6"},
      {"Fire", "Left-mouse", "Left-mouse"},
      {"DropItem", "B", "B"},
      {"VoiceChat", "R", "R"},
      {"ShipUp", "W", "Up Arrow"},
      {"ShipDown", "S", "Down Arrow"},
      {"ShipLeft", "A", "Left Arrow"},
      {"ShipRight", "D", "Right Arrow"},
      {"ShowScoreboard", "Tab", "Button 5"},
      {"Help", "F1", "F1"},
      {"OutOfGameChat", "F5", "F5"},
      {"Mission", "F2", "F2"},
      {"FPS", "F6", "F6"},
      {"Diagnostics", "F7", "F7"},
   };
   // The loop below indexes this table by action, so a wrong size must stop the test before it
   // reads past the end.
   ASSERT_EQ(std::size(cases), size_t(BoundActionCount));
   KeyBindings bindings;
   EXPECT_EQ(bindings.inputMode, InputModeKeyboard);
   EXPECT_FALSE(bindings.keypadInUse);
   for(S32 i = 0; i < BoundActionCount; i++) {
      SCOPED_TRACE(cases[i].action);
      EXPECT_EQ(getActionSettingName(i), cases[i].action);
      EXPECT_EQ(getInputCodeName(bindings.getSet(InputModeKeyboard).getBinding(i)), cases[i].keyboard);
      EXPECT_EQ(getInputCodeName(bindings.getSet(InputModeJoystick).getBinding(i)), cases[i].joystick);
      EXPECT_EQ(getInputCodeName(getDefaultBinding(InputModeKeyboard, i)), cases[i].keyboard);
      EXPECT_EQ(getInputCodeName(getDefaultBinding(InputModeJoystick, i)), cases[i].joystick);
   }
   // The 25 actions have the indices 0 to 24, so 25 is the first one without a name.
   EXPECT_EQ(getActionSettingName(25), "");
   EXPECT_EQ(getActionSettingName(-1), "");

   // The settings holder keeps a set of each.
   GameSettings settings;
   EXPECT_EQ(settings.getKeyBindings()->getSet(InputModeJoystick).getBinding(BoundAction::ShowScoreboard), Button5);
}

TEST(KeyBindings, PseudoActionsShowFixedKeys)
{
   // Indices 27 to 33 each have a fixed code. The other rows, just around them or far out of
   // range, fall back to 269, a code whose name is empty.
   const struct {
      S32 index;
      InputCode code;
   } cases[] = {
      {25, 269}, {26, 269}, {27, 262}, {28, 263}, {29, 259}, {30, 260},
      {31, 261}, {32, 264}, {33, 265}, {34, 269}, {-1, 269}, {1000, 269},
   };
   ActionKeySet set;
   for(const auto &c : cases) {
      SCOPED_TRACE(c.index);
      EXPECT_EQ(set.getBinding(c.index), c.code);
      set.setBinding(KeyA, c.index);  // never stored
      EXPECT_EQ(set.getBinding(c.index), c.code);
   }
   EXPECT_EQ(getInputCodeName(set.getBinding(29)), "Mouse");
}

TEST(KeyBindings, KeypadFlagFollowsTheKeyboardSet)
{
   const S32 kb = InputModeKeyboard, js = InputModeJoystick;
   const S32 fire = S32(BoundAction::Fire), help = S32(BoundAction::Help);
   KeyBindings b;

   b.setBinding(kb, fire, findInputCodeByName("Keypad 5"));
   EXPECT_TRUE(b.keypadInUse);
   // The flag is worked out again when a key is replaced, not just switched on: with fire back on
   // KeyF no keypad key is left, and it clears.
   b.setBinding(kb, fire, KeyF);  // over the only keypad binding
   EXPECT_FALSE(b.keypadInUse);

   // Two keypad bindings: replacing one keeps the flag.
   b.setBinding(kb, fire, KeyKeypad1);
   b.setBinding(kb, help, KeyKeypadEnter);
   // KeyKeypadEnter on help still counts, so the flag has to come from the whole keyboard set and
   // not from the one binding being replaced.
   b.setBinding(kb, fire, KeyF);
   EXPECT_TRUE(b.keypadInUse);
   b.setBinding(kb, help, KeyF1);
   EXPECT_FALSE(b.keypadInUse);

   // A keypad key bound only in the joystick set sets the flag; the next other binding
   // recomputes it from the keyboard set.
   b.setBinding(js, fire, KeyKeypadPlus);
   EXPECT_TRUE(b.keypadInUse);
   b.setBinding(js, help, KeyF1);
   EXPECT_FALSE(b.keypadInUse);
   EXPECT_EQ(b.getSet(js).getBinding(fire), KeyKeypadPlus);

   // Modes and actions outside the sets change nothing.
   KeyBindings untouched;
   // Mode 2 has no set, and 25 and -1 lie just outside the actions. A keypad key is used so that a
   // call accepted by mistake would show in the flag as well as in a binding.
   untouched.setBinding(2, fire, KeyKeypad2);
   untouched.setBinding(kb, 25, KeyKeypad2);
   untouched.setBinding(kb, -1, KeyKeypad2);
   EXPECT_FALSE(untouched.keypadInUse);
   EXPECT_EQ(untouched.getSet(kb).getBinding(fire), MouseLeft);
   EXPECT_EQ(untouched.getSet(js).getBinding(fire), MouseLeft);
}

TEST(KeyBindings, LookUpsUseTheCurrentInputMode)
{
   KeyBindings b;
   // Names match whole and without regard to case, so "ShowCmdrMa" is not taken as a prefix and
   // gives KeyUnknown.
   EXPECT_EQ(findBindingByActionName(b, "showcmdrmap"), KeyC);
   EXPECT_EQ(findBindingByActionName(b, "SHOWCMDRMAP"), KeyC);
   EXPECT_EQ(findBindingByActionName(b, "ShowCmdrMa"), KeyUnknown);
   EXPECT_EQ(findBindingByActionName(b, ""), KeyUnknown);
   EXPECT_EQ(b.getInputModeString(0), "Keyboard");
   // Assigning inputMode is all it takes to switch: look-ups choose the set at each call, so
   // ShowCmdrMap goes from KeyC to Button2.
   b.inputMode = InputModeJoystick;
   EXPECT_EQ(findBindingByActionName(b, "ShowCmdrMap"), Button2);
   EXPECT_EQ(findBindingByActionName(b, "diagnostics"), KeyF7);
   EXPECT_EQ(b.getBinding(BoundAction::ShipUp), KeyUp);
   // The argument counts joysticks from zero and the text from one, so 2 reads "Joystick 3".
   EXPECT_EQ(b.getInputModeString(0), "Joystick 1");
   EXPECT_EQ(b.getInputModeString(2), "Joystick 3");
}

TEST(KeyBindings, OnlyPressableCodesMatch)
{
   const S32 fire = S32(BoundAction::Fire);
   // With keypadInUse off, a pressed keypad key counts as its main twin, so KeyKeypad5 matches
   // Key5; with it on, the code is compared as it is. Codes such as KeyUnknown or HelpCtrlQ do not
   // match even when bound and pressed are equal, so an action bound to KeyUnknown does not fire
   // on an unrecognised press.
   const struct {
      const char *what;
      InputCode bound;
      bool keypadInUse;
      InputCode pressed;
      bool matches;
   } cases[] = {
      {"the bound key", KeyF, false, KeyF, true},
      {"another key", KeyF, false, KeyG, false},
      {"keypad digit as its main twin", Key5, false, KeyKeypad5, true},
      {"keypad star as 8", Key8, false, KeyKeypadMultiply, true},
      {"keypad digit taken literally", Key5, true, KeyKeypad5, false},
      {"bound keypad digit, keypad in use", KeyKeypad5, true, KeyKeypad5, true},
      {"unknown key bound and pressed", KeyUnknown, false, KeyUnknown, false},
      {"unknown key pressed", KeyF, false, KeyUnknown, false},
      {"unknown button bound and pressed", ButtonUnknown, false, ButtonUnknown, false},
      {"no key bound and pressed", KeyNone, false, KeyNone, false},
      {"help code bound and pressed", HelpCtrlQ, false, HelpCtrlQ, false},
      {"table size bound and pressed", InputCodeNameCount, false, InputCodeNameCount, false},
      {"negative code", -1, false, -1, false},
      {"a stick direction", Stick2Down, false, Stick2Down, true},
   };
   for(const auto &c : cases) {
      SCOPED_TRACE(c.what);
      KeyBindings b;
      // Writing to the set directly bypasses KeyBindings::setBinding, which would recompute the
      // flag. That lets a row combine Key5 with keypadInUse on although no keypad key is bound.
      b.getKeyboardSet().setBinding(c.bound, fire);
      b.keypadInUse = c.keypadInUse;
      EXPECT_EQ(b.matches(fire, c.pressed), c.matches);
   }
}
