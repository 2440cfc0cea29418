/*
 * A message screen that starts with its standard texts and closes on a key press the base class
 * has not used.
 */
#include "client/screen/ErrorMessageUserInterface.h"

#include "client/screen/UIManager.h"

namespace Orv {

ErrorMessageUserInterface::ErrorMessageUserInterface(UIManager *manager) : AbstractMessageUserInterface(manager)
{
   setScreenId(ScreenId::ErrorMessageScreen);
   // Inside this constructor the call resolves to this class's reset, which also runs the base
   // one.
   reset();
}

void ErrorMessageUserInterface::reset()
{
   AbstractMessageUserInterface::reset();
   setTitle("WE HAVE A PROBLEM");
   setInstructions("Hit any key to continue");
   clearMessages();
}

bool ErrorMessageUserInterface::onKeyDown(InputCode code, char ascii)
{
   // The base goes first, so a key it handles does not close the message.
   if(UserInterface::onKeyDown(code, ascii))
      return true;
   getUIManager()->returnToPreviousScreen();
   return true;
}

}  // namespace Orv
