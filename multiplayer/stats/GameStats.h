// The statistics record of one finished game: the server, the level and game type, and for every
// team its players with their counters. The game type fills it when a game ends; it is sent to the
// master (VersionedGameStats holds its wire form) and written to the local statistics database
// (StatsDatabase). The result letters are not filled by the game: VersionedGameStats::markResults
// derives them from the scores.
#pragma once

#include "net/Nonce.h"
#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

class Color;
class Statistics;

// Result letters of a team or a player; 0 until the results are marked.
constexpr char ResultWin = 'W';
constexpr char ResultLoss = 'L';
constexpr char ResultTie = 'T';
constexpr char ResultLoneEntry = 'X';   ///< the only player of a team (free-for-all) or the only team

/// One weapon's counters: shots fired, shots that struck, and hits taken from that weapon.
struct WeaponStats {
   Wexor::U8 weapon = 0;
   Wexor::U32 shots = 0;
   Wexor::U32 hits = 0;
   Wexor::U32 hitBy = 0;
   bool operator==(const WeaponStats &) const = default;
};

/// One module's use time in whole seconds.
struct ModuleStats {
   Wexor::U8 module = 0;
   Wexor::U32 seconds = 0;
   bool operator==(const ModuleStats &) const = default;
};

struct PlayerStats {
   std::string name;
   bool isAuthenticated = false;
   Wexor::Nonce playerId;
   bool isRobot = false;
   char gameResult = 0;
   Wexor::S32 points = 0;
   Wexor::U32 kills = 0;
   Wexor::U32 deaths = 0;
   Wexor::U32 suicides = 0;
   Wexor::U32 switchedTeamCount = 0;
   std::vector<WeaponStats> weaponStats;   ///< only weapons with a counter that is not 0
   std::vector<ModuleStats> moduleStats;   ///< only modules used for at least a second
   std::vector<Wexor::U32> loadouts;       ///< loadout bit sets, none 0
   Wexor::U32 flagPickups = 0;
   Wexor::U32 flagDrops = 0;
   Wexor::U32 flagReturns = 0;
   Wexor::U32 flagScores = 0;
   Wexor::U32 asteroidCrashes = 0;
   Wexor::U32 loadoutChanges = 0;
   Wexor::U32 teleportUses = 0;
   Wexor::U32 playTime = 0;   ///< seconds
   bool isAdmin = false;
   bool isLevelChanger = false;
   bool isHostingPlayer = false;
   Wexor::U32 teamKills = 0;

   /// Fills the counters from a player's statistics: kills, deaths, suicides, team kills, the
   /// event counters, play time (whole seconds), the weapons whose three counters are not all 0,
   /// the modules used for at least a second and the loadouts that are not 0.
   void setCounters(const Statistics &statistics);
};

struct TeamStats {
   Wexor::U32 color = 0;   ///< (blue x 255) << 16 | (green x 255) << 8 | (red x 255)
   std::string hexColor;   ///< six upper-case hexadecimal digits, red first
   std::string name;
   Wexor::S32 score = 0;
   char gameResult = 0;
   std::vector<PlayerStats> playerStats;

   /// Sets both colour fields from a colour.
   void setColor(const Color &color);
};

struct GameStats {
   enum {
      ProtocolVersion = 35,
      BuildVersion = 4537,
   };

   std::string serverName;
   std::string serverIP;   ///< never filled by the game; the master learns it from the connection
   Wexor::S32 protocolVersion = ProtocolVersion;
   Wexor::S32 buildVersion = BuildVersion;
   std::string gameType;   ///< the game type's long name, e.g. "Capture the Flag"
   std::string levelName;
   bool isOfficial = false;
   bool isTesting = false;
   Wexor::S32 playerCount = 0;
   Wexor::U32 duration = 0;   ///< seconds
   bool isTeamGame = false;
   std::vector<TeamStats> teamStats;
};

}  // namespace Orv
