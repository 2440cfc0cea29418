// The game clock: a countdown of the remaining game time with an unlimited mode, an overtime flag
// set when the game ends, and an offset that makes (remaining + offset) a steady clock: it falls
// with play time and stays put when an administrator changes the remaining time.
#pragma once

#include "core/Timer.h"
#include "net/Types.h"

#include <string>

namespace Orv {

class GameTimer : public Timer {
public:
   /// The remaining time of an unlimited clock.
   static constexpr Wexor::U32 UnlimitedMs = 2147483647;

   /// 0 makes the clock unlimited (UnlimitedMs); any other value a limited clock of that many
   /// milliseconds. Clears the overtime flag and the offset.
   void reset(Wexor::U32 ms);
   /// Counts the clock down; once overtime is set the offset falls by the delta too. True
   /// exactly when the update ran the clock out and the clock is limited.
   bool advance(Wexor::U32 deltaMs);

   bool isUnlimited() const { return mUnlimited; }
   void setUnlimited(bool unlimited) { mUnlimited = unlimited; }
   bool isOvertime() const { return mOvertime; }
   void setOvertime(bool overtime) { mOvertime = overtime; }
   Wexor::S32 getClockOffset() const { return mClockOffset; }
   void setClockOffset(Wexor::S32 offset) { mClockOffset = offset; }
   /// remaining + offset: the steady clock the variants use as a time stamp.
   Wexor::S32 getSteadyClock() const { return Wexor::S32(getCurrent()) + mClockOffset; }

   /// The length as the level line and the editor write it: "0" when unlimited, else the period
   /// in minutes with at most 3 decimals, trailing zeros and point removed (10, 2.5).
   std::string getMinutesText() const;

private:
   bool mUnlimited = false;
   bool mOvertime = false;
   Wexor::S32 mClockOffset = 0;
};

}  // namespace Orv
