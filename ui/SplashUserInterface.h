// The splash: the logo's letters fly together (1500 ms), the logo flashes blue (150 ms) and slides
// up to where the main menu shows it (800 ms); then the previous screen comes back. A key ends it
// early, and any key but Enter, Esc or a mouse button also goes on to the screen that follows.
#pragma once

#include "client/screen/UserInterface.h"
#include "core/Timer.h"

namespace Orv {

class SplashUserInterface : public UserInterface {
public:
   static constexpr U32 FlyMs = 1500;
   static constexpr U32 FlashMs = 150;
   static constexpr U32 SlideMs = 800;

   explicit SplashUserInterface(UIManager *manager);

   void onActivate() override;
   void idle(U32 timeDelta) override;
   void render() override;
   bool onKeyDown(InputCode code, char ascii) override;

   S32 getPhase() const { return mPhase; }
   const Timer &getTimer() const { return mTimer; }

   /// Set when the player ends the splash with a key (the credits are then left out).
   static bool skipped;

   /// How much larger than its place each letter starts, in order.
   static const F32 LetterGrowth[10];

private:
   Timer mTimer;
   S32 mPhase = 1;
};

}  // namespace Orv
