// The calls any player makes, over UDP: chat to everyone, to the team and to one player, voice,
// weapons, dropping items, item-state and scoreboard requests, team changes.
#include "support/GameTypeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Orv;
using namespace Wexor;

namespace {

/// Three players on two teams: Ann and Cid on team 0, Bob on team 1, and the robot Robo.
struct ChatWorld : ::testing::Test {
   GameTypeWorld world{"RecordingGameType\nTeam Red 1 0 0\nTeam Blue 0 0 1\n"};
   S32 ann = -1, bob = -1, cid = -1;

   void SetUp() override
   {
      ann = world.joinClient("Ann");
      bob = world.joinClient("Bob");
      cid = world.joinClient("Cid");
      addOfflinePlayer(world.server, "Robo", true);
      ASSERT_EQ(world.serverPlayer("Ann")->getTeamIndex(), 0);
      ASSERT_EQ(world.serverPlayer("Bob")->getTeamIndex(), 1);
      ASSERT_EQ(world.serverPlayer("Cid")->getTeamIndex(), 0);
      ASSERT_TRUE(world.pumpUntil([&] { return world.client(ann).getClientCount() == 4; }));
   }
   RecordingGameType *ghost(S32 client) { return world.clientGameType(client); }
   std::vector<std::string> &chat(S32 client) { return world.client(client).chat; }
   /// Waits until everything sent either way has run.
   void settle() { world.flush(); }
};

}  // namespace

TEST_F(ChatWorld, TeamGlobalAndPrivate)
{
   ghost(ann)->c2sSendChat(false, StringPtr("hello team"));
   settle();
   EXPECT_EQ(chat(ann), std::vector<std::string>{"Ann: hello team"});
   EXPECT_EQ(chat(cid), std::vector<std::string>{"Ann: hello team"});
   EXPECT_TRUE(chat(bob).empty());
   EXPECT_EQ(world.client(cid).chatColors.back(), Color(0, 1, 0));
   EXPECT_EQ(world.serverConnection("Ann")->checkedChat, std::vector<std::string>{"hello team/1"});

   ghost(bob)->c2sSendChat(true, StringPtr("hi all 100%s"));
   settle();
   for(S32 c : {ann, bob, cid})
      EXPECT_EQ(chat(c).back(), "Bob: hi all 100%s");
   EXPECT_EQ(world.client(ann).chatColors.back(), Color(0.9f, 0.9f, 0.9f));

   // Private: both ends see it, nobody else; to oneself it shows once.
   ghost(ann)->c2sSendChatPM(StringTableEntry("Cid"), StringPtr("psst"));
   settle();
   EXPECT_EQ(chat(ann).back(), "to Cid: psst");
   EXPECT_EQ(chat(cid).back(), "from Ann: psst");
   EXPECT_EQ(chat(bob).size(), 1u);
   EXPECT_EQ(world.client(cid).chatColors.back(), Color(1, 1, 0));
   ghost(cid)->c2sSendChatPM(StringTableEntry("Cid"), StringPtr("note to self"));
   settle();
   EXPECT_EQ(chat(cid).back(), "Cid: note to self");
   EXPECT_EQ(chat(cid).size(), 4u);

   // A name only a robot has, or nobody: "!!! Player not found", after the flood check.
   ghost(ann)->c2sSendChatPM(StringTableEntry("Robo"), StringPtr("beep"));
   ghost(ann)->c2sSendChatPM(StringTableEntry("Nobody"), StringPtr("anyone?"));
   FixtureConnection *annConnection = world.serverConnection("Ann");
   ASSERT_TRUE(world.pumpUntil([&] { return annConnection->messages.size() == 2; }));
   EXPECT_EQ(annConnection->messages[0].kind, "error");
   EXPECT_EQ(annConnection->messages[0].text, "!!! Player not found");
   EXPECT_EQ(annConnection->checkedChat.back(), "anyone?/2");
}

TEST_F(ChatWorld, QuickChatMutesAndFloods)
{
   // The interned form reaches the same players.
   ghost(bob)->c2sSendChatSTE(false, StringTableEntry("Defend!"));
   settle();
   EXPECT_EQ(chat(bob).back(), "Bob: Defend!");
   EXPECT_EQ(world.serverConnection("Bob")->checkedChat.back(), "Defend!/1");

   // A client's mute list hides a player's plain and quick chat alike.
   world.client(cid).muted.push_back("Bob");
   ghost(bob)->c2sSendChat(true, StringPtr("plain"));
   ghost(bob)->c2sSendChatSTE(true, StringTableEntry("quick"));
   settle();
   EXPECT_EQ(chat(ann), (std::vector<std::string>{"Bob: plain", "Bob: quick"}));
   EXPECT_TRUE(chat(cid).empty());

   // The flood check refuses: nothing goes out, for either form.
   world.serverConnection("Ann")->refuseChat = true;
   ghost(ann)->c2sSendChat(true, StringPtr("spam"));
   ghost(ann)->c2sSendChatSTE(true, StringTableEntry("spam2"));
   ghost(ann)->c2sSendChatPM(StringTableEntry("Bob"), StringPtr("spam3"));
   settle();
   EXPECT_EQ(chat(bob).size(), 3u);
   world.serverConnection("Ann")->refuseChat = false;

   // An administrator's mute holds chat back without asking the flood check, in every form.
   FixtureConnection *bobConnection = world.serverConnection("Bob");
   bobConnection->setAdminMuted(true);
   size_t checked = bobConnection->checkedChat.size();
   ghost(bob)->c2sSendChat(true, StringPtr("muted"));
   ghost(bob)->c2sSendChatSTE(true, StringTableEntry("muted2"));
   ghost(bob)->c2sSendChatPM(StringTableEntry("Ann"), StringPtr("muted3"));
   ghost(ann)->c2sSendChat(true, StringPtr("after"));
   settle();
   EXPECT_EQ(chat(ann).back(), "Ann: after");
   EXPECT_EQ(chat(ann).size(), 3u);
   EXPECT_EQ(bobConnection->checkedChat.size(), checked);
}

TEST_F(ChatWorld, VoiceToTheTeam)
{
   auto voice = [](U32 bytes) {
      RefPtr<ByteBuffer> buffer = new ByteBuffer(bytes);
      return buffer;
   };
   ghost(ann)->c2sVoiceChat(false, voice(100));
   ASSERT_TRUE(world.pumpUntil([&] { return !world.client(cid).voices.empty(); }));
   settle();
   EXPECT_EQ(world.client(cid).voices, std::vector<std::string>{"Ann:100"});
   EXPECT_TRUE(world.client(ann).voices.empty());   // no echo
   EXPECT_TRUE(world.client(bob).voices.empty());   // another team

   ghost(ann)->c2sVoiceChat(true, voice(50));
   ASSERT_TRUE(world.pumpUntil([&] { return !world.client(ann).voices.empty(); }));
   EXPECT_EQ(world.client(ann).voices, std::vector<std::string>{"Ann:50"});

   // Not to a player who turned voice off, not from a muted player, not to a voice-muting client.
   world.pumpUntil([&] { return world.client(cid).voices.size() == 2; });
   world.serverConnection("Cid")->setVoiceChatEnabled(false);
   ghost(ann)->c2sVoiceChat(true, voice(60));
   ASSERT_TRUE(world.pumpUntil([&] { return world.client(ann).voices.size() == 2; }));
   settle();
   EXPECT_EQ(world.client(cid).voices.size(), 2u);
   world.serverConnection("Cid")->setVoiceChatEnabled(true);
   world.client(cid).voiceMuted.push_back("Ann");
   world.serverConnection("Ann")->setAdminMuted(true);
   ghost(ann)->c2sVoiceChat(true, voice(70));
   ASSERT_TRUE(world.pumpUntil([&] { return world.recorder()->countCalls("c2sVoiceChat") == 4; }));
   world.serverConnection("Ann")->setAdminMuted(false);
   ghost(ann)->c2sVoiceChat(true, voice(80));
   ASSERT_TRUE(world.pumpUntil([&] { return world.client(ann).voices.size() == 3; }))
      << testing::PrintToString(world.client(ann).voices);
   settle();
   EXPECT_EQ(world.client(ann).voices.back(), "Ann:80");
   EXPECT_EQ(world.client(cid).voices.size(), 2u);

   // A buffer too large for the wire arrives empty and goes no further.
   ghost(ann)->c2sVoiceChat(true, voice(1100));
   ASSERT_TRUE(world.pumpUntil([&] { return world.recorder()->countCalls("c2sVoiceChat") == 6; }));
   settle();
   EXPECT_EQ(world.client(ann).voices.size(), 3u);
}

TEST_F(ChatWorld, WeaponsItemsAndRequests)
{
   Ship *ship = static_cast<Ship *>(world.serverPlayer("Ann")->getShip());
   ASSERT_NE(ship, nullptr);
   ghost(ann)->c2sSelectWeapon(2);
   ASSERT_TRUE(world.pumpUntil([&] { return ship->getActiveWeaponIndex() == 2; }));
   ghost(ann)->c2sChooseNextWeapon();
   ASSERT_TRUE(world.pumpUntil([&] { return ship->getActiveWeaponIndex() == 0; }));
   ghost(ann)->c2sChoosePrevWeapon();
   ASSERT_TRUE(world.pumpUntil([&] { return ship->getActiveWeaponIndex() == 2; }));
   ghost(ann)->c2sSelectWeapon(3);   // slot 3 is slot 0
   ASSERT_TRUE(world.pumpUntil([&] { return ship->getActiveWeaponIndex() == 0; }));

   // Dropping lets every carried item go.
   FixtureCarriable *first = world.server.add(new FixtureCarriable(ResourceItemType));
   FixtureCarriable *second = world.server.add(new FixtureCarriable(ResourceItemType));
   first->mountToShip(ship);
   second->mountToShip(ship);
   ASSERT_EQ(ship->getMountedItems().size(), 2u);
   ghost(ann)->c2sDropItem();
   ASSERT_TRUE(world.pumpUntil([&] { return ship->getMountedItems().empty(); }));
   EXPECT_EQ(first->getMount(), nullptr);

   // Item-state requests: an id no item has changes nothing; a repeat within 100 ms of the
   // game's time is ignored.
   RecordingGameType *server = world.recorder();
   ghost(ann)->c2sResendItemStatus(60000);
   ghost(ann)->c2sResendItemStatus(first->getItemId());
   ghost(ann)->c2sResendItemStatus(first->getItemId());
   ASSERT_TRUE(world.pumpUntil([&] { return server->countCalls("c2sResendItemStatus") == 3; }));
   std::string id = std::to_string(first->getItemId());
   EXPECT_EQ(server->callsFrom("c2sResendItemStatus"),
             (std::vector<std::string>{"c2sResendItemStatus 60000 ignored", "c2sResendItemStatus " + id + " ignored",
                                       "c2sResendItemStatus " + id + " ignored"}));
   world.server.addToCurrentTime(100);
   ghost(ann)->c2sResendItemStatus(first->getItemId());
   ghost(bob)->c2sResendItemStatus(second->getItemId());   // each connection counts alone
   ASSERT_TRUE(world.pumpUntil([&] { return server->countCalls("c2sResendItemStatus") == 5; }));
   std::vector<std::string> last(server->calls.end() - 2, server->calls.end());
   std::sort(last.begin(), last.end());
   std::vector<std::string> both = {"c2sResendItemStatus " + id + " marked",
                                    "c2sResendItemStatus " + std::to_string(second->getItemId()) + " marked"};
   std::sort(both.begin(), both.end());
   EXPECT_EQ(last, both);

   // Scoreboard requests: answered at once, a repeat within 100 ms only sets the wish.
   ghost(bob)->c2sRequestScoreboardUpdates(true);
   ghost(bob)->c2sRequestScoreboardUpdates(true);
   ASSERT_TRUE(world.pumpUntil([&] { return world.recorder()->countCalls("c2sRequestScoreboardUpdates") == 2; }));
   ASSERT_TRUE(world.pumpUntil([&] { return ghost(bob)->countCalls("s2cScoreboardUpdate") == 1; }));
   EXPECT_TRUE(world.serverConnection("Bob")->wantsScoreboardUpdates());
   settle();
   EXPECT_EQ(ghost(bob)->countCalls("s2cScoreboardUpdate"), 1);
   world.serverPlayer("Cid")->setPing(1200);
   world.server.addToCurrentTime(100);
   ghost(bob)->c2sRequestScoreboardUpdates(true);
   ASSERT_TRUE(world.pumpUntil([&] { return ghost(bob)->countCalls("s2cScoreboardUpdate") == 2; }));
   EXPECT_EQ(world.client(bob).findClientInfo(StringTableEntry("Cid"))->getPing(), 999u);
   EXPECT_EQ(ghost(bob)->calls.back(), "s2cScoreboardUpdate 4");
   ghost(bob)->c2sRequestScoreboardUpdates(false);
   ASSERT_TRUE(world.pumpUntil([&] { return !world.serverConnection("Bob")->wantsScoreboardUpdates(); }));
}

TEST_F(ChatWorld, TeamChangeLockout)
{
   GameType *rules = world.gameType();
   ghost(ann)->c2sChangeTeams(1);
   ASSERT_TRUE(world.pumpUntil([&] { return world.serverPlayer("Ann")->getTeamIndex() == 1; }));
   ASSERT_TRUE(world.pumpUntil([&] { return !ghost(ann)->canSwitchTeams(); }));
   EXPECT_EQ(world.serverConnection("Ann")->getTeamSwitchTimer().getCurrent(), 60000u);
   EXPECT_EQ(world.server.votes.size(), 1u);   // voting is off here (the host said no): at once

   // A second request within the minute is ignored.
   ghost(ann)->c2sChangeTeams(0);
   settle();
   EXPECT_EQ(world.serverPlayer("Ann")->getTeamIndex(), 1);
   EXPECT_EQ(world.server.votes.size(), 1u);

   // The minute runs out in the rules tick: the player may switch again.
   rules->serverIdle(59999);
   settle();
   EXPECT_FALSE(ghost(ann)->canSwitchTeams());
   rules->serverIdle(1);
   ASSERT_TRUE(world.pumpUntil([&] { return ghost(ann)->canSwitchTeams(); }));

   // An administrator is never held back and never told.
   world.serverPlayer("Bob")->setIsAdmin(true);
   ghost(bob)->c2sChangeTeams(0);
   ASSERT_TRUE(world.pumpUntil([&] { return world.serverPlayer("Bob")->getTeamIndex() == 0; }));
   ghost(bob)->c2sChangeTeams(1);
   ASSERT_TRUE(world.pumpUntil([&] { return world.serverPlayer("Bob")->getTeamIndex() == 1; }));
   EXPECT_EQ(ghost(bob)->countCalls("s2cCanSwitchTeams"), 0);
   EXPECT_EQ(world.serverConnection("Bob")->getTeamSwitchTimer().getCurrent(), 0u);

   // With voting on, a player's request becomes a vote of kind 4 (the administrator's went to the
   // host too, which had voting off).
   EXPECT_EQ(world.server.votes.size(), 3u);
   world.server.voteAnswer = true;
   ghost(cid)->c2sChangeTeams(1);
   ASSERT_TRUE(world.pumpUntil([&] { return world.server.votes.size() == 4; }));
   EXPECT_EQ(world.server.votes.back().type, 4u);
   EXPECT_EQ(world.server.votes.back().starter, "Cid");
   EXPECT_EQ(world.server.votes.back().value, 1);
   settle();
   EXPECT_EQ(world.serverPlayer("Cid")->getTeamIndex(), 0);
}

// Scripts hear every human's chat line (not a robot's), and the rules tick lets the script events
// apply their subscriptions.
TEST_F(ChatWorld, ScriptsHearHumanChat)
{
   RecordingScriptEvents events;
   ghost(ann)->c2sSendChat(true, StringPtr("to all"));
   ghost(bob)->c2sSendChatSTE(false, StringTableEntry("to team"));
   settle();
   world.gameType()->broadcastChatMessage(true, StringTableEntry("Robo"), StringPtr("beep"));
   std::vector<std::string> heard = events.messages;   // two connections: either may come first
   std::sort(heard.begin(), heard.end());
   EXPECT_EQ(heard, (std::vector<std::string>{"Ann global: to all", "Bob team: to team"}));
   ASSERT_TRUE(world.pumpUntil([&] { return !chat(bob).empty() && chat(bob).back() == "Robo: beep"; }));
   world.serverTick(10);
   EXPECT_EQ(events.updates, 1);
}

// The in-game menu's team lines, as the client's game type offers them.
TEST_F(ChatWorld, TeamMenuLines)
{
   auto texts = [](const std::vector<GameMenuLine> &lines) {
      std::vector<std::string> out;
      for(const GameMenuLine &line : lines)
         out.push_back(line.text + (line.active ? "" : " (inactive)") + (line.keys.empty() ? "" : " " + line.keys));
      return out;
   };
   EXPECT_EQ(texts(ghost(ann)->addSwitchTeamsMenuItem()), std::vector<std::string>{"SWITCH TEAMS ST"});
   EXPECT_EQ(texts(ghost(ann)->addChangePlayerTeamMenuItem()), std::vector<std::string>{"CHANGE A PLAYER'S TEAM C"});

   // Two teams: the request names the other team, and the menu goes back to the game.
   ghost(ann)->switchTeamsChosen();
   ASSERT_TRUE(world.pumpUntil([&] { return world.serverPlayer("Ann")->getTeamIndex() == 1; }));
   EXPECT_EQ(world.client(ann).menus, std::vector<std::string>{"game"});
   ASSERT_TRUE(world.pumpUntil([&] { return !ghost(ann)->canSwitchTeams(); }));
   EXPECT_EQ(texts(ghost(ann)->addSwitchTeamsMenuItem()),
             (std::vector<std::string>{"WAITING FOR SERVER TO ALLOW (inactive)", "YOU TO SWITCH TEAMS AGAIN (inactive)"}));
   ghost(ann)->changePlayerTeamChosen();
   EXPECT_EQ(world.client(ann).menus.back(), "change-team player menu");

   // An administrator may always switch; a game of one team offers nothing.
   world.client(ann).findClientInfo(StringTableEntry("Ann"))->setIsAdmin(true);
   EXPECT_EQ(texts(ghost(ann)->addSwitchTeamsMenuItem()), std::vector<std::string>{"SWITCH TEAMS ST"});
   // More than two teams: the team menu.
   GameSettings settings;
   FixtureGame three(&settings, false);
   three.parseLevelLines("GameType\nTeam A 1 0 0\nTeam B 0 1 0\nTeam C 0 0 1\n", three.getGameObjDatabase(), false, "t");
   getGameType(&three)->switchTeamsChosen();
   EXPECT_EQ(three.menus, std::vector<std::string>{"team menu"});

   GameTypeWorld single;
   S32 only = single.joinClient("Only");
   EXPECT_TRUE(single.clientGameType(only)->addSwitchTeamsMenuItem().empty());
   EXPECT_TRUE(single.clientGameType(only)->addChangePlayerTeamMenuItem().empty());
}
