// STAND-IN, to be replaced: a player's record as far as the game base uses it (name, team, robot
// flag, rating, master authentication). The real ClientInfo (full on the server, remote on
// clients) replaces this file; the class lives in its own namespace so that it can never be
// mistaken for the real one at link time.
#pragma once

#include "net/Object.h"
#include "net/StringTable.h"
#include "net/Types.h"

namespace Orv {
namespace Stub {

class ClientInfo : public Wexor::Object {
public:
   ClientInfo() = default;
   explicit ClientInfo(const char *name, bool isRobot = false) : mName(name), mIsRobot(isRobot) {}

   const Wexor::StringTableEntry &getName() const { return mName; }
   void setName(const Wexor::StringTableEntry &name) { mName = name; }

   Wexor::S32 getTeamIndex() const { return mTeamIndex; }
   void setTeamIndex(Wexor::S32 index) { mTeamIndex = index; }

   bool isRobot() const { return mIsRobot; }

   Wexor::F32 getRating() const { return mRating; }
   void setRating(Wexor::F32 rating) { mRating = rating; }

   bool isAuthenticated() const { return mIsAuthenticated; }
   void setAuthenticated(bool authenticated) { mIsAuthenticated = authenticated; }

private:
   Wexor::StringTableEntry mName;
   Wexor::S32 mTeamIndex = 0;
   bool mIsRobot = false;
   Wexor::F32 mRating = 0;
   bool mIsAuthenticated = false;
};

}  // namespace Stub

using ClientInfo = Stub::ClientInfo;

}  // namespace Orv
