// What the input dispatcher talks to: the current screen, with the console in front of it. The
// in-game screen and the level editor own the console and handle its keys themselves; on every
// other screen (the menus, the message screens) an open console takes the keys first and Ctrl+/
// opens and closes it, with the game's console commands.
#pragma once

#include "client/input/InputReceiver.h"

namespace Orv {

class ConsoleInputRouter : public InputReceiver {
public:
   bool onKeyDown(InputCode code, char ascii) override;
   void onKeyUp(InputCode code) override;
   void onMouseMoved() override;
   bool usesEditorScreenMode() const override;

   /// Whether the current screen handles the console itself.
   static bool currentScreenOwnsConsole();
   /// Slides the current console in (with the game's commands) when hidden, out when shown.
   static void toggleConsole();
};

}  // namespace Orv
