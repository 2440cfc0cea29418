/*
 * Translates one SDL key symbol into the program's own code without keeping state. Symbols that
 * are consecutive in both numberings are moved by an offset from the first of their run; the rest
 * are matched one by one in a switch. A symbol that fits neither is logged and becomes KeyUnknown.
 */
#include "client/input/SdlKeyMap.h"

#include "net/Log.h"

#include <SDL/SDL_keysym.h>

namespace Orv {

using namespace Wexor;

InputCode sdlKeyToInputCode(S32 sdlKey)
{
   // The symbols that lie in runs of both numberings.
   if(sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
      return Key0 + (sdlKey - SDLK_0);
   // SDL 1.2 numbers a letter key by its lower-case character, with or without Shift: SDLK_c is
   // 99, SDLK_a is 97, so the result is KeyA + 2.
   if(sdlKey >= SDLK_a && sdlKey <= SDLK_z)
      return KeyA + (sdlKey - SDLK_a);
   if(sdlKey >= SDLK_WORLD_0 && sdlKey <= SDLK_WORLD_95)
      return KeyWorld0 + (sdlKey - SDLK_WORLD_0);
   // The offset is right only while the keypad codes keep SDL's order: SDLK_KP_ENTER is 271 and
   // SDLK_KP0 is 256, so Enter must stay 15 codes after KeyKeypad0. The other runs depend on
   // matching order in the same way.
   if(sdlKey >= SDLK_KP0 && sdlKey <= SDLK_KP_EQUALS)  // KP0..KP9, then . / * - + Enter =
      return KeyKeypad0 + (sdlKey - SDLK_KP0);
   if(sdlKey >= SDLK_F1 && sdlKey <= SDLK_F15)
      return KeyF1 + (sdlKey - SDLK_F1);
   if(sdlKey >= SDLK_MODE && sdlKey <= SDLK_UNDO)  // MODE, COMPOSE, HELP, PRINT, ... POWER, EURO, UNDO
      return KeyMode + (sdlKey - SDLK_MODE);

   // Only symbols outside the runs above get this far, so a digit, letter or function key added
   // here would never be reached.
   switch(sdlKey) {
      case SDLK_BACKSPACE: return KeyBackspace;
      case SDLK_TAB: return KeyTab;
      case SDLK_CLEAR: return KeyClear;
      case SDLK_RETURN: return KeyEnter;
      case SDLK_PAUSE: return KeyPause;
      case SDLK_ESCAPE: return KeyEscape;
      case SDLK_SPACE: return KeySpace;
      case SDLK_EXCLAIM: return KeyExclaim;
      case SDLK_QUOTEDBL: return KeyQuoteDbl;
      case SDLK_HASH: return KeyHash;
      case SDLK_DOLLAR: return KeyDollar;
      case SDLK_AMPERSAND: return KeyAmpersand;
      case SDLK_QUOTE: return KeyQuote;
      case SDLK_LEFTPAREN: return KeyLeftParen;
      case SDLK_RIGHTPAREN: return KeyRightParen;
      case SDLK_ASTERISK: return KeyAsterisk;
      case SDLK_PLUS: return KeyPlus;
      case SDLK_COMMA: return KeyComma;
      case SDLK_MINUS: return KeyMinus;
      case SDLK_PERIOD: return KeyPeriod;
      case SDLK_SLASH: return KeySlash;
      case SDLK_COLON: return KeyColon;
      case SDLK_SEMICOLON: return KeySemicolon;
      case SDLK_LESS: return KeyLess;
      case SDLK_EQUALS: return KeyEquals;
      case SDLK_GREATER: return KeyGreater;
      case SDLK_QUESTION: return KeyQuestion;
      case SDLK_AT: return KeyAt;
      case SDLK_LEFTBRACKET: return KeyOpenBracket;
      case SDLK_BACKSLASH: return KeyBackslash;
      case SDLK_RIGHTBRACKET: return KeyCloseBracket;
      case SDLK_CARET: return KeyCaret;
      case SDLK_UNDERSCORE: return KeyUnderscore;
      case SDLK_BACKQUOTE: return KeyBackquote;
      case SDLK_DELETE: return KeyDelete;
      case SDLK_UP: return KeyUp;
      case SDLK_DOWN: return KeyDown;
      case SDLK_RIGHT: return KeyRight;
      case SDLK_LEFT: return KeyLeft;
      case SDLK_INSERT: return KeyInsert;
      case SDLK_HOME: return KeyHome;
      case SDLK_END: return KeyEnd;
      case SDLK_PAGEUP: return KeyPageUp;
      case SDLK_PAGEDOWN: return KeyPageDown;
      case SDLK_NUMLOCK: return KeyNumLock;
      case SDLK_CAPSLOCK: return KeyCapsLock;
      case SDLK_SCROLLOCK: return KeyScrollLock;
      // Both sides share one code, so the key-down table cannot tell left from right.
      case SDLK_RSHIFT:
      case SDLK_LSHIFT: return KeyShift;
      case SDLK_RCTRL:
      case SDLK_LCTRL: return KeyCtrl;
      case SDLK_RALT:
      case SDLK_LALT: return KeyAlt;
      case SDLK_RMETA:
      case SDLK_LMETA: return KeyMeta;
      case SDLK_LSUPER:
      case SDLK_RSUPER: return KeySuper;
      default: logMessage(LogWarning, "Unknown key detected: %d", sdlKey); return KeyUnknown;
   }
}

}  // namespace Orv
