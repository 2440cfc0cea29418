/*
 * Sets and ages the two messages: a new one replaces the text and colour of its own kind and
 * restarts the full countdown, while the other kind runs on untouched.
 */
#include "editor/EditorMessages.h"

namespace Orv {

void EditorMessages::setSaveMessage(const std::string &text, bool success)
{
   saveMessage = text;
   saveMessageTimer.reset(DisplayTime);
   saveMessageColor = success ? Colors::green : Colors::red;
}

void EditorMessages::setWarnMessage(const std::string &line1, const std::string &line2)
{
   warnMessage1 = line1;
   warnMessage2 = line2;
   warnMessageTimer.reset(DisplayTime);
   warnMessageColor = WarningColor;
}

void EditorMessages::idle(U32 timeDelta)
{
   saveMessageTimer.update(timeDelta);
   warnMessageTimer.update(timeDelta);
}

}  // namespace Orv
