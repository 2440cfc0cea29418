// The client's side of the program shell: the SDL 1.2 window with its OpenGL context, the event
// queue and the screens. Sound, joystick, cursors and the console are not built yet: those
// calls keep the base class's do-nothing behaviour (sound stays off).
#pragma once

#include "core/ClientServices.h"
#include "ui/StartScreen.h"

namespace Orv {

class SdlClientServices : public ClientServices {
public:
   ~SdlClientServices() override;

   bool startVideo(GameSettings *settings) override;
   void enableKeyRepeat(S32 delayMs, S32 intervalMs) override;
   void applyDisplayMode(GameSettings *settings) override;
   S32 getWindowEdge(bool left) override;
   void shutdownVideo() override;

   void activateStartScreen(bool needsNameEntry, const std::string &lastEditorName) override;
   void idleScreens(U32 timeDelta) override;
   void renderFrame() override;
   bool processEvents() override;

   bool isVideoStarted() const { return mVideoStarted; }
   const StartScreen &getStartScreen() const { return mStartScreen; }
   /// Events other than quit seen by processEvents.
   U32 getEventsDispatched() const { return mEventsDispatched; }

private:
   bool mVideoStarted = false;
   S32 mWindowX = 0;
   S32 mWindowY = 0;
   U32 mEventsDispatched = 0;
   StartScreen mStartScreen;
};

}  // namespace Orv
