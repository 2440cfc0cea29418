// A player's record: name, team, score, rights, loadout, ship and statistics. Every game keeps a
// list of them (as ClientRecord, the game base's view). Two kinds: FullClientInfo, the record a
// server keeps for a player it serves or a robot it runs, and that a client keeps for its own
// player; and RemoteClientInfo, a client's copy of another player's record as the server
// announced it. Records are reference counted and weakly referenced; the server's connection
// holds its player's record.
#pragma once

#include "core/BasicTypes.h"
#include "core/ClientRecord.h"
#include "core/SoundEffect.h"
#include "core/Statistics.h"
#include "core/Timer.h"
#include "net/Nonce.h"
#include "net/Object.h"
#include "net/StringTable.h"
#include "net/Types.h"

#include <vector>

namespace Orv {

class Game;
class GameConnection;
class GameConnectionBase;

class ClientInfo : public ClientRecord {
public:
   enum {
      LoadoutSize = 5,
   };
   /// The loadout every player gets at a level start: Boost, Shield, Phaser, Mine, Burst.
   static const std::vector<Wexor::U8> &getDefaultLoadout();

   ClientInfo(Game *game, bool isRobot);
   ~ClientInfo() override;
   ClientInfo *asClientInfo() override { return this; }

   // ---- virtual operations --------------------------------------------------------------------
   /// The player's connection (ClientRecord's virtual): none for robots and remote records.
   GameConnectionBase *getConnection() const override = 0;
   virtual void setConnection(GameConnection *connection) = 0;
   /// The same as the game connection it is (every full record's connection is one).
   GameConnection *getGameConnection() const;
   Wexor::F32 getRating() const override = 0;
   /// Stores both and clears the verification-requested flag.
   void setAuthenticated(bool authenticated, Wexor::U32 badges) override;
   /// The voice effect a remote player's voice plays through (none for a full record).
   virtual SoundEffect *getVoiceSfx() const = 0;

   // ---- the game base's view ------------------------------------------------------------------
   const Wexor::StringTableEntry &getName() const override { return mName; }
   void setName(const Wexor::StringTableEntry &name) override { mName = name; }
   Wexor::S32 getTeamIndex() const override { return mTeamIndex; }
   void setTeamIndex(Wexor::S32 index) override { mTeamIndex = index; }
   bool isRobot() const override { return mIsRobot; }
   bool isAuthenticated() const override { return mIsAuthenticated; }
   Wexor::U32 getBadges() const override { return mBadges; }

   // ---- values --------------------------------------------------------------------------------
   /// No operation of this system changes it: ratings of full records stay 0.5.
   Wexor::S32 getTotalScore() const { return mTotalScore; }

   Wexor::Nonce *getId() { return &mClientId; }
   const Wexor::Nonce *getId() const { return &mClientId; }

   bool getNeedToCheckAuthenticationWithMaster() const { return mNeedToCheckAuthenticationWithMaster; }
   void setNeedToCheckAuthenticationWithMaster(bool needed) { mNeedToCheckAuthenticationWithMaster = needed; }

   Game *getGame() const { return mGame; }

   // ---- loadouts ------------------------------------------------------------------------------
   void setSpawnLoadout(const std::vector<Wexor::U8> &loadout) { mSpawnLoadout = loadout; }
   /// Loadout := the list; then the game type (when there is one) applies it if the ship stands
   /// in a loadout zone.
   void requestLoadout(const std::vector<Wexor::U8> &loadout);
   /// Empties the spawn loadout and sets the default loadout; with requestAgain the loadout it
   /// had before is requested again.
   void resetLoadout(bool requestAgain);

   // ---- the Engineer ----------------------------------------------------------------------------
   /// Builds a turret (0) or force field (1) where the player's ship aims, when the level allows
   /// the Engineer, the ship has the module and the place passes the deployment check; a refused
   /// human player is sent the check's reason, a built item is announced to everyone.
   bool sEngineerDeployObject(Wexor::U32 objectType);

protected:
   bool mNeedToCheckAuthenticationWithMaster = false;
   Wexor::StringTableEntry mName;
   Wexor::S32 mTotalScore = 0;
   Wexor::Nonce mClientId;
   Wexor::S32 mTeamIndex = -3;
   bool mIsRobot = false;
   bool mIsAuthenticated = false;
   Wexor::U32 mBadges = 0;
   Game *mGame;
};

/// The record a server keeps for a player it serves or a robot, and a client for its own player.
class FullClientInfo : public ClientInfo {
public:
   FullClientInfo(Game *game, GameConnection *connection, bool isRobot);
   ~FullClientInfo() override;

   GameConnectionBase *getConnection() const override;
   void setConnection(GameConnection *connection) override;
   /// Nothing when unchanged. Else a newly delayed player's connection is told
   /// (s2cPlayerSpawnDelayed), every client is told through the game type, and the flag is kept.
   void setSpawnDelayed(bool delayed) override;
   void setRating(Wexor::F32 rating) override;
   /// 0.5 while the total score is 0, else score / total score.
   Wexor::F32 getRating() const override;
   /// As the base; then on a server, for a record with a connection: every other player with a
   /// connection and another name is told (s2cSetAuthenticated), and an authenticated player
   /// becomes a level changer and is told so (without the level list).
   void setAuthenticated(bool authenticated, Wexor::U32 badges) override;
   SoundEffect *getVoiceSfx() const override { return nullptr; }

private:
   Wexor::SafePtr<GameConnection> mClientConnection;
};

/// A client's copy of another player's record, built from what the server announced.
class RemoteClientInfo : public ClientInfo {
public:
   RemoteClientInfo(Game *game, const Wexor::StringTableEntry &name, bool isAuthenticated, Wexor::U32 badges,
                    bool isRobot, bool isAdmin, bool isSpawnDelayed, bool isBusy);
   ~RemoteClientInfo() override;

   GameConnectionBase *getConnection() const override { return nullptr; }
   void setConnection(GameConnection *connection) override { (void)connection; }
   void setRating(Wexor::F32 rating) override { mRating = rating; }
   Wexor::F32 getRating() const override { return mRating; }
   SoundEffect *getVoiceSfx() const override { return mVoiceSfx.getPointer(); }

private:
   Wexor::F32 mRating = 0;
   Wexor::RefPtr<SoundEffect> mVoiceSfx;
};

}  // namespace Orv
