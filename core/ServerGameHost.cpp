/*
 * Casts a game to its host interface; a null game gets the fallback.
 */
#include "core/ServerGameHost.h"

#include "core/Game.h"

namespace Orv {

ServerGameHost *getServerGameHost(Game *game)
{
   static ServerGameHost noHost;
   ServerGameHost *host = dynamic_cast<ServerGameHost *>(game);
   return host ? host : &noHost;
}

}  // namespace Orv
