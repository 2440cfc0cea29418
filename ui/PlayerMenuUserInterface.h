// The player menu: every player of the game, sorted by name in the team's colour, to kick (an
// administrator's action) or to choose whose team to change (the team menu follows). Rebuilt
// every frame while connected; without a connection it draws nothing.
#pragma once

#include "client/screen/MenuUserInterface.h"

namespace Orv {

class PlayerMenuUserInterface : public MenuUserInterface {
public:
   enum Action { Kick = 0, ChangeTeam = 1 };

   explicit PlayerMenuUserInterface(UIManager *manager);

   void setAction(Action action) { mAction = action; }
   Action getAction() const { return mAction; }

   void onActivate() override;
   void render() override;
   void onEscape() override;

   /// The items from the game's client list now (the selection kept where it can be).
   void buildItems();
   /// The player at the client-list position was chosen.
   void playerSelected(U32 index);

private:
   Action mAction = Kick;
};

}  // namespace Orv
