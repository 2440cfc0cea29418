// The local statistics database: an SQLite 3 file holding every game a server finished, with its
// server, teams, players, shots per weapon and loadouts. One writer is made per game written; it
// runs on the statistics worker thread (InsertStatsToDatabaseThread).
//
// Every statement binds its values (nothing from a name is ever part of the SQL text), so names
// are stored exactly as given. A game's rows are written in one transaction: the first statement
// that fails rolls the whole game back and is logged. A new file gets its schema inside a
// transaction too, and the schema is built only when the file holds no table yet, so two
// processes that create the file at once cannot drop each other's rows. Connections wait up to
// BusyTimeoutMs for another writer's lock. The path is used whole, and a link is refused.
#pragma once

#include "multiplayer/stats/GameStats.h"
#include "net/Types.h"

#include <string>
#include <vector>

struct sqlite3;

namespace Orv {

class StatsDatabase {
public:
   enum {
      BusyTimeoutMs = 30000,
      MaxCachedServers = 20,   ///< the cache is emptied before it would hold more
   };

   /// Stores the path; creates the database with its schema when the file holds no table yet.
   explicit StatsDatabase(const std::string &path);
   ~StatsDatabase();
   StatsDatabase(const StatsDatabase &) = delete;
   StatsDatabase &operator=(const StatsDatabase &) = delete;

   /// Writes one game (results already marked) in one transaction; false when nothing was
   /// written (the reason is logged).
   bool insertStats(const GameStats &stats);

   const std::string &getPath() const { return mPath; }

   /// The schema statements, in order.
   static const std::vector<std::string> &getSchemaStatements();
   /// The name stored for a weapon index: "Phaser" ... "Spy Bug", else "INVALID WEAPON!".
   static const char *getWeaponName(Wexor::U32 weapon);
   /// The path of the database file for a statistics base name: the name followed by ".db".
   static std::string getDatabasePath(const std::string &statisticsBaseName);

private:
   struct ServerEntry {
      Wexor::U64 id = 0;
      std::string name;
      std::string ip;
   };
   class Statement;

   bool open();
   void close();
   /// Builds the schema when the database holds no table, inside one transaction.
   bool create();
   bool execPlain(const char *sql);
   /// The server's row id: from the cache, a query, or a new row; -1 on failure, with the error.
   Wexor::S64 getServerId(const std::string &name, const std::string &ip, std::string &error);
   /// Logs a failed statement's error.
   void logError(const std::string &error);
   /// Rolls back the transaction when one is still open.
   void rollback();

   std::string mPath;
   sqlite3 *mDb = nullptr;
   std::vector<ServerEntry> mServerCache;
};

}  // namespace Orv
