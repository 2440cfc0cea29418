// The server game's hosting: the level list and its header pass over real files, the choice of the
// next level, level cycling, the pseudo items of level files, suspension, the stutter option and
// the timed shutdown.
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "gametypes/GameType.h"
#include "objects/spawns/AbstractSpawn.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

void writeLevel(const TempDir &dir, const std::string &name, const std::string &text)
{
   FILE *f = fopen(dir.file("levels/" + name).c_str(), "wb");
   ASSERT_NE(f, nullptr);
   fwrite(text.data(), 1, text.size(), f);
   fclose(f);
}

/// A level folder in a temporary folder.
struct LevelFolder {
   TempDir dir;
   LevelFolder() { mkdir(dir.file("levels").c_str(), 0755); }
   std::string path() const { return dir.file("levels"); }
   void add(const std::string &name, const std::string &text) { writeLevel(dir, name, text); }
};

/// Runs the header pass to its end, as the main loop does one step per pass.
void readHeaders(ServerGame &game, const std::vector<std::string> &names)
{
   game.setLevelList(names);
   game.setHostingModePhase(ServerGame::LoadingLevels);
   for(size_t i = 0; i <= names.size() && game.getHostingModePhase() == ServerGame::LoadingLevels; i++)
      game.loadNextLevelInfo();
}

}  // namespace

// a.level names itself and its player range, b.level has no name in its first 4096 bytes, and
// x.level cannot be read (a folder stands there): it is dropped with its message.
TEST(ServerGameLevels, HeaderPassAndStart)
{
   LevelFolder folder;
   folder.add("a.level", "GameType 10 8\nLevelName Alpha\nMinPlayers 2\nMaxPlayers 4\nTeam Blue 0 0 1\n");
   folder.add("b.level", "GameType 10 8\n" + std::string(4100, '#') + "\nLevelName TooLate\nTeam Blue 0 0 1\n");
   mkdir(folder.dir.file("levels/x.level").c_str(), 0755);
   LogLines log(LogWarning | ServerFilter);
   HostedGames games({"-leveldir", folder.path()});
   ServerGame &game = *games.server;

   readHeaders(game, {"a.level", "x.level", "b.level"});
   EXPECT_EQ(game.getHostingModePhase(), ServerGame::DoneLoadingLevels);
   ASSERT_EQ(game.getLevelCount(), 2);
   EXPECT_STREQ(game.getLevelNameFromIndex(0).getString(), "Alpha");
   EXPECT_EQ(game.getLevelInfo(0).minRecPlayers, 2);
   EXPECT_EQ(game.getLevelInfo(0).maxRecPlayers, 4);
   EXPECT_STREQ(game.getLevelNameFromIndex(1).getString(), "b.level");
   EXPECT_EQ(game.getLastLoadedLevelName(), "b.level");
   EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                       "Could not load level x.level [" + folder.path() + "/x.level].  Skipping...\n"),
             log.lines.end());

   ASSERT_TRUE(game.startHosting());
   EXPECT_EQ(game.getHostingModePhase(), ServerGame::Hosting);
   std::string all;
   for(const std::string &l : log.lines)
      all += l;
   EXPECT_NE(all.find("\tAlpha [a.level]\n\tb.level [b.level]\n"), std::string::npos) << all;
   std::size_t loading = all.find("Loading Alpha [a.level]... Done. [");
   EXPECT_NE(loading, std::string::npos) << all;
   EXPECT_EQ(game.getCurrentLevelIndex(), 0);
   EXPECT_EQ(game.getCurrentLevelFileName(), "a.level");
}

TEST(ServerGameLevels, HeaderKeywordsAreExact)
{
   GameSettings settings;
   ServerGame game(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
   struct Case {
      const char *text;
      const char *name;
      S32 min, max;
   } cases[] = {
      {"levelname lower\nMinPlayers 3\n", "file.level", 3, 0},
      {"LevelName  \"Two  words\"  here\r\nMaxPlayers 7", "Two  words here", 0, 7},
      {"LevelName x\n", "x", 0, 0},
      {"LevelName\x01LevelName Ctl", "Ctl", 0, 0},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.text);
      LevelInfo info;
      info.levelFileName = StringTableEntry("file.level");
      game.readLevelInfoFromText(info, c.text);
      EXPECT_STREQ(info.levelName.getString(), c.name);
      EXPECT_EQ(info.minRecPlayers, c.min);
      EXPECT_EQ(info.maxRecPlayers, c.max);
   }
}

TEST(ServerGameLevels, AbsoluteLevelIndex)
{
   GameSettings settings;
   ServerGame game(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
   game.setLevelList({"a.level", "b.level", "c.level"});
   struct Case {
      S32 index;
      S32 expected;
   } cases[] = {{-1, 1}, {-2, 0}, {-3, 2}, {2, 2}, {3, 0}, {7, 0}, {-9, 0}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.index);
      EXPECT_EQ(game.getAbsoluteLevelIndex(c.index), c.expected);
   }
}

// Levels A (2..4 players), B (no limits), C (6..8): the next level is the first after the current
// one whose range holds the players (plus one while suspended).
TEST(ServerGameLevels, NextLevelByPlayerCount)
{
   LevelFolder folder;
   folder.add("a.level", "GameType 10 8\nLevelName A\nMinPlayers 2\nMaxPlayers 4\n");
   folder.add("b.level", "GameType 10 8\nLevelName B\n");
   folder.add("c.level", "GameType 10 8\nLevelName C\nMinPlayers 6\nMaxPlayers 8\n");
   HostedGames games({"-leveldir", folder.path()});
   ServerGame &game = *games.server;
   readHeaders(game, {"a.level", "b.level", "c.level"});
   ASSERT_EQ(game.getLevelCount(), 3);

   struct Case {
      S32 current;
      S32 humans;
      bool suspended;
      S32 expected;
   } cases[] = {
      {0, 5, false, 1},  // A, 5 humans: B
      {1, 7, false, 2},  // B, 7 humans: C
      {2, 1, false, 1},  // C, 1 human: A does not fit (1 < 2), B does
      {2, 1, true, 0},   // suspended counts one more: A fits
      {0, 9, false, 1},  // nothing else fits 9 but B
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(std::to_string(c.current) + " " + std::to_string(c.humans));
      game.clearClientList();
      std::vector<RefPtr<FullClientInfo>> players;
      for(S32 i = 0; i < c.humans; i++) {
         players.push_back(new FullClientInfo(&game, nullptr, false));
         players.back()->setName(StringTableEntry("P" + std::to_string(i)));
         game.addToClientList(players.back());
      }
      game.addToClientList(new FullClientInfo(&game, nullptr, true));  // robots do not count
      game.cycleLevel(c.current);
      game.setSuspended(c.suspended);
      EXPECT_EQ(game.getCurrentLevelIndex(), c.current);
      EXPECT_EQ(game.chooseNextLevelIndex(ServerGame::NextLevel), c.expected);
   }
   game.clearClientList();

   // (Suspended: an empty running server would cycle on by itself.)
   game.setSuspended(true);
   game.cycleLevel(ServerGame::ReplayLevel);
   EXPECT_EQ(game.getCurrentLevelIndex(), 0);
   game.cycleLevel(7);
   EXPECT_EQ(game.getCurrentLevelIndex(), 0);
   game.cycleLevel(2);
   game.cycleLevel(ServerGame::PreviousLevel);
   EXPECT_EQ(game.getCurrentLevelIndex(), 1);
}

// Spawn and FlagSpawn lines become spawn points, never objects: a team's, or every team's for team
// -1; flag spawns go to their team (the game's flags have teams).
TEST(ServerGameLevels, SpawnPseudoItems)
{
   const char *lines = "GridSize 10\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                       "Spawn 5 1 1\nSpawn -1 2 3\nSpawn 1 4 4\nSpawn 0\n"
                       "FlagSpawn 0 3 3\nFlagSpawn 1 5 5 12\n";
   GameSettings settings;
   LogLines log(LogLevelError);
   ServerGame game(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
   game.parseLevelLines(std::string("GameType 10 8\n") + lines, game.getGameObjDatabase(), false, "t.level");
   EXPECT_TRUE(log.has("Spawn for team 5, which no Team line before it defines, in level \"t.level\" ignored"));
   ASSERT_EQ(game.getTeamCount(), 2);
   Team *blue = dynamic_cast<Team *>(game.getTeam(0));
   Team *red = dynamic_cast<Team *>(game.getTeam(1));
   ASSERT_TRUE(blue && red);
   ASSERT_EQ(blue->getSpawnPoints().size(), 1u);
   EXPECT_EQ(blue->getSpawnPoints()[0], Point(20, 30));
   ASSERT_EQ(red->getSpawnPoints().size(), 2u);
   EXPECT_EQ(red->getSpawnPoints()[1], Point(40, 40));
   ASSERT_EQ(blue->getFlagSpawns().size(), 1u);
   EXPECT_EQ(blue->getFlagSpawns()[0].getSpawnTime(), 30u);
   EXPECT_EQ(blue->getFlagSpawns()[0].getSpawnPos(), Point(30, 30));
   ASSERT_EQ(red->getFlagSpawns().size(), 1u);
   EXPECT_EQ(red->getFlagSpawns()[0].getSpawnTime(), 12u);
   EXPECT_EQ(game.getGameObjDatabase()->getObjectCount(), 0);
}

// Wall lines become the game type's wall records and the server's barriers; item spawn lines its
// item spawns. None of them is an object of the level.
TEST(ServerGameLevels, WallAndItemSpawnPseudoItems)
{
   LogLines log(LogLevelError);
   GameSettings settings;
   ServerGame game(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
   game.parseLevelLines("GameType 10 8\nGridSize 10\nTeam Blue 0 0 1\n"
                        "BarrierMaker 20 0 0 10 0 10 10\nBarrierMakerS 20 0 0 10 0 10 10\n"
                        "PolyWall 20 20 30 20 30 30\nBarrierMaker 20 0\n"
                        "AsteroidSpawn 5 5 7\nCircleSpawn 6 6\nAsteroidSpawn\n",
                        game.getGameObjDatabase(), false, "t.level");
   GameType *gameType = getGameType(&game);
   ASSERT_NE(gameType, nullptr);
   ASSERT_EQ(gameType->getWallRecords().size(), 3u);
   EXPECT_FALSE(gameType->getWallRecords()[0].solid);
   EXPECT_TRUE(gameType->getWallRecords()[1].solid);
   Vector<DatabaseObject *> barriers;
   game.getGameObjDatabase()->findObjects(BarrierType, barriers);
   EXPECT_EQ(barriers.size(), 4u);  // two segments and two polygons
   EXPECT_TRUE(log.has("BarrierMakerS has been deprecated.  Please use PolyWall instead."));
   ASSERT_EQ(gameType->getItemSpawns().size(), 2u);
   EXPECT_EQ(gameType->getItemSpawns()[0]->getRespawnTime(), 7);
}

// Lines before the game-type line: a header line is logged and left (the level's own game type
// still comes), a wall or spawn line makes the default game type and is read as a wall or a
// spawn, and a spawn for a team not yet defined is logged, never dropped without a word.
TEST(ServerGameLevels, LinesBeforeTheGameTypeLine)
{
   LogLines log(LogLevelError);
   GameSettings settings;
   ServerGame game(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
   game.parseLevelLines("LevelName Early\nTeam Blue 0 0 1\nCTFGameType 8 5\nSpawn 0 1 1\nTeam Blue 0 0 1\n"
                        "Spawn 0 2 2\n",
                        game.getGameObjDatabase(), false, "header.level");
   EXPECT_TRUE(log.has("Line \"LevelName\" before the GameType line in level \"header.level\" ignored"));
   EXPECT_TRUE(log.has("Line \"Team\" before the GameType line in level \"header.level\" ignored"));
   EXPECT_TRUE(log.has("Spawn for team 0, which no Team line before it defines, in level \"header.level\" ignored"));
   GameType *ctf = getGameType(&game);
   ASSERT_NE(ctf, nullptr);
   EXPECT_EQ(ctf->getGameTypeId(), GameTypeId::CTFGame) << "the level's own game type";
   EXPECT_STREQ(ctf->getLevelName().getString(), "");
   ASSERT_EQ(game.getTeamCount(), 1);
   EXPECT_EQ(dynamic_cast<Team *>(game.getTeam(0))->getSpawnPoints().size(), 1u);

   LogLines second(LogLevelError);
   ServerGame walls(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
   walls.parseLevelLines("GridSize 10\nPolyWall 20 20 30 20 30 30\nBarrierMaker 20 0 0 10 0\nGameType 10 8\n",
                         walls.getGameObjDatabase(), false, "walls.level");
   EXPECT_EQ(second.lines.size(), 2u) << "the missing game type once, the late game-type line once";
   EXPECT_TRUE(second.has("First line of level is missing GameType in level \"walls.level\""));
   EXPECT_TRUE(second.has("Duplicate GameType is not allowed"));
   GameType *defaults = getGameType(&walls);
   ASSERT_NE(defaults, nullptr);
   EXPECT_EQ(defaults->getWallRecords().size(), 2u);
   Vector<DatabaseObject *> found;
   walls.getGameObjDatabase()->findObjects(PolyWallType, found);
   EXPECT_TRUE(found.empty()) << "no PolyWall object: the line became a wall";
}

// An uploaded level joins the list once; its file name names it when it has no level name.
TEST(ServerGameLevels, AddLevelInfo)
{
   GameSettings settings;
   ServerGame game(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
   game.setLevelList({"a.level"});
   LevelInfo info;
   EXPECT_EQ(game.addLevelInfo("up.level", info), 1);
   EXPECT_STREQ(game.getLevelNameFromIndex(1).getString(), "up.level");
   EXPECT_EQ(game.addLevelInfo("a.level", info), 0);
   EXPECT_EQ(game.getLevelCount(), 2);
}

// A new server waits suspended; a player's arrival resumes it, and when the last human leaves the
// next level starts in the same tick, still suspended.
TEST(ServerGameSuspension, EmptyServerCyclesAndStaysSuspended)
{
   LevelFolder folder;
   folder.add("a.level", "GameType 10 8\nLevelName A\n");
   folder.add("b.level", "GameType 10 8\nLevelName B\n");
   HostedGames games({"-leveldir", folder.path()});
   ServerGame &game = *games.server;
   readHeaders(game, {"a.level", "b.level"});
   ASSERT_TRUE(game.startHosting());
   EXPECT_TRUE(game.isSuspended());
   EXPECT_EQ(game.getCurrentLevelIndex(), 0);

   TestClient *client = games.addClient("Bob");
   ASSERT_TRUE(games.join(client));
   EXPECT_FALSE(game.isSuspended());
   client->game->closeConnectionToGameServer();
   ASSERT_TRUE(games.pump([&] { return game.getPlayerCount() == 0; }));
   game.suspendIfNoPlayers();
   EXPECT_TRUE(game.isSuspended());
   EXPECT_EQ(game.getCurrentLevelIndex(), 1);
}

// A level whose file has gone since the list was read is skipped for the next one, with the
// loader's message, and no default game stands in for it; when no level loads at all the game
// says so, and hosting does not start.
TEST(ServerGameLevels, ALevelThatNoLongerLoadsIsSkipped)
{
   LevelFolder folder;
   for(const char *name : {"a", "b", "c"})
      folder.add(std::string(name) + ".level",
                 std::string("GameType 10 8\nLevelName ") + name + "\nTeam Blue 0 0 1\n");
   LogLines log(LogWarning | LogError | LogLevelError | ServerFilter);
   {
      HostedGames games({"-leveldir", folder.path()});
      ServerGame &game = *games.server;
      readHeaders(game, {"a.level", "b.level", "c.level"});
      ASSERT_TRUE(game.startHosting());
      ASSERT_EQ(game.getCurrentLevelFileName(), "a.level");

      ASSERT_EQ(unlink(folder.dir.file("levels/b.level").c_str()), 0);
      game.cycleLevel(ServerGame::NextLevel);
      EXPECT_EQ(game.getCurrentLevelFileName(), "c.level");
      EXPECT_STREQ(game.getCurrentLevelName().getString(), "c");
      EXPECT_TRUE(log.has("Unable to find level file \"b.level\".  Skipping..."));
      EXPECT_FALSE(log.hasPrefix("Warning: Missing"));
      ASSERT_NE(getGameType(&game), nullptr);
      EXPECT_STREQ(game.getTeamName(0).getString(), "Blue");
      EXPECT_FALSE(game.hasNoLevelToHost());

      // Every file gone: nothing is hosted, and the game says so.
      ASSERT_EQ(unlink(folder.dir.file("levels/a.level").c_str()), 0);
      ASSERT_EQ(unlink(folder.dir.file("levels/c.level").c_str()), 0);
      game.cycleLevel(ServerGame::NextLevel);
      EXPECT_TRUE(game.hasNoLevelToHost());
      EXPECT_EQ(game.getGameType(), nullptr);
      EXPECT_TRUE(log.has("None of the 3 levels could be loaded."));
   }
   // A server whose only level is gone by the time it starts does not start hosting.
   folder.add("d.level", "GameType 10 8\nLevelName d\n");
   HostedGames games({"-leveldir", folder.path()});
   readHeaders(*games.server, {"d.level"});
   ASSERT_EQ(games.server->getLevelCount(), 1);
   ASSERT_EQ(unlink(folder.dir.file("levels/d.level").c_str()), 0);
   EXPECT_FALSE(games.server->startHosting());
}

namespace {

/// Line walls of one segment each, chords across a 10000-unit square (grid size 100) from its
/// left side to its right; 500 of them cross each other about 250,000 times.
std::string crossingWalls(int count)
{
   std::string lines;
   for(int i = 0; i < count; i++)
      lines += "BarrierMaker 20 0 " + std::to_string((i * 7919) % 10000 / 100.0) + " 100 " +
         std::to_string((i * 104729 + 5000) % 10000 / 100.0) + "\n";
   return lines;
}

}  // namespace

// A level whose walls no union could take in reasonable time is refused as it loads, with a line
// naming the level and the limit, and the server goes on to the next; a client given such walls
// by a server that hosts them all the same leaves with the reason instead of hanging.
TEST(ServerGameLevels, WallsTooComplexToUniteAreRefusedByServerAndClient)
{
   LevelFolder folder;
   folder.add("crossing.level", "GameType 10 8\nLevelName Crossing\nGridSize 100\nTeam Blue 0 0 1\n" +
                                   crossingWalls(500));
   folder.add("plain.level", "GameType 10 8\nLevelName Plain\nGridSize 100\nTeam Blue 0 0 1\n"
                             "BarrierMaker 20 0 0 10 0 10 10\nSpawn 0 5 5\n");
   LogLines log(LogLevelError | ServerFilter);
   HostedGames games({"-leveldir", folder.path()});
   ServerGame &game = *games.server;
   readHeaders(game, {"crossing.level", "plain.level"});
   ASSERT_TRUE(game.startHosting());
   EXPECT_EQ(game.getCurrentLevelFileName(), "plain.level");
   EXPECT_TRUE(log.has("Level \"crossing.level\" has walls too complex to host: more than 200000 crossings of "
                       "wall edges (the limit is 200000).  Skipping..."));

   // The same walls pushed into the running level: a client that joins refuses them.
   GameType *rules = getGameType(&game);
   ASSERT_NE(rules, nullptr);
   for(int i = 0; i < 500; i++)
      rules->addWallRecord(
         WallRec({0, F32((i * 7919) % 10000), 10000, F32((i * 104729 + 5000) % 10000)}, 20, false));
   TestClient *bob = games.addClient("Bob");
   ASSERT_TRUE(games.join(bob));
   ASSERT_TRUE(games.pump([&] { return !bob->services.boxes.empty(); }, 3000));
   EXPECT_EQ(bob->services.boxLine(2), "The level's walls are too complex for this game: more than 200000 crossings "
                                       "of wall edges (the limit is 200000)");
   EXPECT_EQ(bob->connection(), nullptr);
   EXPECT_TRUE(games.pump([&] { return game.getPlayerCount() == 0; }));
}

// With stutter 300 the server runs about 701 ms, then holds 300 ms back and hands them to one tick.
TEST(ServerGameTick, Stutter)
{
   GameSettings settings;
   ASSERT_TRUE(settings.parseCmdLineParams({"-stutter", "300"}).ok);
   settings.resolveSettings();
   ServerGame game(Address(IPProtocol, Address::Localhost, 0), &settings, false, true);
   game.setSuspended(false);
   std::vector<U32> times;
   U32 last = game.getCurrentTime();
   for(int i = 0; i < 120; i++) {
      game.idle(10);
      times.push_back(game.getCurrentTime() - last);
      last = game.getCurrentTime();
   }
   // 71 running ticks (701 ms of run timer), 29 held back, one of 300 ms, then running again.
   for(int i = 0; i < 71; i++)
      EXPECT_EQ(times[size_t(i)], 10u) << i;
   for(int i = 71; i < 100; i++)
      EXPECT_EQ(times[size_t(i)], 0u) << i;
   EXPECT_EQ(times[100], 300u);
   EXPECT_EQ(times[101], 10u);
}

// A shutdown asked for by the only player is due on the next tick; with others present it waits its
// seconds; cancelling stops it.
TEST(ServerGameShutdown, OnlyPlayerShutsDownAtOnce)
{
   LogLines log(ServerFilter);
   HostedGames games;
   TestClient *bob = games.addClient("Bob");
   TestClient *ann = games.addClient("Ann");
   ASSERT_TRUE(games.join(bob));
   ASSERT_TRUE(games.join(ann));
   ServerGame &game = *games.server;
   game.parseLevelLines("GameType 10 8\n", game.getGameObjDatabase(), false, "t.level");
   ASSERT_NE(game.getGameType(), nullptr);

   game.setShutdownState(true, 2, games.serverConnectionOf(bob), "r");
   EXPECT_TRUE(log.hasPrefix("Server shutdown in 2 seconds, requested by Bob, for reason [r]."));
   EXPECT_FALSE(game.isReadyToShutdown(1999));
   EXPECT_TRUE(game.isReadyToShutdown(1));
   game.setShutdownState(false, 0, nullptr, "");
   EXPECT_FALSE(game.isReadyToShutdown(5000));
   EXPECT_TRUE(log.hasPrefix("Server shutdown canceled."));

   // Once Ann has left, a shutdown Bob asks for in 60 seconds is due on the next tick.
   ann->game->closeConnectionToGameServer();
   ASSERT_TRUE(games.pump([&] { return game.getPlayerCount() == 1; }));
   game.setShutdownState(true, 60, games.serverConnectionOf(bob), "r");
   EXPECT_TRUE(log.hasPrefix("Server shutdown requested by Bob.  No other players, so shutting down now."));
   EXPECT_TRUE(game.isReadyToShutdown(10));

   // A shutdown pending while others play is due as soon as its requester is alone.
   TestClient *cat = games.addClient("Cat");
   ASSERT_TRUE(games.join(cat));
   game.setShutdownState(true, 60, games.serverConnectionOf(bob), "r");
   EXPECT_FALSE(game.isReadyToShutdown(10));
   cat->game->closeConnectionToGameServer();
   ASSERT_TRUE(games.pump([&] { return game.getPlayerCount() == 1; }));
   EXPECT_TRUE(game.isReadyToShutdown(10));
}
