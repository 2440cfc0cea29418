// A player's record as far as a game keeps it: its name, team, robot flag, rating and master
// authentication. The real ClientInfo (multiplayer/, with its full and remote kinds) derives from
// this class and keeps the values; a Game lists its players through it.
//
// The values that both kinds keep alike and that the game rules read and write (score, ping, the
// rights and state flags, the respawn timer, the two loadouts, the statistics and the ship) are
// held here; the operations whose work differs between the kinds are virtual.
#pragma once

#include "core/Statistics.h"
#include "core/Timer.h"
#include "net/Object.h"
#include "net/StringTable.h"
#include "net/Types.h"

#include <vector>

namespace Orv {

class GameConnectionBase;
class ItemCarrier;
class ClientInfo;

class ClientRecord : public Wexor::Object {
public:
   ~ClientRecord() override = default;
   /// The record as the game's player record, or none: a type test for the per-tick paths.
   virtual ClientInfo *asClientInfo() { return nullptr; }

   virtual const Wexor::StringTableEntry &getName() const = 0;
   /// The team index (-3 before the player has a team).
   virtual Wexor::S32 getTeamIndex() const = 0;
   virtual bool isRobot() const = 0;
   /// The rating that team balancing adds up (server side).
   virtual Wexor::F32 getRating() const = 0;
   /// The master server confirmed the player's name.
   virtual bool isAuthenticated() const = 0;

   // ---- what the game rules change ------------------------------------------------------------
   virtual void setName(const Wexor::StringTableEntry &name) = 0;
   virtual void setTeamIndex(Wexor::S32 index) = 0;
   /// Stores both and clears the verification-requested flag (ClientInfo::setAuthenticated); the
   /// server's full record then tells the other players.
   virtual void setAuthenticated(bool authenticated, Wexor::U32 badges) = 0;
   /// Achievement bits the master server reported with the authenticated name.
   virtual Wexor::U32 getBadges() const = 0;
   /// The player's connection (FullClientInfo::getConnection): none for robots, for a client's
   /// records of other players and for a record whose connection has gone.
   virtual GameConnectionBase *getConnection() const { return nullptr; }
   /// The respawn-delayed flag (FullClientInfo::setSpawnDelayed): the server's full record tells
   /// the player and every client first when the value changes. The base stores it.
   virtual void setSpawnDelayed(bool delayed) { mSpawnDelayed = delayed; }
   /// A client's record of another player keeps the rating the scoreboard reported; the others
   /// ignore it (RemoteClientInfo::setRating).
   virtual void setRating(Wexor::F32 rating) { (void)rating; }

   // ---- values both kinds keep ----------------------------------------------------------------
   Wexor::S32 getScore() const { return mScore; }
   void setScore(Wexor::S32 score) { mScore = score; }
   void addScore(Wexor::S32 points) { mScore += points; }

   /// Milliseconds as the server measured them (999 for a player that lost contact).
   Wexor::U32 getPing() const { return mPing; }
   void setPing(Wexor::U32 ping) { mPing = ping; }

   bool isLevelChanger() const { return mIsLevelChanger; }
   void setIsLevelChanger(bool on) { mIsLevelChanger = on; }
   bool isAdmin() const { return mIsAdmin; }
   void setIsAdmin(bool on) { mIsAdmin = on; }
   bool isSpawnDelayed() const { return mSpawnDelayed; }
   bool isBusy() const { return mIsBusy; }
   void setIsBusy(bool on) { mIsBusy = on; }

   /// Runs while the player waits to respawn; the game type ticks it.
   Timer &getRespawnTimer() { return mRespawnTimer; }

   /// The loadout the player asked for (5 values when set) and the one the game type may apply
   /// at the next spawn instead.
   std::vector<Wexor::U8> &getLoadout() { return mLoadout; }
   const std::vector<Wexor::U8> &getLoadout() const { return mLoadout; }
   std::vector<Wexor::U8> &getSpawnLoadout() { return mSpawnLoadout; }

   Statistics *getStatistics() { return &mStatistics; }

   /// The player's ship (the carrier seam of the Ship class), none while it has none.
   ItemCarrier *getShip() const;
   void setShip(ItemCarrier *ship);

   /// The script host's view of this player (script/: the "PlayerInfo" scripts see), made by the
   /// script host on first use; the record holds one reference to it and drops it when it goes.
   Wexor::Object *getScriptProxy() const { return mScriptProxy.getPointer(); }
   void setScriptProxy(Wexor::Object *proxy) { mScriptProxy = proxy; }

protected:
   Wexor::S32 mScore = 0;
   Wexor::U32 mPing = 0;
   bool mIsLevelChanger = false;
   bool mIsAdmin = false;
   bool mSpawnDelayed = false;
   bool mIsBusy = false;
   Timer mRespawnTimer;
   std::vector<Wexor::U8> mLoadout;
   std::vector<Wexor::U8> mSpawnLoadout;
   Statistics mStatistics;
   Wexor::SafePtr<ItemCarrier> mShip;
   Wexor::RefPtr<Wexor::Object> mScriptProxy;
};

}  // namespace Orv
