// The console's commands while a game or the menus own it: "help" (or "?"), "quit" (or "exit"),
// and "add A B", a test that the console works; the in-game screen installs them as the console's
// enter-key callback when it activates, and the menus when they open the console.
#pragma once

namespace Orv {

class OglConsole;

/// Runs one entered line; the answers go to that console.
void runGameConsoleCommand(OglConsole *console, const char *line);

}  // namespace Orv
