// The orderly exit of the program. The quit signals that lead a dedicated server to it are noted
// by the platform layer (net/platform/Process.h).
#pragma once

namespace Orv {

/// Deletes the games, closes sound, joystick, consoles and window, writes the settings file,
/// logs the bit usage and "Bye!", and exits with code 0.
[[noreturn]] void shutdownGame();

}  // namespace Orv
