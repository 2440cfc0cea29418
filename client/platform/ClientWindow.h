// The client's window: the SDL 1.2 window with its OpenGL context (client/platform/DisplaySetup),
// the cursors, the event queue feeding the input dispatcher, and the joystick. The program shell
// (app/ClientShell) owns one and draws the screens into each frame before it ends; the screens
// install the receiver of the input (setScreenReceiver) and the display-mode switch.
#pragma once

#include "client/input/InputHost.h"
#include "core/BasicTypes.h"

#include <functional>
#include <memory>

namespace Orv {

class GameSettings;
class InputDispatcher;

class ClientWindow : public InputHost {
public:
   ClientWindow();
   ~ClientWindow() override;

   void fillInputCodeNames();
   void clearKeyState();
   /// Reads the presets file (the first of joystick_presets.ini in the working folder, beside
   /// the program and in data/) and starts the controller that -usestick names (the first when
   /// none).
   void startJoystick(GameSettings *settings);
   void shutdownJoystick();
   /// The joystick's eight directional axis values (0..1 each) in joystick input mode; else
   /// false.
   bool getJoystickAim(F32 axes[8]);

   /// Starts video; the window opens with applyDisplayMode.
   bool startVideo(GameSettings *settings);
   void enableKeyRepeat(S32 delayMs, S32 intervalMs);
   void createCursors();
   void applyDisplayMode(GameSettings *settings);
   /// The window's left (true) or top (false) edge in screen pixels.
   S32 getWindowEdge(bool left) const;
   void shutdownVideo();

   /// Ends the frame drawn since the last one (a requested screenshot is taken from it) and
   /// swaps the buffers; nothing without a window.
   void endFrame();
   /// Hands every event but quit to the input dispatcher; true when a quit event was seen.
   bool processEvents();

   /// The screen that receives input: what the screens installed (none until then).
   InputReceiver *getCurrentScreen() override { return mScreenReceiver; }
   void setScreenReceiver(InputReceiver *receiver) { mScreenReceiver = receiver; }
   /// Alt+Enter: the screens' display-mode switch (nothing until installed).
   void toggleDisplayMode() override
   {
      if(mDisplayModeToggle)
         mDisplayModeToggle();
   }
   void setDisplayModeToggle(std::function<void()> toggle) { mDisplayModeToggle = std::move(toggle); }
   /// Ctrl+Q: the next frame goes to the screenshot folder.
   void takeScreenshot() override;
   void setMousePosition(S32 x, S32 y, S32 displayMode) override;
   void restoreMousePosition(S32 displayMode) override;
   S32 getCanvasWidth() override;
   S32 getCanvasHeight() override;
   void setWindowSize(S32 width, S32 height) override;
   /// Null until video or the joystick started.
   InputDispatcher *getInputDispatcher() { return mDispatcher.get(); }

   bool isVideoStarted() const { return mVideoStarted; }
   /// Events other than quit seen by processEvents.
   U32 getEventsDispatched() const { return mEventsDispatched; }

private:
   void makeDispatcher(GameSettings *settings);

   std::unique_ptr<InputDispatcher> mDispatcher;
   GameSettings *mSettings = nullptr;
   bool mVideoStarted = false;
   S32 mWindowX = 0;
   S32 mWindowY = 0;
   U32 mEventsDispatched = 0;
   InputReceiver *mScreenReceiver = nullptr;
   std::function<void()> mDisplayModeToggle;
};

}  // namespace Orv
