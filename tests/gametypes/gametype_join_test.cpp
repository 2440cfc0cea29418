// The game type's remote-call catalogue and the join sequence, with clients connected over UDP
// on 127.0.0.1: what a joining client receives and in which order, the join sync, the state sent
// afterwards, and the scope of a connection before and after its join.
#include "support/GameTypeFixture.h"

#include "objects/weapons/Mine.h"
#include "objects/weapons/SpyBug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace Orv;
using namespace Wexor;

TEST(GameTypeCatalogue, EveryRemoteCallIsRegisteredUnderItsName)
{
   NetClassRep::initialize();
   const char *serverToClient[] = {
      "s2cSetLevelInfo",      "s2cAddWalls",          "s2cAddTeam",          "s2cAddClient",
      "s2cClientJoinedTeam",  "s2cClientBecameAdmin", "s2cClientBecameLevelChanger",
      "s2cSyncMessagesComplete", "s2cSetGameOver",    "s2cSyncTimeRemaining", "s2cSetNewTimeRemaining",
      "s2cChangeScoreToWin",  "s2cCanSwitchTeams",    "s2cRenameClient",     "s2cRemoveClient",
      "s2cAchievementMessage", "s2cSetTeamScore",     "s2cSetPlayerScore",   "s2cScoreboardUpdate",
      "s2cDisplayChatPM",     "s2cDisplayChatMessage", "s2cDisplayChatMessageSTE", "s2cKillMessage",
      "s2cVoiceChat",         "s2cSetIsSpawnDelayed",
   };
   const char *clientToServer[] = {
      "c2sSyncMessagesComplete", "c2sRequestScoreboardUpdates", "c2sChooseNextWeapon", "c2sChoosePrevWeapon",
      "c2sSelectWeapon",      "c2sDropItem",          "c2sResendItemStatus", "c2sAddTime",
      "c2sChangeTeams",       "c2sSendChatPM",        "c2sSendChat",         "c2sSendChatSTE",
      "c2sSendCommand",       "c2sVoiceChat",         "c2sSetTime",          "c2sSetWinningScore",
      "c2sResetScore",        "c2sAddBot",            "c2sAddBots",          "c2sKickBot",
      "c2sKickBots",          "c2sShowBots",          "c2sSetMaxBots",       "c2sBanPlayer",
      "c2sBanIp",             "c2sRenamePlayer",      "c2sGlobalMutePlayer", "c2sTriggerTeamChange",
      "c2sKickPlayer",
   };
   EXPECT_EQ(std::size(serverToClient), 25u);
   EXPECT_EQ(std::size(clientToServer), 29u);
   EXPECT_EQ(std::size(serverToClient) + std::size(clientToServer), size_t(GameType::RemoteCallCount));
   std::set<std::string> names;
   for(const char *name : serverToClient)
      names.insert(name);
   for(const char *name : clientToServer)
      names.insert(name);
   EXPECT_EQ(names.size(), 54u);
   for(const std::string &name : names) {
      SCOPED_TRACE(name);
      NetClassRep *rep = NetClassRep::findByName(("RPCEV_GameType_" + name).c_str());
      ASSERT_NE(rep, nullptr);
      EXPECT_EQ(rep->getClassType(), EventType);
      EXPECT_EQ(rep->getGroupMask(), U32(GameGroupMask));
      EXPECT_EQ(rep->getClassVersion(), 0);
   }
   NetClassRep *gameType = NetClassRep::findByName("GameType");
   ASSERT_NE(gameType, nullptr);
   EXPECT_EQ(gameType->getClassType(), ObjectType);
   Object *made = gameType->createObject();
   ASSERT_NE(dynamic_cast<GameType *>(made), nullptr);
   EXPECT_EQ(static_cast<GameType *>(made)->getWinningScore(), 8);
   delete made;
}

TEST(GameTypeJoin, JoinSequenceInOrder)
{
   GameTypeWorld world("RecordingGameType 5 8\nLevelName Arena\nLevelDescription Round\nLevelCredits Me\n"
                       "Team Red 1 0 0\nTeam Blue 0 0 1\n");
   world.gameType()->addWallRecord(WallRec({0, 0, 100, 0}, 10, false));
   addOfflinePlayer(world.server, "Early");
   S32 client = world.joinClient("Newcomer");
   ASSERT_TRUE(world.serverConnection("Newcomer"));
   ASSERT_TRUE(world.serverConnection("Newcomer")->isJoinSyncComplete());
   RecordingGameType *ghost = world.clientGameType(client);
   ASSERT_NE(ghost, nullptr);
   EXPECT_TRUE(ghost->isGhost());

   // Early (team 0) came first; Newcomer balanced onto the other team.
   S32 newcomerTeam = world.serverPlayer("Newcomer")->getTeamIndex();
   EXPECT_EQ(newcomerTeam, 1);
   std::vector<std::string> expected = {
      "s2cSetLevelInfo Arena",
      "s2cAddTeam Red first",
      "s2cAddTeam Blue",
      "s2cAddClient Early",
      "s2cClientJoinedTeam Early 0",
      "s2cAddClient Newcomer local",
      "s2cClientJoinedTeam Newcomer 1",
      "s2cAddWalls 0",
      "s2cAddWalls 4",
      "s2cSetNewTimeRemaining 300000",
      "s2cSetGameOver false",
      "s2cSyncMessagesComplete",
   };
   EXPECT_EQ(ghost->callsFrom("s2cSetLevelInfo"), expected);

   // The client's picture of the game.
   FixtureGame &game = world.client(client);
   EXPECT_EQ(game.getTeamCount(), 2);
   EXPECT_STREQ(game.getTeamName(1).getString(), "Blue");
   EXPECT_EQ(game.getClientCount(), 2);
   EXPECT_EQ(game.joined, (std::vector<std::string>{"Early", "Newcomer local"}));
   EXPECT_STREQ(ghost->getLevelName().getString(), "Arena");
   EXPECT_STREQ(ghost->getLevelDescription().getString(), "Round");
   EXPECT_EQ(ghost->getWinningScore(), 8);
   EXPECT_EQ(ghost->getGameTimer().getCurrent(), 300000u);
   EXPECT_FALSE(ghost->isNotPlaying());
   EXPECT_EQ(game.levelInfos, 1);
   EXPECT_FALSE(game.levelLoading);
   EXPECT_EQ(game.messages.back(), "You have joined team Blue.");
   // The wall arrived as a record and stands in the client game as barriers; the level's extents
   // are the walls'.
   ASSERT_EQ(ghost->getWallRecords().size(), 1u);
   EXPECT_EQ(ghost->getWallRecords()[0].width, 10.0f);
   Vector<DatabaseObject *> barriers;
   game.getGameObjDatabase()->findObjects(BarrierType, barriers);
   EXPECT_EQ(barriers.size(), 1u);
   Vector<DatabaseObject *> serverBarriers;
   world.server.getGameObjDatabase()->findObjects(BarrierType, serverBarriers);
   ASSERT_EQ(serverBarriers.size(), 1u);
   EXPECT_EQ(ghost->getWorldExtents().min, serverBarriers[0]->getExtent().min);
   EXPECT_EQ(ghost->getWorldExtents().max, serverBarriers[0]->getExtent().max);
}

TEST(GameTypeJoin, LaterPlayersAndStaleSync)
{
   GameTypeWorld world("Team Red 1 0 0\nTeam Blue 0 0 1\n");
   S32 first = world.joinClient("First");
   S32 second = world.joinClient("Second");
   RecordingGameType *firstGhost = world.clientGameType(first);
   ASSERT_TRUE(world.pumpUntil([&] { return firstGhost->countCalls("s2cAddClient") == 2; }));
   EXPECT_EQ(world.clients[size_t(first)]->joined, (std::vector<std::string>{"First local", "Second alert"}));
   EXPECT_EQ(world.clients[size_t(first)]->messages.back(), "Second joined team Blue.");

   // A sync that names another ghosting sequence (one from before a level change) is ignored.
   FixtureConnection *connection = world.serverConnection("Second");
   connection->setJoinSyncComplete(false);
   RecordingGameType *secondGhost = world.clientGameType(second);
   U32 sequence = connection->getGhostingSequence();
   secondGhost->c2sSyncMessagesComplete(sequence + 1);
   world.flush();
   EXPECT_FALSE(connection->isJoinSyncComplete());
   secondGhost->c2sSyncMessagesComplete(sequence);
   EXPECT_TRUE(world.pumpUntil([&] { return connection->isJoinSyncComplete(); }));
}

// A player changing team is no longer the planter of the mines and spy bugs a client shows:
// their owner name goes blank, the others' stay.
TEST(GameTypeJoin, ATeamChangeBlanksThePlayersPlantedOwnerNames)
{
   GameTypeWorld world("Team Red 1 0 0\nTeam Blue 0 0 1\n");
   S32 first = world.joinClient("First");
   world.joinClient("Second");
   FixtureGame &client = *world.clients[size_t(first)];
   ASSERT_TRUE(world.pumpUntil([&] { return client.getClientCount() == 2; }));
   Mine *secondsMine = client.add(new Mine(Point(100, 0), nullptr));
   SpyBug *secondsBug = client.add(new SpyBug(Point(200, 0), nullptr));
   Mine *firstsMine = client.add(new Mine(Point(300, 0), nullptr));
   secondsMine->setOwnerName(StringTableEntry("Second"));
   secondsBug->setOwnerName(StringTableEntry("Second"));
   firstsMine->setOwnerName(StringTableEntry("First"));

   auto joinNotices = [&] {
      return std::count_if(client.messages.begin(), client.messages.end(),
                           [](const std::string &m) { return m.rfind("Second joined team", 0) == 0; });
   };
   ASSERT_TRUE(world.pumpUntil([&] { return joinNotices() == 1; }));
   FakeClientInfo *player = world.serverPlayer("Second");
   world.gameType()->switchClientTeam(player, 1 - player->getTeamIndex());
   ASSERT_TRUE(world.pumpUntil([&] { return joinNotices() == 2; }));
   EXPECT_STREQ(secondsMine->getOwnerName().getString(), "");
   EXPECT_STREQ(secondsBug->getOwnerName().getString(), "");
   EXPECT_STREQ(firstsMine->getOwnerName().getString(), "First");
}

// Each second the rules tick takes every connected player's ping from the round trip, 999 for a
// player out of contact; the scoreboard carries it, and at the game's end goes to everyone.
TEST(GameTypeJoin, PingsAndScoreboards)
{
   GameTypeWorld world;
   S32 client = world.joinClient("Pinger");
   FixtureConnection *connection = world.serverConnection("Pinger");
   world.serverTick(1000);
   EXPECT_LT(world.serverPlayer("Pinger")->getPing(), 999u);
   EXPECT_EQ(world.clientGameType(client)->countCalls("s2cScoreboardUpdate"), 0);
   connection->contactLost = true;
   world.serverTick(999);
   EXPECT_LT(world.serverPlayer("Pinger")->getPing(), 999u);
   world.serverTick(1);
   EXPECT_EQ(world.serverPlayer("Pinger")->getPing(), 999u);

   // After the end of the game everyone gets the scoreboard each second, asked or not.
   connection->setActivity(true);
   world.gameType()->endGame();
   world.serverTick(1000);
   ASSERT_TRUE(world.pumpUntil([&] { return world.clientGameType(client)->countCalls("s2cScoreboardUpdate") == 1; }));
   EXPECT_EQ(world.client(client).findClientInfo(StringTableEntry("Pinger"))->getPing(), 999u);
   // The rules tick sends the clock every 30 seconds.
   S32 syncs = world.clientGameType(client)->countCalls("s2cSyncTimeRemaining");
   world.serverTick(27999);
   world.serverTick(1);
   ASSERT_TRUE(world.pumpUntil([&] { return world.clientGameType(client)->countCalls("s2cSyncTimeRemaining") == syncs + 1; }));
}
