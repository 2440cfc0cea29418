// Connections for the tests of the game base and of replication: a game connection (the game
// connection base, remote-creatable, so a server interface makes one for each client that
// connects) and a master connection that a test game's connect cycle creates.
//
// Include it from one translation unit per test program (it registers classes).
#pragma once

#include "core/GameConnectionBase.h"
#include "core/MasterConnection.h"
#include "net/NetClassRep.h"

namespace Orv {

class FakeGameConnection : public GameConnectionBase {
public:
   WEXOR_DECLARE_CLASS(FakeGameConnection)
};

class FakeMasterConnection : public MasterConnection {
public:
   explicit FakeMasterConnection(Game *game = nullptr) : MasterConnection(game) {}
   WEXOR_DECLARE_CLASS(FakeMasterConnection)
};

WEXOR_IMPLEMENT_NETCONNECTION(FakeGameConnection, true)
WEXOR_IMPLEMENT_NETCONNECTION(FakeMasterConnection, false)

}  // namespace Orv
