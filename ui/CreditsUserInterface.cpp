/*
 * Puts the splash in front of a list of effects and closes on a key. onActivate starts the splash
 * and picks the effect, onReactivate decides whether to stay, and idle and render drive whichever
 * effect is active.
 */
#include "ui/CreditsUserInterface.h"

#include "client/screen/UIManager.h"
#include "net/Random.h"
#include "ui/SplashUserInterface.h"

namespace Orv {

CreditsUserInterface::CreditsUserInterface(UIManager *manager) : UserInterface(manager)
{
   setScreenId(ScreenId::CreditsScreen);
}

void CreditsUserInterface::onActivate()
{
   // Cleared before the splash starts: onReactivate reads it later, and a true left from an
   // earlier visit would close the credits.
   SplashUserInterface::skipped = false;
   getUIManager()->getScreen<SplashUserInterface>()->activate(true);

   mFxList.push_back(std::make_unique<CreditsScroller>());
   mFxList.back()->setActive(true);
   if(mFxList.size() > 1) {
      for(auto &fx : mFxList)
         fx->setActive(false);
      mFxList[Wexor::randomU32() % mFxList.size()]->setActive(true);
   }
}

void CreditsUserInterface::onReactivate()
{
   if(SplashUserInterface::skipped)
      getUIManager()->returnToPreviousScreen();
}

void CreditsUserInterface::idle(U32 timeDelta)
{
   UserInterface::idle(timeDelta);
   for(auto &fx : mFxList)
      if(fx->isActive())
         fx->updateFX(timeDelta);
}

void CreditsUserInterface::render()
{
   for(auto &fx : mFxList)
      if(fx->isActive())
         fx->render();
}

bool CreditsUserInterface::onKeyDown(InputCode code, char ascii)
{
   if(!UserInterface::onKeyDown(code, ascii))
      getUIManager()->returnToPreviousScreen();
   return true;
}

}  // namespace Orv
