// A server game hosting real level files with the real game type, and clients over UDP on
// 127.0.0.1: joining a running level, level changes asked for by a player or decided by a vote, the
// level switch at the end of a game, the respawn-delay notice reaching every client, and the
// statistics record of a game.
#include "support/HostedLevels.h"

#include "core/FolderManager.h"
#include "gametypes/GameType.h"
#include "multiplayer/stats/GameStats.h"
#include "multiplayer/stats/InsertStatsToDatabaseThread.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

// A joining player is announced to everyone, and every client lists the players.
TEST(HostedLevel, JoiningPlayersAreListed)
{
   HostedLevels host;
   TestClient *bob = host.join("Bob");
   EXPECT_TRUE(host.sees(bob, "Welcome to the game!"));
   TestClient *ann = host.join("Ann");
   EXPECT_TRUE(host.sees(bob, "Ann joined the game."));
   ASSERT_TRUE(host.games->pump([&] { return ann->game->getClientCount() == 2 && bob->game->getClientCount() == 2; }));
   ASSERT_NE(host.clientGameType(ann), nullptr);
   EXPECT_STREQ(host.clientGameType(ann)->getLevelName().getString(), "Alpha");
   EXPECT_FALSE(host.games->server->isSuspended());
}

// A lone level changer restarts the level at once; the change is announced.
TEST(HostedLevel, LonePlayerRestartsTheLevel)
{
   HostedLevels host;
   TestClient *bob = host.join("Bob");
   ASSERT_TRUE(host.sees(bob, "Welcome to the game!"));
   bob->connection()->c2sRequestLevelChange(ServerGame::ReplayLevel, false);
   EXPECT_TRUE(host.sees(bob, "Bob restarted the current level."));
   EXPECT_EQ(host.games->server->getCurrentLevelIndex(), 0);
   bob->connection()->c2sRequestLevelChange(1, false);
   EXPECT_TRUE(host.sees(bob, "Bob changed the level to Beta."));
   EXPECT_EQ(host.games->server->getCurrentLevelIndex(), 1);
}

// A passed level vote ends the game; the level switches to the voted one when the game type's
// 5000 ms level-switch timer runs out.
TEST(HostedLevel, PassedLevelVoteSwitchesAfterTheGameEnds)
{
   HostedLevels host;
   host.games->settings.getIniSettings()->voteEnable = true;
   TestClient *bob = host.join("Bob");
   TestClient *ann = host.join("Ann");
   ASSERT_TRUE(host.sees(bob, "Ann joined the game."));
   // (Players who never moved are sent home when a game ends.)
   for(TestClient *client : {bob, ann})
      host.games->serverConnectionOf(client)->setActivity(true);
   bob->connection()->c2sRequestLevelChange(1, false);
   ASSERT_TRUE(host.sees(bob, "Vote started, waiting for others to vote."));
   ClientInfo *annRecord = host.games->serverConnectionOf(ann)->getClientInfo();
   host.games->server->voteClient(annRecord, true);
   GameType *gameType = getGameType(host.games->server.get());
   ASSERT_NE(gameType, nullptr);
   // Everybody voted: the result comes on the next tick.
   ASSERT_TRUE(host.games->pump([&] { return gameType->isGameOver(); }, 200));
   U32 before = host.games->now;
   ASSERT_TRUE(host.sees(ann, "Vote Pass - 2 yes, 0 no, 0 did not vote"));
   EXPECT_EQ(host.games->server->getCurrentLevelIndex(), 0);
   ASSERT_TRUE(host.games->pump([&] { return host.games->server->getCurrentLevelIndex() == 1; }, 1000));
   EXPECT_GE(host.games->now - before, 4990u);
   EXPECT_LE(host.games->now - before, 5010u);
   ASSERT_TRUE(host.games->pump([&] {
      GameType *t = host.clientGameType(bob);
      return t && !strcmp(t->getLevelName().getString(), "Beta");
   }));
}

// A delayed respawn tells the player (s2cPlayerSpawnDelayed) and every client (the game type).
TEST(HostedLevel, SpawnDelayReachesEveryClient)
{
   HostedLevels host;
   TestClient *bob = host.join("Bob");
   TestClient *ann = host.join("Ann");
   ASSERT_TRUE(host.games->pump([&] { return ann->game->getClientCount() == 2; }));
   host.games->serverConnectionOf(bob)->getClientInfo()->setSpawnDelayed(true);
   ASSERT_TRUE(host.games->pump([&] { return bob->game->isSpawnDelayed(); }));
   ASSERT_TRUE(host.games->pump([&] {
      ClientRecord *remote = ann->game->findClientInfo(StringTableEntry("Bob"));
      return remote && remote->isSpawnDelayed();
   }));
}

// With every human waiting to respawn the server suspends: the clients hear that its clock stops.
// The player's return resumes the game.
TEST(HostedLevel, SuspendedWhileEveryoneWaitsToRespawn)
{
   HostedLevels host;
   TestClient *bob = host.join("Bob");
   ASSERT_TRUE(host.sees(bob, "Welcome to the game!"));
   ServerGame &server = *host.games->server;
   ASSERT_FALSE(server.isSuspended());
   host.games->serverConnectionOf(bob)->getClientInfo()->setSpawnDelayed(true);
   server.suspendIfNoPlayers();
   EXPECT_TRUE(server.isSuspended());
   ASSERT_TRUE(host.games->pump([&] { return bob->game->isSuspended(); }));
   EXPECT_FALSE(bob->game->isClockRunningWhileSuspended());
   ASSERT_TRUE(bob->game->isSpawnDelayed());
   bob->game->undelaySpawn();
   ASSERT_TRUE(host.games->pump([&] { return !server.isSuspended(); }));
   EXPECT_FALSE(bob->game->isSuspended());
}

// The record of a finished game: the level, the game type and the team with the humans who took
// part in the level (one who never moved is left out), each with the team changes of this level.
TEST(HostedLevel, GameRecordListsThePlayersWhoTookPart)
{
   HostedLevels host;
   TestClient *bob = host.join("Bob");
   TestClient *ann = host.join("Ann");
   ASSERT_TRUE(host.games->pump([&] { return ann->game->getClientCount() == 2; }));
   GameConnection *bobOnServer = host.games->serverConnectionOf(bob);
   bobOnServer->setActivity(true);
   bobOnServer->incrementTeamChangeCount();

   GameStats stats;
   host.games->server->buildGameStats(stats);
   EXPECT_EQ(stats.levelName, "Alpha");
   EXPECT_EQ(stats.gameType, "Vexmatch");
   EXPECT_EQ(stats.serverName, host.games->settings.getHostName());
   EXPECT_FALSE(stats.isTesting);
   EXPECT_FALSE(stats.isTeamGame);
   EXPECT_EQ(stats.playerCount, 1);
   ASSERT_EQ(stats.teamStats.size(), 1u);
   EXPECT_EQ(stats.teamStats[0].name, "Blue");
   EXPECT_EQ(stats.teamStats[0].hexColor, "0000FF");
   ASSERT_EQ(stats.teamStats[0].playerStats.size(), 1u);
   const PlayerStats &player = stats.teamStats[0].playerStats[0];
   EXPECT_EQ(player.name, "Bob");
   EXPECT_EQ(player.switchedTeamCount, 1u);
   EXPECT_FALSE(player.isRobot);
   EXPECT_FALSE(player.isHostingPlayer);
   EXPECT_EQ(player.playerId, *host.games->serverConnectionOf(bob)->getClientInfo()->getId());

   // The next level counts its own team changes.
   host.games->server->cycleLevel(1);
   EXPECT_EQ(host.games->server->getCurrentLevelIndex(), 1);
   bobOnServer->setActivity(true);
   stats = GameStats();
   host.games->server->buildGameStats(stats);
   EXPECT_EQ(stats.levelName, "Beta");
   ASSERT_EQ(stats.teamStats.size(), 1u);
   ASSERT_EQ(stats.teamStats[0].playerStats.size(), 1u);
   EXPECT_EQ(stats.teamStats[0].playerStats[0].switchedTeamCount, 0u);
}

// With LogStats the finished game is written into the statistics file of the log folder (results
// marked: a lone team's lone player gets "X"); a test game writes nothing.
TEST(HostedLevel, FinishedGameIsWrittenLocallyUnlessATestGame)
{
   HostedLevels host;
   const std::string oldBaseName = getStatisticsBaseName();
   setStatisticsBaseName(host.dir.file("stats"));
   host.games->settings.getIniSettings()->logStats = true;
   TestClient *bob = host.join("Bob");
   ASSERT_TRUE(host.sees(bob, "Welcome to the game!"));
   host.games->serverConnectionOf(bob)->setActivity(true);

   host.games->server->saveGameStats();
   ServerGame testGame(Address(IPProtocol, Address::Localhost, 0), &host.games->settings, true, true);
   testGame.saveGameStats();
   InsertStatsToDatabaseThread::joinAll();
   setStatisticsBaseName(oldBaseName);

   const std::string sqlite = "sqlite3 -batch -noheader '" + host.dir.file("stats.db") + "' ";
   EXPECT_EQ(commandOutput(sqlite + "'SELECT level_name, game_type, player_count FROM stats_game;'"),
             "Alpha|Vexmatch|1\n");
   EXPECT_EQ(commandOutput(sqlite + "'SELECT player_name, result, is_robot FROM stats_player;'"), "Bob|X|0\n");
}
