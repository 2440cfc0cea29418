/*
 * Fills the menu with level names and turns a choice into a request on the server connection. The
 * category has to be set before activation, because activation builds the title and the items from
 * it. Items carry an index that levelSelected decodes later: with UploadBit set it points into
 * mLevels, the copy of the local list taken while building, and without the bit into the
 * connection's level list. After a choice control goes to the game screen if that is on the
 * back-stack, otherwise one screen back.
 */
#include "ui/LevelMenuSelectUserInterface.h"

#include "client/gfx/ScreenInfo.h"
#include "client/platform/Cursor.h"
#include "client/screen/UIManager.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "core/StringUtils.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"
#include "ui/FirstLetterKey.h"

#include <SDL/SDL.h>

namespace Orv {

const char *const LevelMenuSelectUserInterface::UploadFailedText = "!!! Can't upload level: unable to read file";

LevelMenuSelectUserInterface::LevelMenuSelectUserInterface(UIManager *manager) : MenuUserInterface(manager)
{
   setScreenId(ScreenId::LevelMenuSelectScreen);
}

void LevelMenuSelectUserInterface::onActivate()
{
   MenuUserInterface::onActivate();
   buildItems();
}

void LevelMenuSelectUserInterface::buildItems()
{
   // Set ahead of the connection check, so the title names the new category even when the old
   // items stay.
   setTitle("CHOOSE LEVEL: [" + mCategory + "]");
   ClientGame *game = getGame();
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   if(!connection || connection->getLevelInfos().empty())
      return;

   clearMenuItems();
   auto choose = [this](ClientGame *, U32 index) { levelSelected(index); };
   // LevelMenuUserInterface::categorySelected passes this text and "All Levels" literally, so both
   // places must change together.
   if(mCategory == "UPLOAD LEVELS") {
      mLevels = getSettings()->getLevelList();
      for(std::size_t i = 0; i < mLevels.size(); i++)
         addMenuItem(new MenuItem(S32(U32(i) | UploadBit), mLevels[i], choose, "", getFirstLetterKey(mLevels[i])));
   }
   else {
      const std::vector<LevelInfo> &levels = connection->getLevelInfos();
      for(std::size_t i = 0; i < levels.size(); i++) {
         const std::string name = levels[i].levelName.getString();
         if(name.empty())
            continue;
         if(mCategory != "All Levels" &&
            GameType::getLongName(GameTypeId(levels[i].levelType)).getString() != mCategory)
            continue;
         // The index is the position in the server's full list, not the row. Skipped levels leave
         // gaps and sorting moves rows, so a row number would request a different level.
         addMenuItem(new MenuItem(S32(i), name, choose, "", getFirstLetterKey(name)));
      }
   }
   sortMenuItems();
   setFirstVisible(0);
   if(isSelectedWithMouse())
      selectUnderMouse();
   else
      setSelectedIndex(0);
}

bool LevelMenuSelectUserInterface::processShortcutKey(InputCode code, char ascii)
{
   (void)ascii;
   const S32 count = getMenuItemCount();
   for(S32 step = 1; step <= count; step++) {
      // With five items and row 3 selected the order is 4, 0, 1, 2, 3: pressing a key again moves
      // on to the next match, and a sole match is found again on the last step. An empty list
      // skips the loop, so the remainder is never taken by zero.
      const S32 i = (getSelectedIndex() + step) % count;
      MenuItem *item = getMenuItem(i);
      if(item->getShortcutKey1() != code && item->getShortcutKey2() != code)
         continue;
      setSelectedIndex(i);
      mSelectedWithMouse = false;
      // Scrolling has to come first, since the row below is counted from the first visible item.
      keepSelectionInView();

      // The pointer goes onto the middle of the row, hidden until the mouse moves again.
      const S32 row = i - getFirstVisible();
      const S32 y = getYStart() + row * (getTextSize(1) + getGap(1)) + getTextSize(1) / 2;
      const S32 x = gScreenInfo.getGameCanvasWidth() / 2;
      const S32 mode = getSettings()->getIniSettings()->displayMode;
      gScreenInfo.setCanvasMousePos(x, y, mode);
      // SDL warps in window coordinates, so the canvas position set above is read back converted.
      if(SDL_GetVideoSurface()) {
         const Point window = gScreenInfo.getWindowMousePos();
         SDL_WarpMouse(Uint16(window.x), Uint16(window.y));
      }
      setCursor(CursorKind::Blank);
      // SDL_WarpMouse causes a motion event of its own, which would otherwise count as the player
      // moving the mouse.
      setIgnoreNextMouseMove(true);
      playBoop();
      return true;
   }
   return false;
}

void LevelMenuSelectUserInterface::levelSelected(U32 index)
{
   ClientGame *game = getGame();
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   UIManager *manager = getUIManager();
   if(connection) {
      if(index & UploadBit) {
         // Clearing the bit turns 0x80000003 into 3. A position outside mLevels leaves the path
         // empty and ends in the same message as a failed upload.
         const U32 position = index & ~UploadBit;
         const std::string path = position < mLevels.size()
            ? joinDirectory(getSettings()->getFolderManager()->levelDir, mLevels[position])
            : std::string();
         if(path.empty() || !connection->uploadLevel(path))
            game->displayErrorMessage("%s", UploadFailedText);
      }
      else
         connection->c2sRequestLevelChange(S32(index), false);
   }
   if(UserInterface *gameScreen = manager->findOnBackStack(ScreenId::GameScreen))
      manager->returnToScreen(gameScreen);
   else
      manager->returnToPreviousScreen();
}

void LevelMenuSelectUserInterface::onEscape()
{
   getUIManager()->returnToPreviousScreen();
}

}  // namespace Orv
