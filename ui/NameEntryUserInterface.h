// The nickname and password menu shown before the first game (and after some refused
// connections): a nickname (the default name when left empty), the password of a reserved name,
// and whether to keep that password in the settings file.
#pragma once

#include "client/screen/MenuUserInterface.h"

namespace Orv {

class NameEntryUserInterface : public MenuUserInterface {
public:
   explicit NameEntryUserInterface(UIManager *manager);

   /// The items are built afresh from the settings; the game's name is unconfirmed until OK.
   void onActivate() override;
   void renderExtras() override;
   /// Leaves the program.
   void onEscape() override;

   /// OK: back to where the player came from (the main menu at the start), the name and the
   /// password taken, the settings file written.
   void accept();

   static const char *const SkipText;
   static const char *const PasswordText;
   static const char *const ReserveText;

private:
   enum { OkItem, NicknameItem, PasswordItem, SavePasswordItem };
};

}  // namespace Orv
