// What the input dispatcher needs of the window, the screen metrics and the screens: the current
// screen, and the work behind the two key combinations it keeps for itself and behind a window
// resize. The program's host connects these to the window and the screen manager; tests record
// them.
#pragma once

#include "core/BasicTypes.h"
#include "core/ScreenMetrics.h"

namespace Orv {

class InputReceiver;

class InputHost {
public:
   virtual ~InputHost() = default;

   /// The screen that receives input; null when none is current.
   virtual InputReceiver *getCurrentScreen() = 0;

   /// Alt+Enter: the next display mode, as the options menu switches it.
   virtual void toggleDisplayMode() {}
   /// Ctrl+Q: a screenshot into the screenshot folder.
   virtual void takeScreenshot() {}

   /// Stores the pointer's window position and its canvas position for the display mode.
   virtual void setMousePosition(S32 x, S32 y, S32 displayMode) { (void)x, (void)y, (void)displayMode; }
   /// Puts the pointer back on the canvas position stored last, as window position of the
   /// display mode (after the display mode changed).
   virtual void restoreMousePosition(S32 displayMode) { (void)displayMode; }

   /// The canvas the window shows (800 x 600 in play).
   virtual S32 getCanvasWidth() { return Orv::getCanvasWidth(); }
   virtual S32 getCanvasHeight() { return Orv::getCanvasHeight(); }
   /// Gives the window this size in pixels; the canvas keeps its size.
   virtual void setWindowSize(S32 width, S32 height) { (void)width, (void)height; }
};

}  // namespace Orv
