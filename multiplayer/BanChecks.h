// The server's ban and kick lists as the hosting uses them: what a connect request asks of them,
// the kick list's ageing in the server tick, and what the game type's admin commands add. The
// ban list with its settings-file lines implements it; the base bans and kicks nobody and keeps
// nothing, which is what a server without a ban list has.
#pragma once

#include "net/Address.h"
#include "net/Types.h"

#include <string>

namespace Orv {

class BanChecks {
public:
   virtual ~BanChecks() = default;

   /// The address's host (the port not compared) was kicked less than the kick time ago.
   virtual bool isKickedHost(const Wexor::Address &address) const
   {
      (void)address;
      return false;
   }
   /// A ban entry matches the address, the nickname and the verified-name claim.
   virtual bool isBanned(const Wexor::Address &address, const std::string &nickname, bool verifiedNameClaim) const
   {
      (void)address, (void)nickname, (void)verifiedNameClaim;
      return false;
   }
   /// Counts the kicked hosts' time down by the tick.
   virtual void updateKickList(Wexor::U32 timeDelta) { (void)timeDelta; }

   /// The default ban length in minutes (when an admin gives 0).
   virtual Wexor::U32 getDefaultBanDuration() const { return 60; }
   virtual void addBan(const Wexor::Address &address, Wexor::U32 minutes) { (void)address, (void)minutes; }
   /// Writes the bans into the settings file and saves it.
   virtual void saveBanList() {}
   virtual void addKickedHost(const Wexor::Address &address) { (void)address; }
};

}  // namespace Orv
