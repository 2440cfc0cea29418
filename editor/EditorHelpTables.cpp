/*
 * Supplies the fixed text of the editor's help pages as constant rows that the drawing code walks
 * from the top. Nothing is computed here: row order is screen order, and the rows with an empty
 * command decide where a column stops.
 */
#include "editor/EditorHelpTables.h"

namespace Orv {

// The command of the third row is a space, not an empty string, so it prints as a continuation
// line instead of ending the left column.
const HelpTableRow editorControls[EditorControlsRowCount] = {
   {"Navigation", "HEADER"},
   {"Pan Map", "W/A/S/D or"},
   {" ", "Arrow Keys"},
   {"Zoom In", "E or Ctrl-Up"},
   {"Zoom Out", "C or Ctrl-Dwn"},
   {"Center Display", "Z"},
   {"Toggle Script Results", "Ctrl-R"},
   {"Copy Results Into Editor", "Ctrl-I"},
   {"-", ""},
   {"Editing", "HEADER"},
   {"Cut/Copy/Paste", "Ctrl-X/C/V"},
   {"Delete Selection", "Del"},
   {"Undo", "Ctrl-Z"},
   {"Redo", "Ctrl-Shift-Z"},
   {"", ""},
   {"Object Shortcuts", "HEADER"},
   {"Insert Teleport", "T"},
   {"Insert Spawn Point", "G"},
   {"Insert Repair", "B"},
   {"Insert Turret", "Y"},
   {"Insert Force Field", "F"},
   {"Insert Mine", "M"},
   {"-", ""},
   {"Assigning Teams", "HEADER"},
   {"Set object's team", "1-9"},
   {"Set object to neutral", "0"},
   {"Set object to hostile", "Shift-0"},
   {"-", ""},
   {"Save", "Ctrl-S"},
   {"Reload from file", "Ctrl-Shift-L"},
   {"", ""},
};

// Both empty rows are needed although the right column stays blank, since renderControls stops
// only at the second.
const HelpTableRow editorAdvancedControls[EditorAdvancedControlsRowCount] = {
   {"Size & Rotation", "HEADER"},
   {"Flip Horiz/Vertical", "H, V"},
   {"Rotate about (0,0)", "R, Shift-R"},
   {"Arbitrary rotate", "Ctrl-Shift-R"},
   {"Scale selection", "Ctrl-Shift-X"},
   {"-", ""},
   {"Hold [Space] to suspend grid snapping", ""},
   {"[Shift-Space] to suspend vertex snapping", ""},
   {"Hold [Tab] to view a reference ship", ""},
   {"", ""},
   {"", ""},
};

// A single empty row closes this table, so it suits drawHelpTable but not renderControls, which
// would read on past the array.
const HelpTableRow editorConsoleCommands[EditorConsoleCommandRowCount] = {
   {"add <a> <b>", "Print a + b -- test command"},
   {"run", "Run the current levelgen"},
   {"clear", "Clear results of the levelgen"},
   {"exit, quit", "Close the console"},
   {"", ""},
};

}  // namespace Orv
