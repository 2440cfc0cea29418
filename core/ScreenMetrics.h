// The game canvas measures that the settings holder needs when it turns a window width from the
// command line into a window scale. The client's screen-metrics object uses the same values.
#pragma once

#include "net/Types.h"

namespace Orv {

inline Wexor::S32 getCanvasWidth() { return 800; }
inline Wexor::S32 getCanvasHeight() { return 600; }
/// The smallest window scale the client accepts.
inline Wexor::F32 getMinWindowScale() { return 0.15f; }

}  // namespace Orv
