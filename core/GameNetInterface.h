// The game's network interface: bound to the game's address, it knows its game and hands the
// unconnected packets that the network library does not handle itself (LAN discovery) to the game.
#pragma once

#include "net/NetInterface.h"

namespace Orv {

class Game;

class GameNetInterface : public Wexor::NetInterface {
public:
   GameNetInterface(const Wexor::Address &bindAddress, Game *game);

   Game *getGame() const { return mGame; }

   /// Game::handleUnconnectedPacket.
   void handleUnconnectedPacket(const Wexor::Address &address, Wexor::U8 packetType, Wexor::BitStream *stream) override;

private:
   Game *mGame;
};

}  // namespace Orv
