/*
 * Draws the lobby chat as a full screen and turns key presses into edits, sending or leaving. The
 * message ring, the player list and the typed line come from AbstractChat, while UserInterface
 * supplies the screen side. Activation joins the master's chat and onEscape leaves it, except on
 * the way back to the server browser. The suspended-game screen inherits all of this and replaces
 * only the header and the screen id.
 */
#include "ui/ChatUserInterface.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/ScreenInfo.h"
#include "client/screen/UIManager.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"
#include "multiplayer/MasterServerConnection.h"

#include <algorithm>

namespace Orv {

namespace {

S32 canvasHeight()
{
   return gScreenInfo.getGameCanvasHeight();
}

}  // namespace

ChatUserInterface::ChatUserInterface(UIManager *manager) : UserInterface(manager), AbstractChat(manager)
{
   setScreenId(ScreenId::GlobalChatScreen);
}

U32 ChatUserInterface::getMessageLineCount()
{
   // Computed on the first call and then kept, so the canvas must have its size by then. With a
   // height of 600 and a margin of 15, (600 - 30 - 121) / 17 gives 26. The clamp keeps a small
   // canvas from turning a negative count into a huge unsigned one.
   static const U32 lines = U32(std::max(0, (canvasHeight() - 2 * vertMargin - 121) / LineHeight));
   return lines;
}

std::string ChatUserInterface::getServerStatusText() const
{
   ClientGame *game = getGame();
   GameConnection *connection = game ? game->getConnectionToServer() : nullptr;
   if(!connection || !game->isConnectedToServer())
      return "Not currently connected to any game server";
   const std::string name = connection->getServerName();
   if(name.empty())
      return "Connected to game server with no name";
   return "Connected to game server \"" + name + "\"";
}

void ChatUserInterface::renderHeader()
{
   setColor(Colors::white);
   drawCenteredString(vertMargin, 30, "GameLobby / Global Chat");
   setColor(Colors::green);
   drawCenteredString(vertMargin + 35, 18, getServerStatusText().c_str());
}

void ChatUserInterface::render()
{
   UIManager *manager = getUIManager();
   if(mRenderUnderlying && manager && manager->hasPreviousScreen()) {
      manager->renderScreenBelow(this);
      dimUnderlyingScreen();
   }

   renderHeader();

   const S32 h = canvasHeight();
   setColor(Colors::green);
   drawCenteredString(h - vertMargin - 20, 18, "Type your message | ENTER to send | ESC exits");
   renderPlayerList(h - vertMargin - 37);
   renderMessages(vertMargin + 60, getMessageLineCount());
   renderChatLine(h - vertMargin - 65);

   // Drawn last so that the warning lies over the messages.
   if(!isConnectedToMaster()) {
      setColor(Colors::red);
      drawCenteredString(200, 20, "Not connected to Master Server");
      drawCenteredString(230, 20, "Your chat messages cannot be relayed");
   }
}

void ChatUserInterface::onActivate()
{
   if(isConnectedToMaster())
      getMasterConnection()->c2mJoinGlobalChat();
   UIManager *manager = getUIManager();
   // The last back-stack entry is the screen directly below; back() needs a non-empty stack, hence
   // the test before it.
   const bool fromBrowser = manager && manager->hasPreviousScreen() &&
      manager->getBackStack().back()->getScreenId() == ScreenId::QueryServersScreen;
   // The master sends the list again on joining; the browser keeps the one it has.
   if(!fromBrowser)
      clearPlayersInGlobalChat();
   mRenderUnderlying = true;
   shipInputBlocked = true;
}

bool ChatUserInterface::onKeyDown(InputCode code, char ascii)
{
   if(UserInterface::onKeyDown(code, ascii))
      return true;

   // Checked before the character branch, so the key that opens the chat also closes it and is not
   // typed into the line.
   if(code == KeyEscape || checkInputCode(getSettings(), BoundAction::OutOfGameChat, code))
      onEscape();
   else if(code == KeyEnter)
      sendTypedMessage();
   else if(code == KeyBackspace || code == KeyDelete)
      mLineEditor.backspace();
   else if(ascii)
      mLineEditor.addChar(ascii);
   // Keys that did nothing are reported as handled too.
   return true;
}

void ChatUserInterface::onEscape()
{
   UIManager *manager = getUIManager();
   // With the browser below and no game, the player stays in the chat. If a game screen is also on
   // the stack, the chat is left.
   const bool backToBrowser =
      manager && manager->isOnBackStack(ScreenId::QueryServersScreen) && !manager->isOnBackStack(ScreenId::GameScreen);
   if(!backToBrowser)
      leaveGlobalChat();
   if(manager)
      manager->returnToPreviousScreen();
   playBoop();
}

// ---- the suspended game ------------------------------------------------------------------------

SuspendedUserInterface::SuspendedUserInterface(UIManager *manager) : ChatUserInterface(manager)
{
   // Replaces the id that the base constructor has just set.
   setScreenId(ScreenId::SuspendedScreen);
}

void SuspendedUserInterface::renderHeader()
{
   ClientGame *game = getGame();
   // Tested on each draw, so the title changes while the screen is open once the game resumes.
   // Without a game the red title shows.
   if(game && game->isSuspended()) {
      setColor(Colors::white);
      drawCenteredString(vertMargin, 30, "-- GAME SUSPENDED -- ");
   }
   else {
      setColor(Colors::red);
      drawCenteredString(vertMargin, 30, "!! GAME RESTARTED !! ");
   }
   setColor(Colors::green);
   drawCenteredString(vertMargin + 35, 18, getServerStatusText().c_str());
}

}  // namespace Orv
