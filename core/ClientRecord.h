// A player's record as far as a game keeps it: its name, team, robot flag, rating and master
// authentication. The real ClientInfo (multiplayer/, with its full and remote kinds) derives from
// this class and keeps the values; a Game lists its players through it.
#pragma once

#include "net/Object.h"
#include "net/StringTable.h"
#include "net/Types.h"

namespace Orv {

class ClientRecord : public Wexor::Object {
public:
   ~ClientRecord() override = default;

   virtual const Wexor::StringTableEntry &getName() const = 0;
   /// The team index (-3 before the player has a team).
   virtual Wexor::S32 getTeamIndex() const = 0;
   virtual bool isRobot() const = 0;
   /// The rating that team balancing adds up (server side).
   virtual Wexor::F32 getRating() const = 0;
   /// The master server confirmed the player's name.
   virtual bool isAuthenticated() const = 0;
};

}  // namespace Orv
