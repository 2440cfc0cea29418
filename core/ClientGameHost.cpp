/*
 * Cross-casts a game to its host side; a null game also gets the shared fallback.
 */
#include "core/ClientGameHost.h"

#include "core/Game.h"

namespace Orv {

ClientGameHost *getClientGameHost(Game *game)
{
   static ClientGameHost noHost;
   ClientGameHost *host = dynamic_cast<ClientGameHost *>(game);
   return host ? host : &noHost;
}

}  // namespace Orv
