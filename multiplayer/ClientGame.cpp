// Stand-in for the client game (see the header).
#include "multiplayer/ClientGame.h"

namespace Orv {

ClientGame::ClientGame(const Address &bindAddress, GameSettings *settings)
   : Game(bindAddress, settings), mBindAddress(bindAddress)
{
}

ClientGame::~ClientGame()
{
}

// The parts of the client tick that the game base provides: the network interface, the master
// connect cycle and, while the game runs, its clock and the delete list.
void ClientGame::idle(U32 timeDelta)
{
   mNetInterface->receivePackets();
   checkConnectionToMaster(timeDelta);
   if(!isSuspended()) {
      addToCurrentTime(timeDelta);
      processDeleteList(timeDelta);
   }
   mNetInterface->serviceConnections();
}

}  // namespace Orv
