// The editor's line commands on the selected walls and lines: width steps ("=" and "-", with
// Shift by one), splitting a line at a selected vertex (backslash) and joining lines whose ends
// touch (J). Each is one undo step; repeated width steps share one.
#pragma once

#include "core/BasicTypes.h"

namespace Orv {

class EditorDocument;
class EditorObject;

class LineEditing {
public:
   /// The next multiple of step above the width (step > 0), or of -step below it (step < 0).
   static S32 steppedWidth(S32 width, S32 step);

   /// Every selected line or wall gets the stepped width, within what the object allows. True
   /// when one was selected.
   static bool changeLineWidth(EditorDocument &document, S32 step);

   /// The first line (drawing order) with a selected inner vertex, else the line whose inner
   /// vertex is being dragged, is cut in two at that vertex; both halves keep it. The selection
   /// is cleared. True when a line was split.
   static bool splitSelectedLine(EditorDocument &document);
   /// The line keeps its vertices up to the vertex; the new line returned (of the same kind, in
   /// the line's database) has that vertex and the rest.
   static EditorObject *splitLine(EditorObject *line, S32 vertex);

   /// Selected lines of the same kind whose ends lie within 0.01 of each other become one line
   /// (at most 32 vertices), which is left selected. True when any were joined.
   static bool joinSelectedLines(EditorDocument &document);
};

}  // namespace Orv
