// The key-down table with its combination texts and modifier tests, and the SDL 1.2 key symbols
// as input codes.
#include "client/input/KeyState.h"
#include "client/input/SdlKeyMap.h"
#include "net/NetTestSupport.h"  // its log recorder

#include <gtest/gtest.h>

#include <SDL/SDL_keysym.h>

#include <string>
#include <vector>

using namespace Orv;

// Codes without a slot must be ignored on both writing and reading, since input events can carry
// values such as KeyUnknown.
TEST(KeyState, CodesOutsideTheTableAreNeverHeld)
{
   KeyState keys;
   // 264 is the first code past the table; 263, used further down, is the last one that can be
   // held.
   for(InputCode code : {-1, 264, 265, 266, 267, KeyUnknown, KeyNone, ButtonUnknown, 100000}) {
      keys.setKeyDown(code, true);
      EXPECT_FALSE(keys.isKeyDown(code)) << code;
   }
   // Walks the whole table, because a write with a bad index could have marked some other key as
   // held.
   for(InputCode code = 0; code < KeyState::TableSize; code++)
      ASSERT_FALSE(keys.isKeyDown(code)) << code;  // nothing spilt into the table

   keys.setKeyDown(263, true);
   keys.setKeyDown(0, true);
   EXPECT_TRUE(keys.isKeyDown(263));
   EXPECT_TRUE(keys.isKeyDown(0));
   keys.setKeyDown(263, false);
   EXPECT_FALSE(keys.isKeyDown(263));
   // Code 0 is still held at this point, so the check below depends on clear() releasing it.
   keys.clear();
   EXPECT_FALSE(keys.isKeyDown(0));
}

// The text lists modifiers in the fixed order Ctrl, Alt, Shift, Meta, Super, whatever order they
// went down in.
TEST(KeyState, ComboTexts)
{
   // A code that is itself a modifier gives an empty text, so pressing Ctrl alone never reads as
   // "Ctrl+Ctrl". Code 262 has a slot but no name and still gets its prefix.
   const struct {
      std::vector<InputCode> held;  // in the order they went down
      InputCode code;
      const char *text;
   } cases[] = {
      {{}, KeyC, "C"},
      {{KeyCtrl}, KeyCtrl, ""},
      {{KeyCtrl}, KeyC, "Ctrl+C"},
      {{KeyCtrl, KeyAlt}, KeyC, "Ctrl+Alt+C"},
      {{KeyAlt, KeyCtrl}, KeyC, "Ctrl+Alt+C"},
      {{KeyShift, KeyCtrl}, KeyZ, "Ctrl+Shift+Z"},
      {{KeySuper, KeyMeta, KeyShift, KeyAlt, KeyCtrl}, KeySemicolon, "Ctrl+Alt+Shift+Meta+Super+;"},
      {{KeyShift}, KeyAlt, ""},
      {{KeyShift}, KeySuper, ""},
      {{KeyShift}, MouseLeft, "Shift+Left-mouse"},
      {{KeyCtrl}, 262, "Ctrl+Unknown Key"},
      {{KeyCtrl, KeyA}, KeyB, "Ctrl+B"},  // other held keys are not modifiers
   };
   for(const auto &c : cases) {
      SCOPED_TRACE(c.text);
      // A new table for each row, so keys held in one row do not leak into the next.
      KeyState keys;
      for(InputCode h : c.held)
         keys.setKeyDown(h, true);
      EXPECT_EQ(keys.getKeyComboText(c.code), c.text);
   }
}

TEST(KeyState, OnlyModifierDown)
{
   // KeyNone asks whether no modifier is held at all. Plain keys do not count against a modifier,
   // so Alt with A still passes for Alt, and asking about a plain key gives false.
   const struct {
      std::vector<InputCode> held;
      InputCode modifier;
      bool only;
   } cases[] = {
      {{}, KeyNone, true},
      {{KeyShift}, KeyNone, false},
      {{KeyA}, KeyNone, true},  // a plain key is no modifier
      {{}, KeyCtrl, false},
      {{KeyCtrl}, KeyCtrl, true},
      {{KeyCtrl, KeyShift}, KeyCtrl, false},
      {{KeyShift}, KeyCtrl, false},
      {{KeySuper}, KeySuper, true},
      {{KeyAlt, KeyA}, KeyAlt, true},
      {{}, KeyA, false},
   };
   for(size_t i = 0; i < std::size(cases); i++) {
      SCOPED_TRACE(i);
      KeyState keys;
      for(InputCode h : cases[i].held)
         keys.setKeyDown(h, true);
      EXPECT_EQ(keys.isOnlyModifierDown(cases[i].modifier), cases[i].only);
   }
}

TEST(KeyState, ProgramTableBehindTheFreeFunctions)
{
   // This table is shared by the whole program, so keys left down by earlier code in the same
   // process would change the texts below.
   getKeyState().clear();
   setKeyDown(KeyCtrl, true);
   EXPECT_TRUE(isKeyDown(KeyCtrl));
   EXPECT_TRUE(isOnlyModifierDown(KeyCtrl));
   EXPECT_EQ(getKeyComboText(KeyC), "Ctrl+C");
   // Also leaves the shared table without a held key for whatever runs next.
   setKeyDown(KeyCtrl, false);
   EXPECT_EQ(getKeyComboText(KeyC), "C");
}

TEST(SdlKeyMap, SymbolsToCodes)
{
   // Codes are written as plain numbers, so renumbering the input codes fails here. Runs are
   // checked at their ends: SDLK_WORLD_0 to SDLK_WORLD_95 is 114 to 209, which is 114 + 95. Left
   // and right modifiers share one code.
   const struct {
      S32 symbol;
      InputCode code;
   } cases[] = {
      {SDLK_BACKSPACE, 72},
      {SDLK_TAB, 73},
      {SDLK_CLEAR, 85},
      {SDLK_RETURN, 74},
      {SDLK_PAUSE, 86},
      {SDLK_ESCAPE, 75},
      {SDLK_SPACE, 76},
      {SDLK_EXCLAIM, 87},
      {SDLK_QUOTEDBL, 88},
      {SDLK_HASH, 89},
      {SDLK_DOLLAR, 90},
      {SDLK_AMPERSAND, 91},
      {SDLK_QUOTE, 43},
      {SDLK_LEFTPAREN, 92},
      {SDLK_RIGHTPAREN, 93},
      {SDLK_ASTERISK, 94},
      {SDLK_PLUS, 95},
      {SDLK_COMMA, 44},
      {SDLK_MINUS, 37},
      {SDLK_PERIOD, 45},
      {SDLK_SLASH, 46},
      {SDLK_0, 0},
      {SDLK_9, 9},
      {SDLK_COLON, 96},
      {SDLK_SEMICOLON, 42},
      {SDLK_LESS, 97},
      {SDLK_EQUALS, 38},
      {SDLK_GREATER, 98},
      {SDLK_QUESTION, 99},
      {SDLK_AT, 100},
      {SDLK_LEFTBRACKET, 39},
      {SDLK_BACKSLASH, 41},
      {SDLK_RIGHTBRACKET, 40},
      {SDLK_CARET, 101},
      {SDLK_UNDERSCORE, 102},
      {SDLK_BACKQUOTE, 103},
      {SDLK_a, 10},
      {SDLK_q, 26},
      {SDLK_z, 35},
      {SDLK_DELETE, 56},
      {SDLK_WORLD_0, 114},
      {SDLK_WORLD_95, 209},
      {SDLK_KP0, 210},
      {SDLK_KP9, 219},
      {SDLK_KP_PERIOD, 220},
      {SDLK_KP_DIVIDE, 221},
      {SDLK_KP_MULTIPLY, 222},
      {SDLK_KP_MINUS, 223},
      {SDLK_KP_PLUS, 224},
      {SDLK_KP_ENTER, 225},
      {SDLK_KP_EQUALS, 226},
      {SDLK_UP, 53},
      {SDLK_DOWN, 54},
      {SDLK_RIGHT, 52},
      {SDLK_LEFT, 51},
      {SDLK_INSERT, 55},
      {SDLK_HOME, 49},
      {SDLK_END, 50},
      {SDLK_PAGEUP, 47},
      {SDLK_PAGEDOWN, 48},
      {SDLK_F1, 57},
      {SDLK_F12, 68},
      {SDLK_F15, 71},
      {SDLK_NUMLOCK, 77},
      {SDLK_CAPSLOCK, 78},
      {SDLK_SCROLLOCK, 79},
      {SDLK_RSHIFT, 80},
      {SDLK_LSHIFT, 80},
      {SDLK_RCTRL, 81},
      {SDLK_LCTRL, 81},
      {SDLK_RALT, 82},
      {SDLK_LALT, 82},
      {SDLK_RMETA, 83},
      {SDLK_LMETA, 83},
      {SDLK_LSUPER, 84},
      {SDLK_RSUPER, 84},
      {SDLK_MODE, 104},
      {SDLK_COMPOSE, 105},
      {SDLK_HELP, 106},
      {SDLK_PRINT, 107},
      {SDLK_SYSREQ, 108},
      {SDLK_BREAK, 109},
      {SDLK_MENU, 110},
      {SDLK_POWER, 111},
      {SDLK_EURO, 112},
      {SDLK_UNDO, 113},
   };
   // Spans the whole loop: a known symbol must not log an unknown key.
   NetTest::LogRecorder log;
   for(const auto &c : cases) {
      SCOPED_TRACE(c.symbol);
      EXPECT_EQ(sdlKeyToInputCode(c.symbol), c.code);
   }
   EXPECT_TRUE(log.lines.empty());
   EXPECT_EQ(sdlKeyToInputCode(320), 111);  // POWER, a code without a name
   EXPECT_EQ(getInputCodeName(111), "Unknown Key");
}

TEST(SdlKeyMap, UnknownSymbolsAreLogged)
{
   // Values in gaps and just past the ends of SDL 1.2's symbols: 128 follows SDLK_DELETE, 297
   // follows SDLK_F15 and 323 follows SDLK_UNDO.
   for(S32 symbol : {297, 0, 1, 127 + 1, 323, -5}) {
      SCOPED_TRACE(symbol);
      NetTest::LogRecorder log;
      EXPECT_EQ(sdlKeyToInputCode(symbol), KeyUnknown);
      // Stops before lines[0] is read if nothing was logged. The recorder is new for each symbol,
      // so exactly one line is expected.
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_EQ(log.lines[0], "Unknown key detected: " + std::to_string(symbol));
   }
}
