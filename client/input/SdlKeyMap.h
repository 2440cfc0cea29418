// SDL 1.2 key symbols as input codes. The symbol is SDL's number (an SDLKey value); callers need
// no SDL header.
#pragma once

#include "core/InputCode.h"

namespace Orv {

/// The code of an SDL 1.2 key symbol; left and right Shift, Ctrl, Alt, Meta and Super give the
/// same code. Any other symbol logs "Unknown key detected: %d" and gives KeyUnknown.
InputCode sdlKeyToInputCode(S32 sdlKey);

}  // namespace Orv
