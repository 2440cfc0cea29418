#include "editor/EditorUserInterface.h"

#include "client/gfx/ScreenInfo.h"
#include "client/screen/ErrorMessageUserInterface.h"
#include "client/screen/TextEntryUserInterface.h"
#include "client/screen/UIManager.h"
#include "core/FolderManager.h"
#include "core/GameSettings.h"
#include "multiplayer/ClientGame.h"

namespace Orv {

EditorUserInterface::EditorUserInterface(UIManager *manager)
   : UserInterface(manager), mRememberedCanvasWidth(canvasWidth()), mRememberedCanvasHeight(canvasHeight())
{
   setScreenId(ScreenId::EditorScreen);
}

EditorUserInterface::~EditorUserInterface() = default;

EditorDocument &EditorUserInterface::getDocument()
{
   if(!mDocument) {
      mDocument = std::make_unique<EditorDocument>(getGame());
      mDocument->setCurrentScreenTest([this] { return UserInterface::current == this; });
   }
   return *mDocument;
}

S32 EditorUserInterface::canvasWidth()
{
   return gScreenInfo.getGameCanvasWidth();
}

S32 EditorUserInterface::canvasHeight()
{
   return gScreenInfo.getGameCanvasHeight();
}

void EditorUserInterface::onActivate()
{
   UIManager *manager = getUIManager();
   GameSettings *settings = getSettings();
   if(!settings || settings->getFolderManager()->levelDir.empty()) {
      manager->returnToPreviousScreen();
      ErrorMessageUserInterface *box = manager->getErrorMessageUserInterface();
      box->reset();
      box->setTitle("HOUSTON, WE HAVE A PROBLEM");
      box->setMessage(1, "No valid level folder was found...");
      box->setMessage(2, "cannot start the level editor");
      box->setMessage(4, "Check the LevelDir parameter in your INI file,");
      box->setMessage(5, "or your command-line parameters to make sure");
      box->setMessage(6, "you have correctly specified a valid folder.");
      box->activate(true);
      return;
   }
   if(getDocument().getLevelFileName().empty()) {
      manager->getLevelNameEntryUserInterface()->activate(false);
      return;
   }

   EditorDocument &document = getDocument();
   document.loadLevel(canvasWidth());
   document.setCurrentTeam(0);
   document.dragging = false;
   document.dragItem = nullptr;
   document.dockHoverItem = nullptr;
}

void EditorUserInterface::onDisplayModeChange()
{
   S32 width = canvasWidth();
   S32 height = canvasHeight();
   if(width != mRememberedCanvasWidth || height != mRememberedCanvasHeight)
      getDocument().offset +=
         Point(F32(width / 2 - mRememberedCanvasWidth / 2), F32(height / 2 - mRememberedCanvasHeight / 2));
   if(getGame() && getGame()->getGameType())
      getDocument().populateDock(width);
   mRememberedCanvasWidth = width;
   mRememberedCanvasHeight = height;
}

}  // namespace Orv
