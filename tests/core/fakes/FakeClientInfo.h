// A player's record for the tests of a game's client list: the values a game reads, settable, and
// the player's connection.
#pragma once

#include "core/ClientRecord.h"
#include "core/GameConnectionBase.h"

namespace Orv {

class FakeClientInfo : public ClientRecord {
public:
   // The robot flag is fixed here, since there is no setter for it. Being explicit, the
   // constructor keeps a bare string from turning into a player.
   explicit FakeClientInfo(const char *name = "", bool isRobot = false) : mName(name), mIsRobot(isRobot) {}

   // Refers to the member itself, so a kept reference sees later setName calls and must not
   // outlive this object.
   const Wexor::StringTableEntry &getName() const override { return mName; }
   Wexor::S32 getTeamIndex() const override { return mTeamIndex; }
   bool isRobot() const override { return mIsRobot; }
   Wexor::F32 getRating() const override { return mRating; }
   bool isAuthenticated() const override { return mIsAuthenticated; }

   void setName(const Wexor::StringTableEntry &name) override { mName = name; }
   void setTeamIndex(Wexor::S32 index) override { mTeamIndex = index; }
   void setRating(Wexor::F32 rating) override { mRating = rating; }
   // Replaces the badges on each call: leaving them out here clears earlier ones. The default
   // argument follows the static type of the call, so one made through ClientRecord uses that
   // class's default.
   void setAuthenticated(bool authenticated, Wexor::U32 badges = 0) override
   {
      mIsAuthenticated = authenticated;
      mBadges = badges;
   }
   Wexor::U32 getBadges() const override { return mBadges; }
   GameConnectionBase *getConnection() const override { return mConnection; }
   // Not part of the overridden interface, so a test needs the concrete type to attach a
   // connection.
   void setConnection(GameConnectionBase *connection) { mConnection = connection; }

private:
   Wexor::StringTableEntry mName;
   Wexor::S32 mTeamIndex = 0;
   bool mIsRobot;
   Wexor::F32 mRating = 0;
   bool mIsAuthenticated = false;
   Wexor::U32 mBadges = 0;
   Wexor::SafePtr<GameConnectionBase> mConnection;
};

}  // namespace Orv
