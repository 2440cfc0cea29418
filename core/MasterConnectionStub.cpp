// STAND-IN, to be replaced with the real master-server connection (see MasterConnectionStub.h).
#include "core/MasterConnectionStub.h"

#include "core/Game.h"
#include "core/GameConnectionStub.h"

namespace Orv {
namespace Stub {

WEXOR_IMPLEMENT_NETCONNECTION(MasterServerConnection, false)
WEXOR_IMPLEMENT_NETCONNECTION(GameConnection, true)

void MasterServerConnection::onConnected()
{
   NetConnection::onConnected();
   if(mGame)
      mGame->saveMasterServerList();
}

}  // namespace Stub
}  // namespace Orv
