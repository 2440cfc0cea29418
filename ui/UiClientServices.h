// The client services of the program with its screens: the SDL window of the client (video,
// events) and the start screen, which the program shell makes current, ticks and draws.
#pragma once

#include "client/SdlClientServices.h"
#include "ui/StartScreen.h"

namespace Orv {

class UiClientServices : public SdlClientServices {
public:
   void activateStartScreen(bool needsNameEntry, const std::string &lastEditorName) override;
   void idleScreens(U32 timeDelta) override;

   const StartScreen &getStartScreen() const { return mStartScreen; }

protected:
   void renderScreens() override;

private:
   StartScreen mStartScreen;
};

}  // namespace Orv
