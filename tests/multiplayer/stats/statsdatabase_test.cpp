// The local statistics database, written by the real writer into real SQLite files and read back
// with Debian's sqlite3 program: the schema, what each game stores, names stored exactly, one
// transaction per game, links and pipes, two processes at once and a writer killed mid-game.
#include "multiplayer/stats/InsertStatsToDatabaseThread.h"
#include "multiplayer/stats/StatsDatabase.h"
#include "multiplayer/stats/VersionedGameStats.h"
#include "net/Log.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Orv;
using namespace Wexor;
using TestSupport::TempDir;

namespace {

/// Runs the sqlite3 program on the database with one SQL text or dot-command; its output.
std::string sqlite(const std::string &path, const std::string &sql)
{
   std::string tmp = path + ".sql";
   TestSupport::writeFile(tmp, sql + "\n");
   std::string out = TestSupport::commandOutput("sqlite3 -batch -noheader '" + path + "' < '" + tmp + "' 2>&1");
   unlink(tmp.c_str());
   return out;
}

std::vector<std::string> lines(const std::string &text)
{
   std::vector<std::string> result;
   size_t start = 0;
   while(start < text.size()) {
      size_t end = text.find('\n', start);
      if(end == std::string::npos)
         end = text.size();
      result.push_back(text.substr(start, end - start));
      start = end + 1;
   }
   return result;
}

std::string hexOf(const std::string &text)
{
   std::string hex;
   char b[3];
   for(unsigned char c : text) {
      std::snprintf(b, sizeof(b), "%02X", c);
      hex += b;
   }
   return hex;
}

struct LogLines : LogConsumer {
   std::mutex mutex;
   std::vector<std::string> seen;
   void output(const char *text) override
   {
      std::lock_guard<std::mutex> lock(mutex);
      seen.push_back(text);
   }
   bool hasPrefix(const std::string &prefix)
   {
      std::lock_guard<std::mutex> lock(mutex);
      for(const std::string &l : seen)
         if(l.rfind(prefix, 0) == 0)
            return true;
      return false;
   }
};

PlayerStats player(const std::string &name, S32 points)
{
   PlayerStats p;
   p.name = name;
   p.points = points;
   return p;
}

/// A marked two-team game with the given player names (alternating teams).
GameStats game(const std::string &server, const std::vector<std::string> &names)
{
   GameStats g;
   g.serverName = server;
   g.gameType = "Capture the Flag";
   g.levelName = "Level";
   g.duration = 300;
   g.isTeamGame = true;
   g.teamStats.resize(2);
   g.teamStats[0].name = "Blue";
   g.teamStats[0].score = 3;
   g.teamStats[0].hexColor = "0000FF";
   g.teamStats[1].name = "Red";
   g.teamStats[1].score = 1;
   g.teamStats[1].hexColor = "FF0000";
   for(size_t i = 0; i < names.size(); i++)
      g.teamStats[i % 2].playerStats.push_back(player(names[i], S32(i)));
   g.playerCount = S32(names.size());
   VersionedGameStats::markResults(g);
   return g;
}

S64 count(const std::string &path, const std::string &table)
{
   std::string out = sqlite(path, "SELECT count(*) FROM " + table + ";");
   return std::atoll(out.c_str());
}

/// Every game row has all its teams and players: what a half-written game would lack.
void expectEveryGameWhole(const std::string &path)
{
   EXPECT_EQ(sqlite(path, "SELECT count(*) FROM stats_game g WHERE g.player_count != "
                          "(SELECT count(*) FROM stats_player p WHERE p.stats_game_id = g.stats_game_id) "
                          "OR g.team_count != (SELECT count(*) FROM stats_team t WHERE t.stats_game_id = g.stats_game_id);"),
             "0\n");
   EXPECT_EQ(sqlite(path, "PRAGMA integrity_check;"), "ok\n");
   EXPECT_EQ(sqlite(path, "PRAGMA foreign_key_check;"), "");
}

class StatsDatabaseTest : public ::testing::Test {
protected:
   TempDir dir;
   std::string path = dir.file("stats.db");
   LogLines log;
};

}  // namespace

TEST_F(StatsDatabaseTest, ANewFileGetsTheSchemaOfFortyOneStatements)
{
   StatsDatabase db(path);
   ASSERT_TRUE(db.insertStats(game("S", {"a"})));

   const std::vector<std::string> &schema = StatsDatabase::getSchemaStatements();
   ASSERT_EQ(schema.size(), 41u);
   std::vector<std::string> expected;
   for(const std::string &statement : schema) {
      size_t start = statement.find_first_not_of(' ');
      std::string s = statement.substr(start);
      // SQLite keeps each statement's text, but spells its "CREATE TABLE name" head with single blanks.
      s = std::regex_replace(s, std::regex("^CREATE +TABLE +"), "CREATE TABLE ");
      if(s.rfind("CREATE", 0) == 0)
         expected.push_back(s);
      if(s.rfind("CREATE TABLE server", 0) == 0)
         expected.push_back("CREATE TABLE sqlite_sequence(name,seq);");   // SQLite's own, for AUTOINCREMENT
   }
   EXPECT_EQ(lines(sqlite(path, ".schema")), expected);
   EXPECT_EQ(sqlite(path, "SELECT version FROM schema;"), "1\n");
   EXPECT_TRUE(log.hasPrefix("Creating stats database file " + path));
   EXPECT_TRUE(log.hasPrefix("Building stats database schema"));
   EXPECT_EQ(count(path, "stats_level"), 0);
   EXPECT_EQ(count(path, "player_achievements"), 0);
}

TEST_F(StatsDatabaseTest, AGameIsStoredWithItsTeamsPlayersShotsAndLoadouts)
{
   const std::vector<std::string> names = {
      "O'Brien", "back\\slash", "Robert'); DROP TABLE stats_game;--", "d\"q%s%n", "", "\xC3\xA9t\xC3\xA9"};
   GameStats g = game("Server's \\ name", names);
   g.gameType = "Zone'Control";
   g.levelName = "It's \\ here";
   PlayerStats &shooter = g.teamStats[0].playerStats[0];
   shooter.kills = 4;
   shooter.deaths = 5;
   shooter.suicides = 6;
   shooter.switchedTeamCount = 7;
   shooter.asteroidCrashes = 8;
   shooter.flagDrops = 9;
   shooter.flagPickups = 10;
   shooter.flagReturns = 11;
   shooter.flagScores = 12;
   shooter.teleportUses = 13;
   shooter.isAuthenticated = true;
   shooter.weaponStats = {{0, 30, 12, 0}, {4, 0, 3, 2}, {9, 1, 1, 0}};   // 4: hits but no shots
   shooter.loadouts = {0x30001, 0x40002};
   g.teamStats[1].playerStats[0].isRobot = true;

   StatsDatabase db(path);
   ASSERT_TRUE(db.insertStats(g));

   std::string stored = sqlite(path, "SELECT hex(player_name) FROM stats_player ORDER BY stats_player_id;");
   std::string expected;
   for(const TeamStats &t : g.teamStats)
      for(const PlayerStats &p : t.playerStats)
         expected += hexOf(p.name) + "\n";
   EXPECT_EQ(stored, expected);
   EXPECT_EQ(sqlite(path, "SELECT hex(server_name), ip_address FROM server;"), hexOf("Server's \\ name") + "|\n");
   EXPECT_EQ(sqlite(path, "SELECT hex(game_type), hex(level_name), is_official, player_count, duration_seconds, "
                          "is_team_game, team_count FROM stats_game;"),
             hexOf("Zone'Control") + "|" + hexOf("It's \\ here") + "|0|6|300|1|2\n");
   EXPECT_EQ(sqlite(path, "SELECT team_name, team_score, result, color_hex FROM stats_team ORDER BY stats_team_id;"),
             "Blue|3|W|0000FF\nRed|1|L|FF0000\n");
   EXPECT_EQ(sqlite(path, "SELECT is_authenticated, is_robot, p.result, points, kill_count, death_count, suicide_count, "
                          "switched_team_count, asteroid_crashes, flag_drops, flag_pickups, flag_returns, flag_scores, "
                          "teleport_uses, t.team_name FROM stats_player p JOIN stats_team t USING(stats_team_id) "
                          "WHERE p.stats_player_id IN (1, 4);"),
             "1|0|W|0|4|5|6|7|8|9|10|11|12|13|Blue\n0|1|L|1|0|0|0|0|0|0|0|0|0|0|Red\n");
   EXPECT_EQ(sqlite(path, "SELECT stats_player_id, weapon, shots, shots_struck FROM stats_player_shots;"),
             "1|Phaser|30|12\n1|INVALID WEAPON!|1|1\n");
   EXPECT_EQ(sqlite(path, "SELECT stats_player_id, loadout FROM stats_player_loadout;"),
             "1|196609\n1|262146\n");
   expectEveryGameWhole(path);
}

TEST_F(StatsDatabaseTest, TheSameServerKeepsOneRow)
{
   StatsDatabase(path).insertStats(game("Alpha", {"a"}));
   StatsDatabase(path).insertStats(game("Alpha", {"b"}));
   StatsDatabase(path).insertStats(game("Beta", {"c"}));
   StatsDatabase db(path);
   db.insertStats(game("Alpha", {"d"}));
   db.insertStats(game("Alpha", {"e"}));   // from the writer's cache

   EXPECT_EQ(sqlite(path, "SELECT server_id, server_name FROM server ORDER BY server_id;"), "1|Alpha\n2|Beta\n");
   EXPECT_EQ(sqlite(path, "SELECT server_id FROM stats_game ORDER BY stats_game_id;"), "1\n1\n2\n1\n1\n");
   expectEveryGameWhole(path);
}

TEST_F(StatsDatabaseTest, AFailingInsertLeavesNothingOfItsGame)
{
   StatsDatabase db(path);
   ASSERT_TRUE(db.insertStats(game("S", {"first"})));
   // A trigger makes the third player of the next game fail.
   sqlite(path, "CREATE TRIGGER refuse BEFORE INSERT ON stats_player WHEN NEW.player_name = 'boom' "
                "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
   EXPECT_FALSE(db.insertStats(game("Other server", {"a", "b", "boom", "c"})));

   EXPECT_TRUE(log.hasPrefix("Database error accessing sqlite databse: refused by the test"));
   EXPECT_EQ(count(path, "stats_game"), 1);
   EXPECT_EQ(count(path, "stats_team"), 2);
   EXPECT_EQ(count(path, "stats_player"), 1);
   EXPECT_EQ(count(path, "server"), 1);
   expectEveryGameWhole(path);

   // The writer goes on with the next game.
   EXPECT_TRUE(db.insertStats(game("S", {"after"})));
   EXPECT_EQ(count(path, "stats_game"), 2);
}

// A game that cannot be written logs the error that stopped it, at every attempt: never the
// empty message a later call leaves ("not an error"), nor a rollback of a transaction the error
// already ended ("cannot rollback").
TEST_F(StatsDatabaseTest, EachFailedGameLogsTheErrorThatStoppedIt)
{
   struct Case {
      const char *name;
      const char *sql;
      const char *error;
   } cases[] = {
      {"the server row", "CREATE TRIGGER t BEFORE INSERT ON server BEGIN SELECT RAISE(ABORT, 'no server row'); END;",
       "no server row"},
      {"a trigger that ends the transaction",
       "CREATE TRIGGER t BEFORE INSERT ON stats_game BEGIN SELECT RAISE(ROLLBACK, 'no game row'); END;", "no game row"},
      {"a missing table", "DROP TABLE stats_team;", "no such table: stats_team"},
      {"the player row", "CREATE TRIGGER t BEFORE INSERT ON stats_player BEGIN SELECT RAISE(FAIL, 'no player'); END;",
       "no player"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      TempDir where;
      const std::string file = where.file("stats.db");
      StatsDatabase db(file);
      sqlite(file, c.sql);
      LogLines caseLog;
      for(int attempt = 0; attempt < 3; attempt++)
         EXPECT_FALSE(db.insertStats(game("Server " + std::to_string(attempt % 2), {"a", "b"})));
      int errors = 0;
      for(const std::string &line : caseLog.seen) {
         errors += line.rfind(std::string("Database error accessing sqlite databse: ") + c.error, 0) == 0;
         EXPECT_EQ(line.find("not an error"), std::string::npos) << line;
         EXPECT_EQ(line.find("cannot rollback"), std::string::npos) << line;
      }
      EXPECT_EQ(errors, 3);
      EXPECT_EQ(count(file, "stats_game"), 0);
   }
}

// A game that failed after its server's row leaves no row behind, and the next game of that
// server writes the server again (no id of a row that was rolled back is kept).
TEST_F(StatsDatabaseTest, AfterAFailedGameTheNextOfItsServerIsWritten)
{
   StatsDatabase db(path);
   sqlite(path, "CREATE TRIGGER t BEFORE INSERT ON stats_team BEGIN SELECT RAISE(ABORT, 'no team'); END;");
   EXPECT_FALSE(db.insertStats(game("S", {"first"})));
   EXPECT_EQ(count(path, "server"), 0);
   sqlite(path, "DROP TRIGGER t;");
   EXPECT_TRUE(db.insertStats(game("S", {"second"})));
   EXPECT_EQ(count(path, "server"), 1);
   EXPECT_EQ(count(path, "stats_game"), 1);
   expectEveryGameWhole(path);
}

TEST_F(StatsDatabaseTest, PathsAreUsedWholeAndOnlyRegularFilesAreOpened)
{
   // Longer than the 63 characters a fixed buffer held.
   std::string deep = dir.file(std::string(70, 'd'));
   ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
   std::string longPath = deep + "/stats.db";
   EXPECT_TRUE(StatsDatabase(longPath).insertStats(game("S", {"a"})));
   EXPECT_EQ(count(longPath, "stats_game"), 1);

   struct Case {
      const char *label;
      std::string path;
   } cases[] = {
      {"a pipe", dir.file("pipe.db")},
      {"a link to a database", dir.file("link.db")},
      {"a folder", dir.file("folder.db")},
      {"inside a missing folder", dir.file("missing/stats.db")},
   };
   ASSERT_EQ(mkfifo(cases[0].path.c_str(), 0600), 0);
   ASSERT_EQ(symlink(longPath.c_str(), cases[1].path.c_str()), 0);
   ASSERT_EQ(mkdir(cases[2].path.c_str(), 0700), 0);
   for(const Case &c : cases) {
      SCOPED_TRACE(c.label);
      log.seen.clear();
      EXPECT_FALSE(StatsDatabase(c.path).insertStats(game("S", {"b"})));
      EXPECT_TRUE(log.hasPrefix("ERROR: Can't open stats database " + c.path + ": "));
   }
   EXPECT_EQ(count(longPath, "stats_game"), 1);   // nothing reached the file behind the link
}

TEST_F(StatsDatabaseTest, WriterThreadsWorkOnCopiesAndAreJoined)
{
   {
      GameStats g = game("Threaded", {"x", "y", "z"});
      for(TeamStats &t : g.teamStats)
         for(PlayerStats &p : t.playerStats)
            p.gameResult = 0;   // the writer marks its copy
      for(int i = 0; i < 8; i++)
         EXPECT_TRUE(InsertStatsToDatabaseThread::startWriting(path, g));
      g.teamStats.clear();   // the caller's record is its own
   }
   InsertStatsToDatabaseThread::joinAll();
   EXPECT_EQ(InsertStatsToDatabaseThread::getWriterCount(), 0u);
   EXPECT_EQ(count(path, "stats_game"), 8);
   EXPECT_EQ(sqlite(path, "SELECT DISTINCT result FROM stats_player ORDER BY result;"), "L\nW\n");
   expectEveryGameWhole(path);
}

namespace {

/// A child process writing games in a loop, each through its own writer.
pid_t startWriterProcess(const std::string &path, int games, const std::string &server)
{
   pid_t pid = fork();
   if(pid == 0) {
      std::vector<std::string> names;
      for(int i = 0; i < 40; i++)
         names.push_back(server + " player " + std::to_string(i));
      bool ok = true;
      for(int i = 0; games < 0 || i < games; i++)
         ok = StatsDatabase(path).insertStats(game(server, names)) && ok;
      _exit(ok ? 0 : 1);
   }
   return pid;
}

int waitExit(pid_t pid)
{
   int status = 0;
   waitpid(pid, &status, 0);
   return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(StatsDatabaseTest, TwoProcessesWritingAtOnceLoseNoGame)
{
   // Both start on a file that does not exist yet: both may try to build the schema.
   pid_t a = startWriterProcess(path, 25, "Server A");
   pid_t b = startWriterProcess(path, 25, "Server B");
   ASSERT_GT(a, 0);
   ASSERT_GT(b, 0);
   EXPECT_EQ(waitExit(a), 0);
   EXPECT_EQ(waitExit(b), 0);

   EXPECT_EQ(count(path, "stats_game"), 50);
   EXPECT_EQ(count(path, "stats_player"), 50 * 40);
   EXPECT_EQ(sqlite(path, "SELECT server_name, count(*) FROM stats_game JOIN server USING(server_id) "
                          "GROUP BY server_name ORDER BY server_name;"),
             "Server A|25\nServer B|25\n");
   EXPECT_EQ(sqlite(path, "SELECT count(*) FROM sqlite_master WHERE name = 'schema';"), "1\n");
   expectEveryGameWhole(path);
}

TEST_F(StatsDatabaseTest, AKilledWriterLeavesNoHalfWrittenGame)
{
   pid_t writer = startWriterProcess(path, -1, "Killed");
   ASSERT_GT(writer, 0);
   // Let it write a few games, then kill it wherever it is.
   for(int i = 0; i < 3000 && count(path, "stats_game") < 5; i++)
      usleep(10000);
   usleep(3000);
   kill(writer, SIGKILL);
   int status = 0;
   waitpid(writer, &status, 0);
   EXPECT_TRUE(WIFSIGNALED(status));

   S64 games = count(path, "stats_game");
   EXPECT_GE(games, 5);
   expectEveryGameWhole(path);   // reading rolls back a hot journal first
   EXPECT_EQ(count(path, "stats_player"), games * 40);

   // The next writer carries on.
   EXPECT_TRUE(StatsDatabase(path).insertStats(game("After", {"a"})));
   EXPECT_EQ(count(path, "stats_game"), games + 1);
}
