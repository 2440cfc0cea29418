#include "app/ClientShell.h"

#include "multiplayer/ClientGame.h"

namespace Orv {

using namespace Wexor;

void ClientShell::attach(ClientGame *game)
{
   if(mGame) {
      mGame->setNavigator(nullptr);
      mGame->setGameScreen(nullptr);
      mGame->setCanvas(nullptr);
      mGame->setEffects(nullptr);
   }
   // The effects belonged to the game shown before.
   mEffects.clear();
   mGame = game;
   if(mGame) {
      mGame->setNavigator(this);
      mGame->setGameScreen(this);
      mGame->setCanvas(&mCanvas);
      mGame->setEffects(&mEffects);
   }
}

void ClientShell::activateStartScreen(bool needsNameEntry, const std::string &lastEditorName)
{
   mStartScreen.activate(needsNameEntry ? StartScreen::NameEntry : StartScreen::MainMenu, lastEditorName);
}

void ClientShell::idleScreens(U32 timeDelta)
{
   mStartScreen.idle(timeDelta);
}

void ClientShell::renderFrame()
{
   if(!mWindow.isVideoStarted())
      return;
   mStartScreen.render();
   mWindow.endFrame();
}

void ClientShell::activateNameEntryScreen()
{
   mStartScreen.activate(StartScreen::NameEntry, mStartScreen.getLevelNamePrompt());
}

void ClientShell::returnToMainMenu()
{
   mStartScreen.activate(StartScreen::MainMenu, mStartScreen.getLevelNamePrompt());
}

ClientShell &getClientShell()
{
   static ClientShell shell;
   return shell;
}

}  // namespace Orv
