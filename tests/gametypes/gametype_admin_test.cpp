// The level-changer and administrator calls, over UDP: who may make each, what each changes and
// says, the vote rule, robots, bans, kicks, renames, mutes and the server commands.
#include "support/GameTypeFixture.h"

#include "core/IniSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Orv;
using namespace Wexor;

namespace {

/// Ann (whose rights each test sets), Bob and Cal on two teams, the robot record Robo, and a
/// robot list.
struct AdminWorld : ::testing::Test {
   GameTypeWorld world{"RecordingGameType\nTeam Red 1 0 0\nTeam Blue 0 0 1\n"};
   FixtureRobotManager robots;
   S32 ann = -1, bob = -1, cal = -1;

   void SetUp() override
   {
      setRobotManager(&robots);
      ann = world.joinClient("Ann");
      bob = world.joinClient("Bob", "IP:127.0.0.2:0");   // another host than Ann's
      cal = world.joinClient("Cal");
      addOfflinePlayer(world.server, "Robo", true);
      ASSERT_NE(world.serverConnection("Cal"), nullptr);
      for(const char *name : {"Ann", "Bob", "Cal"})
         world.serverConnection(name)->setActivity(true);   // they have moved: the end of a game keeps them
   }
   void TearDown() override { setRobotManager(nullptr); }

   RecordingGameType *ghost(S32 client) { return world.clientGameType(client); }
   GameType *rules() { return world.gameType(); }
   FakeClientInfo *player(const char *name) { return world.serverPlayer(name); }
   FixtureConnection *toAnn() { return world.serverConnection("Ann"); }
   IniSettings *ini() { return world.settings.getIniSettings(); }
   void rights(bool levelChanger, bool admin)
   {
      player("Ann")->setIsLevelChanger(levelChanger);
      player("Ann")->setIsAdmin(admin);
   }
   /// The texts of every message the server sent Ann.
   std::vector<std::string> annMessages()
   {
      std::vector<std::string> texts;
      for(const FixtureConnection::Message &m : toAnn()->messages)
         texts.push_back(m.text);
      return texts;
   }
   Vector<StringTableEntry> words(std::initializer_list<const char *> list)
   {
      Vector<StringTableEntry> out;
      for(const char *w : list)
         out.push_back(StringTableEntry(w));
      return out;
   }
};

}  // namespace

// Each call from a sender without its right changes nothing and sends nothing back; with the
// right it acts.
TEST_F(AdminWorld, RightsMatrix)
{
   struct Call {
      const char *name;
      bool needsAdmin;   ///< else a level changer's call
      std::function<void()> send;
      std::function<bool()> acted;
   };
   player("Bob")->setScore(5);
   std::vector<Call> calls = {
      {"c2sSetTime", false, [&] { ghost(ann)->c2sSetTime(60000); }, [&] { return rules()->getGameTimer().getCurrent() == 60000; }},
      {"c2sAddTime", false, [&] { ghost(ann)->c2sAddTime(1000); }, [&] { return rules()->getGameTimer().getCurrent() == 61000; }},
      {"c2sSetWinningScore", false, [&] { ghost(ann)->c2sSetWinningScore(20); }, [&] { return rules()->getWinningScore() == 20; }},
      {"c2sResetScore", false, [&] { ghost(ann)->c2sResetScore(); }, [&] { return player("Bob")->getScore() == 0; }},
      {"c2sAddBot", false, [&] { ghost(ann)->c2sAddBot(words({"0", "s_bot.bot"})); }, [&] { return robots.getRobotCount() == 1; }},
      {"c2sAddBots", false, [&] { ghost(ann)->c2sAddBots(1, words({"0", "s_bot.bot"})); }, [&] { return robots.getRobotCount() == 2; }},
      {"c2sKickBot", false, [&] { ghost(ann)->c2sKickBot(); }, [&] { return robots.getRobotCount() == 1; }},
      {"c2sKickBots", false, [&] { ghost(ann)->c2sKickBots(); }, [&] { return robots.getRobotCount() == 0; }},
      {"c2sShowBots", false, [&] { ghost(ann)->c2sShowBots(); }, [&] { return rules()->isShowingAllBots(); }},
      {"c2sSetMaxBots", true, [&] { ghost(ann)->c2sSetMaxBots(5); }, [&] { return ini()->maxBots == 5; }},
      {"c2sGlobalMutePlayer", true, [&] { ghost(ann)->c2sGlobalMutePlayer(StringTableEntry("Bob")); },
       [&] { return world.serverConnection("Bob")->isAdminMuted(); }},
      {"c2sTriggerTeamChange", true, [&] { ghost(ann)->c2sTriggerTeamChange(StringTableEntry("Bob"), 0); },
       [&] { return player("Bob")->getTeamIndex() == 0; }},
      {"c2sRenamePlayer", true, [&] { ghost(ann)->c2sRenamePlayer(StringTableEntry("Robo"), StringTableEntry("Roby")); },
       [&] { return world.server.findClientInfo(StringTableEntry("Roby")) != nullptr; }},
      {"lagplayer", true, [&] { ghost(ann)->c2sSendCommand(StringTableEntry("lagplayer"), {StringPtr("Bob"), StringPtr("100")}); },
       [&] { return world.serverConnection("Bob")->getSimulatedSendLatency() == 50; }},
      {"c2sBanIp", true, [&] { ghost(ann)->c2sBanIp(StringTableEntry("10.0.0.9"), 0); }, [&] { return !world.server.bans.empty(); }},
      {"c2sKickPlayer", true, [&] { ghost(ann)->c2sKickPlayer(StringTableEntry("Cal")); },
       [&] { return world.toServer[size_t(cal)]->endedReason == 3; }},
      {"c2sBanPlayer", true, [&] { ghost(ann)->c2sBanPlayer(StringTableEntry("Bob"), 0); },
       [&] { return world.toServer[size_t(bob)]->endedReason == 17; }},
   };
   struct Rights {
      const char *name;
      bool levelChanger, admin;
   } rightsCases[] = {{"none", false, false}, {"level changer", true, false}, {"administrator", false, true}};
   for(const Rights &r : rightsCases) {
      SCOPED_TRACE(r.name);
      rights(r.levelChanger, r.admin);
      for(const Call &call : calls) {
         SCOPED_TRACE(call.name);
         bool allowed = call.needsAdmin ? r.admin : r.levelChanger;
         if(std::string(call.name) == "c2sShowBots")
            allowed = true;   // anyone may show the robots
         bool before = call.acted();
         size_t messages = toAnn()->messages.size();
         call.send();
         world.flush();
         if(allowed) {
            world.pumpUntil(call.acted);
            EXPECT_TRUE(call.acted());
         }
         else {
            EXPECT_EQ(call.acted(), before);
            EXPECT_EQ(toAnn()->messages.size(), messages) << annMessages().back();
         }
      }
      if(r.admin)
         break;   // the last row: its kick and ban came last
      // Undo what acted, for the next row.
      rules()->setGameTimer(600000, false, 0);
      rules()->setWinningScore(8);
      player("Bob")->setScore(5);
      rules()->setShowAllBots(false);
      ini()->maxBots = 10;
      world.serverConnection("Bob")->setAdminMuted(false);
      rules()->switchClientTeam(player("Bob"), 1);
      if(ClientRecord *robo = world.server.findClientInfo(StringTableEntry("Roby")))
         robo->setName(StringTableEntry("Robo"));
      world.serverConnection("Bob")->setSimulatedNetParams(0, 0, 0, 0);
      world.server.bans.clear();
      while(robots.getRobotCount())
         robots.deleteRobotAt(0);
   }
}

TEST_F(AdminWorld, GameClockCommands)
{
   rights(true, false);
   // Set time 0: the clock becomes unlimited, and everyone hears who did it.
   ghost(ann)->c2sSetTime(0);
   world.flush();
   EXPECT_TRUE(rules()->isTimeUnlimited());
   ASSERT_FALSE(world.serverConnection("Bob")->messages.empty());
   EXPECT_EQ(world.serverConnection("Bob")->messages.back().text, "%e0 has changed the game time");
   EXPECT_EQ(world.serverConnection("Bob")->messages.back().args, std::vector<std::string>{"Ann"});
   EXPECT_TRUE(world.pumpUntil([&] { return ghost(bob)->isTimeUnlimited(); }));

   // Adding time to an unlimited clock changes nothing and says nothing.
   size_t messages = world.serverConnection("Bob")->messages.size();
   ghost(ann)->c2sAddTime(60000);
   world.flush();
   EXPECT_TRUE(rules()->isTimeUnlimited());
   EXPECT_EQ(world.serverConnection("Bob")->messages.size(), messages);

   // Adding saturates: no wrap round to a short game; the steady clock stays where it was.
   rules()->setGameTimer(2147000000u, false, 0);
   S32 steady = rules()->getGameTimer().getSteadyClock();
   ghost(ann)->c2sAddTime(4000000000u);
   world.flush();
   EXPECT_EQ(rules()->getGameTimer().getCurrent(), 2147483647u);
   EXPECT_FALSE(rules()->isTimeUnlimited());
   EXPECT_EQ(rules()->getGameTimer().getSteadyClock(), steady);
   ghost(ann)->c2sSetTime(4000000000u);
   world.flush();
   EXPECT_EQ(rules()->getGameTimer().getCurrent(), 2147483647u);

   // The winning score: 0 is refused, anything past 2^31 - 1 held there; clients are told.
   ghost(ann)->c2sSetWinningScore(0);
   world.flush();
   EXPECT_EQ(rules()->getWinningScore(), 8);
   ghost(ann)->c2sSetWinningScore(4000000000u);
   world.flush();
   EXPECT_EQ(rules()->getWinningScore(), 2147483647);
   ASSERT_TRUE(world.pumpUntil([&] { return ghost(bob)->getWinningScore() == 2147483647; }));
   EXPECT_EQ(world.client(bob).messages.back(), "Ann changed the winning score to 2147483647.");

   // No clock change once the game is over.
   rules()->endGame();
   U32 remaining = rules()->getGameTimer().getCurrent();
   ghost(ann)->c2sSetTime(5000);
   world.flush();
   EXPECT_EQ(rules()->getGameTimer().getCurrent(), remaining);
}

TEST_F(AdminWorld, VoteRule)
{
   rights(true, false);
   world.server.voteAnswer = true;   // voting is on: a vote takes the change over
   ghost(ann)->c2sSetTime(120000);
   ghost(ann)->c2sAddTime(30000);
   ghost(ann)->c2sSetWinningScore(15);
   world.flush();
   ASSERT_EQ(world.server.votes.size(), 3u);
   EXPECT_EQ(world.server.votes[0].type, 2u);
   EXPECT_EQ(world.server.votes[0].value, 120000);
   EXPECT_EQ(world.server.votes[1].type, 1u);
   EXPECT_EQ(world.server.votes[1].value, 30000);   // the time to add, not the new total
   EXPECT_EQ(world.server.votes[2].type, 3u);
   EXPECT_EQ(world.server.votes[2].value, 15);
   EXPECT_EQ(rules()->getGameTimer().getCurrent(), 600000u);
   EXPECT_EQ(rules()->getWinningScore(), 8);

   // With a level-change password the level changer acts at once, as an administrator does.
   world.settings.setLevelChangePassword("secret", false);
   ghost(ann)->c2sSetWinningScore(15);
   world.flush();
   EXPECT_EQ(world.server.votes.size(), 3u);
   EXPECT_EQ(rules()->getWinningScore(), 15);
   world.settings.setLevelChangePassword("", false);
   rights(true, true);
   ghost(ann)->c2sSetWinningScore(16);
   world.flush();
   EXPECT_EQ(world.server.votes.size(), 3u);
   EXPECT_EQ(rules()->getWinningScore(), 16);

   // Alone on the server nobody votes.
   rights(true, false);
   world.toServer[size_t(bob)]->disconnect(0, "");
   world.toServer[size_t(cal)]->disconnect(0, "");
   world.server.removeFromClientList(player("Bob"));
   world.server.removeFromClientList(player("Cal"));
   ghost(ann)->c2sSetWinningScore(17);
   world.flush();
   EXPECT_EQ(rules()->getWinningScore(), 17);
   EXPECT_EQ(world.server.votes.size(), 3u);
}

TEST_F(AdminWorld, ResetScoreTellsEveryoneOnce)
{
   rights(true, false);
   player("Bob")->setScore(3);
   player("Cal")->setScore(-2);
   static_cast<Team *>(world.server.getTeam(1))->setScore(4);
   ghost(ann)->c2sResetScore();
   world.flush();
   EXPECT_EQ(player("Bob")->getScore(), 0);
   EXPECT_EQ(player("Cal")->getScore(), 0);
   EXPECT_EQ(static_cast<Team *>(world.server.getTeam(1))->getScore(), 0);
   ASSERT_TRUE(world.pumpUntil([&] { return ghost(cal)->countCalls("s2cSetTeamScore") == 2; }));
   EXPECT_EQ(ghost(cal)->countCalls("s2cSetPlayerScore"), 0) << "the players' scores travel with the scoreboard";
   int announcements = 0;
   for(const FixtureConnection::Message &m : world.serverConnection("Cal")->messages)
      announcements += m.text == "%e0 has reset the score of the game";
   EXPECT_EQ(announcements, 1);
}

TEST_F(AdminWorld, Robots)
{
   rights(true, false);
   ini()->maxBots = 2;
   ghost(ann)->c2sAddBots(5, words({"0", "s_bot.bot"}));
   world.flush();
   EXPECT_EQ(robots.getRobotCount(), 2);
   int full = 0;
   for(const std::string &t : annMessages())
      full += t == "!!! Can't add more bots -- this server is full";
   EXPECT_EQ(full, 1);
   EXPECT_EQ(world.serverConnection("Bob")->messages.back().text, "Robot added by %e0");

   // The first failing check answers.
   struct Case {
      const char *name;
      std::function<void()> setUp;
      Vector<StringTableEntry> args;
      const char *error;
   } cases[] = {
      {"full", [] {}, words({"0", "s_bot.bot"}), "!!! Can't add more bots -- this server is full"},
      {"bare names only", [&] { ini()->maxBots = 10; }, words({"0", "../up.bot"}), "!!! Invalid filename"},
      {"no dot", [] {}, words({"0", "."}), "!!! Invalid filename"},
      {"no separator", [] {}, words({"0", "sub\\bot.bot"}), "!!! Invalid filename"},
      {"empty", [] {}, words({"0", ""}), "!!! Invalid filename"},
      {"no default", [&] { ini()->defaultRobotScript = ""; }, words({"0"}), "!!! This server doesn't have default robots configured"},
      {"refused arguments", [&] { ini()->defaultRobotScript = "s_bot.bot"; robots.refuseWith = "Bad team"; }, words({"x", "s_bot.bot"}),
       "!!! Bad team"},
      {"does not start", [&] { robots.refuseWith = ""; robots.failStart = true; }, words({"0", "s_bot.bot"}),
       "!!! Could not start robot; please see server logs"},
      {"level without robots", [&] { robots.failStart = false; rules()->processSpecialsWord("NoBots"); }, words({"0", "s_bot.bot"}),
       "!!! This level does not allow robots"},
      {"zones failed", [&] { rules()->setBotZoneCreationFailed(true); }, words({"0", "s_bot.bot"}),
       "!!! Zone creation failed for this level -- bots disabled"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      c.setUp();
      ghost(ann)->c2sAddBot(c.args);
      world.flush();
      EXPECT_EQ(annMessages().back(), c.error);
      EXPECT_EQ(robots.getRobotCount(), 2);
   }
   // Without the right nothing is answered, whatever else would refuse the robot.
   rights(false, false);
   size_t answered = toAnn()->messages.size();
   ghost(ann)->c2sAddBot(words({"0", "s_bot.bot"}));
   ghost(ann)->c2sAddBots(3, words({"0", ".."}));
   world.flush();
   EXPECT_EQ(toAnn()->messages.size(), answered);
   rights(true, false);

   // An administrator passes the level's and the limit's checks, not the zones'.
   rules()->setBotZoneCreationFailed(false);
   rights(true, true);
   ghost(ann)->c2sAddBot(words({"1", "s_bot.bot", "a", "b"}));
   world.flush();
   EXPECT_EQ(robots.getRobotCount(), 3);
   EXPECT_EQ(robots.created.back(), (std::vector<std::string>{"1", "s_bot.bot", "a", "b"}));

   // Kicking and showing.
   ghost(ann)->c2sKickBot();
   world.flush();
   EXPECT_EQ(robots.getRobotCount(), 2);
   EXPECT_EQ(robots.deleted.back(), "Robot4");   // the last added (Robot3 never started)
   ghost(ann)->c2sShowBots();
   world.flush();
   EXPECT_TRUE(rules()->isShowingAllBots());
   EXPECT_EQ(world.serverConnection("Bob")->messages.back().text, "Show all robots option enabled by %e0");
   ghost(ann)->c2sKickBots();
   world.flush();
   EXPECT_EQ(robots.getRobotCount(), 0);
   EXPECT_EQ(world.serverConnection("Bob")->messages.back().text, "All robots kicked by %e0");
   ghost(ann)->c2sKickBot();
   ghost(ann)->c2sShowBots();
   world.flush();
   EXPECT_EQ(annMessages()[annMessages().size() - 2], "!!! There are no robots to kick");
   EXPECT_EQ(annMessages().back(), "!!! There are no robots to show");
   EXPECT_FALSE(rules()->isShowingAllBots());   // toggled all the same

   ghost(ann)->c2sSetMaxBots(7);
   world.flush();
   EXPECT_EQ(ini()->maxBots, 7);
   EXPECT_EQ(toAnn()->messages.back().text, "Maximum bots was changed to %e0");
   EXPECT_EQ(toAnn()->messages.back().args, std::vector<std::string>{"7"});
}

TEST_F(AdminWorld, BansAndKicks)
{
   rights(false, true);
   // Numeric addresses only; the sender's own address bans nobody (every player here is on
   // 127.0.0.1).
   ghost(ann)->c2sBanIp(StringTableEntry("localhost"), 5);
   ghost(ann)->c2sBanIp(StringTableEntry("127.0.0.1"), 5);
   world.flush();
   EXPECT_TRUE(world.server.bans.empty());
   EXPECT_EQ(annMessages(), std::vector<std::string>{"Can't ban yourself"});
   EXPECT_EQ(world.toServer[size_t(bob)]->endedReason, -1);
   ghost(ann)->c2sBanIp(StringTableEntry("IP:10.1.2.3:28000"), 0);
   world.flush();
   EXPECT_EQ(annMessages().back(), "Client has been banned but is no longer connected");
   ASSERT_EQ(world.server.bans.size(), 1u);
   EXPECT_EQ(world.server.bans[0].substr(world.server.bans[0].size() - 3), " 60");   // 0: the default
   EXPECT_EQ(world.server.banListSaves, 1);

   // Kick: the host goes on the kick list, the player is disconnected with reason 3 and everyone
   // hears of it. An administrator cannot be kicked; a robot can.
   ghost(ann)->c2sKickPlayer(StringTableEntry("Cal"));
   ASSERT_TRUE(world.pumpUntil([&] { return world.toServer[size_t(cal)]->endedReason == 3; }));
   EXPECT_EQ(world.server.kickedHosts.size(), 1u);
   EXPECT_EQ(world.serverConnection("Bob")->messages.back().text, "%e0 was kicked from the game by %e1.");
   EXPECT_EQ(world.serverConnection("Bob")->messages.back().args, (std::vector<std::string>{"Cal", "Ann"}));
   EXPECT_EQ(world.serverConnection("Bob")->messages.back().soundIndex, 43u);
   player("Bob")->setIsAdmin(true);
   ghost(ann)->c2sKickPlayer(StringTableEntry("Bob"));
   world.flush();
   EXPECT_EQ(annMessages().back(), "Can't kick an administrator!");
   EXPECT_EQ(world.toServer[size_t(bob)]->endedReason, -1);
   player("Bob")->setIsAdmin(false);

   std::string error;
   ItemCarrier *robot = robots.createRobot(&world.server, {"0", "s_bot.bot"}, error);
   robot->addToGame(&world.server, world.server.getGameObjDatabase());
   robots.startAndJoin(robot);
   StringTableEntry robotName = robot->getOwner()->getName();
   size_t bobMessages = world.serverConnection("Bob")->messages.size();
   ghost(ann)->c2sKickPlayer(robotName);
   world.flush();
   EXPECT_EQ(robots.getRobotCount(), 0);
   EXPECT_EQ(world.serverConnection("Bob")->messages.size(), bobMessages + 1);

   // A player who is not connected is not kicked, and nobody hears of a kick.
   addOfflinePlayer(world.server, "Away");
   bobMessages = world.serverConnection("Bob")->messages.size();
   ghost(ann)->c2sKickPlayer(StringTableEntry("Away"));
   world.flush();
   EXPECT_EQ(world.serverConnection("Bob")->messages.size(), bobMessages);
   EXPECT_EQ(world.server.kickedHosts.size(), 1u);

   // Ban by name: the player's address, the default time, the list saved, reason 17; nothing for
   // an administrator, a robot, or a record without a connection, and nothing for a player on the
   // admin's own host (127.0.0.1; Bob is on 127.0.0.2).
   ghost(ann)->c2sBanPlayer(StringTableEntry("Robo"), 10);
   ghost(ann)->c2sBanPlayer(StringTableEntry("Away"), 10);
   world.flush();
   EXPECT_EQ(world.server.bans.size(), 1u);
   S32 eve = world.joinClient("Eve");
   ghost(ann)->c2sBanPlayer(StringTableEntry("Eve"), 0);
   world.flush();
   EXPECT_EQ(annMessages().back(), "Can't ban yourself");
   EXPECT_EQ(world.server.bans.size(), 1u);
   EXPECT_EQ(world.toServer[size_t(eve)]->endedReason, -1);
   ghost(ann)->c2sBanPlayer(StringTableEntry("Bob"), 0);
   ASSERT_TRUE(world.pumpUntil([&] { return world.toServer[size_t(bob)]->endedReason == 17; }));
   ASSERT_EQ(world.server.bans.size(), 2u);
   EXPECT_EQ(world.server.bans[1].find("IP:127.0.0.2:"), 0u);
   EXPECT_EQ(world.server.banListSaves, 2);
   EXPECT_EQ(annMessages().back(), "Player was banned");
}

TEST_F(AdminWorld, RenamesMutesMovesAndCommands)
{
   rights(false, true);
   // The new name is cleaned as a connecting player's is, then made unique.
   ghost(ann)->c2sRenamePlayer(StringTableEntry("Bob"), StringTableEntry("  Ca\"l  "));
   world.flush();
   EXPECT_NE(world.server.findClientInfo(StringTableEntry("CaXl")), nullptr);
   ASSERT_TRUE(world.pumpUntil([&] { return world.client(bob).messages.back() == "Your name was changed to CaXl"; }));
   ghost(ann)->c2sRenamePlayer(StringTableEntry("CaXl"), StringTableEntry("Cal"));
   world.flush();
   FakeClientInfo *renamed = dynamic_cast<FakeClientInfo *>(world.server.findClientInfo(StringTableEntry("Cal.0")));
   ASSERT_NE(renamed, nullptr);
   EXPECT_EQ(annMessages().back(), "Player has been renamed");
   ASSERT_TRUE(world.pumpUntil([&] { return world.client(cal).findClientInfo(StringTableEntry("Cal.0")) != nullptr; }));
   ghost(ann)->c2sRenamePlayer(StringTableEntry("Cal.0"), StringTableEntry(std::string(40, 'x').c_str()));
   world.flush();
   EXPECT_NE(world.server.findClientInfo(StringTableEntry(std::string(32, 'x').c_str())), nullptr);
   // An authenticated name is left alone.
   player("Cal")->setAuthenticated(true, 0);
   ghost(ann)->c2sRenamePlayer(StringTableEntry("Cal"), StringTableEntry("Other"));
   world.flush();
   EXPECT_NE(world.server.findClientInfo(StringTableEntry("Cal")), nullptr);

   // Mute: its own flag, toggled, for chat and voice.
   ghost(ann)->c2sGlobalMutePlayer(StringTableEntry("Cal"));
   world.flush();
   EXPECT_TRUE(world.serverConnection("Cal")->isAdminMuted());
   EXPECT_TRUE(world.serverConnection("Cal")->isChatMuted());
   EXPECT_EQ(annMessages().back(), "Player is muted");
   ghost(ann)->c2sGlobalMutePlayer(StringTableEntry("Cal"));
   world.flush();
   EXPECT_FALSE(world.serverConnection("Cal")->isAdminMuted());
   EXPECT_EQ(annMessages().back(), "Player is unmuted");

   // A team move, and the moved player is told.
   S32 team = player("Cal")->getTeamIndex();
   ghost(ann)->c2sTriggerTeamChange(StringTableEntry("Cal"), 1 - team);
   world.flush();
   EXPECT_EQ(player("Cal")->getTeamIndex(), 1 - team);
   EXPECT_EQ(world.serverConnection("Cal")->messages.back().text, "An admin has shuffled you to a different team");

   // Server commands: votes for anyone, lagplayer for an administrator (any letter case, the lag
   // held to 0..1000 ms), anything else refused.
   ghost(ann)->c2sSendCommand(StringTableEntry("yes"), {});
   ghost(cal)->c2sSendCommand(StringTableEntry("No"), {});
   ghost(ann)->c2sSendCommand(StringTableEntry("LagPlayer"), {StringPtr("Cal"), StringPtr("5000")});
   world.flush();
   std::vector<std::string> votes = world.server.votesCast;
   std::sort(votes.begin(), votes.end());
   EXPECT_EQ(votes, (std::vector<std::string>{"Ann yes", "Cal no"}));
   EXPECT_EQ(world.serverConnection("Cal")->getSimulatedSendLatency(), 500u);
   EXPECT_EQ(world.serverConnection("Cal")->getSimulatedRecvLatency(), 500u);
   ghost(ann)->c2sSendCommand(StringTableEntry("lagplayer"), {StringPtr("Cal"), StringPtr("-7")});
   world.flush();
   EXPECT_EQ(world.serverConnection("Cal")->getSimulatedSendLatency(), 0u);
   ghost(ann)->c2sSendCommand(StringTableEntry("lagplayer"), {StringPtr("Cal"), StringPtr("301")});
   world.flush();
   EXPECT_EQ(world.serverConnection("Cal")->getSimulatedSendLatency(), 151u);
   EXPECT_EQ(world.serverConnection("Cal")->getSimulatedRecvLatency(), 150u);
   ghost(ann)->c2sSendCommand(StringTableEntry("lagplayer"), {});
   ghost(ann)->c2sSendCommand(StringTableEntry("dance"), {});
   world.flush();
   EXPECT_EQ(annMessages()[annMessages().size() - 2], "!!! Invalid Command");
   EXPECT_EQ(annMessages().back(), "!!! Invalid Command");
   size_t calMessages = world.serverConnection("Cal")->messages.size();
   ghost(cal)->c2sSendCommand(StringTableEntry("lagplayer"), {StringPtr("Ann"), StringPtr("300")});
   world.flush();
   EXPECT_EQ(world.serverConnection("Cal")->messages.size(), calMessages);   // not an administrator: silence
   EXPECT_EQ(toAnn()->getSimulatedSendLatency(), 0u);
}
