// Which keys, mouse buttons and controller codes are held now: the key-down table that the input
// dispatcher writes and every screen reads, with the modifier keys' combination texts.
#pragma once

#include "core/BasicTypes.h"
#include "core/InputCode.h"

#include <array>
#include <string>

namespace Orv {

class KeyState {
public:
   /// The table holds codes 0..263; codes at and above its size (the help-text codes, an
   /// unknown key, an unknown button) and negative values are never written and read as up.
   static constexpr S32 TableSize = 264;

   bool isKeyDown(InputCode code) const;
   void setKeyDown(InputCode code, bool down);
   /// Every code up.
   void clear() { mDown.fill(false); }

   /// "" when the code is itself a modifier; otherwise the held modifiers in the order Ctrl,
   /// Alt, Shift, Meta, Super, each followed by "+", then the code's name ("Ctrl+Shift+Z").
   std::string getKeyComboText(InputCode code) const;

   /// False as soon as a modifier other than the argument is held; otherwise true when the
   /// argument is KeyNone (no modifier held) or when the argument is the one modifier held.
   bool isOnlyModifierDown(InputCode modifier) const;

private:
   std::array<bool, TableSize> mDown{};
};

/// The program's key-down table (one keyboard, one window).
KeyState &getKeyState();

// The program's table, for the screens.
bool isKeyDown(InputCode code);
void setKeyDown(InputCode code, bool down);
std::string getKeyComboText(InputCode code);
bool isOnlyModifierDown(InputCode modifier);

}  // namespace Orv
