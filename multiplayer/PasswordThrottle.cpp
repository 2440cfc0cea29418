/*
 * Failed attempts sit in a flat list with one entry per host, searched from the front.
 * recordFailure is where entries are added and stale ones dropped; the queries change nothing, so
 * an expired hold stays in its entry and is merely computed as zero.
 */
#include "multiplayer/PasswordThrottle.h"

#include <algorithm>

namespace Orv {

using namespace Wexor;

const PasswordThrottle::Entry *PasswordThrottle::find(const Address &host) const
{
   for(const Entry &entry : mEntries)
      if(entry.host.sameHostAs(host))
         return &entry;
   return nullptr;
}

U32 PasswordThrottle::holdLeft(const Address &host, U32 now) const
{
   const Entry *entry = find(host);
   if(!entry || entry->holdMs == 0)
      return 0;
   // Unsigned subtraction stays right when the clock wraps: a failure at 0xFFFFFFF0 and a check at
   // 0x10 give 32 ms.
   U32 since = now - entry->lastFailure;
   return since < entry->holdMs ? entry->holdMs - since : 0;
}

bool PasswordThrottle::allows(const Address &host, U32 now) const
{
   return holdLeft(host, now) == 0;
}

U32 PasswordThrottle::getFailures(const Address &host) const
{
   const Entry *entry = find(host);
   return entry ? entry->failures : 0;
}

U32 PasswordThrottle::recordFailure(const Address &host, U32 now)
{
   // The quiet go first, then the longest quiet when the list is full.
   mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(),
                                 [now](const Entry &e) { return now - e.lastFailure >= ForgetAfterMs; }),
                  mEntries.end());
   // Looked up after the erase above, which moves entries and would leave an earlier pointer
   // stale.
   Entry *entry = const_cast<Entry *>(find(host));
   if(!entry) {
      if(mEntries.size() >= MaxHosts)
         mEntries.erase(std::max_element(mEntries.begin(), mEntries.end(), [now](const Entry &a, const Entry &b) {
            return now - a.lastFailure < now - b.lastFailure;
         }));
      mEntries.push_back(Entry{host, 0, now, 0});
      entry = &mEntries.back();
   }
   entry->failures++;
   entry->lastFailure = now;
   entry->holdMs = 0;
   if(entry->failures >= FreeFailures) {
      // The third failure holds 5000 ms, the fourth 10000, and the tenth would hold 640000 but is
      // cut to 600000. Shifting by up to 20 passes 32 bits, hence the 64-bit value.
      U32 doublings = std::min<U32>(entry->failures - FreeFailures, 20);
      entry->holdMs = std::min<U64>(U64(FirstHoldMs) << doublings, LongestHoldMs);
   }
   return entry->holdMs;
}

void PasswordThrottle::recordSuccess(const Address &host)
{
   mEntries.erase(
      std::remove_if(mEntries.begin(), mEntries.end(), [&host](const Entry &e) { return e.host.sameHostAs(host); }),
      mEntries.end());
}

}  // namespace Orv
