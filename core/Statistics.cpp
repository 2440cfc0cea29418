/*
 * Keeps two sets of counters per player: those of the current game, which resetStatistics clears,
 * and running totals, which it leaves alone. The kill, death, suicide and team kill adders raise
 * both sets together, while the rating reads the totals only, so a reset between games doesn't
 * change it. Calls with a weapon or module index out of range do nothing when adding and give 0
 * when reading.
 */
#include "core/Statistics.h"

namespace Orv {

using namespace Wexor;

Statistics::Statistics()
{
   // The per-game counters have no initializers of their own, so this call gives them their first
   // values.
   resetStatistics();
}

F32 Statistics::calculateRating() const
{
   const F32 kills = F32(mTotalKills);
   const F32 deaths = F32(mTotalDeaths);
   const F32 suicides = F32(mTotalSuicides);

   // The counters are unsigned, so they become floats before subtracting; more suicides than
   // deaths then gives a negative d instead of a huge wrapped number. With 6 kills, 5 deaths and 2
   // suicides, d is 3 and the rating is (6 - 3) / (6 + 3), about 0.33.
   const F32 d = deaths - suicides;
   const F32 denominator = kills + d;
   if(denominator == 0)
      return 0;
   return (kills - d) / denominator;
}

void Statistics::resetStatistics()
{
   for(U32 i = 0; i < WeaponCount; i++) {
      mShots[i] = 0;
      mHits[i] = 0;
      mHitBy[i] = 0;
   }
   for(U32 i = 0; i < ModuleCount; i++)
      mModuleUsed[i] = 0;

   mKills = 0;
   mDeaths = 0;
   mSuicides = 0;
   mTeamKills = 0;
   mFlagPickups = 0;
   mFlagDrops = 0;
   mFlagReturns = 0;
   mFlagScores = 0;
   mAsteroidCrashes = 0;
   mLoadoutChanges = 0;
   mTeleportUses = 0;
   mPlayTime = 0;
   mLoadoutsUsed.clear();
}

void Statistics::addShot(U32 weaponIndex)
{
   if(weaponIndex < WeaponCount)
      mShots[weaponIndex]++;
}

void Statistics::addHit(U32 weaponIndex, U32 count)
{
   if(weaponIndex < WeaponCount)
      mHits[weaponIndex] += count;
}

void Statistics::addHitBy(U32 weaponIndex)
{
   if(weaponIndex < WeaponCount)
      mHitBy[weaponIndex]++;
}

U32 Statistics::getShots(U32 weaponIndex) const
{
   return weaponIndex < WeaponCount ? mShots[weaponIndex] : 0;
}

U32 Statistics::getHits(U32 weaponIndex) const
{
   return weaponIndex < WeaponCount ? mHits[weaponIndex] : 0;
}

U32 Statistics::getHitBy(U32 weaponIndex) const
{
   return weaponIndex < WeaponCount ? mHitBy[weaponIndex] : 0;
}

U32 Statistics::getShots() const
{
   U32 total = 0;
   for(U32 i = 0; i < WeaponCount; i++)
      total += mShots[i];
   return total;
}

U32 Statistics::getHits() const
{
   U32 total = 0;
   for(U32 i = 0; i < WeaponCount; i++)
      total += mHits[i];
   return total;
}

namespace {

Vector<U32> toVector(const U32 *counters, U32 count)
{
   Vector<U32> out;
   for(U32 i = 0; i < count; i++)
      out.push_back(counters[i]);
   return out;
}

}  // namespace

Vector<U32> Statistics::getShotsVector() const
{
   return toVector(mShots, WeaponCount);
}

Vector<U32> Statistics::getHitsVector() const
{
   return toVector(mHits, WeaponCount);
}

Vector<U32> Statistics::getHitByVector() const
{
   return toVector(mHitBy, WeaponCount);
}

void Statistics::addModuleUsed(U32 moduleIndex, U32 milliseconds)
{
   if(moduleIndex < ModuleCount)
      mModuleUsed[moduleIndex] += milliseconds;
}

U32 Statistics::getModuleUsed(U32 moduleIndex) const
{
   return moduleIndex < ModuleCount ? mModuleUsed[moduleIndex] : 0;
}

void Statistics::addLoadout(U32 loadoutBits)
{
   mLoadoutsUsed.push_back(loadoutBits);
}

Vector<U32> Statistics::getRecordedList() const
{
   return mLoadoutsUsed;
}

void Statistics::addKill()
{
   mKills++;
   mTotalKills++;
}

void Statistics::addDeath()
{
   mDeaths++;
   mTotalDeaths++;
}

// Doesn't count a death. calculateRating subtracts suicides from deaths, so the caller has to
// record the death with addDeath as well.
void Statistics::addSuicide()
{
   mSuicides++;
   mTotalSuicides++;
}

void Statistics::addTeamKill()
{
   mTeamKills++;
   mTotalTeamKills++;
}

}  // namespace Orv
