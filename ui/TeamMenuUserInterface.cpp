/*
 * Lists the game's teams as menu items and turns a choice into a request to the game type. The
 * items are rebuilt from the game on activation and before each drawing, so joins, leaves and team
 * changes show at once. A choice runs through the item's callback to teamSelected, which sends a
 * request only for a different team and then closes the menu either way.
 */
#include "ui/TeamMenuUserInterface.h"

#include "client/screen/UIManager.h"
#include "core/Team.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "ui/FirstLetterKey.h"

namespace Orv {

TeamMenuUserInterface::TeamMenuUserInterface(UIManager *manager) : MenuUserInterface(manager)
{
   setScreenId(ScreenId::TeamMenuScreen);
}

void TeamMenuUserInterface::onActivate()
{
   MenuUserInterface::onActivate();
   buildItems();
}

// Looks the player up by name each time, so no record is held that could go stale when the player
// leaves.
S32 TeamMenuUserInterface::getTeamOfPlayerToMove() const
{
   ClientGame *game = getGame();
   ClientRecord *player = game ? game->findClientInfo(Wexor::StringTableEntry(mNameToChange)) : nullptr;
   return player ? player->getTeamIndex() : -1;
}

void TeamMenuUserInterface::buildItems()
{
   clearMenuItems();
   ClientGame *game = getGame();
   const std::string localName = game ? game->getLocalPlayerName().getString() : "";
   // Moving oneself reads "TEAM TO SWITCH TO:"; another player is named in between.
   setTitle("TEAM TO SWITCH " + (mNameToChange != localName ? mNameToChange + " " : std::string()) + "TO:");
   // Without a game the menu keeps its title but has no items.
   if(!game)
      return;

   game->countTeamPlayers();
   const S32 current = getTeamOfPlayerToMove();
   for(S32 i = 0; i < game->getTeamCount(); i++) {
      const Team *team = dynamic_cast<const Team *>(game->getTeam(i));
      const std::string name = game->getTeam(i)->getName().getString();
      addMenuItem(new TeamMenuItem([this](ClientGame *, U32 index) { teamSelected(index); }, team, i,
                                   getFirstLetterKey(name), i == current));
   }
   // The selection outlives the rebuild; with index 2 selected and only two teams left, it falls
   // back to 0.
   if(getSelectedIndex() >= getMenuItemCount())
      setSelectedIndex(0);
}

void TeamMenuUserInterface::render()
{
   buildItems();
   MenuUserInterface::render();
}

void TeamMenuUserInterface::teamSelected(U32 index)
{
   ClientGame *game = getGame();
   GameType *gameType = game ? dynamic_cast<GameType *>(game->getGameType()) : nullptr;
   if(!gameType)
      return;
   UIManager *manager = getUIManager();
   if(S32(index) != getTeamOfPlayerToMove()) {
      // The screen directly below tells whose move this is: above the player menu the request
      // carries a name, otherwise it concerns the local player.
      const std::vector<UserInterface *> &stack = manager->getBackStack();
      if(!stack.empty() && stack.back()->getScreenId() == ScreenId::PlayerMenuScreen)
         gameType->c2sTriggerTeamChange(Wexor::StringTableEntry(mNameToChange), S32(index));
      else
         gameType->c2sChangeTeams(S32(index));
   }
   // Going straight to the game screen skips the menus stacked in between.
   if(UserInterface *gameScreen = manager->findOnBackStack(ScreenId::GameScreen))
      manager->returnToScreen(gameScreen);
   else
      manager->returnToPreviousScreen();
}

void TeamMenuUserInterface::onEscape()
{
   getUIManager()->returnToPreviousScreen();
}

}  // namespace Orv
