// Screenshots: the frame that was drawn, written as "screenshot_N.png" into a folder, N the
// first number without a file (0, 1, 2 ... without padding). The PNG is 8-bit RGB, not
// interlaced, the window's size, its first row the window's top.
//
// The frame is read from the back buffer before the buffer swap: saveScreenshot takes it at
// once (call it after drawing and before the swap); requestScreenshot, for a key press handled
// between frames, takes the next frame just before its swap (DisplaySetup::swapBuffers calls
// takeRequestedScreenshot).
#pragma once

#include "core/BasicTypes.h"

#include <string>

namespace Orv {

/// The first "screenshot_N.png" of the folder that does not exist yet.
std::string getNextScreenshotPath(const std::string &folder);
/// Creates the folder when missing, reads the window's pixels and writes the next screenshot.
/// The path written, or "" on failure (logged; no file is left behind).
std::string saveScreenshot(const std::string &folder);
/// Asks for a screenshot of the next frame into the folder.
void requestScreenshot(const std::string &folder);
/// True while a request waits for its frame.
bool isScreenshotRequested();
/// Takes the requested screenshot, if any, from the frame about to be swapped.
void takeRequestedScreenshot();

/// Writes rows (each width x 3 bytes, RGB, top row first) as a PNG file. The file appears whole
/// or not at all. False, logged, on failure.
bool writePngFile(const std::string &path, const U8 *const *rows, S32 width, S32 height);

}  // namespace Orv
