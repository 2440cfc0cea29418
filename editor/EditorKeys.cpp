/*
 * Turns a key combination, already spelled as text, into an editor command, and a command into its
 * name or into the type number of the object it inserts. The lookup walks one constant list of
 * rows from the top, while the two switches depend on the command alone. A new command therefore
 * needs a row to be found by its keys, a case for its name and, when it places an object, a case
 * for its type.
 */
#include "editor/EditorKeys.h"

#include "core/ObjectTypes.h"

namespace Orv {

// The list is built on the first call and kept, so the returned reference stays valid for later
// callers.
const std::vector<EditorKeyRow> &EditorKeys::table()
{
   typedef EditorCommand C;
   // A command may own several rows: ScrollDown has one for the down arrow and one for S, and
   // ZoomIn answers to both Ctrl+Up Arrow and E. No combination stands in two rows, so the order
   // of rows changes no result now; a combination entered twice would give the command of its
   // upper row.
   static const std::vector<EditorKeyRow> rows = {
      {{"D", "Shift+D", "Right Arrow"}, C::ScrollRight},
      {{"H"}, C::FlipHorizontal},
      {{"Ctrl+V"}, C::Paste},
      {{"V"}, C::FlipVertical},
      {{"/", "Keypad /"}, C::OpenConsole},
      {{"Ctrl+Shift+L"}, C::Reload},
      {{"Ctrl+Shift+Z"}, C::Redo},
      {{"Ctrl+Z"}, C::Undo},
      {{"Z"}, C::CentreView},
      {{"Ctrl+Shift+R"}, C::RotationPrompt},
      {{"Ctrl+R"}, C::RunLevelGenerator},
      {{"R"}, C::RotateClockwise},
      {{"Shift+R"}, C::RotateAnticlockwise},
      {{"Ctrl+I"}, C::CopyScriptItems},
      {{"Up Arrow", "W", "Shift+W"}, C::ScrollUp},
      {{"Ctrl+Up Arrow"}, C::ZoomIn},
      {{"Ctrl+Down Arrow"}, C::ZoomOut},
      {{"Down Arrow"}, C::ScrollDown},
      {{"Ctrl+S"}, C::Save},
      {{"S", "Shift+S"}, C::ScrollDown},
      {{"Left Arrow", "A", "Shift+A"}, C::ScrollLeft},
      {{"Shift+=", "Shift+Keypad +"}, C::WidenByOne},
      {{"=", "Keypad +"}, C::WidenByFive},
      {{"Shift+-", "Shift+Keypad -"}, C::NarrowByOne},
      {{"-", "Keypad -"}, C::NarrowByFive},
      {{"E"}, C::ZoomIn},
      {{"\\"}, C::SplitLine},
      {{"J"}, C::JoinLines},
      {{"Ctrl+A"}, C::SelectAll},
      {{"Ctrl+Shift+X"}, C::ResizePrompt},
      {{"Ctrl+X"}, C::Cut},
      {{"Ctrl+C"}, C::Copy},
      {{"C"}, C::ZoomOut},
      {{"F3"}, C::GameParameters},
      {{"F2"}, C::TeamDefinition},
      {{"T"}, C::InsertTeleporter},
      {{"P"}, C::InsertSpeedZone},
      {{"G"}, C::InsertSpawn},
      {{"Ctrl+B"}, C::InsertSpyBug},
      {{"B"}, C::InsertRepairItem},
      {{"Y"}, C::InsertTurret},
      {{"M"}, C::InsertMine},
      {{"F"}, C::InsertForceFieldProjector},
      {{"Backspace", "Del", "Keypad ."}, C::DeleteSelection},
   };
   return rows;
}

// Spelling, case and the order of the modifiers must match the table exactly: "Ctrl+Shift+Z" gives
// Redo, "Ctrl+Z" gives Undo and "Z" gives CentreView, while "Shift+Z" stands in no row and gives
// nullopt. Shifted forms that should act like the plain key need their own entry, as "Shift+D"
// has.
std::optional<EditorCommand> EditorKeys::find(const std::string &combo)
{
   for(const EditorKeyRow &row : table())
      for(const std::string &c : row.combos)
         if(c == combo)
            return row.command;
   return std::nullopt;
}

const char *EditorKeys::name(EditorCommand command)
{
   typedef EditorCommand C;
   // Without a default, compilers that check enum switches can report a command that has no name
   // yet.
   switch(command) {
      case C::ScrollRight: return "ScrollRight";
      case C::FlipHorizontal: return "FlipHorizontal";
      case C::Paste: return "Paste";
      case C::FlipVertical: return "FlipVertical";
      case C::OpenConsole: return "OpenConsole";
      case C::Reload: return "Reload";
      case C::Redo: return "Redo";
      case C::Undo: return "Undo";
      case C::CentreView: return "CentreView";
      case C::RotationPrompt: return "RotationPrompt";
      case C::RunLevelGenerator: return "RunLevelGenerator";
      case C::RotateClockwise: return "RotateClockwise";
      case C::RotateAnticlockwise: return "RotateAnticlockwise";
      case C::CopyScriptItems: return "CopyScriptItems";
      case C::ScrollUp: return "ScrollUp";
      case C::ZoomIn: return "ZoomIn";
      case C::ZoomOut: return "ZoomOut";
      case C::ScrollDown: return "ScrollDown";
      case C::Save: return "Save";
      case C::ScrollLeft: return "ScrollLeft";
      case C::WidenByOne: return "WidenByOne";
      case C::WidenByFive: return "WidenByFive";
      case C::NarrowByOne: return "NarrowByOne";
      case C::NarrowByFive: return "NarrowByFive";
      case C::SplitLine: return "SplitLine";
      case C::JoinLines: return "JoinLines";
      case C::SelectAll: return "SelectAll";
      case C::ResizePrompt: return "ResizePrompt";
      case C::Cut: return "Cut";
      case C::Copy: return "Copy";
      case C::GameParameters: return "GameParameters";
      case C::TeamDefinition: return "TeamDefinition";
      case C::InsertTeleporter: return "InsertTeleporter";
      case C::InsertSpeedZone: return "InsertSpeedZone";
      case C::InsertSpawn: return "InsertSpawn";
      case C::InsertSpyBug: return "InsertSpyBug";
      case C::InsertRepairItem: return "InsertRepairItem";
      case C::InsertTurret: return "InsertTurret";
      case C::InsertMine: return "InsertMine";
      case C::InsertForceFieldProjector: return "InsertForceFieldProjector";
      case C::DeleteSelection: return "DeleteSelection";
   }
   // Reached only by a value with no case above, such as a number cast to the enum.
   return "?";
}

// Zero tells the caller that the command inserts nothing; a new Insert command without a case here
// would give it too.
int EditorKeys::insertedType(EditorCommand command)
{
   typedef EditorCommand C;
   switch(command) {
      case C::InsertTeleporter: return TeleportType;
      case C::InsertSpeedZone: return SpeedZoneType;
      case C::InsertSpawn: return ShipSpawnType;
      case C::InsertSpyBug: return SpyBugType;
      case C::InsertRepairItem: return RepairItemType;
      case C::InsertTurret: return TurretType;
      case C::InsertMine: return MineType;
      case C::InsertForceFieldProjector: return ForceFieldProjectorType;
      default: return 0;
   }
}

}  // namespace Orv
