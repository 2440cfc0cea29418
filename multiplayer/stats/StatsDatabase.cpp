/*
 * Stores finished games in an SQLite file, one transaction to a game, so that a game is there
 * whole or not at all. The constructor opens the file, builds the schema if the file is empty, and
 * closes it again. insertStats reopens it, finds or adds the server row, then writes the game, its
 * teams, their players and the players' shots and loadouts, passing each new row's id down to the
 * rows below it. Statement carries the values and keeps its first error, so a chain of binds is
 * checked once, at its end. The connection is reopened for each game, while mServerCache lasts
 * between games.
 */
#include "multiplayer/stats/StatsDatabase.h"

#include "net/Log.h"
#include "net/platform/FileSystem.h"

#include <sqlite3.h>

namespace Orv {

using namespace Wexor;

// create runs this list in order, and only on a file without tables: on a filled one the DROP
// statements would throw away the stored games. The static local is built once, on first use, and
// C++ guards that against several writer threads arriving together.
const std::vector<std::string> &StatsDatabase::getSchemaStatements()
{
   static const std::vector<std::string> statements = {
      "PRAGMA foreign_keys = ON;",
      "DROP TABLE IF EXISTS schema;",
      "CREATE  TABLE schema (version INTEGER NOT NULL);",
      "INSERT INTO schema VALUES(1);",
      "DROP TABLE IF EXISTS server;",
      "CREATE TABLE server (server_id INTEGER PRIMARY KEY  AUTOINCREMENT  NOT NULL, server_name TEXT, ip_address "
      "TEXT  NOT NULL);",
      "CREATE UNIQUE INDEX server_name_ip_unique ON server(server_name COLLATE BINARY, ip_address COLLATE BINARY);",
      "DROP TABLE IF EXISTS stats_game;",
      "CREATE TABLE stats_game (   stats_game_id INTEGER PRIMARY KEY  AUTOINCREMENT  NOT NULL,   server_id INTEGER "
      "NOT NULL,   game_type TEXT NOT NULL,   is_official BOOL NOT NULL,   player_count INTEGER NOT NULL,   "
      "duration_seconds INTEGER NOT NULL,   level_name TEXT NOT NULL,   is_team_game BOOL NOT NULL,   team_count "
      "BOOL NULL,   insertion_date DATETIME NOT NULL  DEFAULT CURRENT_TIMESTAMP,   FOREIGN KEY(server_id) "
      "REFERENCES server(server_id));",
      "CREATE INDEX stats_game_server_id ON stats_game(server_id);",
      "CREATE INDEX stats_game_is_official ON stats_game(is_official);",
      "CREATE INDEX stats_game_player_count ON stats_game(player_count);",
      "CREATE INDEX stats_game_is_team_game ON stats_game(is_team_game);",
      "CREATE INDEX stats_game_team_count ON stats_game(team_count);",
      "CREATE INDEX stats_game_game_type ON stats_game(game_type COLLATE BINARY);",
      "CREATE INDEX stats_game_insertion_date ON stats_game(insertion_date);",
      "DROP TABLE IF EXISTS stats_team;",
      "CREATE TABLE stats_team (   stats_team_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,   stats_game_id INTEGER "
      "NOT NULL,   team_name TEXT,   color_hex TEXT NOT NULL,   team_score INTEGER NULL,   result CHAR NULL,   "
      "insertion_date DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,   FOREIGN KEY(stats_game_id) REFERENCES "
      "stats_game(stats_game_id));",
      "CREATE INDEX stats_team_stats_game_id ON stats_team(stats_game_id);",
      "CREATE INDEX stats_team_result  ON stats_team(result COLLATE BINARY);",
      "CREATE INDEX stats_team_insertion_date ON stats_team(insertion_date);",
      "DROP TABLE IF EXISTS stats_player;",
      "CREATE TABLE stats_player (   stats_player_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,   stats_game_id "
      "INTEGER NOT NULL,   player_name TEXT NOT NULL,   is_authenticated BOOL NOT NULL,   is_robot BOOL NOT NULL,   "
      "result CHAR  NOT NULL,   points INTEGER NOT NULL,   death_count INTEGER NOT NULL,   suicide_count INTEGER NOT "
      "NULL,   kill_count INTEGER NOT NULL,   asteroid_crashes INTEGER  NOT NULL,   flag_drops INTEGER  NOT NULL,   "
      "flag_pickups INTEGER  NOT NULL,   flag_returns INTEGER  NOT NULL,   flag_scores INTEGER  NOT NULL,   "
      "teleport_uses INTEGER  NOT NULL,   switched_team_count INTEGER  NULL,   stats_team_id INTEGER NULL,   "
      "insertion_date DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,   FOREIGN KEY(stats_game_id) REFERENCES "
      "stats_game(stats_game_id),   FOREIGN KEY(stats_team_id) REFERENCES stats_team(stats_team_id));",
      "CREATE INDEX stats_player_is_authenticated ON stats_player(is_authenticated);",
      "CREATE INDEX stats_player_result ON stats_player(result COLLATE BINARY);",
      "CREATE INDEX stats_player_stats_team_id ON stats_player(stats_team_id);",
      "CREATE INDEX stats_player_insertion_date ON stats_player(insertion_date);",
      "CREATE INDEX stats_player_player_name ON stats_player(player_name COLLATE BINARY);",
      "CREATE INDEX stats_player_is_robot ON stats_player(is_robot);",
      "CREATE INDEX stats_player_stats_game_id ON stats_player(stats_game_id);",
      "DROP TABLE IF EXISTS stats_player_shots;",
      "CREATE TABLE  stats_player_shots (   stats_player_shots_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,   "
      "stats_player_id INTEGER NOT NULL,   weapon TEXT NOT NULL,   shots INTEGER NOT NULL,   shots_struck INTEGER "
      "NOT NULL,   FOREIGN KEY(stats_player_id) REFERENCES stats_player(stats_player_id));",
      "   CREATE UNIQUE INDEX stats_player_shots_player_id_weapon on stats_player_shots(stats_player_id, weapon "
      "COLLATE BINARY);",
      "DROP TABLE IF EXISTS stats_player_loadout;",
      "CREATE TABLE  stats_player_loadout (   stats_player_loadout_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,   "
      "stats_player_id INTEGER NOT NULL,   loadout INTEGER NOT NULL,   FOREIGN KEY(stats_player_id) REFERENCES "
      "stats_player(stats_player_id));",
      "CREATE INDEX stats_player_loadout_stats_player_id ON stats_player_loadout(stats_player_id);",
      "DROP TABLE IF EXISTS stats_level;",
      "CREATE TABLE stats_level (   stats_level_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,   level_name "
      "VARCHAR(255) default NULL,   creator VARCHAR(255) NOT NULL,   hash VARCHAR(32) NOT NULL,   game_type "
      "VARCHAR(32) NOT NULL,   has_levelgen TINYINT NOT NULL,   team_count INTEGER NOT NULL,   winning_score "
      "INTEGER NOT NULL,   game_duration INTEGER NOT NULL);",
      "DROP TABLE IF EXISTS player_achievements;",
      "CREATE TABLE player_achievements (   player_name TEXT NOT NULL,   achievement_id INTEGER NOT NULL,   "
      "server_id INTEGER NOT NULL,   date_awarded DATETIME NOT NULL  DEFAULT CURRENT_TIMESTAMP );",
      "   CREATE UNIQUE INDEX player_achievements_accomplishment_id on player_achievements(achievement_id, "
      "player_name COLLATE BINARY);",
   };
   return statements;
}

// The weapon number is the position in the array, so the order must match the numbers in
// WeaponStats: 0 gives "Phaser", 7 gives "Spy Bug", 8 and above give the invalid text. The name
// itself is stored, so a renamed weapon no longer groups with its older rows.
const char *StatsDatabase::getWeaponName(U32 weapon)
{
   static const char *const names[] = {"Phaser", "Bouncer", "Triple", "Burst", "Heat Seeker", "Mine", "Turret", "Spy Bug"};
   return weapon < sizeof(names) / sizeof(names[0]) ? names[weapon] : "INVALID WEAPON!";
}

// The base name "stats" gives "stats.db".
std::string StatsDatabase::getDatabasePath(const std::string &statisticsBaseName)
{
   return statisticsBaseName + ".db";
}

// ---- one prepared statement ---------------------------------------------------------------------

/// A statement with its values bound by position (1, 2, ...), run once.
class StatsDatabase::Statement {
public:
   // The connection is borrowed and must be open. When preparing fails, mStatement stays null and
   // the failed flag keeps bind, insert and queryInt from using it.
   Statement(sqlite3 *db, const char *sql) : mDb(db)
   {
      if(sqlite3_prepare_v2(db, sql, -1, &mStatement, nullptr) != SQLITE_OK)
         setFailed();
   }
   // Finalizing a null statement does nothing, so a failed prepare needs no check here.
   ~Statement() { sqlite3_finalize(mStatement); }
   // A copy would finalize the same sqlite3_stmt a second time.
   Statement(const Statement &) = delete;
   Statement &operator=(const Statement &) = delete;

   // mIndex is raised before use, so values must be bound in the order of the question marks: in
   // getServerId's query the name goes to position 1 and the address to 2. After a failure the
   // bind is skipped, which keeps the first error.
   Statement &bind(S64 value)
   {
      if(!mFailed && sqlite3_bind_int64(mStatement, ++mIndex, value) != SQLITE_OK)
         setFailed();
      return *this;
   }
   Statement &bind(const std::string &text)
   {
      // SQLITE_TRANSIENT makes SQLite copy the text at once. bindLetter passes a temporary string
      // that is gone before insert steps the statement, so a borrowed pointer would dangle.
      if(!mFailed &&
         sqlite3_bind_text(mStatement, ++mIndex, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
         setFailed();
      return *this;
   }
   Statement &bindBool(bool value) { return bind(S64(value ? 1 : 0)); }
   // The text has exactly one character even for letter 0, so it is not NULL, which the result
   // column of stats_player refuses.
   Statement &bindLetter(char letter) { return bind(std::string(1, letter)); }

   /// Runs an insert: the new row's id, or -1 on failure.
   S64 insert()
   {
      if(mFailed)
         return -1;
      // These inserts return no rows, so a single step completes one and any code but SQLITE_DONE
      // is an error.
      if(sqlite3_step(mStatement) != SQLITE_DONE) {
         setFailed();
         return -1;
      }
      // The id is that of the connection's latest insert, so it is read before another statement
      // can add a row. AUTOINCREMENT ids start at 1 here, which leaves -1 free to mean failure.
      return sqlite3_last_insert_rowid(mDb);
   }
   /// Runs a query: true with the first column of the first row, false when there is no row.
   bool queryInt(S64 *value)
   {
      if(mFailed)
         return false;
      int rc = sqlite3_step(mStatement);
      if(rc == SQLITE_ROW) {
         *value = sqlite3_column_int64(mStatement, 0);
         return true;
      }
      // SQLITE_DONE means that no row matched. That also returns false, but leaves failed() false
      // and *value untouched, so callers must ask failed() to tell an empty result from an error.
      if(rc != SQLITE_DONE)
         setFailed();
      return false;
   }
   bool failed() const { return mFailed; }
   /// What went wrong, as the connection said at the moment it failed (later calls on the
   /// connection, finalizing this statement among them, replace its message).
   const std::string &error() const { return mError; }

private:
   void setFailed()
   {
      mFailed = true;
      // The text is copied because SQLite may overwrite its buffer in the next call on the
      // connection.
      mError = sqlite3_errmsg(mDb);
   }

   sqlite3 *mDb;
   sqlite3_stmt *mStatement = nullptr;
   // Position of the last value bound; 0 before the first bind.
   int mIndex = 0;
   bool mFailed = false;
   std::string mError;
};

// ---- opening and creating -----------------------------------------------------------------------

StatsDatabase::StatsDatabase(const std::string &path) : mPath(path)
{
   // The connection is closed again because insertStats opens its own. A failure here is only
   // logged: the object still exists, and insertStats reports its own result.
   if(open()) {
      create();
      close();
   }
}

StatsDatabase::~StatsDatabase()
{
   close();
}

void StatsDatabase::logError(const std::string &error)
{
   logMessageAll("Database error accessing sqlite databse: %s", error.c_str());
}

// Autocommit is on when no transaction is open; a ROLLBACK would then fail and log a second,
// misleading error.
void StatsDatabase::rollback()
{
   // An error may have ended the transaction already (a trigger's RAISE(ROLLBACK), a full disk).
   if(mDb && !sqlite3_get_autocommit(mDb))
      execPlain("ROLLBACK;");
}

bool StatsDatabase::open()
{
   // sqlite3_open_v2 overwrites mDb, so a handle left by an earlier call would leak.
   close();
   // SQLite would block for ever reading a pipe and follow a link; neither is a database file.
   std::string unusable = describeUnusableFile(mPath, getFileKind(mPath));
   if(!unusable.empty()) {
      logMessageAll("ERROR: Can't open stats database %s: %s", mPath.c_str(), unusable.c_str());
      return false;
   }
   // A missing file is created, still empty, for create to fill. SQLITE_OPEN_NOFOLLOW makes SQLite
   // refuse a link by itself, even one that appears after the check above.
   int rc = sqlite3_open_v2(mPath.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                            nullptr);
   // A failed open usually still yields a handle, which holds the message and must be closed.
   // Without one, as when memory runs out, only the general text for the code is left.
   if(rc != SQLITE_OK) {
      logMessageAll("ERROR: Can't open stats database %s: %s", mPath.c_str(),
                    mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(rc));
      close();
      return false;
   }
   // Writers for several games can reach the same file at once, each with its own connection. With
   // the timeout, a locked file is waited for instead of failing the call at once.
   sqlite3_busy_timeout(mDb, BusyTimeoutMs);
   // Foreign key checks are set per connection and cannot be switched inside a transaction, so
   // each open turns them on before any BEGIN.
   return execPlain("PRAGMA foreign_keys = ON;");
}

void StatsDatabase::close()
{
   if(mDb) {
      // insertStats closes while some of its Statement objects still exist. sqlite3_close_v2
      // allows that and frees the connection when the last one is finalized; sqlite3_close would
      // refuse with SQLITE_BUSY.
      sqlite3_close_v2(mDb);
      mDb = nullptr;
   }
}

bool StatsDatabase::execPlain(const char *sql)
{
   char *message = nullptr;
   if(sqlite3_exec(mDb, sql, nullptr, nullptr, &message) == SQLITE_OK)
      return true;
   // The message belongs to SQLite's allocator, so it is logged first and then released with
   // sqlite3_free, which accepts null.
   logMessageAll("Database error accessing sqlite databse: %s", message ? message : sqlite3_errmsg(mDb));
   sqlite3_free(message);
   return false;
}

bool StatsDatabase::create()
{
   // The write lock is taken before the tables are counted. Otherwise two writers could both find
   // the file empty, and the second would drop the tables the first had just filled.
   if(!execPlain("BEGIN IMMEDIATE;"))
      return false;
   S64 tables = 0;
   {
      // The inner block finalizes the count before the schema runs. queryInt stops at the first
      // row, so the SELECT is still active, and an active SELECT makes DROP TABLE fail as locked.
      Statement count(mDb, "SELECT count(*) FROM sqlite_master;");
      if(!count.queryInt(&tables)) {
         logError(count.failed() ? count.error() : std::string("the table count gave no row"));
         rollback();
         return false;
      }
   }
   // Whatever the file already contains is taken as the schema and left alone; the COMMIT only
   // ends the transaction and gives up the lock.
   if(tables != 0)
      return execPlain("COMMIT;");

   logMessageAll("Creating stats database file %s", mPath.c_str());
   logMessageAll("Building stats database schema");
   for(const std::string &statement : getSchemaStatements()) {
      // SQLite rolls back table creation like any other change, so a failure halfway leaves the
      // file without tables and the next StatsDatabase on it builds the schema afresh.
      if(!execPlain(statement.c_str())) {
         rollback();
         return false;
      }
   }
   return execPlain("COMMIT;");
}

// ---- writing a game -----------------------------------------------------------------------------

S64 StatsDatabase::getServerId(const std::string &name, const std::string &ip, std::string &error)
{
   // Searched from the newest entry back, so a server that plays game after game is found at the
   // first comparison.
   for(auto it = mServerCache.rbegin(); it != mServerCache.rend(); ++it)
      if(it->ip == ip && it->name == name)
         return S64(it->id);

   S64 id = -1;
   {
      Statement query(mDb, "SELECT server_id FROM server AS server WHERE server_name = ? AND ip_address = ? LIMIT 1;");
      query.bind(name).bind(ip);
      if(!query.queryInt(&id)) {
         if(query.failed()) {
            error = query.error();
            return -1;
         }
         // The pair is new. insertStats already holds the write lock, so no other connection can
         // add the same pair between the query and this insert and make it break the unique index.
         Statement insert(mDb, "INSERT INTO server(server_name, ip_address) VALUES(?, ?);");
         id = insert.bind(name).bind(ip).insert();
         if(id < 0) {
            error = insert.error();
            return -1;
         }
      }
   }
   // A full cache is emptied, not trimmed; that costs one query for each server seen again. The
   // entry is added before the game commits, so insertStats has to clear the cache on failure: a
   // rolled-back id would point at a row that does not exist.
   if(mServerCache.size() >= MaxCachedServers)
      mServerCache.clear();
   mServerCache.push_back({U64(id), name, ip});
   return id;
}

// Expects the result letters to be marked already, since it stores them as they are. Rows are
// written parents first, because the foreign keys are checked at each insert.
bool StatsDatabase::insertStats(const GameStats &stats)
{
   if(!open())
      return false;
   // Taking the write lock now makes any wait happen here, under the busy timeout, and not between
   // the server query and the first insert.
   if(!execPlain("BEGIN IMMEDIATE;")) {
      close();
      return false;
   }

   // The first failure ends the game's writing: nothing of it stays (nor a server id of this
   // transaction in the cache). Its own error is logged.
   auto fail = [&](const char *what, const std::string &error) {
      // Every caller passes the text saved when its statement failed, so the calls below cannot
      // replace it. The result is always false, which lets a caller return it directly.
      logError(error);
      rollback();
      mServerCache.clear();
      logMessageAll("Stats of the game on level %s not written to %s (failed at the %s row)", stats.levelName.c_str(),
                    mPath.c_str(), what);
      close();
      return false;
   };

   std::string serverError;
   S64 serverId = getServerId(stats.serverName, stats.serverIP, serverError);
   if(serverId < 0)
      return fail("server", serverError);

   // The columns left out fill themselves: the id by AUTOINCREMENT and insertion_date with the
   // current time in UTC.
   Statement game(mDb, "INSERT INTO stats_game(server_id, game_type, is_official, player_count, duration_seconds, "
                       "level_name, is_team_game, team_count) VALUES(?, ?, ?, ?, ?, ?, ?, ?);");
   S64 gameId = game.bind(serverId)
                   .bind(stats.gameType)
                   .bindBool(stats.isOfficial)
                   .bind(S64(stats.playerCount))
                   .bind(S64(stats.duration))
                   .bind(stats.levelName)
                   .bindBool(stats.isTeamGame)
                   .bind(S64(stats.teamStats.size()))
                   .insert();
   if(gameId < 0)
      return fail("game", game.error());

   for(const TeamStats &team : stats.teamStats) {
      // Prepared anew for each team, because a Statement runs once and cannot be reset.
      Statement teamRow(mDb, "INSERT INTO stats_team(stats_game_id, team_name, team_score, result, color_hex) "
                             "VALUES(?, ?, ?, ?, ?);");
      S64 teamId =
         teamRow.bind(gameId).bind(team.name).bind(S64(team.score)).bindLetter(team.gameResult).bind(team.hexColor).insert();
      if(teamId < 0)
         return fail("team", teamRow.error());

      for(const PlayerStats &player : team.playerStats) {
         // The order of the binds below must follow this column list, not the order in the table:
         // kills come before deaths here, while the table has them the other way round. SQLite
         // would not notice two swapped counters. Team kills, play time and module use have no
         // column and are not stored.
         Statement playerRow(
            mDb, "INSERT INTO stats_player(stats_game_id, stats_team_id, player_name, is_authenticated, is_robot, "
                 "result, points, kill_count, death_count, suicide_count, switched_team_count, asteroid_crashes, "
                 "flag_drops, flag_pickups, flag_returns, flag_scores, teleport_uses) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
         S64 playerId = playerRow.bind(gameId)
                           .bind(teamId)
                           .bind(player.name)
                           .bindBool(player.isAuthenticated)
                           .bindBool(player.isRobot)
                           .bindLetter(player.gameResult)
                           .bind(S64(player.points))
                           .bind(S64(player.kills))
                           .bind(S64(player.deaths))
                           .bind(S64(player.suicides))
                           .bind(S64(player.switchedTeamCount))
                           .bind(S64(player.asteroidCrashes))
                           .bind(S64(player.flagDrops))
                           .bind(S64(player.flagPickups))
                           .bind(S64(player.flagReturns))
                           .bind(S64(player.flagScores))
                           .bind(S64(player.teleportUses))
                           .insert();
         if(playerId < 0)
            return fail("player", playerRow.error());

         for(const WeaponStats &weapon : player.weaponStats) {
            // The record also lists weapons that only hit this player; with no shots of the
            // player's own they get no row.
            if(weapon.shots == 0)
               continue;
            Statement shots(mDb, "INSERT INTO stats_player_shots(stats_player_id, weapon, shots, shots_struck) "
                                 "VALUES(?, ?, ?, ?);");
            // Weapon 1 with 10 shots and 4 hits becomes the row "Bouncer", 10, 4. The unique index
            // allows one row for each player and weapon name, so a repeated weapon would fail the
            // whole game.
            if(shots.bind(playerId)
                  .bind(std::string(getWeaponName(weapon.weapon)))
                  .bind(S64(weapon.shots))
                  .bind(S64(weapon.hits))
                  .insert() < 0)
               return fail("shots", shots.error());
         }
         // Widening to 64 bits keeps a loadout with its top bit set positive: 0x80000000 is stored
         // as 2147483648. Equal loadouts each get a row, as this table's index is not unique.
         for(U32 loadout : player.loadouts) {
            Statement loadoutRow(mDb, "INSERT INTO stats_player_loadout(stats_player_id, loadout) VALUES(?, ?);");
            if(loadoutRow.bind(playerId).bind(S64(loadout)).insert() < 0)
               return fail("loadout", loadoutRow.error());
         }
      }
   }

   // A COMMIT that fails, for example on a busy file, can leave the transaction open, hence the
   // rollback. execPlain has already logged the error, so fail is not used.
   if(!execPlain("COMMIT;")) {
      rollback();
      mServerCache.clear();
      close();
      return false;
   }
   close();
   return true;
}

}  // namespace Orv
