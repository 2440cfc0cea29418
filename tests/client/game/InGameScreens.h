// The in-game screen over real client games: one without a server (its own logic), and players
// whose screens are the client games' game screens, joined over UDP on 127.0.0.1 to a server game
// hosting real level files (HostedLevels).
#pragma once

#include "support/HostedLevels.h"

#include "client/game/GameUserInterface.h"
#include "client/input/KeyState.h"
#include "client/screen/UIManager.h"
#include "core/InputCode.h"
#include "core/KeyBindings.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/GameConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

/// A client game whose game screen is a real in-game screen, made by its own screen manager.
struct ScreenedClient {
   TestClient *client;
   std::unique_ptr<Orv::UIManager> manager;
   Orv::GameUserInterface *ui;

   explicit ScreenedClient(TestClient *c) : client(c)
   {
      manager.reset(new Orv::UIManager(&client->settings, client->game.get()));
      ui = manager->getScreen<Orv::GameUserInterface>();
      client->game->setGameScreen(ui);
   }
   ~ScreenedClient()
   {
      client->game->setGameScreen(&client->services);
      manager.reset();
   }

   Orv::ClientGame *game() const { return client->game.get(); }

   /// Whether one of the six game-message lines reads the text.
   bool shows(const std::string &text) const
   {
      for(Wexor::S32 i = 0; i < Orv::GameUserInterface::MessageLineCount; i++)
         if(ui->getMessageLine(i) == text)
            return true;
      return false;
   }
   std::string newestMessage() const { return ui->getMessageLine(0); }
   /// Types a line on the chat line and presses Enter, as a player does.
   void type(const std::string &text)
   {
      for(char c : text)
         ui->processChatModeKey(Orv::KeyNone, c);
   }
};

/// One client and its screen, with no server.
struct LoneScreen {
   TestClient client;
   ScreenedClient screen;

   explicit LoneScreen(const std::string &name = "Ann") : client(name), screen(&client)
   {
      Orv::fillInputCodeNames();
      Orv::getKeyState().clear();
   }
   ~LoneScreen() { Orv::getKeyState().clear(); }

   Orv::GameUserInterface *ui() const { return screen.ui; }
};

/// A server game hosting real levels, and players with in-game screens.
struct InGameHost : HostedLevels {
   explicit InGameHost(const std::vector<std::string> &commandLine = {}, const Levels &levels = twoLevels())
      : HostedLevels(commandLine, levels)
   {
      Orv::fillInputCodeNames();
      Orv::getKeyState().clear();
   }
   ~InGameHost()
   {
      players.clear();  // the screens go before their client games
      Orv::getKeyState().clear();
   }

   /// Joins a player and waits until its game type has arrived and the game runs.
   ScreenedClient *play(const std::string &name)
   {
      TestClient *client = join(name);
      players.emplace_back(new ScreenedClient(client));
      EXPECT_TRUE(games->pump([&] {
         Orv::GameType *gameType = Orv::getGameType(client->game.get());
         return gameType && !gameType->isNotPlaying() && client->game->getLocalPlayerEntry();
      }));
      return players.back().get();
   }
   /// Ticks until the player's screen shows the text among its game messages.
   bool shows(ScreenedClient *player, const std::string &text, int ticks = 1000)
   {
      return games->pump([&] { return player->shows(text); }, ticks);
   }
   /// Ticks for a while so that what was sent has arrived and been answered.
   void settle(int ticks = 60) { games->run(ticks); }

   std::vector<std::unique_ptr<ScreenedClient>> players;
};

/// The key bound to the action in the player's current input mode.
inline Orv::InputCode bound(ScreenedClient *player, Orv::BoundAction action)
{
   return player->client->settings.getKeyBindings()->getBinding(action);
}

/// A key press on the player's screen.
inline void press(ScreenedClient *player, Orv::InputCode code)
{
   player->ui->onKeyDown(code, 0);
}

/// The server's record of the player.
inline Orv::ClientInfo *serverRecord(InGameHost &host, ScreenedClient *player)
{
   Orv::GameConnection *connection = host.server(player->client);
   return connection ? connection->getClientInfo() : nullptr;
}

}  // namespace TestSupport
