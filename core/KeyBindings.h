// The key bindings held by the settings holder: input mode and the two sets of action keys.
// The input codes and the bindable actions belong to the client's input layer, which fills these
// sets; the holder only keeps them.
#pragma once

#include "core/BasicTypes.h"

#include <vector>

namespace Orv {

struct KeyBindings {
   S32 inputMode = 0;  ///< 0 keyboard, 1 joystick
   bool keypadInUse = false;
   std::vector<S32> keyboardKeys;  ///< one input code per bindable action, keyboard mode
   std::vector<S32> joystickKeys;  ///< the same for joystick mode
};

}  // namespace Orv
