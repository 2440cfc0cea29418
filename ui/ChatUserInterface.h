// The lobby chat screen (opened from every screen with the out-of-game chat key): the lines of
// the lobby chat, the players in it and the line being typed, drawn over the dimmed screen it was
// opened from. Entering it joins the master's chat; leaving it leaves the chat, unless the player
// goes back to the server browser, which stays in it.
//
// The suspended-game screen is the same chat under another title: the in-game screen opens it
// when the player puts a game nobody else plays on hold, and leaving it returns to the game.
#pragma once

#include "client/screen/UserInterface.h"
#include "ui/AbstractChat.h"

namespace Orv {

class ChatUserInterface : public UserInterface, public AbstractChat {
public:
   explicit ChatUserInterface(UIManager *manager);

   void render() override;
   void onActivate() override;
   bool onKeyDown(InputCode code, char ascii) override;
   /// The title and the game-server status line.
   virtual void renderHeader();
   /// Leaves the chat (unless returning to the server browser) and returns to the screen below.
   void onEscape();

   /// Whether the screen below is drawn, dimmed, under the chat (every activation sets it).
   bool getRenderUnderlying() const { return mRenderUnderlying; }
   void setRenderUnderlying(bool shown) { mRenderUnderlying = shown; }
   /// The green line naming the game server this client is connected to.
   std::string getServerStatusText() const;
   /// How many chat lines the screen shows (fixed for the run by the canvas height).
   static U32 getMessageLineCount();

private:
   bool mRenderUnderlying = true;
};

class SuspendedUserInterface : public ChatUserInterface {
public:
   explicit SuspendedUserInterface(UIManager *manager);

   void renderHeader() override;
};

}  // namespace Orv
