// The second level-change menu: the server's levels of one category (or all of them) to change
// to, or this computer's level files to upload. A letter key selects the next level starting with
// it without choosing it.
#pragma once

#include "client/screen/MenuUserInterface.h"

#include <string>
#include <vector>

namespace Orv {

class LevelMenuSelectUserInterface : public MenuUserInterface {
public:
   static constexpr U32 UploadBit = 0x80000000;

   explicit LevelMenuSelectUserInterface(UIManager *manager);

   void setCategory(const std::string &category) { mCategory = category; }
   const std::string &getCategory() const { return mCategory; }

   void onActivate() override;
   void onEscape() override;
   /// From the item after the selected one, round the list once: the first item with the key as
   /// shortcut becomes selected (not chosen), and the pointer moves onto it.
   bool processShortcutKey(InputCode code, char ascii) override;

   /// The title and the items of the category; without a connection or with an empty server
   /// list the items stay as they were.
   void buildItems();
   void levelSelected(U32 index);

   /// The upload's failure message.
   static const char *const UploadFailedText;

private:
   std::string mCategory;
   std::vector<std::string> mLevels;  ///< the local level files offered for upload
};

}  // namespace Orv
