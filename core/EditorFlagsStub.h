// STAND-IN, to be replaced: the three values of the level-editor screen that the object bases and
// the wall code read (snapping to wall edges while an object is dragged, the drag offset, and the
// batch-update flag of a whole-selection change). The real EditorUserInterface sets them; until it
// exists they live here with their idle values. The class lives in its own namespace so that it
// can never be mistaken for the real one at link time.
#pragma once

#include "core/geom/Point.h"

namespace Orv {
namespace Stub {

class EditorUserInterface {
public:
   /// True while an object that is not a wall is dragged and snapping is on.
   bool snapsToWallEdges() const { return mSnapsToWallEdges; }
   void setSnapsToWallEdges(bool snaps) { mSnapsToWallEdges = snaps; }

   /// The offset by which the selection is being dragged; (0, 0) when nothing is dragged.
   Point dragOffset;
   /// True only while the editor mirrors its whole selection.
   bool batchUpdating = false;

private:
   bool mSnapsToWallEdges = false;
};

/// The editor screen of the client game (one per process).
inline EditorUserInterface *getEditorUserInterface()
{
   static EditorUserInterface editor;
   return &editor;
}

}  // namespace Stub
}  // namespace Orv
