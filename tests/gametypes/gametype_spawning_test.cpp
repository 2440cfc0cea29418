// A player's life on the server: team balance, spawning, loadouts, team changes, the level's end
// of loading; and each connection's scope over UDP.
#include "support/GameTypeFixture.h"

#include "objects/spawns/AbstractSpawn.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Orv;
using namespace Wexor;

namespace {

struct SpawnFixture : ::testing::Test, RulesWorld {};

const char *TwoTeams = "RecordingGameType\nTeam Red 1 0 0\nTeam Blue 0 0 1\n";
const char *ThreeTeams = "RecordingGameType\nTeam Red 1 0 0\nTeam Blue 0 0 1\nTeam Green 0 1 0\n";

}  // namespace

// The smallest team wins; among equal teams the lower rating sum; among equal sums the first.
TEST(TeamBalance, NewPlayersTeam)
{
   struct Present {
      S32 team;
      F32 rating;
      bool robot;
   };
   struct Case {
      const char *name;
      std::vector<Present> present;
      S32 expected;
   } cases[] = {
      {"2 and 1", {{0, 0.5f, false}, {0, 0.5f, false}, {1, 0.5f, false}}, 1},
      {"1 and 2", {{0, 0.5f, false}, {1, 0.5f, false}, {1, 0.5f, false}}, 0},
      {"robots count", {{0, 0.5f, true}, {0, 0.5f, false}, {1, 0.5f, false}}, 1},
      {"2 and 2, lower sum second", {{0, 0.9f, false}, {0, 0.9f, false}, {1, 0.2f, false}, {1, 0.3f, false}}, 1},
      {"2 and 2, lower sum first", {{0, 0.2f, false}, {0, 0.3f, false}, {1, 0.9f, false}, {1, 0.9f, false}}, 0},
      {"equal sums", {{0, 0.5f, false}, {1, 0.5f, false}}, 0},
      {"ratings below 0.1 count as 0.1", {{0, 0.0f, false}, {1, 0.1f, false}}, 0},
      {"empty game", {}, 0},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      RulesWorld w;
      w.load(TwoTeams);
      int i = 0;
      for(const Present &p : c.present)
         w.present(("P" + std::to_string(i++)).c_str(), p.team, p.rating, p.robot);
      FakeClientInfo *newcomer = w.human("New");
      EXPECT_EQ(newcomer->getTeamIndex(), c.expected);
   }
}

TEST_F(SpawnFixture, RobotKeepsAValidTeam)
{
   load(TwoTeams);
   present("A", 1, 0.5f);
   present("B", 1, 0.5f);
   FixtureRobotManager robots;
   setRobotManager(&robots);
   std::string error;
   ItemCarrier *robot = robots.createRobot(&game, {"1", "s_bot.bot"}, error);
   ASSERT_NE(robot, nullptr);
   robot->addToGame(&game, game.getGameObjDatabase());
   robots.startAndJoin(robot);
   rules->addClient(robot->getOwner());
   EXPECT_EQ(robot->getOwner()->getTeamIndex(), 1);   // although team 1 is the larger one
   EXPECT_EQ(robot->getTeam(), 1);
   EXPECT_EQ(robots.spawns.size(), 1u);

   // A robot whose ship names no valid team is balanced like anyone.
   robot = robots.createRobot(&game, {"7", "s_bot.bot"}, error);
   robot->addToGame(&game, game.getGameObjDatabase());
   robots.startAndJoin(robot);
   rules->addClient(robot->getOwner());
   EXPECT_EQ(robot->getOwner()->getTeamIndex(), 0);
   setRobotManager(nullptr);
}

TEST_F(SpawnFixture, LoadoutValidation)
{
   load("RecordingGameType\n");
   struct Case {
      std::vector<U8> loadout;
      const char *error;
   } cases[] = {
      {{0, 2, 0, 5, 7}, ""},
      {{1, 0, 0, 5, 3}, ""},
      {{0, 1, 0, 5, 7}, "Spybug not allowed when sensor not selected; loadout not set"},
      {{0, 2, 6, 0, 1}, "Illegal weapon in loadout"},
      {{0, 2, 0, 1, 6}, "Illegal weapon in loadout"},
      {{0, 2, 4, 0, 1}, "Illegal weapon in loadout"},
      {{0, 2, 0, 5}, "Invalid loadout size"},
      {{}, "Invalid loadout size"},
      {{0, 2, 0, 5, 3, 1}, "Invalid loadout size"},
      {{7, 0, 0, 5, 3}, "Invalid module in loadout"},
      {{0, 0, 0, 8, 3}, "Invalid weapon in loadout"},
      {{4, 0, 0, 5, 3}, "Engineer module not allowed here"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.error);
      EXPECT_EQ(rules->validateLoadout(c.loadout), c.error);
   }
   rules->processSpecialsWord("Engineer");
   EXPECT_EQ(rules->validateLoadout({4, 0, 0, 5, 3}), "");
}

TEST_F(SpawnFixture, IdlePlayersWaitToSpawn)
{
   load("RecordingGameType\n");
   FakeClientInfo *player = human("Idler");
   FixtureConnection *connection = connections.back().getPointer();
   ASSERT_NE(shipOf(player), nullptr);

   connection->setIdleTime(20000);
   EXPECT_TRUE(rules->spawnShip(player));
   EXPECT_FALSE(player->isSpawnDelayed());
   Ship *first = shipOf(player);
   EXPECT_EQ(connection->getControlObject(), first);

   connection->setIdleTime(20001);
   player->setShip(nullptr);
   EXPECT_FALSE(rules->spawnShip(player));
   EXPECT_TRUE(player->isSpawnDelayed());
   EXPECT_EQ(shipOf(player), nullptr);

   // The game type's tick counts the idle time on.
   connection->setIdleTime(0);
   rules->serverIdle(250);
   EXPECT_EQ(connection->getIdleTime(), 250u);
}

TEST_F(SpawnFixture, SpawnPointsAndMissingTeam)
{
   load("RecordingGameType\n");
   ASSERT_EQ(game.getTeamCount(), 1);
   EXPECT_STREQ(game.getTeamName(0).getString(), "Missing Team");
   EXPECT_EQ(game.getTeamColor(0), Color(0, 0, 1));
   EXPECT_FALSE(rules->ensureTeamExists());

   // A team without spawn points spawns at (0, 0); one with points at one of them.
   FakeClientInfo *first = human("First");
   EXPECT_EQ(shipOf(first)->getActualPos(), Point(0, 0));
   static_cast<Team *>(game.getTeam(0))->addSpawnPoint(Point(300, 400));
   static_cast<Team *>(game.getTeam(0))->addSpawnPoint(Point(-50, 60));
   for(int i = 0; i < 20; i++) {
      Point p = rules->getSpawnPoint(0);
      EXPECT_TRUE(p == Point(300, 400) || p == Point(-50, 60));
   }
   EXPECT_EQ(rules->getSpawnPoint(5), Point(0, 0));
   EXPECT_EQ(rules->getSpawnPoint(-1), Point(0, 0));
}

TEST_F(SpawnFixture, LoadoutsOnSpawn)
{
   load("RecordingGameType\n");
   FakeClientInfo *player = new FakeClientInfo("Pilot");
   player->getLoadout() = {2, 0, 0, 5, 7};
   rules->addClient(player);
   game.addToClientList(player);
   std::vector<U8> loadout;
   shipOf(player)->getLoadout(loadout);
   EXPECT_EQ(loadout, (std::vector<U8>{2, 0, 0, 5, 7}));   // no loadout zones: the requested one
   ASSERT_EQ(player->getStatistics()->getRecordedList().size(), 1u);
   EXPECT_EQ(player->getStatistics()->getRecordedList()[0], (1u << 2) | (1u << 0) | (1u << 16) | (1u << 21) | (1u << 23));

   // An invalid request leaves the constructor's loadout.
   player->getLoadout() = {0, 1, 0, 5, 7};
   rules->spawnShip(player);
   shipOf(player)->getLoadout(loadout);
   EXPECT_EQ(loadout, Ship::DefaultLoadout);

   // In a level with loadout zones the spawn loadout applies, once.
   RulesWorld zoned;
   zoned.load("RecordingGameType\n");
   zoned.game.add(FixtureZone::makeBox(Point(100, 100), Point(200, 200), LoadoutZoneType, -1));
   zoned.rules->onLevelLoaded();
   ASSERT_TRUE(zoned.rules->levelHasLoadoutZone());
   FakeClientInfo *pilot = new FakeClientInfo("Zoned");
   pilot->getLoadout() = {2, 0, 0, 5, 7};
   pilot->getSpawnLoadout() = {3, 0, 0, 1, 2};
   zoned.rules->addClient(pilot);
   zoned.game.addToClientList(pilot);
   zoned.shipOf(pilot)->getLoadout(loadout);
   EXPECT_EQ(loadout, (std::vector<U8>{3, 0, 0, 1, 2}));
   EXPECT_TRUE(pilot->getSpawnLoadout().empty());

   // A request applies only inside a loadout zone of the ship's team or a neutral one.
   zoned.rules->applyLoadoutIfInZone(pilot, {2, 0, 0, 5, 7});
   zoned.shipOf(pilot)->getLoadout(loadout);
   EXPECT_EQ(loadout, (std::vector<U8>{3, 0, 0, 1, 2}));
   zoned.shipOf(pilot)->setActualPos(Point(150, 150));
   zoned.rules->applyLoadoutIfInZone(pilot, {2, 0, 0, 5, 7});
   zoned.shipOf(pilot)->getLoadout(loadout);
   EXPECT_EQ(loadout, (std::vector<U8>{2, 0, 0, 5, 7}));
}

TEST_F(SpawnFixture, TeamChanges)
{
   load(ThreeTeams);
   FakeClientInfo *a = human("A");
   FakeClientInfo *b = human("B");
   FakeClientInfo *c = human("C");
   ASSERT_EQ(c->getTeamIndex(), 2);
   Ship *oldShip = shipOf(c);
   FixtureCarriable *mine = game.add(new FixtureCarriable(MineType));
   mine->setOwner(c);
   FixtureCarriable *bug = game.add(new FixtureCarriable(SpyBugType));
   bug->setOwner(c);
   FixtureCarriable *crate = game.add(new FixtureCarriable(ResourceItemType));
   crate->setOwner(c);

   rules->switchClientTeam(c, -1);   // the next team, round the list
   EXPECT_EQ(c->getTeamIndex(), 0);
   EXPECT_TRUE(oldShip->hasExploded());
   EXPECT_NE(shipOf(c), oldShip);
   EXPECT_EQ(shipOf(c)->getTeam(), 0);
   EXPECT_EQ(mine->getOwner(), nullptr);
   EXPECT_EQ(bug->getOwner(), nullptr);
   EXPECT_EQ(crate->getOwner(), c);
   EXPECT_EQ(connections[2]->getTeamChangeCount(), 1);
   EXPECT_EQ(c->getRespawnTimer().getCurrent(), 0u);

   // Nothing for the own team, a team past the list, or a game of one team.
   rules->switchClientTeam(a, a->getTeamIndex());
   rules->switchClientTeam(b, 3);
   EXPECT_EQ(connections[0]->getTeamChangeCount(), 0);
   EXPECT_EQ(connections[1]->getTeamChangeCount(), 0);
   RulesWorld single;
   single.load("RecordingGameType\n");
   FakeClientInfo *alone = single.human("Alone");
   single.rules->switchClientTeam(alone, -1);
   EXPECT_EQ(alone->getTeamIndex(), 0);
   EXPECT_EQ(single.connections[0]->getTeamChangeCount(), 0);
}

TEST_F(SpawnFixture, RespawnAfterDeathAndLeaving)
{
   load("RecordingGameType\n");
   FakeClientInfo *player = human("Phoenix");
   Ship *first = shipOf(player);
   rules->onShipKilled(player, first, nullptr);
   first->kill();
   EXPECT_EQ(player->getRespawnTimer().getCurrent(), 1500u);
   rules->serverIdle(1499);
   EXPECT_EQ(shipOf(player), first);
   rules->serverIdle(1);
   ASSERT_NE(shipOf(player), nullptr);
   EXPECT_NE(shipOf(player), first);
   EXPECT_FALSE(shipOf(player)->hasExploded());

   Ship *second = shipOf(player);
   rules->removeClient(player);
   EXPECT_TRUE(second->hasExploded());
   EXPECT_EQ(game.getClientCount(), 0);
   EXPECT_EQ(game.suspendChecks, 1);
}

// Scope over UDP: before the join sync only the game type and the always-in-scope objects are
// ghosted; afterwards what the ship sees, by its sensor.
TEST(Scope, WhatEachConnectionIsSent)
{
   GameTypeWorld world;
   FixtureGame &server = world.server;
   auto item = [&](F32 x, F32 y) { return server.add(new FixtureCarriable(ResourceItemType, Point(x, y))); };
   FixtureCarriable *near = item(700, 0), *sensorRange = item(900, 700), *activeRange = item(1150, 900),
                    *far = item(1300, 0);
   FixtureCarriable *everywhere = item(5000, 5000);
   everywhere->addToAlwaysInScopeList();

   // Before the join sync (as after a level change) only the game type and what is always in
   // scope.
   RecordingGameType::holdSync = true;
   S32 index = world.connectClient("Looker");
   auto settle = [&] { world.pump(60); };
   ASSERT_TRUE(world.pumpUntil([&] { return world.clientGameType(index) && world.clientGameType(index)->heldSequence; }));
   RecordingGameType::holdSync = false;
   FixtureConnection *toClient = world.serverConnection("Looker");
   ASSERT_NE(toClient, nullptr);
   FixtureConnection *toServer = world.toServer[size_t(index)].getPointer();
   auto ghosted = [&](NetObject *object) {
      S32 ghostIndex = toClient->getGhostIndex(object);
      return ghostIndex >= 0 && toServer->getGhostObject(U32(ghostIndex)) != nullptr;
   };
   Ship *ship = static_cast<Ship *>(world.serverPlayer("Looker")->getShip());
   ASSERT_NE(ship, nullptr);
   ASSERT_EQ(ship->getActualPos(), Point(0, 0));
   settle();
   EXPECT_FALSE(toClient->isJoinSyncComplete());
   EXPECT_TRUE(ghosted(world.gameType()));
   EXPECT_TRUE(ghosted(everywhere));
   EXPECT_FALSE(ghosted(ship));
   EXPECT_FALSE(ghosted(near));

   // After it, without a Sensor: 750 x 600 around the ship, and the ship itself.
   world.clientGameType(index)->answerSync();
   ASSERT_TRUE(world.pumpUntil([&] { return toClient->isJoinSyncComplete(); }));
   settle();
   EXPECT_TRUE(ghosted(ship));
   EXPECT_TRUE(ghosted(near));
   EXPECT_FALSE(ghosted(sensorRange));
   EXPECT_FALSE(ghosted(activeRange));
   EXPECT_FALSE(ghosted(far));

   // The Sensor fitted and idle: 950 x 750.
   world.gameType()->applyLoadout({2, 0, 0, 5, 7}, world.serverPlayer("Looker"), true);
   ASSERT_EQ(ship->getSensorStatus(), 0);
   settle();
   EXPECT_TRUE(ghosted(near));
   EXPECT_TRUE(ghosted(sensorRange));
   EXPECT_FALSE(ghosted(activeRange));

   // What the player's spy bugs see, 300 around each; a bug the player may not see is passed over
   // and the scan goes on to the bugs planted before it.
   FakeClientInfo *planter = world.serverPlayer("Looker");
   FixtureCarriable *ownBug = server.add(new FixtureCarriable(SpyBugType, Point(4000, 4000)));
   ownBug->setOwner(planter);
   ownBug->setTeam(0);
   FixtureCarriable *otherBug = server.add(new FixtureCarriable(SpyBugType, Point(-4000, -4000)));
   otherBug->setOwner(addOfflinePlayer(server, "Spy"));
   otherBug->setTeam(0);
   world.gameType()->addSpyBug(ownBug);
   world.gameType()->addSpyBug(otherBug);
   FixtureCarriable *nearOwnBug = item(4200, 4100), *nearOtherBug = item(-4200, -4100), *pastOwnBug = item(4400, 4000);
   settle();
   EXPECT_TRUE(ghosted(nearOwnBug));
   EXPECT_FALSE(ghosted(pastOwnBug));
   EXPECT_FALSE(ghosted(nearOtherBug));

   // The Sensor on: 1210 x 945.
   Move move;
   move.modulePrimary[0] = true;
   move.time = 10;
   ship->setCurrentMove(move);
   ship->idle(ServerProcessingClientMove);
   ASSERT_EQ(ship->getSensorStatus(), 1);
   settle();
   EXPECT_TRUE(ghosted(sensorRange));
   EXPECT_TRUE(ghosted(activeRange));
   EXPECT_FALSE(ghosted(far));
}

// Item spawns make their items every period, in the rules tick.
TEST_F(SpawnFixture, ItemSpawnsInTheRulesTick)
{
   load("RecordingGameType\n");
   CapturedLogLines log(LogLevelError | LogConnection | 0xFFFFFFFFu);
   rules->addItemSpawn(std::make_shared<AsteroidSpawn>(Point(500, 500), 2));
   EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "spawn time: 2000"), log.lines.end());
   auto asteroids = [&] {
      Vector<DatabaseObject *> found;
      game.getGameObjDatabase()->findObjects(AsteroidType, found);
      return found.size();
   };
   rules->serverIdle(1999);
   EXPECT_EQ(asteroids(), 0u);
   rules->serverIdle(1);
   EXPECT_EQ(asteroids(), 1u);
   rules->serverIdle(2000);
   EXPECT_EQ(asteroids(), 2u);
}

// The commander's map: each player who looks is sent what every ship of his team sees, as the
// team's ships stand at that moment (one teammate's look may reuse what another's found, but never
// after anything moved).
TEST(Scope, CommanderMapShowsWhatTheTeamSeesNow)
{
   GameTypeWorld world("Team Red 1 0 0\nTeam Blue 0 0 1\n");
   FixtureGame &server = world.server;
   world.joinClient("Ann");
   world.joinClient("Bob");
   world.joinClient("Cid");
   FakeClientInfo *ann = world.serverPlayer("Ann"), *bob = world.serverPlayer("Bob"), *cid = world.serverPlayer("Cid");
   ASSERT_EQ(ann->getTeamIndex(), cid->getTeamIndex());
   ASSERT_NE(ann->getTeamIndex(), bob->getTeamIndex());
   auto shipOfPlayer = [](FakeClientInfo *player) { return static_cast<Ship *>(player->getShip()); };
   Ship *annShip = shipOfPlayer(ann), *bobShip = shipOfPlayer(bob), *cidShip = shipOfPlayer(cid);
   ASSERT_TRUE(annShip && bobShip && cidShip);
   annShip->setPos(Point(0, 0));
   bobShip->setPos(Point(-6000, 3000));
   cidShip->setPos(Point(3000, 0));
   auto item = [&](F32 x, F32 y) { return server.add(new FixtureCarriable(ResourceItemType, Point(x, y))); };
   FixtureCarriable *nearAnn = item(200, 0), *nearCid = item(3200, 0), *nearBob = item(-6200, 3000);

   FixtureConnection *toAnn = world.serverConnection("Ann"), *toCid = world.serverConnection("Cid");
   ASSERT_TRUE(toAnn && toCid);
   toAnn->setInCommanderMap(true);
   toCid->setInCommanderMap(true);
   world.gameType()->findObjectsInScope(toAnn);
   world.gameType()->findObjectsInScope(toCid);
   for(FixtureConnection *connection : {toAnn, toCid}) {
      EXPECT_NE(connection->findGhostInfo(nearAnn), nullptr);
      EXPECT_NE(connection->findGhostInfo(nearCid), nullptr);
      EXPECT_NE(connection->findGhostInfo(cidShip), nullptr);
      EXPECT_NE(connection->findGhostInfo(annShip), nullptr);
      EXPECT_EQ(connection->findGhostInfo(nearBob), nullptr);  // the other team's view
   }

   // Cid flies off between two looks of Ann's: she is sent what Cid sees where he is now.
   cidShip->setPos(Point(-3000, -2000));
   FixtureCarriable *cidsNewView = item(-3200, -2000);
   world.gameType()->findObjectsInScope(toAnn);
   EXPECT_NE(toAnn->findGhostInfo(cidsNewView), nullptr);
   // And the same when only an item came into his view.
   FixtureCarriable *arrived = item(-2900, -2100);
   world.gameType()->findObjectsInScope(toAnn);
   EXPECT_NE(toAnn->findGhostInfo(arrived), nullptr);
}
