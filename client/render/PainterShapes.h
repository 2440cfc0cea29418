// Small helpers the painters share: a fixed list of points as one primitive, and the matrix saved
// for the length of a scope.
#pragma once

#include "client/gfx/DrawBackend.h"
#include "core/geom/Point.h"

#include <initializer_list>

namespace Orv {

/// The points between one begin and end.
inline void emitShape(PrimitiveMode mode, std::initializer_list<Point> points)
{
   DrawBackend *backend = getDrawBackend();
   backend->begin(mode);
   for(const Point &p : points)
      backend->vertex(p.x, p.y);
   backend->end();
}

/// Pushes the matrix now and pops it at the end of the scope.
class SavedMatrix {
public:
   SavedMatrix() { getDrawBackend()->pushMatrix(); }
   ~SavedMatrix() { getDrawBackend()->popMatrix(); }
   SavedMatrix(const SavedMatrix &) = delete;
   SavedMatrix &operator=(const SavedMatrix &) = delete;
};

/// Turns the current matrix by an angle in radians.
inline void rotateBy(F32 radians)
{
   getDrawBackend()->rotate(radians * 57.29577951f);
}

}  // namespace Orv
