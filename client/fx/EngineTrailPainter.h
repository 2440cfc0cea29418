// How a ship's engine trail looks: one line strip from its newest point to its oldest, fading as
// it goes, blue-white normally and yellow where the ship was boosting; points laid down while the
// ship was cloaked draw transparent.
#pragma once

#include "objects/ship/EngineTrail.h"

#include <vector>

namespace Orv {

/// The colour and alpha point i of n is drawn with.
struct TrailPointLooks {
   F32 r, g, b, alpha;
};
TrailPointLooks getTrailPointLooks(const EngineTrail::Node &node, S32 index, S32 count);

/// Newest point first.
void renderEngineTrail(const std::vector<EngineTrail::Node> &nodes);

}  // namespace Orv
