// The orderly exit of the program. The quit signals that lead a dedicated server to it are noted
// by the platform layer (net/platform/Process.h).
#pragma once

namespace Orv {

/// Deletes the games, closes sound, joystick, consoles and window, writes the settings file,
/// logs the bit usage and "Bye!", and exits with the code (0 unless the program failed to start).
[[noreturn]] void shutdownGame(int exitCode = 0);

}  // namespace Orv
