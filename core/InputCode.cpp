/*
 * Gives input codes their display names and translates between code ranges. One name table, built
 * on first use and unchanged afterwards, serves both directions: code to name by index, name to
 * code by a linear scan. The other functions are stateless mappings between controller button
 * numbers and codes, from controller codes to menu keys, and from keypad keys to main-keyboard
 * keys. No call has to come first.
 */
#include "core/InputCode.h"

#include "core/StringUtils.h"

#include <array>

namespace Orv {

namespace {

using NameTable = std::array<std::string, InputCodeNameCount>;

// Every entry first gets the fallback name, then runs of consecutive codes are overwritten from
// their first code. A code left out, such as KeyKeypadEquals, keeps the fallback, so no name is
// empty.
NameTable buildNames()
{
   NameTable names;
   names.fill("Unknown Key");

   for(InputCode i = 0; i < 10; i++)
      names[Key0 + i] = std::string(1, char('0' + i));
   for(InputCode i = 0; i < 26; i++)
      names[KeyA + i] = std::string(1, char('A' + i));

   // The order must follow the codes: entry 4 is "]" and lands on 36 + 4 = 40, KeyCloseBracket.
   const char *punctuation[] = {"~", "-", "=", "[", "]", "\\", ";", "'", ",", ".", "/"};
   for(InputCode i = 0; i < 11; i++)
      names[KeyTilde + i] = punctuation[i];

   const char *navigation[] = {"Page Up",     "Page Down", "Home",       "End",    "Left Arrow",
                               "Right Arrow", "Up Arrow",  "Down Arrow", "Insert", "Del"};
   for(InputCode i = 0; i < 10; i++)
      names[KeyPageUp + i] = navigation[i];

   for(InputCode i = 0; i < 12; i++)
      names[KeyF1 + i] = "F" + std::to_string(i + 1);

   names[KeyBackspace] = "Backspace";
   names[KeyTab] = "Tab";
   names[KeyEnter] = "Enter";
   names[KeyEscape] = "Esc";
   names[KeySpace] = "Space";
   names[KeyScrollLock] = "ScrollLock";
   names[KeyShift] = "Shift";
   names[KeyCtrl] = "Ctrl";
   names[KeyAlt] = "Alt";
   names[KeyMeta] = "Meta";
   names[KeySuper] = "Super";
   names[KeyPause] = "Pause";
   names[KeyLess] = "Less";
   names[KeyBackquote] = "`";
   names[KeyPrint] = "PrntScrn";
   names[KeyMenu] = "Menu";

   for(InputCode i = 0; i < 10; i++)
      names[KeyKeypad0 + i] = "Keypad " + std::to_string(i);
   names[KeyKeypadPeriod] = "Keypad .";
   names[KeyKeypadDivide] = "Keypad /";
   names[KeyKeypadMultiply] = "Keypad *";
   names[KeyKeypadMinus] = "Keypad -";
   names[KeyKeypadPlus] = "Keypad +";
   names[KeyKeypadEnter] = "Keypad Enter";

   names[MouseLeft] = "Left-mouse";
   names[MouseMiddle] = "Middle-mouse";
   names[MouseRight] = "Right-mouse";
   names[MouseWheelUp] = "Mouse wheel up";
   names[MouseWheelDown] = "Mouse wheel down";

   for(InputCode i = 0; i < 12; i++)
      names[Button1 + i] = "Button " + std::to_string(i + 1);
   names[ButtonBack] = "Back";
   names[ButtonStart] = "Start";
   names[ButtonDPadUp] = "DPad Up";
   names[ButtonDPadDown] = "DPad Down";
   names[ButtonDPadLeft] = "DPad Left";
   names[ButtonDPadRight] = "DPad Right";

   const char *sticks[] = {"Stick 1 Left", "Stick 1 Right", "Stick 1 Up", "Stick 1 Down",
                           "Stick 2 Left", "Stick 2 Right", "Stick 2 Up", "Stick 2 Down"};
   for(InputCode i = 0; i < 8; i++)
      names[Stick1Left + i] = sticks[i];

   names[HelpMouse] = "Mouse";
   names[HelpLeftJoystick] = "Left joystick";
   names[HelpRightJoystick] = "Right joystick";
   names[HelpCtrlM] = "Ctrl-M";
   names[HelpCtrlQ] = "Ctrl-Q";
   names[HelpCtrlS] = "Ctrl-S";
   return names;
}

const NameTable &nameTable()
{
   // A function-local static is built once, on the first call, even when threads race for it;
   // returned references stay valid until static objects are destroyed at exit.
   static const NameTable names = buildNames();
   return names;
}

}  // namespace

void fillInputCodeNames()
{
   nameTable();
}

const std::string &getInputCodeName(InputCode code)
{
   // The result is a reference, so the empty answer needs an object that outlives the call.
   static const std::string empty;
   if(code < 0 || code >= InputCodeNameCount)
      return empty;
   return nameTable()[code];
}

InputCode findInputCodeByName(const std::string &name)
{
   const NameTable &names = nameTable();
   // The lowest matching code wins; this matters only for the fallback name, the one text that
   // several entries share.
   for(InputCode code = 0; code < InputCodeNameCount; code++)
      if(caseInsensitiveEquals(names[code], name))
         return code;
   return KeyUnknown;
}

InputCode controllerButtonToInputCode(S32 button)
{
   if(button >= 0 && button <= 11)
      return Button1 + button;
   // Start is 12 and Back 13, but their codes run Back 244, Start 245; adding the offset 232 would
   // swap them.
   switch(button) {
      case ControllerButtonStart: return ButtonStart;
      case ControllerButtonBack: return ButtonBack;
      case ControllerButtonDPadUp: return ButtonDPadUp;
      case ControllerButtonDPadDown: return ButtonDPadDown;
      case ControllerButtonDPadLeft: return ButtonDPadLeft;
      case ControllerButtonDPadRight: return ButtonDPadRight;
      default: return ButtonUnknown;
   }
}

// An unknown button does not survive a round trip: 18 becomes ButtonUnknown, which comes back as
// ControllerButtonNone, 19.
S32 inputCodeToControllerButton(InputCode code)
{
   if(code >= Button1 && code <= Button12)
      return code - Button1;
   switch(code) {
      case ButtonStart: return ControllerButtonStart;
      case ButtonBack: return ControllerButtonBack;
      case ButtonDPadUp: return ControllerButtonDPadUp;
      case ButtonDPadDown: return ControllerButtonDPadDown;
      case ButtonDPadLeft: return ControllerButtonDPadLeft;
      case ButtonDPadRight: return ControllerButtonDPadRight;
      default: return ControllerButtonNone;
   }
}

InputCode mapControllerToKeyboard(InputCode code)
{
   switch(code) {
      case Button1:
      case ButtonStart: return KeyEnter;
      case ButtonBack: return KeyEscape;
      case ButtonDPadUp:
      case Stick1Up:
      case Stick2Up: return KeyUp;
      case ButtonDPadDown:
      case Stick1Down:
      case Stick2Down: return KeyDown;
      case ButtonDPadLeft:
      case Stick1Left:
      case Stick2Left: return KeyLeft;
      case ButtonDPadRight:
      case Stick1Right:
      case Stick2Right: return KeyRight;
      // Button2..Button12 end here along with keyboard keys, so a menu still receives their own
      // codes.
      default: return code;
   }
}

// No result is itself a keypad code, so applying this twice changes nothing more.
InputCode mapKeypadToMainKeyboard(InputCode code)
{
   if(code >= KeyKeypad0 && code <= KeyKeypad9)
      return Key0 + (code - KeyKeypad0);
   switch(code) {
      // The main 8 key stands in, not KeyAsterisk, so keypad * (222) and keypad 8 (218) both give
      // 8.
      case KeyKeypadMultiply: return Key8;
      case KeyKeypadPeriod: return KeyPeriod;
      case KeyKeypadDivide: return KeySlash;
      case KeyKeypadMinus: return KeyMinus;
      case KeyKeypadPlus: return KeyPlus;
      case KeyKeypadEnter: return KeyEnter;
      case KeyKeypadEquals: return KeyEquals;
      default: return code;
   }
}

}  // namespace Orv
