// Measures of recorded primitives that the painter tests share.
#pragma once

#include "support/RecordingDrawBackend.h"

#include <cmath>

namespace TestSupport {

/// The radius of a circle drawn about the origin: the distance of its first vertex.
inline float radiusOf(const RecordedPrimitive &p)
{
   return std::hypot(p.vertices.at(0).x, p.vertices.at(0).y);
}

}  // namespace TestSupport
