#include "core/GameNetInterface.h"

#include "core/Game.h"

namespace Orv {

GameNetInterface::GameNetInterface(const Wexor::Address &bindAddress, Game *game)
   : NetInterface(bindAddress), mGame(game)
{
}

void GameNetInterface::handleUnconnectedPacket(const Wexor::Address &address, Wexor::U8 packetType,
                                               Wexor::BitStream *stream)
{
   if(mGame)
      mGame->handleUnconnectedPacket(address, packetType, stream);
}

}  // namespace Orv
