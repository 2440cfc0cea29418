/*
 * Forwards the program shell's start screen calls to the one StartScreen held here, reducing the
 * name entry flag to a screen kind.
 */
#include "ui/UiClientServices.h"

namespace Orv {

void UiClientServices::activateStartScreen(bool needsNameEntry, const std::string &lastEditorName)
{
   mStartScreen.activate(needsNameEntry ? StartScreen::NameEntry : StartScreen::MainMenu, lastEditorName);
}

void UiClientServices::idleScreens(U32 timeDelta)
{
   mStartScreen.idle(timeDelta);
}

void UiClientServices::renderScreens()
{
   mStartScreen.render();
}

}  // namespace Orv
