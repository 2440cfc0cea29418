/*
 * Counts down to zero and reports expiry once per run.
 */
#include "core/Timer.h"

namespace Orv {

void Timer::reset(U32 period)
{
   mPeriod = period;
   mCurrent = period;
}

void Timer::reset(U32 period, U32 current)
{
   mPeriod = period;
   mCurrent = current;
}

bool Timer::update(U32 deltaMs)
{
   if(mCurrent == 0)
      return false;
   // Comparing first keeps the unsigned subtraction from wrapping: 10 left minus 16 stops at 0.
   if(deltaMs >= mCurrent) {
      mCurrent = 0;
      return true;
   }
   mCurrent -= deltaMs;
   return false;
}

F32 Timer::getFraction() const
{
   if(mPeriod == 0)
      return 0;
   return F32(mCurrent) / F32(mPeriod);
}

}  // namespace Orv
