/*
 * Derives the level categories from the level infos held by the server connection and passes the
 * chosen category's name to the level list screen. An item's index tells where its name comes
 * from: two reserved values stand for all levels and for uploads, and other values are one more
 * than the position of a level of that type. The name is looked up again in the connection's list
 * when the item is chosen.
 */
#include "ui/LevelMenuUserInterface.h"

#include "client/screen/UIManager.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"
#include "ui/FirstLetterKey.h"
#include "ui/LevelMenuSelectUserInterface.h"

namespace Orv {

LevelMenuUserInterface::LevelMenuUserInterface(UIManager *manager) : MenuUserInterface(manager, "CHOOSE LEVEL TYPE:")
{
   setScreenId(ScreenId::LevelMenuScreen);
}

void LevelMenuUserInterface::onActivate()
{
   MenuUserInterface::onActivate();
   buildItems();
}

void LevelMenuUserInterface::buildItems()
{
   ClientGame *game = getGame();
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   if(!connection || connection->getLevelInfos().empty())
      return;

   clearMenuItems();
   auto choose = [this](ClientGame *, U32 index) { categorySelected(index); };
   addMenuItem(new MenuItem(S32(AllLevelsIndex), "All Levels", choose, "", KeyA));

   const std::vector<LevelInfo> &levels = connection->getLevelInfos();
   for(std::size_t i = 0; i < levels.size(); i++) {
      // The level list skips nameless levels too, so a type found just among them would open an
      // empty list.
      if(levels[i].levelName.getString()[0] == 0)
         continue;
      const std::string type = GameType::getLongName(GameTypeId(levels[i].levelType)).getString();
      bool known = false;
      // The menu itself serves as the record of types already seen: levels of types A, B, A add
      // two lines, with indexes 1 and 2.
      for(S32 j = 0; j < getMenuItemCount() && !known; j++)
         known = getMenuItem(j)->getDisplayText() == type;
      if(!known)
         addMenuItem(new MenuItem(S32(i + 1), type, choose, "", getFirstLetterKey(type)));
   }
   // Sorting comes before the upload line is added, which keeps that line at the end.
   sortMenuItems();

   if((connection->getSendableFlags() & 1) && !connection->isLocalConnection())
      addMenuItem(new MenuItem(S32(UploadLevelsIndex), "UPLOAD LEVELS", choose, "", KeyU));
}

void LevelMenuUserInterface::categorySelected(U32 index)
{
   ClientGame *game = getGame();
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   std::string category;
   if(index == AllLevelsIndex)
      category = "All Levels";
   else if(index == UploadLevelsIndex)
      category = "UPLOAD LEVELS";
   else {
      // The list is read anew here, so the index is checked against its present size. Zero is
      // refused because index - 1 would wrap around.
      if(!connection || index == 0 || index > connection->getLevelInfos().size())
         return;
      category = GameType::getLongName(GameTypeId(connection->getLevelInfos()[index - 1].levelType)).getString();
   }
   LevelMenuSelectUserInterface *levels = getUIManager()->getScreen<LevelMenuSelectUserInterface>();
   levels->setCategory(category);
   levels->activate(true);
}

void LevelMenuUserInterface::onEscape()
{
   getUIManager()->returnToPreviousScreen();
}

}  // namespace Orv
