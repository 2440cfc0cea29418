// A flag spawn point as teams and game types keep it, by value: where flags (and the soccer ball)
// return to, after how many seconds, and for which team. The level object FlagSpawn (objects/)
// hands a team or a game type one of these made from its position, period and team.
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

class FlagSpawnPoint {
public:
   FlagSpawnPoint() = default;
   FlagSpawnPoint(const Point &pos, Wexor::U32 spawnTimeSeconds, Wexor::S32 teamIndex = -1)
      : mSpawnPos(pos), mSpawnTime(spawnTimeSeconds), mSpawnTeam(teamIndex)
   {
   }
   virtual ~FlagSpawnPoint() = default;

   const Point &getSpawnPos() const { return mSpawnPos; }
   Wexor::U32 getSpawnTime() const { return mSpawnTime; }
   Wexor::S32 getSpawnTeam() const { return mSpawnTeam; }

protected:
   Point mSpawnPos;
   Wexor::U32 mSpawnTime = 30;
   Wexor::S32 mSpawnTeam = -1;
};

}  // namespace Orv
