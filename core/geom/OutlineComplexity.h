// What uniting a set of outlines would cost (mergePolygons: the wall outline a client draws and
// collides along, the obstacles of the robots' zones), measured before the union is tried. The
// polygon library's work and memory grow with the edges and, above all, with the crossings
// between them: a level of a few thousand wall segments that all cross took minutes and
// gigabytes. The measure is deterministic (the same outlines give the same figures on every
// machine) and its own work is bounded: it stops counting as soon as a limit is passed.
//
//   - edges: every side of every closed outline (at most MaxEdges);
//   - crossings: pairs of edges that cross each other at a point inside both (at most
//     MaxCrossings); edges that only touch, meet at an end or overlap along a line do not count;
//   - close pairs: pairs of edges whose x ranges overlap, which the count looks at (at most
//     MaxClosePairs): long edges across crowded levels cost the count itself.
//
// The limits sit far above every level the game ships and a 2,000-wall level made in the editor
// (their figures are in the notes of the change that set them), and far below what stalls a
// server or a client.
#pragma once

#include "core/geom/Point.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Orv {

class OutlineComplexity {
public:
   static constexpr size_t MaxEdges = 200000;
   static constexpr size_t MaxCrossings = 200000;
   static constexpr size_t MaxClosePairs = 50000000;

   /// Measures the closed outlines (an outline of fewer than two points has no edge).
   explicit OutlineComplexity(const std::vector<std::vector<Point>> &outlines);

   bool isWithinLimits() const { return mWithinLimits; }
   /// The figures as far as they were counted (a count stops at the first limit passed).
   size_t getEdges() const { return mEdges; }
   size_t getCrossings() const { return mCrossings; }
   size_t getClosePairs() const { return mClosePairs; }
   /// The limit passed, for a log line: "60000 crossings of wall edges (the limit is 50000)";
   /// empty when within the limits.
   std::string describeExcess() const;

private:
   size_t mEdges = 0;
   size_t mCrossings = 0;
   size_t mClosePairs = 0;
   bool mWithinLimits = true;
};

}  // namespace Orv
