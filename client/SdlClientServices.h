// The client's side of the program shell: the SDL 1.2 window with its OpenGL context
// (client/platform/DisplaySetup), the cursors, the event queue feeding the input dispatcher, and
// the joystick. The screens are the menus' business: ui/UiClientServices derives from this class
// and draws them into each frame. Sound and the console are not built yet: those calls keep the
// base class's do-nothing behaviour (sound stays off).
#pragma once

#include "client/input/InputHost.h"
#include "core/ClientServices.h"

#include <memory>

namespace Orv {

class InputDispatcher;

class SdlClientServices : public ClientServices, public InputHost {
public:
   SdlClientServices();
   ~SdlClientServices() override;

   void fillInputCodeNames() override;
   void clearKeyState() override;
   /// Reads the presets file (the first of joystick_presets.ini in the working folder, beside
   /// the program and in data/) and starts the controller that -usestick names (the first when
   /// none).
   void startJoystick(GameSettings *settings) override;
   void shutdownJoystick() override;
   bool getJoystickAim(F32 axes[8]) override;

   /// Starts video; the window opens with applyDisplayMode.
   bool startVideo(GameSettings *settings) override;
   void enableKeyRepeat(S32 delayMs, S32 intervalMs) override;
   void createCursors() override;
   void applyDisplayMode(GameSettings *settings) override;
   S32 getWindowEdge(bool left) override;
   void shutdownVideo() override;

   /// Draws the current screen (renderScreens), then ends the frame (a requested screenshot is
   /// taken from it) and swaps the buffers.
   void renderFrame() override;
   /// Hands every event but quit to the input dispatcher.
   bool processEvents() override;

   /// The screen that receives input: none until the screens take it.
   InputReceiver *getCurrentScreen() override { return nullptr; }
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

protected:
   /// Draws the screens into the frame before the swap; the window alone draws nothing.
   virtual void renderScreens() {}

private:
   void makeDispatcher(GameSettings *settings);

   std::unique_ptr<InputDispatcher> mDispatcher;
   GameSettings *mSettings = nullptr;
   bool mVideoStarted = false;
   S32 mWindowX = 0;
   S32 mWindowY = 0;
   U32 mEventsDispatched = 0;
};

}  // namespace Orv
