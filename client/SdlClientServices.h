// The client's side of the program shell: the SDL 1.2 window with its OpenGL context and the
// event queue. The screens are the menus' business: ui/UiClientServices derives from this class
// and draws them into each frame. Sound, joystick, cursors and the console are not built yet:
// those calls keep the base class's do-nothing behaviour (sound stays off).
#pragma once

#include "core/ClientServices.h"

namespace Orv {

class SdlClientServices : public ClientServices {
public:
   ~SdlClientServices() override;

   bool startVideo(GameSettings *settings) override;
   void enableKeyRepeat(S32 delayMs, S32 intervalMs) override;
   void applyDisplayMode(GameSettings *settings) override;
   S32 getWindowEdge(bool left) override;
   void shutdownVideo() override;

   /// Draws the current screen (renderScreens), then swaps the buffers.
   void renderFrame() override;
   bool processEvents() override;

   bool isVideoStarted() const { return mVideoStarted; }
   /// Events other than quit seen by processEvents.
   U32 getEventsDispatched() const { return mEventsDispatched; }

protected:
   /// Draws the screens into the frame before the swap; the window alone draws nothing.
   virtual void renderScreens() {}

private:
   bool mVideoStarted = false;
   S32 mWindowX = 0;
   S32 mWindowY = 0;
   U32 mEventsDispatched = 0;
};

}  // namespace Orv
