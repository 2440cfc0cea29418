// Player votes on a server with three players over UDP on 127.0.0.1: starting, reminding, voting,
// the tally and its message, the retry delay, and the refusals.
#include "support/HostedGames.h"

#include <gtest/gtest.h>

#include <regex>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

struct VoteSession {
   HostedGames games;
   std::vector<TestClient *> clients;

   VoteSession()
   {
      games.settings.getIniSettings()->voteEnable = true;
      games.server->addLevelInfo("a.level",
                                 LevelInfo());  // named after their files
      games.server->addLevelInfo("b.level", LevelInfo());
      for(const char *name : {"Bob", "Ann", "Cat"}) {
         clients.push_back(games.addClient(name));
         EXPECT_TRUE(games.join(clients.back()));
      }
   }
   ClientInfo *record(int i) { return games.serverConnectionOf(clients[size_t(i)])->getClientInfo(); }
   RecordingClientListeners &shown(int i) { return clients[size_t(i)]->services; }
   bool sees(int i, const std::string &text)
   {
      return games.pump([&] { return shown(i).hasMessage(text); }, 400, 50);
   }
   bool seesError(int i, const std::string &text)
   {
      return games.pump([&] {
         for(const std::string &e : shown(i).errors)
            if(e == text)
               return true;
         return false;
      });
   }
};

}  // namespace

// The starter's yes and two silent players: 3 - 1 - 1 = 1, the vote passes; the silent players were
// reminded with the seconds left, the starter was not.
TEST(Votes, PassWithSilentPlayers)
{
   VoteSession s;
   ServerGame &game = *s.games.server;
   ASSERT_TRUE(game.startVote(ServerGame::VoteType::ChangeLevel, s.record(0), 1));
   EXPECT_TRUE(s.sees(0, "Vote started, waiting for others to vote."));
   EXPECT_TRUE(s.sees(1, "/YES or /NO : 11 : Change Level to b.level"));
   for(const char *name : {"Bob", "Ann", "Cat"})
      EXPECT_TRUE(s.sees(name[0] == 'B'      ? 0
                            : name[0] == 'A' ? 1
                                             : 2,
                         "Vote Pass - 1 yes, 0 no, 2 did not vote"))
         << name;
   for(const std::string &m : s.shown(0).messages)
      EXPECT_EQ(m.find("/YES or /NO"), std::string::npos) << m;
   EXPECT_EQ(game.getNextLevel(), 1);
   EXPECT_FALSE(game.isVoteRunning());
}

// One yes and two noes fail; the starter must then wait and is told the whole seconds left.
TEST(Votes, FailAndRetryDelay)
{
   VoteSession s;
   ServerGame &game = *s.games.server;
   ASSERT_TRUE(game.startVote(ServerGame::VoteType::SetScore, s.record(0), 5));
   ASSERT_TRUE(game.startVote(ServerGame::VoteType::SetScore, s.record(1), 5));
   EXPECT_TRUE(s.seesError(1, "Can't start a new vote when there is one pending."));

   game.voteClient(s.record(1), false);
   game.voteClient(s.record(1), false);
   game.voteClient(s.record(0), true);
   EXPECT_TRUE(s.sees(1, "Voted No"));
   EXPECT_TRUE(s.seesError(1, "!!! Already voted"));
   EXPECT_TRUE(s.seesError(0, "!!! Already voted"));
   game.voteClient(s.record(1), true);
   EXPECT_TRUE(s.sees(1, "Changed vote to Yes"));
   game.voteClient(s.record(1), false);
   game.voteClient(s.record(2), false);
   // Everybody has voted: the vote ends on the next tick, not after its 12 seconds.
   s.games.run(2);
   EXPECT_FALSE(game.isVoteRunning());
   EXPECT_TRUE(s.sees(2, "Vote Fail - 1 yes, 2 no, 0 did not vote"));
   EXPECT_GT(game.getCurrentTime(), 0u);
   EXPECT_LT(game.getCurrentTime(), 12000u);

   ASSERT_TRUE(game.startVote(ServerGame::VoteType::SetScore, s.record(0), 5));
   ASSERT_TRUE(
      s.games.pump([&] { return !s.shown(0).messages.empty() && s.shown(0).messages.back().find("Can't") == 0; }));
   EXPECT_TRUE(
      std::regex_match(s.shown(0).messages.back(), std::regex("Can't start vote, try again (2\\d|30) seconds later.")))
      << s.shown(0).messages.back();
   // Another player may start one.
   ASSERT_TRUE(game.startVote(ServerGame::VoteType::SetScore, s.record(2), 5));
   EXPECT_TRUE(game.isVoteRunning());
}

TEST(Votes, RefusedWhenOffOrNothingToVoteOn)
{
   VoteSession s;
   ServerGame &game = *s.games.server;
   game.voteClient(s.record(1), true);
   EXPECT_TRUE(s.seesError(1, "!!! Nothing to vote on"));

   s.games.settings.getIniSettings()->voteLength = 0;
   EXPECT_FALSE(game.startVote(ServerGame::VoteType::AddTime, s.record(0), 60000));
   EXPECT_TRUE(game.startVote(ServerGame::VoteType::ChangeTeam, s.record(0),
                              0));  // its own length
   s.games.settings.getIniSettings()->voteEnable = false;
   EXPECT_FALSE(game.startVote(ServerGame::VoteType::AddTime, s.record(1), 60000));
}

// A level changer's request goes to a vote while others play and no level-change password is set;
// with voting off the level changes at once.
TEST(Votes, LevelChangeRequestStartsAVote)
{
   VoteSession s;
   ServerGame &game = *s.games.server;
   game.parseLevelLines("GameType 10 8\n", game.getGameObjDatabase(), false, "t");
   s.clients[0]->connection()->c2sRequestLevelChange(-2, false);
   EXPECT_TRUE(s.sees(0, "Vote started, waiting for others to vote."));
   EXPECT_TRUE(s.sees(1, "/YES or /NO : 11 : Change Level to a.level"));
}
