// The registration of the game connection's remote calls, shared by the files that implement their
// bodies: each registers as "RPC_GameConnection_" + its name in the game group.
#pragma once

#include "multiplayer/GameConnection.h"

#define ORV_GAME_RPC(name, args, argNames, guarantee, direction)                                                       \
   WEXOR_IMPLEMENT_RPC(GameConnection, name, args, argNames, GameGroupMask, guarantee, direction, 0)
