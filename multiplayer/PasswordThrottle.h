// Failed password attempts by host (the address without its port), over all of a host's
// connections, game and data alike: the server, admin and level-change passwords of the game
// connection and the admin password of a resource transfer. A new connection starts no new count,
// so reconnecting does not help a guesser. After FreeFailures failures the host's attempts are
// refused unchecked for a hold that starts at FirstHoldMs and doubles with every further failure,
// up to LongestHoldMs; a success clears the host. A host quiet for ForgetAfterMs is forgotten,
// and at most MaxHosts are kept (the longest quiet goes first). Times are the caller's clock in
// milliseconds (the server's network time), compared by difference.
#pragma once

#include "net/Address.h"
#include "net/Types.h"

#include <vector>

namespace Orv {

class PasswordThrottle {
public:
   static constexpr Wexor::U32 FreeFailures = 3;
   static constexpr Wexor::U32 FirstHoldMs = 5000;
   static constexpr Wexor::U32 LongestHoldMs = 600000;
   static constexpr Wexor::U32 ForgetAfterMs = 3600000;
   static constexpr size_t MaxHosts = 4096;

   /// Whether an attempt from the host may be checked now; false while it is held.
   bool allows(const Wexor::Address &host, Wexor::U32 now) const;
   /// The time left of the host's hold (0 when it is not held).
   Wexor::U32 holdLeft(const Wexor::Address &host, Wexor::U32 now) const;
   /// A wrong password from the host: returns the hold it starts, in milliseconds (0 for none).
   Wexor::U32 recordFailure(const Wexor::Address &host, Wexor::U32 now);
   /// The right password: the host's count is cleared.
   void recordSuccess(const Wexor::Address &host);
   /// Failures counted for the host.
   Wexor::U32 getFailures(const Wexor::Address &host) const;

private:
   struct Entry {
      Wexor::Address host;
      Wexor::U32 failures = 0;
      Wexor::U32 lastFailure = 0;
      Wexor::U32 holdMs = 0;  ///< from lastFailure on
   };
   const Entry *find(const Wexor::Address &host) const;
   std::vector<Entry> mEntries;
};

}  // namespace Orv
