// The in-game menu (Esc while playing): options, instructions, the game type's own lines, level
// changes, added time and restarts for players who may change levels, kicking for administrators,
// the password prompt for the others, and leaving the game (or returning to the editor when a
// level is being tested).
#pragma once

#include "client/screen/MenuUserInterface.h"
#include "core/GameRules.h"
#include "core/KeyBindings.h"
#include "net/Object.h"

namespace Orv {

class GameRules;

class GameMenuUserInterface : public MenuUserInterface {
public:
   static constexpr U32 InputModeNoticeMs = 2800;

   explicit GameMenuUserInterface(UIManager *manager);

   void onActivate() override;
   void onReactivate() override;
   /// After a password was sent: once the server's answer about the player's rights has come,
   /// the items are rebuilt (once) so the new rights show.
   void idle(U32 timeDelta) override;
   /// Back to the previous screen; the in-game screen tells of an input mode changed meanwhile.
   void onEscape() override;

   void buildItems();
   /// Closes the connection to the game server and deletes this process's server game, if any;
   /// the end of the connection then chooses the next screen.
   void leaveGame();

private:
   Wexor::SafePtr<GameRules> mGameType;  ///< whose own lines were added
   S32 mLastInputMode = InputModeKeyboard;
};

}  // namespace Orv
