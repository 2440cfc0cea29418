// The server browser on a clock the test sets, with the pings, queries and joins it makes kept
// here instead of going to the network.
#pragma once

#include "ui/QueryServersUserInterface.h"

#include <utility>
#include <vector>

namespace Orv {

class RecordingBrowser : public QueryServersUserInterface {
public:
   using QueryServersUserInterface::QueryServersUserInterface;

   struct Send {
      bool query;
      Wexor::Address address;
      Wexor::Nonce nonce;
      U32 token;
      U32 at;
   };
   U32 now = 50000;
   std::vector<Send> sends;
   std::vector<std::pair<Wexor::Address, bool>> joins;

   std::vector<Send> pingsTo(const Wexor::Address &address) const
   {
      std::vector<Send> found;
      for(const Send &s : sends)
         if(!s.query && s.address == address)
            found.push_back(s);
      return found;
   }
   const ServerListEntry *find(const Wexor::Address &address) const
   {
      for(const ServerListEntry &e : getServers())
         if(e.address == address)
            return &e;
      return nullptr;
   }
   /// Idles in steps of 100 ms for the time given.
   void run(U32 ms)
   {
      for(U32 t = 0; t < ms; t += 100) {
         now += 100;
         idle(100);
      }
   }

protected:
   U32 getNow() const override { return now; }
   void sendPing(const Wexor::Address &address, const Wexor::Nonce &nonce) override
   {
      sends.push_back({false, address, nonce, 0, now});
   }
   void sendQuery(const Wexor::Address &address, const Wexor::Nonce &nonce, U32 token) override
   {
      sends.push_back({true, address, nonce, token, now});
   }
   void joinGame(const Wexor::Address &address, bool viaMaster) override { joins.emplace_back(address, viaMaster); }
};

}  // namespace Orv
