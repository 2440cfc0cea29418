// The item dock: the column of object templates at the right edge of the editor's canvas, where
// each template stands, and which one the mouse is over.
#pragma once

#include "core/geom/Point.h"
#include "gametypes/GameType.h"

#include <vector>

namespace Orv {

/// One template of the dock: the level class it makes and its place in canvas pixels.
struct DockSlot {
   const char *className;
   Point pos;
};

class EditorDock {
public:
   /// The screen margins the dock keeps from the canvas edges, in canvas pixels.
   static const int HorizMargin = 15;
   static const int VertMargin = 15;
   /// The dock column is this wide; its templates stand on its middle.
   static const int Width = 50;
   /// A template is under the mouse when the mouse is closer than this in both x and y.
   static const int HitDistance = 9;

   /// The templates top to bottom for a canvas of the given width: the flag row holds a soccer
   /// ball in Soccer and a core in Core, the goal row a Nexus in Nexus.
   static std::vector<DockSlot> layout(int canvasWidth, GameTypeId gameType);

   /// True when the mouse is over the dock column (edges included).
   static bool isMouseOnDock(const Point &mouse, int canvasWidth, int canvasHeight);

   /// The index of the template under the mouse: the last of those whose position is within the
   /// hit distance, else the first polygon template whose outline holds the mouse; -1 for none.
   /// positions[i] is template i's position, outlines[i] its outline in canvas pixels (empty when
   /// it is not a polygon).
   static int findHit(const Point &mouse, const std::vector<Point> &positions,
                      const std::vector<std::vector<Point>> &outlines);
};

}  // namespace Orv
