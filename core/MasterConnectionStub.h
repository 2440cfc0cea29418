// STAND-IN, to be replaced: the game's network interface and its connection to the master server,
// as far as the game base needs them (an interface bound to the game's address that knows its
// game; a master connection that can be started and reports when it is established). The real
// GameNetInterface (LAN discovery) and MasterServerConnection (the master-server protocol)
// replace this file; the classes live in their own namespace so that they can never be mistaken
// for the real ones at link time.
#pragma once

#include "net/NetConnection.h"
#include "net/NetInterface.h"

namespace Orv {

class Game;

namespace Stub {

class GameNetInterface : public Wexor::NetInterface {
public:
   GameNetInterface(const Wexor::Address &bindAddress, Game *game) : NetInterface(bindAddress), mGame(game) {}
   Game *getGame() const { return mGame; }

private:
   Game *mGame;
};

class MasterServerConnection : public Wexor::NetConnection {
public:
   MasterServerConnection() = default;
   explicit MasterServerConnection(Game *game) : mGame(game) {}
   Game *getGame() const { return mGame; }

   /// Established: the game saves its master list so that this master is tried first next time.
   void onConnected() override;

   WEXOR_DECLARE_CLASS(MasterServerConnection)

private:
   Game *mGame = nullptr;
};

}  // namespace Stub

using GameNetInterface = Stub::GameNetInterface;
using MasterServerConnection = Stub::MasterServerConnection;

}  // namespace Orv
