/*
 * Writes finished games to the statistics database on worker threads. startWriting copies the
 * record into a new writer, deletes the writers that are done and lists the new one in gWriters,
 * which gWritersMutex guards. run then marks the results and inserts the game through its own
 * StatsDatabase, and joinAll takes over the list and waits for each writer in it.
 */
#include "multiplayer/stats/InsertStatsToDatabaseThread.h"

#include "multiplayer/stats/StatsDatabase.h"
#include "multiplayer/stats/VersionedGameStats.h"
#include "net/Log.h"

#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace Orv {

using namespace Wexor;

namespace {

std::mutex gWritersMutex;
std::vector<std::unique_ptr<InsertStatsToDatabaseThread>> gWriters;

}  // namespace

InsertStatsToDatabaseThread::InsertStatsToDatabaseThread(const std::string &databasePath, const GameStats &stats)
   : mDatabasePath(databasePath), mStats(stats)
{
}

InsertStatsToDatabaseThread::~InsertStatsToDatabaseThread()
{
   join();   // run uses the members below
}

U32 InsertStatsToDatabaseThread::run()
{
   // An exception that left a thread's function would end the whole program, so it is logged here
   // and the game counts as not written.
   try {
      VersionedGameStats::markResults(mStats);
      StatsDatabase database(mDatabasePath);
      return database.insertStats(mStats) ? 1 : 0;
   } catch(const std::exception &e) {
      logMessageAll("Failure writing stats to database: %s", e.what());
   }
   return 0;
}

bool InsertStatsToDatabaseThread::startWriting(const std::string &databasePath, const GameStats &stats)
{
   std::unique_ptr<InsertStatsToDatabaseThread> writer(new InsertStatsToDatabaseThread(databasePath, stats));
   std::lock_guard<std::mutex> lock(gWritersMutex);
   // Erasing moves the next writer to position i, so i advances only past a writer that stays.
   for(size_t i = 0; i < gWriters.size();) {
      if(gWriters[i]->isDone())
         gWriters.erase(gWriters.begin() + long(i));
      else
         i++;
   }
   if(!writer->start()) {
      logMessageAll("Failure writing stats to database: %s", "no worker thread could be started");
      writer->run();
      return false;
   }
   gWriters.push_back(std::move(writer));
   return true;
}

void InsertStatsToDatabaseThread::joinAll()
{
   // Swapping the list out lets the joins run without the lock.
   std::vector<std::unique_ptr<InsertStatsToDatabaseThread>> writers;
   {
      std::lock_guard<std::mutex> lock(gWritersMutex);
      writers.swap(gWriters);
   }
   for(auto &writer : writers)
      writer->join();
}

U32 InsertStatsToDatabaseThread::getWriterCount()
{
   std::lock_guard<std::mutex> lock(gWritersMutex);
   return U32(gWriters.size());
}

}  // namespace Orv
