// The registration of the game type's remote calls, shared by the files that implement their
// bodies: an s2c call runs on the clients' ghosts, a c2s call on the server's game type.
#pragma once

#include "gametypes/GameType.h"

#include <string>

namespace Orv {

/// One line (at most 2047 characters) from a format of the game type's own, with outside texts
/// only as its arguments (never as the format).
std::string gameTypeText(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Orv

#define GAMETYPE_RPC_S2C(name, args, argNames, guarantee)                                                    \
   WEXOR_IMPLEMENT_NETOBJECT_RPC(GameType, name, args, argNames, ::Wexor::GameGroupMask, guarantee, RPCToGhost, 0)
#define GAMETYPE_RPC_C2S(name, args, argNames, guarantee)                                                   \
   WEXOR_IMPLEMENT_NETOBJECT_RPC(GameType, name, args, argNames, ::Wexor::GameGroupMask, guarantee, RPCToGhostParent, \
                                 0)
