// Stand-in for the screens: one start screen (name entry or main menu) that the program shell
// can make current, tick and draw until the real screens and their manager replace it.
#pragma once

#include "core/BasicTypes.h"

#include <string>

namespace Orv {

class StartScreen {
public:
   enum Kind {
      NameEntry,
      MainMenu,
   };

   void activate(Kind kind, const std::string &lastEditorName);
   Kind getKind() const { return mKind; }
   const std::string &getLevelNamePrompt() const { return mLevelNamePrompt; }

   void idle(U32 timeDelta);
   /// Draws the screen in the current OpenGL context: the canvas cleared to the menu colour.
   void render() const;

   U32 getElapsed() const { return mElapsed; }

private:
   Kind mKind = MainMenu;
   std::string mLevelNamePrompt;
   U32 mElapsed = 0;
};

}  // namespace Orv
