// The editor's key table: which key combination (as getKeyComboText spells it, "Ctrl+Shift+Z")
// gives which editor command. The screen looks the pressed combination up here after its
// keys tested by code or typed character (Enter, the mouse buttons and wheel, the team digits,
// "!" and "#") and before the Help key, Esc, Space, Tab and the plug-in keys.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Orv {

enum class EditorCommand {
   ScrollRight,
   FlipHorizontal,
   Paste,
   FlipVertical,
   OpenConsole,
   Reload,
   Redo,
   Undo,
   CentreView,
   RotationPrompt,
   RunLevelGenerator,
   RotateClockwise,      ///< R: -15 degrees
   RotateAnticlockwise,  ///< Shift+R: 15 degrees
   CopyScriptItems,
   ScrollUp,
   ZoomIn,
   ZoomOut,
   ScrollDown,
   Save,
   ScrollLeft,
   WidenByOne,
   WidenByFive,
   NarrowByOne,
   NarrowByFive,
   SplitLine,
   JoinLines,
   SelectAll,
   ResizePrompt,
   Cut,
   Copy,
   GameParameters,
   TeamDefinition,
   InsertTeleporter,
   InsertSpeedZone,
   InsertSpawn,
   InsertSpyBug,
   InsertRepairItem,
   InsertTurret,
   InsertMine,
   InsertForceFieldProjector,
   DeleteSelection,
};

struct EditorKeyRow {
   std::vector<std::string> combos;
   EditorCommand command;
};

class EditorKeys {
public:
   /// The rows in the order they are tried.
   static const std::vector<EditorKeyRow> &table();
   /// The command of the first row holding the combination (compared whole).
   static std::optional<EditorCommand> find(const std::string &combo);
   /// The command's name, for logs and test output.
   static const char *name(EditorCommand command);
   /// The object type number an Insert... command places at the mouse (0 for other commands).
   static int insertedType(EditorCommand command);
};

}  // namespace Orv
