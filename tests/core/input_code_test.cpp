// The input code space: the name table, lookups by name (as the settings readers do), and the
// mappings of controller buttons, controller codes and keypad keys.
#include "core/InputCode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Orv;

// Codes fall into three groups: those with a name, those inside the table that share the text
// "Unknown Key", and those outside it, which give an empty string. Code 266 is the last one before
// the table ends at 267.
TEST(InputCode, NamesOfCodes)
{
   const struct {
      InputCode code;
      const char *name;
   } cases[] = {
      {-1, ""},
      {267, ""},  // the table's size has no name
      {268, ""},
      {269, ""},
      {270, ""},
      {100000, ""},
      {262, "Unknown Key"},
      {69, "Unknown Key"},  // F13
      {77, "Unknown Key"},  // Num Lock
      {95, "Unknown Key"},  // the plus key
      {114, "Unknown Key"},
      {226, "Unknown Key"},  // keypad equals
      {258, "Unknown Key"},
      {0, "0"},
      {9, "9"},
      {10, "A"},
      {35, "Z"},
      {36, "~"},
      {41, "\\"},
      {43, "'"},
      {46, "/"},
      {47, "Page Up"},
      {56, "Del"},
      {57, "F1"},
      {68, "F12"},
      {72, "Backspace"},
      {75, "Esc"},
      {79, "ScrollLock"},
      {80, "Shift"},
      {84, "Super"},
      {86, "Pause"},
      {97, "Less"},
      {103, "`"},
      {107, "PrntScrn"},
      {110, "Menu"},
      {210, "Keypad 0"},
      {219, "Keypad 9"},
      {220, "Keypad ."},
      {225, "Keypad Enter"},
      {227, "Left-mouse"},
      {230, "Mouse wheel up"},
      {231, "Mouse wheel down"},
      {232, "Button 1"},
      {243, "Button 12"},
      {244, "Back"},
      {245, "Start"},
      {249, "DPad Right"},
      {250, "Stick 1 Left"},
      {257, "Stick 2 Down"},
      {259, "Mouse"},
      {261, "Right joystick"},
      {264, "Ctrl-M"},
      {266, "Ctrl-S"},
   };
   fillInputCodeNames();
   for(const auto &c : cases) {
      SCOPED_TRACE(c.code);
      EXPECT_EQ(getInputCodeName(c.code), c.name);
   }
}

TEST(InputCode, TableHoldsTheNamedCodesOnceEach)
{
   std::set<std::string> names;
   S32 named = 0;
   for(InputCode code = 0; code < InputCodeNameCount; code++) {
      const std::string &name = getInputCodeName(code);
      ASSERT_FALSE(name.empty()) << code;
      // Unnamed codes share one text, so they would fail both the uniqueness check and the round
      // trip: "Unknown Key" looks up as 69 whichever code it came from.
      if(name == "Unknown Key")
         continue;
      named++;
      EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
      // What the settings file stores reads back as the same code.
      EXPECT_EQ(findInputCodeByName(name), code) << name;
   }
   // The exact total catches a lost name, which the loop would let through: a code that drops back
   // to "Unknown Key" is simply skipped there.
   EXPECT_EQ(named, 138);
}

TEST(InputCode, FindByName)
{
   // Letter case is ignored, but otherwise the whole text must match: "Enter " with its trailing
   // blank finds nothing. A key without a name, such as F13, is not found under its usual label
   // either.
   const struct {
      const char *name;
      InputCode code;
   } cases[] = {
      {"keypad enter", 225},
      {"KEYPAD ENTER", 225},
      {"Unknown Key", 69},
      {"unknown key", 69},
      {"nothing like it", KeyUnknown},
      {"", KeyUnknown},
      {"Enter ", KeyUnknown},
      {"left-MOUSE", 227},
      {"a", 10},
      {"f1", 57},
      {"F13", KeyUnknown},
      {"button 12", 243},
      {"Ctrl-Q", 265},
      {"\\", 41},
   };
   for(const auto &c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(findInputCodeByName(c.name), c.code);
   }
}

TEST(InputCode, ControllerButtons)
{
   // Buttons 0 to 11 run straight on from 232, so button 11 gives 232 + 11 = 243. The next two
   // cross over: 12 is Start at 245 and 13 is Back at 244. Button 18 gives 270, a code beyond the
   // name table.
   const struct {
      S32 button;
      InputCode code;
   } cases[] = {
      {0, 232},  {11, 243}, {12, 245}, {13, 244},           {14, 246},           {15, 247},
      {16, 248}, {17, 249}, {18, 270}, {19, ButtonUnknown}, {-1, ButtonUnknown}, {1000, ButtonUnknown},
   };
   for(const auto &c : cases) {
      SCOPED_TRACE(c.button);
      EXPECT_EQ(controllerButtonToInputCode(c.button), c.code);
   }
   // The round trip fails if two buttons share a code or if the crossed pair is handled in one
   // direction only.
   for(S32 button = 0; button < ControllerButtonCount; button++)
      EXPECT_EQ(inputCodeToControllerButton(controllerButtonToInputCode(button)), button);
   // Codes 231 and 250 lie just outside the run from 232 to 249, and 270 has no way back although
   // button 18 leads to it.
   for(InputCode code : {231, 250, 270, 10, -1, 0})
      EXPECT_EQ(inputCodeToControllerButton(code), ControllerButtonNone) << code;
}

TEST(InputCode, ControllerAndKeypadKeysForMenus)
{
   // The two mappings are independent: a controller code passes the keypad mapping unchanged, and
   // a keypad code passes the controller mapping unchanged. Inputs may share a target, as Button1
   // and ButtonStart do with KeyEnter. The keypad star becomes Key8, which carries the star on a
   // US layout, and the keypad plus becomes 95, a code without a name of its own.
   const struct {
      InputCode code;
      InputCode controllerMapped;
      InputCode keypadMapped;
   } cases[] = {
      {Button1, KeyEnter, Button1},
      {ButtonStart, KeyEnter, ButtonStart},
      {ButtonBack, KeyEscape, ButtonBack},
      {Button2, Button2, Button2},
      {ButtonDPadUp, KeyUp, ButtonDPadUp},
      {Stick1Up, KeyUp, Stick1Up},
      {Stick2Up, KeyUp, Stick2Up},
      {Stick1Down, KeyDown, Stick1Down},
      {ButtonDPadDown, KeyDown, ButtonDPadDown},
      {Stick2Left, KeyLeft, Stick2Left},
      {ButtonDPadLeft, KeyLeft, ButtonDPadLeft},
      {Stick1Right, KeyRight, Stick1Right},
      {ButtonDPadRight, KeyRight, ButtonDPadRight},
      {KeyKeypad0, KeyKeypad0, Key0},
      {KeyKeypad9, KeyKeypad9, Key9},
      {KeyKeypadMultiply, KeyKeypadMultiply, Key8},
      {KeyKeypadPeriod, KeyKeypadPeriod, KeyPeriod},
      {KeyKeypadDivide, KeyKeypadDivide, KeySlash},
      {KeyKeypadMinus, KeyKeypadMinus, KeyMinus},
      {KeyKeypadPlus, KeyKeypadPlus, 95},
      {KeyKeypadEnter, KeyKeypadEnter, KeyEnter},
      {KeyKeypadEquals, KeyKeypadEquals, KeyEquals},
      {KeyA, KeyA, KeyA},
      {KeyUnknown, KeyUnknown, KeyUnknown},
   };
   for(const auto &c : cases) {
      SCOPED_TRACE(getInputCodeName(c.code));
      EXPECT_EQ(mapControllerToKeyboard(c.code), c.controllerMapped);
      EXPECT_EQ(mapKeypadToMainKeyboard(c.code), c.keypadMapped);
   }
}
