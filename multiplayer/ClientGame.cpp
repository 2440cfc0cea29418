// Stand-in for the client game (see the header).
#include "multiplayer/ClientGame.h"

#include "multiplayer/MasterServerConnection.h"

namespace Orv {

using namespace Wexor;

ClientGame::ClientGame(const Address &bindAddress, GameSettings *settings)
   : Game(bindAddress, settings), mBindAddress(bindAddress)
{
}

ClientGame::~ClientGame() {}

MasterConnection *ClientGame::createMasterConnection()
{
   // Without the game's master handler (the full game passes itself as one), the connection
   // announces itself with the client form of the connect request.
   MasterServerConnection *connection = new MasterServerConnection();
   connection->setGame(this);
   return connection;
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
