// The LAN answers to the server browser's pings and queries, as the game's network interface
// reads them. The server browser (ui/) implements it and the client shell attaches it to its
// client game (ClientGame::setLanListener, which hands it to the game's network interface); an
// interface without one drops the answers.
#pragma once

#include "net/Address.h"
#include "net/Nonce.h"
#include "net/Types.h"

#include <string>

namespace Orv {

class LanListener {
public:
   virtual ~LanListener() = default;

   /// A server answered the browser's LAN ping: the token lets the browser query that address.
   virtual void gotPingResponse(const Wexor::Address &address, const Wexor::Nonce &nonce, Wexor::U32 token)
   {
      (void)address, (void)nonce, (void)token;
   }
   /// A server answered the browser's query with its details.
   virtual void gotQueryResponse(const Wexor::Address &address, const Wexor::Nonce &nonce, const std::string &name,
                                 const std::string &description, Wexor::U32 players, Wexor::U32 maxPlayers,
                                 Wexor::U32 robots, bool dedicated, bool testServer, bool passwordRequired)
   {
      (void)address, (void)nonce, (void)name, (void)description, (void)players, (void)maxPlayers, (void)robots,
         (void)dedicated, (void)testServer, (void)passwordRequired;
   }
};

}  // namespace Orv
