/*
 * Runs the base Timer's countdown, storing zero as UnlimitedMs and moving the offset only in
 * overtime.
 */
#include "gametypes/GameTimer.h"

#include "core/StringUtils.h"

namespace Orv {

void GameTimer::reset(Wexor::U32 ms)
{
   mUnlimited = ms == 0;
   Timer::reset(mUnlimited ? UnlimitedMs : ms);
   mOvertime = false;
   mClockOffset = 0;
}

bool GameTimer::advance(Wexor::U32 deltaMs)
{
   bool expired = update(deltaMs);
   if(mOvertime)
      mClockOffset -= Wexor::S32(deltaMs);
   // An unlimited clock that runs out still gives false, so it cannot end the game.
   return expired && !mUnlimited;
}

std::string GameTimer::getMinutesText() const
{
   if(mUnlimited)
      return "0";
   return floatToString(Wexor::F32(getPeriod()) / 60000.0f, 3);
}

}  // namespace Orv
