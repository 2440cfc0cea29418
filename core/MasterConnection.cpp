/*
 * Runs the base connection handling before any attached game saves its list.
 */
#include "core/MasterConnection.h"

#include "core/Game.h"

namespace Orv {

void MasterConnection::onConnected()
{
   EventConnection::onConnected();
   if(mGame)
      mGame->saveMasterServerList();
}

}  // namespace Orv
