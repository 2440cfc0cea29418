// STAND-IN, to be replaced: the flag spawn point that teams keep by value. The real FlagSpawn is
// one of the spawn-point classes of the game objects (a spawn base with position, team index and
// a respawn timer, default period 30 s); when it exists, Team.h includes it instead and this file
// goes. The class lives in its own namespace so that it can never be mistaken for the real one at
// link time; a translation unit that sees both fails to compile instead.
#pragma once

#include "core/geom/Point.h"
#include "net/Types.h"

namespace Orv {

namespace Stub {

class FlagSpawn {
public:
   FlagSpawn() = default;
   FlagSpawn(const Point &pos, Wexor::U32 spawnTimeSeconds, Wexor::S32 teamIndex = -1)
      : mPos(pos), mSpawnTime(spawnTimeSeconds), mTeamIndex(teamIndex)
   {
   }

   const Point &getPos() const { return mPos; }
   Wexor::U32 getSpawnTime() const { return mSpawnTime; }
   Wexor::S32 getTeam() const { return mTeamIndex; }

private:
   Point mPos;
   Wexor::U32 mSpawnTime = 30;
   Wexor::S32 mTeamIndex = -1;
};

}  // namespace Stub

using FlagSpawn = Stub::FlagSpawn;

}  // namespace Orv
