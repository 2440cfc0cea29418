// A newcomer hosts a game against robots from the client's own menus: HOST GAME, START HOSTING
// on a bundled level (Bastions, its four robots, the play time cut short), flies and fires, looks
// at the scoreboard. The server inside the client records the game at its end in its statistics
// database (LogStats): the player's shots, the robots' kills and deaths, every player. What the
// scoreboard showed is checked against that record, name by name.
#include "support/PlayerSession.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <iostream>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

/// The rows of a query on the database (each row's columns joined by '|'); empty when it cannot
/// be read (not written yet).
std::vector<std::string> query(const std::string &path, const std::string &sql)
{
   std::vector<std::string> rows;
   sqlite3 *db = nullptr;
   if(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt *statement = nullptr;
      if(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
         while(sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for(int i = 0; i < sqlite3_column_count(statement); i++) {
               const unsigned char *text = sqlite3_column_text(statement, i);
               row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char *>(text) : "NULL");
            }
            rows.push_back(row);
         }
         sqlite3_finalize(statement);
      }
   }
   sqlite3_close(db);
   return rows;
}

}  // namespace

TEST(HostingRobots, ShotsScoresAndEveryPlayerOnTheScoreboard)
{
   PlayerSession player;
   if(!player.canRun())
      GTEST_SKIP() << player.problem();
   // A master that answers (one that does not says so in a box after a while, over the game).
   MasterStandIn master(player.folder().path());
   ASSERT_FALSE(master.address().empty()) << master.output();

   // Bastions as shipped but for its play time: 45 seconds instead of ten minutes.
   mkdir(player.file("levels").c_str(), 0755);
   std::string level = readFile(std::string(PLAXOR_SOURCE_DIR) + "/data/levels/bastions.level");
   const size_t time = level.find("\nGameType 10 ");
   ASSERT_NE(time, std::string::npos);
   level.replace(time, 13, "\nGameType 0.75 ");
   writeFile(player.file("levels/bastions.level"), level);
   player.writeKnownPlayerSettings("Tester", "[Host]\nLogStats=Yes\n");
   // The hosted game on a free loopback port, not the default 28000 (other tests hold that one).
   ASSERT_TRUE(
      player.start({"-master", master.address(), "-leveldir", player.file("levels"), "-hostaddr", "IP:127.0.0.1:0"}))
      << player.problem();

   // H: HOST GAME; H again: START HOSTING.
   CanvasImage menu = player.screenshotWhen("hosting_robots_main_menu", [](const CanvasImage &image) {
      return showsCenteredText(image, "JOIN LAN/INTERNET GAME >", 23, 400, Orv::Colors::yellow);
   });
   ASSERT_TRUE(showsCenteredText(menu, "HOST GAME >", 23, 400)) << player.log();
   ASSERT_TRUE(player.keys({"h"}));
   CanvasImage hostMenu = player.screenshotWhen("hosting_robots_host_menu", [](const CanvasImage &image) {
      return showsCenteredText(image, "HOST A GAME:", 30, 400);
   });
   ASSERT_TRUE(showsCenteredText(hostMenu, "HOST A GAME:", 30, 400)) << player.log();
   ASSERT_TRUE(player.keys({"h"}));
   ASSERT_TRUE(eventually(
      [&] {
         return readFile(player.file("plaxor_server.log")).find("Loading Bastions [bastions.level]") !=
            std::string::npos;
      },
      60))
      << readFile(player.file("plaxor_server.log")) << player.log();
   CanvasImage start =
      player.screenshotWhen("hosting_robots_start", showsPlay);
   ASSERT_TRUE(showsPlay(start)) << "the level in play: " << player.log();

   // Thrust and fire for a few seconds (W and the left button, held as a player holds them).
   ASSERT_TRUE(player.mouseTo(600, 300));
   ASSERT_TRUE(player.keyDown("w"));
   ASSERT_TRUE(player.mouseDown(1));
   pauseMs(3000);
   CanvasImage flying = player.screenshot("hosting_robots_flying");
   ASSERT_TRUE(player.mouseUp(1));
   ASSERT_TRUE(player.keyUp("w"));
   EXPECT_TRUE(showsPlay(flying));

   // Tab held: the scoreboard, two team panels (the host on one, two robots on each).
   ASSERT_TRUE(player.keyDown("Tab"));
   CanvasImage board = player.screenshotWhen("hosting_robots_scoreboard", [](const CanvasImage &image) {
      return findText(image, "Tester", 25, 42) >= 0.97 || findText(image, "Tester", 25, 427) >= 0.97;
   });
   ASSERT_TRUE(player.keyUp("Tab"));

   // The game ends after its 45 seconds; the record is written then.
   const std::string database = player.file("stats.db");
   std::vector<std::string> players;
   ASSERT_TRUE(eventually(
      [&] {
         players = query(database,
                         "SELECT player_name, is_robot, points, kill_count, death_count FROM stats_player "
                         "ORDER BY player_name");
         return !players.empty();
      },
      120))
      << player.log() << readFile(player.file("plaxor_server.log"));
   player.screenshot("hosting_robots_game_over");
   for(const std::string &row : players)
      std::cout << "   " << row << "\n";
   EXPECT_EQ(players.size(), 5u) << "the host and the level's four robots";

   // The server saw the player's shots.
   const std::vector<std::string> shots =
      query(database,
            "SELECT weapon, shots FROM stats_player_shots JOIN stats_player USING (stats_player_id) "
            "WHERE player_name = 'Tester' AND shots > 0");
   EXPECT_FALSE(shots.empty()) << "no shots recorded for the player";

   // Someone was killed: the scores changed.
   const std::vector<std::string> kills =
      query(database, "SELECT sum(kill_count), sum(death_count), sum(abs(points)) FROM stats_player");
   ASSERT_EQ(kills.size(), 1u);
   EXPECT_NE(kills[0], "0|0|0") << "no kill, no death, no points in the whole game";

   // Every player of the record was on the scoreboard.
   for(const std::string &row : players) {
      const std::string name = row.substr(0, row.find('|'));
      SCOPED_TRACE(name);
      EXPECT_TRUE(findText(board, name, 25, 42) >= 0.97 || findText(board, name, 25, 427) >= 0.97);
   }

   player.child().signal(SIGTERM);
   ChildResult end = player.waitForExit();
   EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
}
