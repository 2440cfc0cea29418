// The badges shown beside player names: what a player has earned, drawn in a box about the size
// of a text line.
#pragma once

#include "core/BasicTypes.h"

namespace Orv {

enum class Badge {
   Developer = 0,
   TwentyFiveFlags = 2,
};

/// Badge 0 ("Developer") as five green points, badge 2 ("25 Flags") as a small flag with "25" in
/// a yellow box; other badges draw nothing.
void renderBadge(S32 badge, F32 x, F32 y, F32 size);

}  // namespace Orv
