// The network library's basic number types and its vector under the game's namespace: headers of
// the game use these names unqualified and everything else of Wexor qualified (no header brings a
// whole namespace in).
#pragma once

#include "net/Types.h"
#include "net/Vector.h"

namespace Orv {

using Wexor::F32;
using Wexor::F64;
using Wexor::S16;
using Wexor::S32;
using Wexor::S64;
using Wexor::S8;
using Wexor::U16;
using Wexor::U32;
using Wexor::U64;
using Wexor::U8;
using Wexor::Vector;

}  // namespace Orv
