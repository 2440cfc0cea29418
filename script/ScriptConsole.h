// Where scripts print to the program's console (the drop-down console of a client). The client
// installs its own with setScriptConsole; the base, which a dedicated server uses, writes each
// text to the log as a script message (LuaScriptError), which on a client the console's log
// consumer shows as well.
#pragma once

#include <string>

namespace Orv {

class ScriptConsole {
public:
   virtual ~ScriptConsole() = default;
   /// Prints the text (a trailing newline ends its line).
   virtual void print(const std::string &text);
};

/// The installed console; never null.
ScriptConsole *getScriptConsole();
/// Installs the console (null restores the base); the caller keeps ownership.
void setScriptConsole(ScriptConsole *console);

}  // namespace Orv
