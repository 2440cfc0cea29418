// The orderly exit of the program, and the quit signals that lead a dedicated server to it.
#pragma once

namespace Orv {

/// Deletes the games, closes sound, joystick, consoles and window, writes the settings file,
/// logs the bit usage and "Bye!", and exits with code 0.
[[noreturn]] void shutdownGame();

/// SIGINT and SIGTERM end a dedicated server through the orderly shutdown at the next loop pass.
void installQuitSignalHandlers();
/// True once a quit signal has arrived.
bool isQuitSignalled();

}  // namespace Orv
