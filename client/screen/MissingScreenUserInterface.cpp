/*
 * Turns the error-message screen into a notice for an absent screen, shown under that screen's own
 * id.
 */
#include "client/screen/MissingScreenUserInterface.h"

namespace Orv {

MissingScreenUserInterface::MissingScreenUserInterface(UIManager *manager, ScreenId id, const std::string &what)
   : ErrorMessageUserInterface(manager), mWhat(what)
{
   setScreenId(id);
   reset();
}

void MissingScreenUserInterface::reset()
{
   // Runs first, so that the texts set below are the ones that remain.
   ErrorMessageUserInterface::reset();
   setTitle("NOT AVAILABLE YET");
   setInstructions("Hit any key to continue");
   setMessage(2, mWhat + " is not part of this version of the game yet.");
   setMessage(4, "It will come with a later version.");
}

}  // namespace Orv
