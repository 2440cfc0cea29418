#include "core/ClientGameHost.h"

#include "core/ClientServices.h"
#include "core/Game.h"

namespace Orv {

ClientServices *ClientGameHost::getServices() const
{
   return getClientServices();
}

ClientGameHost *getClientGameHost(Game *game)
{
   static ClientGameHost noHost;
   ClientGameHost *host = dynamic_cast<ClientGameHost *>(game);
   return host ? host : &noHost;
}

}  // namespace Orv
