// The editor's help tables: its controls in two tables (the first two pages of the editor's
// instructions) and the commands of its console (the fourth page). Rows as ui/HelpTable reads
// them: a description "HEADER" makes the command a sub-heading, a command "-" a separator, and a
// row with an empty command ends a column pair (the second such row ends the table).
#pragma once

#include "ui/HelpTable.h"

namespace Orv {

constexpr int EditorControlsRowCount = 31;
constexpr int EditorAdvancedControlsRowCount = 11;
constexpr int EditorConsoleCommandRowCount = 5;

/// Navigation, editing, object shortcuts, teams, saving.
extern const HelpTableRow editorControls[EditorControlsRowCount];
/// Size and rotation, snapping, the reference ship.
extern const HelpTableRow editorAdvancedControls[EditorAdvancedControlsRowCount];
/// The console's commands (the first names a test command the console does not have).
extern const HelpTableRow editorConsoleCommands[EditorConsoleCommandRowCount];

}  // namespace Orv
