// End to end on 127.0.0.1 with the stand-in master: a dedicated server (its own process, LogStats
// on) started with -master, and two plaxor-probe clients that talk to the master as well as to the
// server. The master sees the server register, one level-info report per level file (its MD5 as
// md5sum prints it) no sooner than the report's delay after the start, and status reports only on
// change; the probes get the message of the day and a server list naming the server, and a lobby
// line of one reaches the other; every finished game reaches the master as a valid statistics
// record, and the server's stats.db holds the same games, teams, players and results.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

bool has(const std::string &text, const std::string &line)
{
   return text.find(line + "\n") != std::string::npos;
}

/// Debian's sqlite3 on the database with one SQL text; its rows, one a line, fields split by '|'.
std::string sqlite(const std::string &database, const std::string &sql)
{
   std::string script = database + ".sql";
   writeFile(script, sql + "\n");
   std::string out = commandOutput("sqlite3 -batch -noheader '" + database + "' < '" + script + "' 2>&1");
   unlink(script.c_str());
   return out;
}

/// The lines of the output that contain every one of the texts.
std::vector<std::string> linesWith(const std::string &out, const std::vector<std::string> &texts)
{
   std::vector<std::string> lines;
   size_t start = 0;
   while(start < out.size()) {
      size_t end = out.find('\n', start);
      if(end == std::string::npos)
         end = out.size();
      std::string line = out.substr(start, end - start);
      if(std::all_of(texts.begin(), texts.end(),
                     [&](const std::string &t) { return line.find(t) != std::string::npos; }))
         lines.push_back(line);
      start = end + 1;
   }
   return lines;
}

/// The stand-in's lines of one call.
std::vector<std::string> callLines(const std::string &out, const std::string &call)
{
   return linesWith(out, {"\"call\":\"" + call + "\""});
}

std::string field(const std::string &line, const std::string &key)
{
   std::smatch m;
   if(std::regex_search(line, m, std::regex("\"" + key + "\":(\"[^\"]*\"|-?[0-9]+|true|false)")))
      return m[1];
   return "";
}

struct PlayerRow {
   std::string name;
   int points = 0, kills = 0, deaths = 0;
};
struct TeamRow {
   std::string name, hexColor;
   int score = 0;
   std::vector<PlayerRow> players;
};

/// The teams of a statistics line as the stand-in decoded them.
std::vector<TeamRow> teamsOf(const std::string &line)
{
   std::vector<TeamRow> teams;
   std::regex team(
      "\\{\"name\":\"([^\"]*)\",\"score\":(-?[0-9]+),\"hexColor\":\"([0-9A-F]{6})\",\"players\":\\[([^\\]]*)\\]");
   std::regex player("\\{\"name\":\"([^\"]*)\",\"points\":(-?[0-9]+),\"kills\":([0-9]+),\"deaths\":([0-9]+)");
   for(std::sregex_iterator t(line.begin(), line.end(), team), end; t != end; ++t) {
      TeamRow row{(*t)[1], (*t)[3], std::stoi((*t)[2]), {}};
      std::string players = (*t)[4];
      for(std::sregex_iterator p(players.begin(), players.end(), player); p != end; ++p)
         row.players.push_back({(*p)[1], std::stoi((*p)[2]), std::stoi((*p)[3]), std::stoi((*p)[4])});
      teams.push_back(row);
   }
   return teams;
}

/// The result letters of a team game from its scores: ties of the best score "T", else the
/// best "W" and the rest "L"; a lone team "X".
std::vector<std::string> expectedResults(const std::vector<TeamRow> &teams)
{
   std::vector<int> scores;
   for(const TeamRow &t : teams)
      scores.push_back(t.score);
   std::vector<int> sorted = scores;
   std::sort(sorted.rbegin(), sorted.rend());
   std::vector<std::string> results;
   for(int score : scores) {
      if(teams.size() == 1)
         results.push_back("X");
      else if(sorted[0] == sorted[1])
         results.push_back(score == sorted[0] ? "T" : "L");
      else
         results.push_back(score == sorted[0] ? "W" : "L");
   }
   return results;
}

}  // namespace

TEST(MasterEndToEnd, ServerAndProbesThroughTheStandInMaster)
{
   using Clock = std::chrono::steady_clock;
   TempDir dir;
   mkdir(dir.file("levels").c_str(), 0755);
   // 6-second games; the red spawn in the blue one's line of fire.
   writeFile(dir.file("levels/a.level"),
             "GameType 0.1 8\nLevelName Shooting Range\nLevelCredits Tester\n"
             "Team Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 1.2 0\n");
   writeFile(dir.file("levels/b.level"),
             "GameType 0.1 8\nLevelName Second\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
             "Spawn 0 0 0\nSpawn 1 3 3\n");
   writeFile(dir.file("plaxor.ini"), "[Settings]\nVersion=4537\n[Host]\nLogStats=Yes\n");

   Child master(builtProgram("tools/masterstub/plaxor-masterstub"),
                {"IP:127.0.0.1:0", "-seconds", "120", "-motd", "Fly safe, test pilots"}, dir.path());
   const std::string masterAddress = waitForMatch(master, "\"address\":\"(IP:127\\.0\\.0\\.1:[0-9]+)\"");
   ASSERT_FALSE(masterAddress.empty()) << master.currentOut();

   const Clock::time_point start = Clock::now();
   Child server(plaxorExecutable(),
                {"-dedicated", "-rootdatadir", dir.path(), "-hostaddr", "IP:127.0.0.1:0", "-master", masterAddress},
                dir.path());
   const std::string address = waitForMatch(server, "Server listening on (IP:127\\.0\\.0\\.1:[0-9]+)");
   ASSERT_FALSE(address.empty()) << server.currentOut();

   // The server registers with the master.
   ASSERT_TRUE(master.waitUntil([&] {
      return master.currentOut().find("{\"event\":\"connected\",\"from\":\"" + address + "\",\"isServer\":true}") !=
         std::string::npos;
   })) << master.currentOut();

   // Ann asks for the server list first; Bob, once Ann is in the lobby chat, says his line there.
   const std::string probe = builtProgram("tools/probe/plaxor-probe");
   Child ann(probe, {address, "--name", "Ann", "--fire", "--master", masterAddress, "--seconds", "60"}, dir.path());
   ASSERT_TRUE(ann.waitUntil([&] { return has(ann.currentOut(), "servers " + address); })) << ann.currentOut();
   Child bob(probe,
             {address, "--name", "Bob", "--fire", "--master", masterAddress, "--lobby-say", "Hello from the lobby",
              "--seconds", "60"},
             dir.path());
   EXPECT_TRUE(ann.waitUntil([&] { return has(ann.currentOut(), "lobby Bob: Hello from the lobby"); }))
      << ann.currentOut();

   // Both levels reported, then (20 s after the start) a status; the first level again after the
   // second one's game.
   for(const char *level : {"a", "b"}) {
      std::string hash =
         commandOutput("md5sum '" + dir.file(std::string("levels/") + level + ".level") + "'").substr(0, 32);
      SCOPED_TRACE(level);
      EXPECT_TRUE(master.waitUntil(
         [&] { return master.currentOut().find("\"hash\":\"" + hash + "\"") != std::string::npos; }, 90))
         << master.currentOut();
      if(level[0] == 'a') {
         // The report waits its delay after the level began, which was after the start.
         EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 5000);
      }
   }
   EXPECT_TRUE(master.waitUntil([&] { return !callLines(master.currentOut(), "s2mUpdateServerStatus").empty(); }, 90))
      << master.currentOut();
   EXPECT_TRUE(ann.waitUntil(
      [&] {
         std::string text = ann.currentOut();
         size_t second = text.find("level Second (Vexmatch)");
         return second != std::string::npos &&
            text.find("level Shooting Range (Vexmatch)", second) != std::string::npos;
      },
      90))
      << ann.currentOut();
   const double elapsedSeconds = std::chrono::duration<double>(Clock::now() - start).count();

   server.signal(SIGTERM);
   ChildResult serverResult = server.wait();
   EXPECT_EQ(serverResult.exitCode, 0) << serverResult.out;
   ChildResult annResult = ann.wait();
   ChildResult bobResult = bob.wait();
   master.signal(SIGTERM);
   ChildResult masterResult = master.wait();
   const std::string &stub = masterResult.out;

   // The probes: the message of the day, the list naming the server, the lobby line.
   for(const ChildResult *r : {&annResult, &bobResult}) {
      SCOPED_TRACE(r->out);
      EXPECT_TRUE(has(r->out, "master connected"));
      EXPECT_TRUE(has(r->out, "motd Fly safe, test pilots"));
      EXPECT_TRUE(has(r->out, "servers " + address));
      EXPECT_TRUE(has(r->out, "game over"));
   }
   EXPECT_TRUE(has(annResult.out, "lobby Bob: Hello from the lobby"));

   // The server registered once, with its level; each level file reported once, by its MD5.
   std::vector<std::string> registrations = linesWith(stub, {"{\"event\":\"connect\",", "\"isServer\":true"});
   ASSERT_EQ(registrations.size(), 1u) << stub;
   EXPECT_EQ(field(registrations[0], "levelName"), "\"Shooting Range\"");
   EXPECT_EQ(field(registrations[0], "gameType"), "\"Vexmatch\"");

   std::vector<std::string> reports = callLines(stub, "s2mSendLevelInfo");
   std::map<std::string, std::string> reportByHash;
   for(const std::string &line : reports) {
      std::string hash = field(line, "hash");
      EXPECT_EQ(reportByHash.count(hash), 0u) << "reported twice: " << line;
      reportByHash[hash] = line;
   }
   EXPECT_EQ(reports.size(), 2u) << stub;
   std::string hashA = "\"" + commandOutput("md5sum '" + dir.file("levels/a.level") + "'").substr(0, 32) + "\"";
   ASSERT_EQ(reportByHash.count(hashA), 1u) << stub;
   EXPECT_EQ(field(reportByHash[hashA], "levelName"), "\"Shooting Range\"");
   EXPECT_EQ(field(reportByHash[hashA], "creator"), "\"Tester\"");
   EXPECT_EQ(field(reportByHash[hashA], "gameType"), "\"Vexmatch\"");
   EXPECT_EQ(field(reportByHash[hashA], "teamCount"), "2");
   EXPECT_EQ(field(reportByHash[hashA], "winningScore"), "8");
   EXPECT_EQ(field(reportByHash[hashA], "gameLength"), "6");

   // Status reports: at most one per 20 s, each different from the one before.
   std::vector<std::string> statuses = callLines(stub, "s2mUpdateServerStatus");
   EXPECT_GE(statuses.size(), 1u);
   EXPECT_LE(double(statuses.size()), 1 + elapsedSeconds / 20) << stub;
   for(size_t i = 1; i < statuses.size(); i++) {
      auto body = [](const std::string &line) { return line.substr(line.find("\"levelName\"")); };
      EXPECT_NE(body(statuses[i]), body(statuses[i - 1])) << stub;
   }
   if(!statuses.empty()) {
      EXPECT_EQ(field(statuses[0], "players"), "2") << statuses[0];
   }

   // Every finished game: a valid record at the master and the same game in stats.db.
   std::vector<std::string> records = callLines(stub, "s2mSendStatistics");
   ASSERT_GE(records.size(), 2u) << stub;  // the first level's game and the second's
   const std::string database = dir.file("stats.db");
   ASSERT_EQ(sqlite(database, "SELECT count(*) FROM stats_game;"), std::to_string(records.size()) + "\n")
      << sqlite(database, ".tables");
   EXPECT_EQ(sqlite(database, "SELECT count(*), server_name FROM server;"), "1|Plaxor host\n");
   EXPECT_EQ(sqlite(database, "PRAGMA foreign_key_check;"), "");
   EXPECT_EQ(sqlite(database, "PRAGMA integrity_check;"), "ok\n");

   std::string games = sqlite(database, "SELECT stats_game_id FROM stats_game ORDER BY stats_game_id;");
   std::vector<std::string> gameIds = linesWith(games, {});
   ASSERT_EQ(gameIds.size(), records.size());
   const char *levels[] = {"Shooting Range", "Second"};
   for(size_t g = 0; g < records.size(); g++) {
      const std::string &record = records[g];
      const std::string id = gameIds[g];
      SCOPED_TRACE(record);
      EXPECT_EQ(field(record, "valid"), "true");
      EXPECT_EQ(field(record, "levelName"), "\"" + std::string(levels[g % 2]) + "\"");
      EXPECT_EQ(field(record, "isTeamGame"), "true");
      std::vector<TeamRow> teams = teamsOf(record);
      ASSERT_EQ(teams.size(), 2u);
      std::vector<std::string> results = expectedResults(teams);

      EXPECT_EQ(sqlite(database,
                       "SELECT game_type, level_name, player_count, is_team_game, team_count, "
                       "duration_seconds FROM stats_game WHERE stats_game_id = " +
                          id + ";"),
                "Vexmatch|" + std::string(levels[g % 2]) + "|2|1|2|" + field(record, "duration") + "\n");
      std::string expectedTeams, expectedPlayers;
      std::set<std::string> names;
      for(size_t t = 0; t < teams.size(); t++) {
         expectedTeams +=
            teams[t].name + "|" + teams[t].hexColor + "|" + std::to_string(teams[t].score) + "|" + results[t] + "\n";
         for(const PlayerRow &p : teams[t].players) {
            expectedPlayers += p.name + "|" + teams[t].name + "|" + std::to_string(p.points) + "|" +
               std::to_string(p.kills) + "|" + std::to_string(p.deaths) + "|" + results[t] + "|0\n";
            names.insert(p.name);
         }
      }
      EXPECT_EQ(names, (std::set<std::string>{"Ann", "Bob"}));
      EXPECT_EQ(sqlite(database,
                       "SELECT team_name, color_hex, team_score, result FROM stats_team WHERE "
                       "stats_game_id = " +
                          id + " ORDER BY stats_team_id;"),
                expectedTeams);
      EXPECT_EQ(sqlite(database,
                       "SELECT p.player_name, t.team_name, p.points, p.kill_count, p.death_count, "
                       "p.result, p.is_robot FROM stats_player p JOIN stats_team t ON "
                       "p.stats_team_id = t.stats_team_id WHERE p.stats_game_id = " +
                          id + " ORDER BY p.stats_player_id;"),
                expectedPlayers);
   }
   // The first game had its kill: the shooter's team scored.
   std::vector<TeamRow> first = teamsOf(records[0]);
   ASSERT_EQ(first.size(), 2u);
   EXPECT_GT(first[0].score + first[1].score, 0) << records[0];
}
