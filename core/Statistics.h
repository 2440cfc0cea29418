// A player's statistics counters: what the end-of-game statistics record reports and what the
// player rating is computed from. Each player record holds one. The per-game counters are cleared
// between games; the running totals (kills, deaths, suicides, team kills, games played) are kept
// for the whole time the player stays on the server.
#pragma once

#include "core/BasicTypes.h"
#include "net/Vector.h"

namespace Orv {

class Statistics {
public:
   enum {
      WeaponCount = 8,  ///< weapon indices 0..7
      ModuleCount = 7,  ///< module indices 0..6
   };

   Statistics();

   /// (K - d) / (K + d) with K the total kills and d the total deaths less the total suicides,
   /// all as floating point; 0 when K + d is 0.
   F32 calculateRating() const;

   /// Clears every per-game counter and the list of loadouts used; keeps the running totals.
   void resetStatistics();

   // Per-weapon counters; an index outside 0..7 is ignored.
   void addShot(U32 weaponIndex);
   void addHit(U32 weaponIndex, U32 count = 1);
   void addHitBy(U32 weaponIndex);  ///< hits taken from a projectile of this weapon
   U32 getShots(U32 weaponIndex) const;
   U32 getHits(U32 weaponIndex) const;
   U32 getHitBy(U32 weaponIndex) const;
   U32 getShots() const;  ///< all weapons
   U32 getHits() const;
   /// The eight counters as a list, weapon 0 first.
   Wexor::Vector<U32> getShotsVector() const;
   Wexor::Vector<U32> getHitsVector() const;
   Wexor::Vector<U32> getHitByVector() const;

   /// Use time of a module in milliseconds; an index outside 0..6 is ignored.
   void addModuleUsed(U32 moduleIndex, U32 milliseconds);
   U32 getModuleUsed(U32 moduleIndex) const;

   /// Appends a loadout's bit set to the list of loadouts used this game.
   void addLoadout(U32 loadoutBits);
   /// A copy of the list of loadouts used.
   Wexor::Vector<U32> getRecordedList() const;

   // Kills, deaths, suicides and team kills count in the game and in the running total alike.
   void addKill();
   void addDeath();
   void addSuicide();
   void addTeamKill();
   U32 getKills() const { return mKills; }
   U32 getDeaths() const { return mDeaths; }
   U32 getSuicides() const { return mSuicides; }
   U32 getTeamKills() const { return mTeamKills; }
   U32 getTotalKills() const { return mTotalKills; }
   U32 getTotalDeaths() const { return mTotalDeaths; }
   U32 getTotalSuicides() const { return mTotalSuicides; }
   U32 getTotalTeamKills() const { return mTotalTeamKills; }

   void addGamePlayed() { mGamesPlayed++; }
   U32 getGamesPlayed() const { return mGamesPlayed; }

   // Event counters of the game.
   void addFlagPickup() { mFlagPickups++; }
   void addFlagDrop() { mFlagDrops++; }
   void addFlagReturn() { mFlagReturns++; }
   void addFlagScore() { mFlagScores++; }
   void addAsteroidCrash() { mAsteroidCrashes++; }
   void addLoadoutChange() { mLoadoutChanges++; }
   void addTeleport() { mTeleportUses++; }
   U32 getFlagPickups() const { return mFlagPickups; }
   U32 getFlagDrops() const { return mFlagDrops; }
   U32 getFlagReturns() const { return mFlagReturns; }
   U32 getFlagScores() const { return mFlagScores; }
   U32 getAsteroidCrashes() const { return mAsteroidCrashes; }
   U32 getLoadoutChanges() const { return mLoadoutChanges; }
   U32 getTeleportUses() const { return mTeleportUses; }

   /// Time of the moves the server processed for the player's ship, in milliseconds.
   void addPlayTime(U32 milliseconds) { mPlayTime += milliseconds; }
   U32 getPlayTime() const { return mPlayTime; }

private:
   // Per game
   U32 mShots[WeaponCount];
   U32 mHits[WeaponCount];
   U32 mHitBy[WeaponCount];
   U32 mModuleUsed[ModuleCount];
   U32 mKills;
   U32 mDeaths;
   U32 mSuicides;
   U32 mTeamKills;
   U32 mFlagPickups;
   U32 mFlagDrops;
   U32 mFlagReturns;
   U32 mFlagScores;
   U32 mAsteroidCrashes;
   U32 mLoadoutChanges;
   U32 mTeleportUses;
   U32 mPlayTime;
   Wexor::Vector<U32> mLoadoutsUsed;

   // Running totals
   U32 mTotalKills = 0;
   U32 mTotalDeaths = 0;
   U32 mTotalSuicides = 0;
   U32 mTotalTeamKills = 0;
   U32 mGamesPlayed = 0;
};

}  // namespace Orv
