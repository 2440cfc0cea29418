/*
 * Plays the splash as phases on one timer: onActivate starts phase 1, idle moves on as each period
 * runs out, and render picks its drawing by the phase. The timer's fraction falls from 1 to 0, so
 * each effect is computed from the time remaining. The last period and a key both leave through
 * returnToPreviousScreen.
 */
#include "ui/SplashUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/render/Logo.h"
#include "client/screen/UIManager.h"

#include <cmath>

namespace Orv {

bool SplashUserInterface::skipped = false;

const F32 SplashUserInterface::LetterGrowth[10] = {20, 50, 10, 2, 14, 6, 33, 9, 25, 15};

SplashUserInterface::SplashUserInterface(UIManager *manager) : UserInterface(manager)
{
   setScreenId(ScreenId::SplashScreen);
}

void SplashUserInterface::onActivate()
{
   mTimer.reset(FlyMs);
   mPhase = 1;
   getDrawBackend()->setLineWidth(getDefaultLineWidth());
}

void SplashUserInterface::idle(U32 timeDelta)
{
   UserInterface::idle(timeDelta);
   if(!mTimer.update(timeDelta))
      return;
   if(mPhase == 1) {
      mPhase = 2;
      mTimer.reset(FlashMs);
   }
   else if(mPhase == 2) {
      mPhase = 3;
      mTimer.reset(SlideMs);
   }
   else {
      mPhase = 4;
      getUIManager()->returnToPreviousScreen();
   }
}

void SplashUserInterface::render()
{
   const F32 f = mTimer.getFraction();
   const F32 h = F32(gScreenInfo.getGameCanvasHeight());
   if(mPhase == 1) {
      // Each letter on its own, shrinking into its place.
      setColor(0, f, 1);
      // The square slows the shrinking towards the end: a growth of 50 gives scale 51, then 13.5
      // at half time, then 1.
      for(S32 letter = 0; letter < LogoLetterCount; letter++)
         renderLogo(1u << letter, h / 2, 1 + LetterGrowth[letter] * f * f);
   }
   else if(mPhase == 2) {
      setColor(Colors::blue);
      renderLogo(LogoAllLetters, h / 2, 1);
   }
   else if(mPhase == 3) {
      // From blue at h / 2 when f is 1 to green at 73 when f is 0.
      setColor(0, std::sqrt(1 - f), 1 - (1 - f) * (1 - f));
      renderLogo(LogoAllLetters, f * (h / 2 - 73) + 73, 1);
   }
}

bool SplashUserInterface::onKeyDown(InputCode code, char ascii)
{
   if(UserInterface::onKeyDown(code, ascii))
      return true;
   skipped = true;
   UIManager *manager = getUIManager();
   manager->returnToPreviousScreen();
   const bool kept =
      code == KeyEnter || code == KeyEscape || code == MouseLeft || code == MouseMiddle || code == MouseRight;
   // Handing the key on while this screen is still current would re-enter this method.
   if(!kept && UserInterface::current && UserInterface::current != this)
      UserInterface::current->onKeyDown(code, ascii);
   return true;
}

}  // namespace Orv
