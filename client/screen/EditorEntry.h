// What the screens outside the level editor need of the editor's screen (built with the editor):
// the level it opens next. The main menu and the level-name prompt set it before they activate the
// screen registered for EditorScreen.
#pragma once

#include <string>

namespace Orv {

class EditorEntry {
public:
   virtual ~EditorEntry() = default;
   /// "" asks for a level; a name without an extension gets ".level".
   virtual void setLevelFileName(const std::string &name) = 0;
};

}  // namespace Orv
