// Stand-in for the client game (see the header).
#include "multiplayer/ClientGame.h"

namespace Orv {

ClientGame::ClientGame(const Address &bindAddress, GameSettings *settings)
   : mBindAddress(bindAddress), mSettings(settings)
{
}

ClientGame::~ClientGame()
{
}

void ClientGame::idle(U32)
{
}

}  // namespace Orv
