// The input code space: every key, mouse button, wheel step, controller button and stick
// direction is one small integer with a display name. The names are also how key bindings,
// quick-chat keys and plug-in key combinations are stored in the settings file, so the settings
// holder and its readers use this table as the client does; what turns window-system events
// into codes lives in the client (client/input).
//
// Codes 0..266 have a name-table entry (unnamed ones read "Unknown Key"); 267 is the table's size
// and has no name; 268 is an unknown key, 269 no key, 270 an unknown controller button.
#pragma once

#include "core/BasicTypes.h"

#include <string>

namespace Orv {

using InputCode = S32;

// Keyboard keys.
constexpr InputCode Key0 = 0;  // "0".."9" are 0..9
constexpr InputCode Key1 = 1;
constexpr InputCode Key2 = 2;
constexpr InputCode Key3 = 3;
constexpr InputCode Key4 = 4;
constexpr InputCode Key5 = 5;
constexpr InputCode Key6 = 6;
constexpr InputCode Key7 = 7;
constexpr InputCode Key8 = 8;
constexpr InputCode Key9 = 9;
constexpr InputCode KeyA = 10;  // "A".."Z" are 10..35
constexpr InputCode KeyB = 11;
constexpr InputCode KeyC = 12;
constexpr InputCode KeyD = 13;
constexpr InputCode KeyE = 14;
constexpr InputCode KeyF = 15;
constexpr InputCode KeyG = 16;
constexpr InputCode KeyH = 17;
constexpr InputCode KeyI = 18;
constexpr InputCode KeyJ = 19;
constexpr InputCode KeyK = 20;
constexpr InputCode KeyL = 21;
constexpr InputCode KeyM = 22;
constexpr InputCode KeyN = 23;
constexpr InputCode KeyO = 24;
constexpr InputCode KeyP = 25;
constexpr InputCode KeyQ = 26;
constexpr InputCode KeyR = 27;
constexpr InputCode KeyS = 28;
constexpr InputCode KeyT = 29;
constexpr InputCode KeyU = 30;
constexpr InputCode KeyV = 31;
constexpr InputCode KeyW = 32;
constexpr InputCode KeyX = 33;
constexpr InputCode KeyY = 34;
constexpr InputCode KeyZ = 35;
constexpr InputCode KeyTilde = 36;
constexpr InputCode KeyMinus = 37;
constexpr InputCode KeyEquals = 38;
constexpr InputCode KeyOpenBracket = 39;
constexpr InputCode KeyCloseBracket = 40;
constexpr InputCode KeyBackslash = 41;
constexpr InputCode KeySemicolon = 42;
constexpr InputCode KeyQuote = 43;
constexpr InputCode KeyComma = 44;
constexpr InputCode KeyPeriod = 45;
constexpr InputCode KeySlash = 46;
constexpr InputCode KeyPageUp = 47;
constexpr InputCode KeyPageDown = 48;
constexpr InputCode KeyHome = 49;
constexpr InputCode KeyEnd = 50;
constexpr InputCode KeyLeft = 51;
constexpr InputCode KeyRight = 52;
constexpr InputCode KeyUp = 53;
constexpr InputCode KeyDown = 54;
constexpr InputCode KeyInsert = 55;
constexpr InputCode KeyDelete = 56;
constexpr InputCode KeyF1 = 57;
constexpr InputCode KeyF2 = 58;
constexpr InputCode KeyF3 = 59;
constexpr InputCode KeyF4 = 60;
constexpr InputCode KeyF5 = 61;
constexpr InputCode KeyF6 = 62;
constexpr InputCode KeyF7 = 63;
constexpr InputCode KeyF8 = 64;
constexpr InputCode KeyF9 = 65;
constexpr InputCode KeyF10 = 66;
constexpr InputCode KeyF11 = 67;
constexpr InputCode KeyF12 = 68;
constexpr InputCode KeyF13 = 69;  // F13..F15 have no name
constexpr InputCode KeyF14 = 70;
constexpr InputCode KeyF15 = 71;
constexpr InputCode KeyBackspace = 72;
constexpr InputCode KeyTab = 73;
constexpr InputCode KeyEnter = 74;
constexpr InputCode KeyEscape = 75;
constexpr InputCode KeySpace = 76;
constexpr InputCode KeyNumLock = 77;
constexpr InputCode KeyCapsLock = 78;
constexpr InputCode KeyScrollLock = 79;
constexpr InputCode KeyShift = 80;
constexpr InputCode KeyCtrl = 81;
constexpr InputCode KeyAlt = 82;
constexpr InputCode KeyMeta = 83;
constexpr InputCode KeySuper = 84;
constexpr InputCode KeyClear = 85;
constexpr InputCode KeyPause = 86;
constexpr InputCode KeyExclaim = 87;
constexpr InputCode KeyQuoteDbl = 88;
constexpr InputCode KeyHash = 89;
constexpr InputCode KeyDollar = 90;
constexpr InputCode KeyAmpersand = 91;
constexpr InputCode KeyLeftParen = 92;
constexpr InputCode KeyRightParen = 93;
constexpr InputCode KeyAsterisk = 94;
constexpr InputCode KeyPlus = 95;
constexpr InputCode KeyColon = 96;
constexpr InputCode KeyLess = 97;
constexpr InputCode KeyGreater = 98;
constexpr InputCode KeyQuestion = 99;
constexpr InputCode KeyAt = 100;
constexpr InputCode KeyCaret = 101;
constexpr InputCode KeyUnderscore = 102;
constexpr InputCode KeyBackquote = 103;
constexpr InputCode KeyMode = 104;  // 104..113: the system keys
constexpr InputCode KeyPrint = 107;
constexpr InputCode KeyMenu = 110;
constexpr InputCode KeyPower = 111;
constexpr InputCode KeyWorld0 = 114;   // 114..209: the 96 international keys
constexpr InputCode KeyKeypad0 = 210;
constexpr InputCode KeyKeypad1 = 211;
constexpr InputCode KeyKeypad2 = 212;
constexpr InputCode KeyKeypad3 = 213;
constexpr InputCode KeyKeypad4 = 214;
constexpr InputCode KeyKeypad5 = 215;
constexpr InputCode KeyKeypad6 = 216;
constexpr InputCode KeyKeypad7 = 217;
constexpr InputCode KeyKeypad8 = 218;
constexpr InputCode KeyKeypad9 = 219;
constexpr InputCode KeyKeypadPeriod = 220;
constexpr InputCode KeyKeypadDivide = 221;
constexpr InputCode KeyKeypadMultiply = 222;
constexpr InputCode KeyKeypadMinus = 223;
constexpr InputCode KeyKeypadPlus = 224;
constexpr InputCode KeyKeypadEnter = 225;
constexpr InputCode KeyKeypadEquals = 226;

// Mouse.
constexpr InputCode MouseLeft = 227;
constexpr InputCode MouseMiddle = 228;
constexpr InputCode MouseRight = 229;
constexpr InputCode MouseWheelUp = 230;
constexpr InputCode MouseWheelDown = 231;

// Controller buttons and stick directions.
constexpr InputCode Button1 = 232;
constexpr InputCode Button2 = 233;
constexpr InputCode Button3 = 234;
constexpr InputCode Button4 = 235;
constexpr InputCode Button5 = 236;
constexpr InputCode Button6 = 237;
constexpr InputCode Button7 = 238;
constexpr InputCode Button8 = 239;
constexpr InputCode Button9 = 240;
constexpr InputCode Button10 = 241;
constexpr InputCode Button11 = 242;
constexpr InputCode Button12 = 243;
constexpr InputCode ButtonBack = 244;
constexpr InputCode ButtonStart = 245;
constexpr InputCode ButtonDPadUp = 246;
constexpr InputCode ButtonDPadDown = 247;
constexpr InputCode ButtonDPadLeft = 248;
constexpr InputCode ButtonDPadRight = 249;
constexpr InputCode Stick1Left = 250;
constexpr InputCode Stick1Right = 251;
constexpr InputCode Stick1Up = 252;
constexpr InputCode Stick1Down = 253;
constexpr InputCode Stick2Left = 254;
constexpr InputCode Stick2Right = 255;
constexpr InputCode Stick2Up = 256;
constexpr InputCode Stick2Down = 257;

// Codes that only help texts show; nothing presses them.
constexpr InputCode HelpMouse = 259;
constexpr InputCode HelpLeftJoystick = 260;
constexpr InputCode HelpRightJoystick = 261;
constexpr InputCode HelpUnnamed1 = 262;
constexpr InputCode HelpUnnamed2 = 263;
constexpr InputCode HelpCtrlM = 264;
constexpr InputCode HelpCtrlQ = 265;
constexpr InputCode HelpCtrlS = 266;

constexpr InputCode InputCodeNameCount = 267;  ///< codes 0..266 have a name-table entry
constexpr InputCode KeyUnknown = 268;          ///< a key the code space does not know
constexpr InputCode KeyNone = 269;             ///< no key (unbound; "no modifier")
constexpr InputCode ButtonUnknown = 270;       ///< a controller button the preset does not know

/// Builds the name table; the table is also built on first use, so calling this early only fixes
/// when the work is done.
void fillInputCodeNames();

/// The name of a code 0..266 ("Unknown Key" for the unnamed ones); "" for any other value.
const std::string &getInputCodeName(InputCode code);

/// The first code 0..266 whose name equals the text ignoring letter case (so "Unknown Key" gives
/// 69, the first unnamed code); KeyUnknown when none matches.
InputCode findInputCodeByName(const std::string &name);

/// Keypad keys, 210..226.
inline bool isKeypadCode(InputCode code)
{
   return code >= KeyKeypad0 && code <= KeyKeypadEquals;
}

/// Codes something can press: keys, mouse and controller codes 0..257. The help-text codes, the
/// table size, an unknown key, no key and an unknown button are not: none of them ever matches a
/// binding.
inline bool isPressableCode(InputCode code)
{
   return code >= 0 && code <= Stick2Down;
}

/// The five modifier keys, 80..84.
inline bool isModifierCode(InputCode code)
{
   return code >= KeyShift && code <= KeySuper;
}

// Controller logical buttons: 0..11 the numbered buttons, then Start, Back and the four
// direction-pad buttons.
constexpr S32 ControllerButtonStart = 12;
constexpr S32 ControllerButtonBack = 13;
constexpr S32 ControllerButtonDPadUp = 14;
constexpr S32 ControllerButtonDPadDown = 15;
constexpr S32 ControllerButtonDPadLeft = 16;
constexpr S32 ControllerButtonDPadRight = 17;
constexpr S32 ControllerButtonCount = 18;
constexpr S32 ControllerButtonNone = 19;

/// 0..11 give "Button 1".."Button 12", 12 "Start", 13 "Back", 14..17 the direction pad; anything
/// else ButtonUnknown.
InputCode controllerButtonToInputCode(S32 button);
/// The inverse on 232..249; ControllerButtonNone for any other code.
S32 inputCodeToControllerButton(InputCode code);

/// For menus driven by a controller: "Button 1" and "Start" give Enter, "Back" Esc, the
/// direction-pad and stick directions the arrow keys; every other code is returned unchanged.
InputCode mapControllerToKeyboard(InputCode code);

/// Keypad keys as their main-keyboard twins: digits, ".", "/", "-", "+" (code 95), Enter and
/// "="; "Keypad *" gives "8". Every other code is returned unchanged.
InputCode mapKeypadToMainKeyboard(InputCode code);

}  // namespace Orv
