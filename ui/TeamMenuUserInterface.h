// The team menu: every team with its players and score, the present team of the player to move
// marked. Choosing another team moves the player: the local player by its own request, another
// player by an administrator's (when the player menu lies below). Rebuilt every frame.
#pragma once

#include "client/screen/MenuUserInterface.h"

#include <string>

namespace Orv {

class TeamMenuUserInterface : public MenuUserInterface {
public:
   explicit TeamMenuUserInterface(UIManager *manager);

   void setNameToChange(const std::string &name) { mNameToChange = name; }
   const std::string &getNameToChange() const { return mNameToChange; }

   void onActivate() override;
   void render() override;
   void onEscape() override;

   void buildItems();
   /// The team with the index was chosen.
   void teamSelected(U32 index);

private:
   /// The team of the player to move (-1 when the player is not in the game).
   S32 getTeamOfPlayerToMove() const;

   std::string mNameToChange;
};

}  // namespace Orv
