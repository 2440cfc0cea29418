/*
 * Fills a menu with one item per client record and acts on the item chosen. The action set
 * beforehand picks the title and the path: a kick is asked of the game type by name, a team change
 * hands the name to the team menu. An item carries its client-list position, which
 * playerSelected() turns back into a name.
 */
#include "ui/PlayerMenuUserInterface.h"

#include "client/screen/UIManager.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "ui/FirstLetterKey.h"
#include "ui/TeamMenuUserInterface.h"

namespace Orv {

PlayerMenuUserInterface::PlayerMenuUserInterface(UIManager *manager) : MenuUserInterface(manager)
{
   setScreenId(ScreenId::PlayerMenuScreen);
}

void PlayerMenuUserInterface::onActivate()
{
   MenuUserInterface::onActivate();
   buildItems();
}

void PlayerMenuUserInterface::buildItems()
{
   ClientGame *game = getGame();
   clearMenuItems();
   setTitle(mAction == Kick ? "CHOOSE PLAYER TO KICK:" : "CHOOSE WHOSE TEAM TO CHANGE:");
   if(!game)
      return;
   // The position i travels with the item, so sorting the items by name does not change which
   // record it stands for.
   for(S32 i = 0; i < game->getClientCount(); i++) {
      ClientRecord *player = game->getClientInfoByIndex(i);
      const std::string name = player->getName().getString();
      const S32 type = player->isRobot() ? PlayerMenuItem::Robot
         : player->isAdmin()             ? PlayerMenuItem::Admin
                                         : PlayerMenuItem::Player;
      addMenuItem(new PlayerMenuItem(
         i, name, [this](ClientGame *, U32 index) { playerSelected(index); }, getFirstLetterKey(name), type,
         game->getTeamColor(player->getTeamIndex())));
   }
   sortMenuItems();
   // The list may have shrunk since the last build: index 5 of 3 items becomes 2, and an empty
   // menu gives 0.
   if(getSelectedIndex() >= getMenuItemCount())
      setSelectedIndex(getMenuItemCount() > 0 ? getMenuItemCount() - 1 : 0);
}

void PlayerMenuUserInterface::render()
{
   ClientGame *game = getGame();
   if(!game || !game->isConnectedToServer())
      return;
   buildItems();
   MenuUserInterface::render();
}

void PlayerMenuUserInterface::playerSelected(U32 index)
{
   ClientGame *game = getGame();
   // Clients can leave between the build and the choice, so a position past the end is dropped.
   if(!game || S32(index) >= game->getClientCount())
      return;
   const std::string name = game->getClientInfoByIndex(S32(index))->getName().getString();
   UIManager *manager = getUIManager();
   if(mAction == ChangeTeam) {
      TeamMenuUserInterface *teams = manager->getScreen<TeamMenuUserInterface>();
      teams->setNameToChange(name);
      teams->activate(true);
      return;
   }
   if(GameType *gameType = dynamic_cast<GameType *>(game->getGameType()))
      gameType->c2sKickPlayer(Wexor::StringTableEntry(name));
   if(UserInterface *gameScreen = manager->findOnBackStack(ScreenId::GameScreen))
      manager->returnToScreen(gameScreen);
   else
      manager->returnToPreviousScreen();
}

void PlayerMenuUserInterface::onEscape()
{
   getUIManager()->returnToPreviousScreen();
}

}  // namespace Orv
