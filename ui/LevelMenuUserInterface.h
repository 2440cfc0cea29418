// The first level-change menu: "All Levels", one line per game type among the server's levels
// (sorted), and "UPLOAD LEVELS" when the server takes uploads and runs in another process.
// Choosing one opens the level list of that category.
#pragma once

#include "client/screen/MenuUserInterface.h"

namespace Orv {

class LevelMenuUserInterface : public MenuUserInterface {
public:
   static constexpr U32 AllLevelsIndex = 0x80000001;
   static constexpr U32 UploadLevelsIndex = 0x80000002;

   explicit LevelMenuUserInterface(UIManager *manager);

   void onActivate() override;
   void onEscape() override;

   /// From the connection's list of the server's levels; without a connection or with an empty
   /// list the items stay as they were.
   void buildItems();
   void categorySelected(U32 index);
};

}  // namespace Orv
