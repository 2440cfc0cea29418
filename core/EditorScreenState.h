// The values of the level-editor screen that the object bases and the wall code read while the
// editor runs: snapping to wall edges while an object is dragged, the drag offset, and the
// batch-update flag of a whole-selection change. The editor (editor/) derives from this class and
// installs its object with setEditorScreenState; the base gives the idle values, which is what a
// process without an editor on screen needs.
#pragma once

#include "core/geom/Point.h"

#include <string>

namespace Orv {

class EditorScreenState {
public:
   virtual ~EditorScreenState() = default;

   /// True while an object that is not a wall is dragged and snapping is on.
   virtual bool snapsToWallEdges() const { return false; }
   /// The offset by which the selection is being dragged; (0, 0) when nothing is dragged.
   virtual Point getDragOffset() const { return Point(0, 0); }
   /// True only while the editor mirrors its whole selection.
   virtual bool isBatchUpdating() const { return false; }
   /// True while the level editor is the current screen.
   virtual bool isEditorCurrent() const { return false; }
   /// A level's "Robot" line, kept as text in the editor's list of robot lines (which the editor
   /// clears with the level and writes back when saving); the base drops it.
   virtual void addRobotLine(const std::string &line) { (void)line; }
};

/// The installed state; never null (the idle base until the editor installs its own).
EditorScreenState *getEditorScreenState();
/// Installs the state (null restores the idle base); the caller keeps ownership.
void setEditorScreenState(EditorScreenState *state);

}  // namespace Orv
