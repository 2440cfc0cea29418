// The quick-chat menu: walks the tree of canned messages read from the settings file
// (quickChatEntries, config/QuickChatEntry.h). A group's key opens its messages; a message's key
// sends it as team or global chat (or runs it as a command line) and closes the menu.
#pragma once

#include "client/game/HelperMenu.h"

#include <vector>

namespace Orv {

class QuickChatHelper : public HelperMenu {
public:
   explicit QuickChatHelper(GameUserInterface *screen) : HelperMenu(screen) {}

   void render() override;
   void onOpen() override { mCurrentIndex = 0; }
   bool handleKey(InputCode code) override;

   /// The entry whose children are shown (0 the root).
   S32 getCurrentIndex() const { return mCurrentIndex; }

   /// The children of an entry, in list order: the following entries exactly one deeper, up to
   /// the first that is not deeper than the entry itself.
   static std::vector<S32> getChildren(S32 index);

private:
   S32 mCurrentIndex = 0;
};

}  // namespace Orv
