// The two-column help tables of the instruction pages and the consoles: rows of a command and its
// description. A row with an empty command ends a table; a command starting with "-" is a
// separator line.
#pragma once

#include <string>

namespace Orv {

struct HelpTableRow {
   const char *command;
   const char *description;
};

/// The message in green at the top, the headings "Command" and "Description", a line, then the
/// rows from y 109, 26 apart, until the first empty command.
void drawHelpTable(const std::string &message, const HelpTableRow *rows);

}  // namespace Orv
