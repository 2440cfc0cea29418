// Shutting down waits for the statistics writers: a game that ended just before the stop is
// written whole.
#include "app/Shutdown.h"
#include "multiplayer/stats/InsertStatsToDatabaseThread.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace Orv;

// A forked child hands over one game with 3000 players and goes straight into the shutdown; the
// parent waits for its end and only then counts the stored player rows, so a lower count shows
// that the exit cut the writing short.
TEST(Shutdown, WaitsForTheStatisticsWriters)
{
   TestSupport::TempDir dir;
   const std::string path = dir.file("stats.db");
   const int players = 3000;

   // The shutdown ends the process that calls it, so it runs in a child and the test program lives
   // on to check the file.
   pid_t child = fork();
   ASSERT_GE(child, 0);
   if(child == 0) {
      GameStats g;
      g.serverName = "Stopping";
      g.gameType = "Bitmatch";
      g.levelName = "Last game";
      g.teamStats.resize(1);
      g.teamStats[0].hexColor = "FFFFFF";
      for(int i = 0; i < players; i++) {
         PlayerStats p;
         p.name = "player " + std::to_string(i);
         p.points = i;
         g.teamStats[0].playerStats.push_back(p);
      }
      g.playerCount = players;
      InsertStatsToDatabaseThread::startWriting(path, g);
      shutdownGame();   // exits
   }
   int status = 0;
   waitpid(child, &status, 0);
   // The exit status has a meaning only after a normal exit; a child killed by a signal stops the
   // test here.
   ASSERT_TRUE(WIFEXITED(status));
   EXPECT_EQ(WEXITSTATUS(status), 0);

   std::string out;
   // Error output is merged in, so a missing sqlite3 or table shows its message in the failed
   // comparison below.
   std::string command = "sqlite3 -batch '" + path + "' 'SELECT count(*) FROM stats_player;' 2>&1";
   if(FILE *p = popen(command.c_str(), "r")) {
      char buffer[256];
      while(fgets(buffer, sizeof(buffer), p))
         out += buffer;
      pclose(p);
   }
   EXPECT_EQ(out, std::to_string(players) + "\n");
}
