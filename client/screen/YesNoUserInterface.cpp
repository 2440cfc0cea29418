/*
 * Puts up a two-answer prompt. The constructor and reset() restore the default texts and drop both
 * callbacks, so callers set their own after a reset. UserInterface sees each key first; whatever
 * it leaves is consumed here, even a key that does nothing.
 */
#include "client/screen/YesNoUserInterface.h"

#include "client/screen/UIManager.h"

namespace Orv {

YesNoUserInterface::YesNoUserInterface(UIManager *manager) : AbstractMessageUserInterface(manager)
{
   setScreenId(ScreenId::YesNoScreen);
   reset();
}

void YesNoUserInterface::reset()
{
   // Comes first so that the texts set below are the ones that remain.
   AbstractMessageUserInterface::reset();
   setTitle("YES OR NO");
   setInstructions("Press [Y] or [N]");
   clearMessages();
   mYesCallback = nullptr;
   mNoCallback = nullptr;
}

bool YesNoUserInterface::onKeyDown(InputCode code, char ascii)
{
   if(UserInterface::onKeyDown(code, ascii))
      return true;
   if(code == KeyY || code == KeyN) {
      // A copy: the callback may reset this screen (and so replace the callbacks) while it runs.
      Callback callback = code == KeyY ? mYesCallback : mNoCallback;
      if(callback)
         callback(getGame());
      else
         getUIManager()->returnToPreviousScreen();
   }
   else if(code == KeyEscape)
      getUIManager()->returnToPreviousScreen();
   return true;
}

}  // namespace Orv
