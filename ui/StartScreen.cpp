// Stand-in for the screens (see the header).
#include "ui/StartScreen.h"

#include <GL/gl.h>

namespace Orv {

void StartScreen::activate(Kind kind, const std::string &lastEditorName)
{
   mKind = kind;
   mLevelNamePrompt = lastEditorName;
   mElapsed = 0;
}

void StartScreen::idle(U32 timeDelta)
{
   mElapsed += timeDelta;
}

void StartScreen::render() const
{
   glClearColor(0, 0, 0.15f, 1);
   glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace Orv
