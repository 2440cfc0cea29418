// Countdown timer in milliseconds, ticked by its owner every frame.
#pragma once

#include "core/BasicTypes.h"

namespace Orv {

/// A countdown: a period and the time left, both in milliseconds. A timer whose time left is 0
/// is stopped (expired).
class Timer {
public:
   Timer() = default;
   virtual ~Timer() = default;

   /// Sets both the period and the time left to the given period.
   void reset(U32 period);
   /// Sets the period and the time left separately (the time left is not cut to the period).
   void reset(U32 period, U32 current);
   /// Stops the timer (time left 0); the period stays.
   void clear() { mCurrent = 0; }

   /// Counts down by deltaMs. Returns true only in the call in which the timer runs out; a
   /// stopped timer always returns false.
   bool update(U32 deltaMs);

   /// Time left in milliseconds.
   U32 getCurrent() const { return mCurrent; }
   U32 getPeriod() const { return mPeriod; }

   /// Time left as a fraction of the period; 0 when the period is 0.
   F32 getFraction() const;

private:
   U32 mPeriod = 0;
   U32 mCurrent = 0;
};

}  // namespace Orv
