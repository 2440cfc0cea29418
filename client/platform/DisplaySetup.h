// The window: SDL 1.2 video with an OpenGL context, the three display modes of the settings'
// WindowMode (0 a resizable window scaled from the canvas, 1 fullscreen stretched to the monitor,
// 2 fullscreen with the canvas letterboxed at its own aspect ratio; in both fullscreen modes the
// level editor gets the whole monitor as a larger canvas), the window's position, resizing, and
// the end of a frame. Screen metrics live in gScreenInfo.
#pragma once

#include "core/BasicTypes.h"

#include <string>

namespace Orv {

class GameSettings;

/// What the screens and the console do when the display mode changes (the base does nothing).
class DisplayModeListener {
public:
   virtual ~DisplayModeListener() = default;
   /// True while the current screen is the level editor (a larger canvas in fullscreen).
   virtual bool usesEditorScreenMode() { return false; }
   /// The console reloads its font texture and recomputes its layout.
   virtual void onConsoleDisplayModeChange() {}
   /// The window was resized: the console recomputes its layout.
   virtual void onConsoleWindowResized() {}
   /// The current screen's own reaction.
   virtual void onDisplayModeChange() {}
};

class DisplaySetup {
public:
   /// Starts SDL video, records the monitor size, asks for an OpenGL context (depth 16, double
   /// buffered), sets the caption "Plaxor" and the icon "pxicon.bmp" (black transparent; none
   /// when missing) of the working folder, else the game's own (findWindowIconFile). False,
   /// logged, when video cannot start (the caller shuts the program down). Opens no window:
   /// applyDisplayMode does.
   static bool start();
   /// The window icon to load: "pxicon.bmp" in the working folder, else beside the program (an
   /// installed game, or the build folder, which the build fills), else data/pxicon.bmp (the
   /// source tree); "pxicon.bmp" when none exists.
   static std::string findWindowIconFile(const std::string &programFolder);
   /// Opens or reshapes the window for the settings' display mode and sets up the projection,
   /// scissor box, blending and line width. With savePosition, a window's position is stored in
   /// the settings first (it always is when the mode in force was the window).
   static void applyDisplayMode(GameSettings *settings, bool savePosition = false);
   /// Resizes the window (display mode 0) to w x h: the viewport and scissor box become the
   /// whole window; the projection stays, so the canvas keeps its size.
   static void resizeWindow(S32 width, S32 height);
   /// Moves the window without resizing it; logs "Failed to set window position" when SDL gives
   /// no window handle.
   static void setWindowPosition(S32 x, S32 y);
   /// The window's left (true) or top (false) edge on the screen; 0, logged, without a handle.
   static S32 getWindowEdge(bool left);
   /// Ends the frame: a requested screenshot is taken from the drawn frame, then the buffers swap.
   static void swapBuffers();
   /// Frees the cursors and closes the window and video.
   static void shutdown();

   static bool isStarted();
   /// The display mode applied last (after the editor's adjustment: 1 for its fullscreen).
   static S32 getAppliedMode();
   /// The listener (null: none); the caller keeps ownership.
   static void setListener(DisplayModeListener *listener);
};

}  // namespace Orv
