// The worker that writes one finished game into the local statistics database. It works on its
// own copy of the record and of the database path, so the game thread shares nothing with it and
// never waits for it while the game runs.
//
// Writers are started with startWriting and kept in a process-wide list: finished ones are
// deleted when the next one starts, and joinAll, called at shutdown, waits for the rest, so a game
// that ended just before the program was told to stop is still written.
#pragma once

#include "multiplayer/stats/GameStats.h"
#include "net/Thread.h"
#include "net/Types.h"

#include <string>

namespace Orv {

class InsertStatsToDatabaseThread : public Wexor::Thread {
public:
   InsertStatsToDatabaseThread(const std::string &databasePath, const GameStats &stats);
   ~InsertStatsToDatabaseThread() override;

   /// Marks the results of the copy and writes it; returns 1 when the game was written.
   Wexor::U32 run() override;

   /// Starts a writer for a copy of the record; false when no thread could be started (the game
   /// is then written on the calling thread, so that it is not lost).
   static bool startWriting(const std::string &databasePath, const GameStats &stats);
   /// Waits for every writer started so far and deletes them.
   static void joinAll();
   /// Writers started and not yet deleted.
   static Wexor::U32 getWriterCount();

private:
   std::string mDatabasePath;
   GameStats mStats;
};

}  // namespace Orv
