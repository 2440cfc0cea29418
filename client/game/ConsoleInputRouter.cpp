/*
 * Stands between the input dispatcher and the current screen, which it looks up anew for each
 * event because it keeps no state of its own. Key presses may stop at the console first; releases
 * and mouse moves go straight to the screen. With no current screen, events are dropped and
 * queries answer false.
 */
#include "client/game/ConsoleInputRouter.h"

#include "client/game/GameConsoleCommands.h"
#include "client/game/OglConsole.h"
#include "client/input/KeyState.h"
#include "client/screen/UserInterface.h"

namespace Orv {

bool ConsoleInputRouter::currentScreenOwnsConsole()
{
   UserInterface *screen = UserInterface::current;
   return screen &&
          (screen->getScreenId() == ScreenId::GameScreen || screen->getScreenId() == ScreenId::EditorScreen);
}

void ConsoleInputRouter::toggleConsole()
{
   OglConsole *console = OglConsole::getCurrentConsole();
   if(!console)
      return;
   if(console->isShown())
      OglConsole::slideOut();
   else {
      // The callback is set again at each opening, so a line entered now runs the game's commands
      // whatever was installed before.
      console->setEnterKeyCallback(runGameConsoleCommand);
      OglConsole::slideIn();
   }
}

bool ConsoleInputRouter::onKeyDown(InputCode code, char ascii)
{
   if(!currentScreenOwnsConsole()) {
      // The open console comes before the shortcut, so a key it takes can neither toggle it nor
      // reach the menu.
      if(OglConsole::takeKey(code, ascii))
         return true;
      if(code == KeySlash && isOnlyModifierDown(KeyCtrl)) {
         toggleConsole();
         return true;
      }
   }
   return UserInterface::current ? UserInterface::current->onKeyDown(code, ascii) : false;
}

void ConsoleInputRouter::onKeyUp(InputCode code)
{
   if(UserInterface::current)
      UserInterface::current->onKeyUp(code);
}

void ConsoleInputRouter::onMouseMoved()
{
   if(UserInterface::current)
      UserInterface::current->onMouseMoved();
}

bool ConsoleInputRouter::usesEditorScreenMode() const
{
   return UserInterface::current && UserInterface::current->usesEditorScreenMode();
}

}  // namespace Orv
