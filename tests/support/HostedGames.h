// A server game and client games in one test process, joined over real UDP on 127.0.0.1 (or the
// in-process pair), with client listeners that record what the client game showed and where it
// sent its screens, and a pump that ticks every game until a condition holds.
#pragma once

#include "core/GameSettings.h"
#include "core/Move.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ClientInfo.h"
#include "multiplayer/GameConnection.h"
#include "multiplayer/GameScreenSink.h"
#include "multiplayer/ScreenNavigator.h"
#include "multiplayer/ServerGame.h"
#include "net/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace TestSupport {

using Orv::ClientGame;
using Orv::GameScreenSink;
using Orv::ScreenNavigator;
using Orv::Color;
using Orv::GameConnection;
using Orv::GameSettings;
using Orv::Move;
using Orv::ServerGame;

/// What a client game showed (its in-game screen) and where its screens went (its navigator).
class RecordingClientListeners : public GameScreenSink, public ScreenNavigator {
public:
   struct MessageBox {
      std::string title;
      std::vector<std::string> lines;
   };

   void displayMessage(const Color &color, const std::string &text) override
   {
      messages.push_back(text);
      colors.push_back(color);
   }
   void displayErrorMessage(const std::string &text) override { errors.push_back(text); }
   void displayChatMessage(const Color &, const std::string &text) override { chat.push_back(text); }
   void displaySuccessMessage(const std::string &text) override { successes.push_back(text); }
   void showMessageBox(const std::string &title, const std::string &instruction,
                       const std::vector<std::string> &lines) override
   {
      (void)instruction;
      boxes.push_back({title, lines});
      screens.push_back("error");
   }
   void returnToMainMenu() override { screens.push_back("main"); }
   void activateNameEntryScreen() override { screens.push_back("name"); }
   void activateGameScreen() override { screens.push_back("game"); }
   void activateServerPasswordScreen(const Wexor::Address &address) override
   {
      screens.push_back("password " + address.toString());
   }
   std::string getRequestedServerName() const override { return requestedServerName; }
   std::string getServerPasswordText() const override { return typedPassword; }
   void buildMove(Move &move) override
   {
      if(moveSource)
         moveSource(move);
   }

   bool hasChat(const std::string &text) const
   {
      for(const std::string &c : chat)
         if(c == text)
            return true;
      return false;
   }
   bool hasMessage(const std::string &text) const
   {
      for(const std::string &m : messages)
         if(m == text)
            return true;
      return false;
   }
   /// Line n (from 1) of the last message box, "" when it has no such line.
   std::string boxLine(size_t n) const
   {
      if(boxes.empty() || n == 0 || n > boxes.back().lines.size())
         return std::string();
      return boxes.back().lines[n - 1];
   }

   std::vector<std::string> messages;
   std::vector<Color> colors;
   std::vector<std::string> chat;   ///< lines of the chat area
   std::vector<std::string> errors;
   std::vector<std::string> successes;
   std::vector<MessageBox> boxes;
   std::vector<std::string> screens;
   std::string requestedServerName;
   std::string typedPassword;
   std::function<void(Move &)> moveSource;
};

/// Collects every log line of the mask while it lives.
class LogLines : public Wexor::LogConsumer {
public:
   explicit LogLines(Wexor::U32 mask) { setTypeMask(mask); }
   void output(const char *text) override { lines.push_back(text); }
   bool hasPrefix(const std::string &prefix) const
   {
      for(const std::string &l : lines)
         if(l.compare(0, prefix.size(), prefix) == 0)
            return true;
      return false;
   }
   /// The whole line (without its line end) was logged.
   bool has(const std::string &line) const
   {
      for(const std::string &l : lines)
         if(l == line || l == line + "\n")
            return true;
      return false;
   }
   const std::string *find(const std::string &prefix) const
   {
      for(const std::string &l : lines)
         if(l.compare(0, prefix.size(), prefix) == 0)
            return &l;
      return nullptr;
   }
   std::vector<std::string> lines;
};

/// One client game with its own settings and recording listeners.
struct TestClient {
   GameSettings settings;
   RecordingClientListeners services;
   std::unique_ptr<ClientGame> game;

   /// From a free port of 127.0.0.1, or of the loopback address given (another host).
   explicit TestClient(const std::string &name, const std::vector<std::string> &commandLine = {},
                       const Wexor::Address &bind = Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0))
   {
      EXPECT_TRUE(settings.parseCmdLineParams(commandLine).ok);
      settings.resolveSettings();
      // The client game takes the settings' player name when it joins.
      settings.setPlayerName(name, true);
      game.reset(new ClientGame(bind, &settings));
      game->setGameScreen(&services);
      game->setNavigator(&services);
      game->getLocalClientInfo()->setName(Wexor::StringTableEntry(name));
      game->getClientId()->generate();
   }
   GameConnection *connection() const { return game->getConnectionToServer(); }
};

/// A server game on a free loopback port and the clients that join it. The games' network
/// interfaces run on the games' clock: each tick of the pump advances it by the tick, so packet
/// periods, simulated lag and timeouts count game time (the loop runs faster than real time).
class HostedGames {
public:
   explicit HostedGames(const std::vector<std::string> &commandLine = {})
   {
      std::vector<std::string> words = commandLine;
      EXPECT_TRUE(settings.parseCmdLineParams(words).ok);
      settings.resolveSettings();
      server.reset(
         new ServerGame(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), &settings, false, true));
      server->getNetInterface()->setTimeSource([this] { return now; });
   }
   ~HostedGames()
   {
      clients.clear();
      server.reset();
   }

   Wexor::Address serverAddress() const { return server->getNetInterface()->getBoundAddress(); }

   TestClient *addClient(const std::string &name, const std::vector<std::string> &commandLine = {},
                         const Wexor::Address &bind = Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0))
   {
      clients.emplace_back(new TestClient(name, commandLine, bind));
      clients.back()->game->getNetInterface()->setTimeSource([this] { return now; });
      return clients.back().get();
   }

   /// Connects over UDP and waits until both ends are established (or the connection ended).
   bool join(TestClient *client)
   {
      client->game->joinGame(serverAddress(), false, false);
      return pump([&] {
                GameConnection *c = client->connection();
                return !c || c->isEstablished() || c->getConnectionState() == Wexor::NetConnection::ConnectRejected;
             }) &&
         client->connection() && client->connection()->isEstablished() &&
         pump([&] { return serverConnectionOf(client) != nullptr; });
   }

   /// The server's end of a client's connection.
   GameConnection *serverConnectionOf(TestClient *client) const
   {
      GameConnection *c = client->connection();
      if(!c)
         return nullptr;
      for(const auto &connection : server->getNetInterface()->getConnectionList()) {
         GameConnection *g = dynamic_cast<GameConnection *>(connection.getPointer());
         if(g && g->getNetAddress() == client->game->getNetInterface()->getBoundAddress())
            return g;
      }
      return nullptr;
   }

   /// Ticks the server and every client (10 ms a tick) until the condition holds; false after
   /// the bound (a safety limit, never a timing check).
   bool pump(const std::function<bool()> &done, int maxTicks = 1000, Wexor::U32 tick = 10)
   {
      for(int i = 0; i < maxTicks; i++) {
         if(done())
            return true;
         tickAll(tick);
         usleep(1000);
      }
      return done();
   }

   /// Ticks for a while regardless.
   void run(int ticks, Wexor::U32 tick = 10)
   {
      for(int i = 0; i < ticks; i++) {
         tickAll(tick);
         usleep(1000);
      }
   }

   void tickAll(Wexor::U32 tick)
   {
      now += tick;
      for(auto &client : clients)
         client->game->idle(tick);
      server->idle(tick);
   }

   Wexor::U32 now = 1000;
   GameSettings settings;
   std::unique_ptr<ServerGame> server;
   std::vector<std::unique_ptr<TestClient>> clients;
};

}  // namespace TestSupport
