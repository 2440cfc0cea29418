// Soccer: goals and own goals with their scores, the pause after a goal and the ball's reset, the
// last toucher, a carried ball, the ball's level line, and the texts clients show for a goal.
#include "support/GameTypeFixture.h"

#include "gametypes/SoccerBallItem.h"
#include "gametypes/SoccerGameType.h"
#include "objects/weapons/Projectile.h"
#include "objects/zones/GoalZone.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

const char *const TwoTeams = "SoccerGameType 10 8\nGridSize 10\nTeam Blue 0 0 1\nTeam Red 1 0 0\n";

struct SoccerWorld : ::testing::Test, RulesWorld {
   SoccerGameType *soccer = nullptr;
   void loadLevel(const std::string &text)
   {
      load(text);
      soccer = dynamic_cast<SoccerGameType *>(rules);
      ASSERT_NE(soccer, nullptr);
   }
   SoccerBallItem *ball() { return soccer->getBall(); }
   GoalZone *zone(size_t i) { return game.objectsOf<GoalZone>().at(i); }
   void tick(int ticks)
   {
      for(int i = 0; i < ticks; i++)
         game.serverTick(10);
   }
};

}  // namespace

TEST_F(SoccerWorld, GoalsOwnGoalsAndThePause)
{
   loadLevel(std::string(TwoTeams) + "SoccerBallItem 0 0\n" + goalZoneLine(0, -50, 0) + goalZoneLine(1, 50, 0));
   FakeClientInfo *a = human("Ann");
   FakeClientInfo *b = human("Bob");
   ASSERT_EQ(a->getTeamIndex(), 0);
   ASSERT_NE(ball(), nullptr);
   EXPECT_EQ(ball()->getInitialPos(), Point(0, 0));
   ASSERT_EQ(rules->getNeutralFlagSpawns().size(), 1u);
   EXPECT_EQ(soccer->getZones().size(), 2u);

   // Before anyone touched it: no points.
   ball()->collide(zone(1));
   EXPECT_EQ(team(0)->getScore(), 0);
   EXPECT_EQ(team(1)->getScore(), 0);
   EXPECT_EQ(ball()->getGoalPauseTimer().getCurrent(), 1500u);

   // A second goal during the pause bounces off and scores nothing.
   EXPECT_TRUE(ball()->collide(shipOf(a)));
   EXPECT_TRUE(ball()->collide(zone(0)));
   EXPECT_EQ(ball()->getLastToucherTeam(), SoccerBallItem::NobodyTeam);
   EXPECT_EQ(a->getScore(), 0);

   // The pause ends: the ball is back at its spawn, at rest.
   ball()->setPos(Point(480, 20));
   ball()->setActualVel(Point(100, 0));
   tick(150);
   EXPECT_EQ(ball()->getGoalPauseTimer().getCurrent(), 0u);
   EXPECT_EQ(ball()->getActualPos(), Point(0, 0));
   EXPECT_EQ(ball()->getActualVel(), Point(0, 0));

   // Ann scores on Red: 5 for her, 1 for Blue.
   EXPECT_TRUE(ball()->collide(shipOf(a)));
   EXPECT_EQ(ball()->getLastToucher(), shipOf(a));
   EXPECT_STREQ(ball()->getLastToucherName().getString(), "Ann");
   EXPECT_FALSE(ball()->collide(zone(1)));
   EXPECT_EQ(a->getScore(), 5);
   EXPECT_EQ(team(0)->getScore(), 1);
   EXPECT_EQ(team(1)->getScore(), 0);

   // Bob scores an own goal: Blue gains 1, Red stays, Bob loses 5.
   tick(150);
   ball()->collide(shipOf(b));
   ball()->collide(zone(1));
   EXPECT_EQ(b->getScore(), -5);
   EXPECT_EQ(team(0)->getScore(), 2);
   EXPECT_EQ(team(1)->getScore(), 0);
}

TEST_F(SoccerWorld, ShotsMakeTheShooterTheLastToucher)
{
   loadLevel(std::string(TwoTeams) + "SoccerBallItem 0 0\n" + goalZoneLine(1, 50, 0));
   FakeClientInfo *a = human("Ann");
   Ship *ann = shipOf(a);
   Projectile *shot = game.add(new Projectile(WeaponType::WeaponPhaser, ann));
   DamageInfo info;
   info.source = shot;
   info.hitPoint = Point(-10, 0);
   info.impulse = Point(300, 0);
   ball()->damageObject(&info);
   EXPECT_EQ(ball()->getLastToucher(), ann);
   EXPECT_EQ(ball()->getLastToucherTeam(), 0);
   EXPECT_STREQ(ball()->getLastToucherName().getString(), "Ann");
   EXPECT_GT(ball()->getActualVel().x, 0);

   // Hit by something else: no last toucher, but its team and name stay.
   Ship *stray = game.add(new Ship(nullptr, 1, Point(0, 0)));
   info.source = shot;
   ball()->damageObject(&info);
   FixtureCarriable *thing = game.add(new FixtureCarriable(ResourceItemType, Point(0, 0)));
   info.source = thing;
   ball()->damageObject(&info);
   EXPECT_EQ(ball()->getLastToucher(), nullptr);
   EXPECT_EQ(ball()->getLastToucherTeam(), 0);
   EXPECT_STREQ(ball()->getLastToucherName().getString(), "Ann");
   // A goal of a ship that is no longer known still scores for its team.
   ball()->collide(zone(0));
   EXPECT_EQ(team(0)->getScore(), 1);
   EXPECT_EQ(a->getScore(), 0);

   // A ship without a player record touches it: its team, no name.
   tick(150);
   ball()->collide(stray);
   EXPECT_EQ(ball()->getLastToucherTeam(), 1);
   EXPECT_STREQ(ball()->getLastToucherName().getString(), "");
}

// The last touch came from a shot of no ship (a level's turret or mine, a spy bug without its
// planter), of the neutral or the hostile team: a goal in either team's zone scores for no team
// and changes nobody's score.
TEST(SoccerTeamlessShots, AGoalOfATeamlessShotScoresForNoTeam)
{
   for(S32 shotTeam : {-1, -2}) {
      SCOPED_TRACE(shotTeam);
      RulesWorld world;
      world.load(std::string(TwoTeams) + "SoccerBallItem 0 0\n" + goalZoneLine(0, -50, 0) + goalZoneLine(1, 50, 0));
      SoccerGameType *rules = dynamic_cast<SoccerGameType *>(world.rules);
      ASSERT_NE(rules, nullptr);
      FakeClientInfo *a = world.human("Ann");
      world.human("Bob");
      SoccerBallItem *ball = rules->getBall();
      ball->collide(world.shipOf(a));  // Ann touched it before

      Projectile *shot = world.game.add(new Projectile(WeaponType::WeaponPhaser, nullptr));
      shot->setTeam(shotTeam);
      DamageInfo info;
      info.source = shot;
      info.impulse = Point(10, 0);
      ball->damageObject(&info);
      EXPECT_EQ(ball->getLastToucher(), nullptr);
      EXPECT_EQ(ball->getLastToucherTeam(), shotTeam);
      EXPECT_STREQ(ball->getLastToucherName().getString(), "");

      for(GoalZone *zone : world.game.objectsOf<GoalZone>()) {
         for(int i = 0; i < 150; i++)
            world.game.serverTick(10);  // past the pause of the last goal
         ASSERT_EQ(ball->getGoalPauseTimer().getCurrent(), 0u);
         EXPECT_FALSE(ball->collide(zone));
         EXPECT_EQ(ball->getGoalPauseTimer().getCurrent(), 1500u) << "a goal";
      }
      EXPECT_EQ(world.team(0)->getScore(), 0);
      EXPECT_EQ(world.team(1)->getScore(), 0);
      EXPECT_EQ(a->getScore(), 0);
   }
}

TEST_F(SoccerWorld, ACarriedBallStopsModulesAndEntersGoalsWithItsCarrier)
{
   loadLevel(std::string(TwoTeams) + "SoccerBallItem 0 0\n" + goalZoneLine(1, 50, 0));
   FakeClientInfo *a = human("Ann");
   Ship *ann = shipOf(a);
   EXPECT_TRUE(rules->allowsModuleUse(ann));
   ball()->collide(ann);
   ball()->mountToShip(ann);
   EXPECT_FALSE(rules->allowsModuleUse(ann));
   ann->getState(MoveObject::ActualState).vel = Point(70, 10);
   tick(1);
   EXPECT_EQ(ball()->getActualVel(), Point(70, 10));
   zone(0)->collide(ann);
   EXPECT_EQ(a->getScore(), 5);
   EXPECT_EQ(team(0)->getScore(), 1);

   // Shot while carried: it drops first.
   DamageInfo info;
   info.source = ann;
   ball()->damageObject(&info);
   EXPECT_FALSE(ball()->isMounted());
   EXPECT_TRUE(rules->allowsModuleUse(ann));
}

TEST_F(SoccerWorld, ABallWithoutAnySpawnGoesBackToItsStart)
{
   loadLevel(std::string(TwoTeams) + goalZoneLine(1, 50, 0));
   SoccerBallItem *made = game.add(new SoccerBallItem(Point(30, 40)));
   ASSERT_EQ(soccer->getBall(), made);
   ASSERT_TRUE(rules->getNeutralFlagSpawns().empty());
   made->setPos(Point(500, 0));
   made->collide(zone(0));
   tick(150);
   EXPECT_EQ(made->getActualPos(), Point(30, 40));
}

TEST(SoccerBallLine, ReadWrittenAndSpawned)
{
   GameSettings settings;
   FixtureGame game(&settings, true);
   game.parseLevelLines("SoccerGameType\nGridSize 10\nSoccerBallItem Size=3 10 20\nSoccerBallItem 7\n",
                        game.getGameObjDatabase(), false, "t.level");
   std::vector<SoccerBallItem *> balls = game.objectsOf<SoccerBallItem>();
   ASSERT_EQ(balls.size(), 1u);  // the one-word line is rejected
   EXPECT_EQ(balls[0]->getActualPos(), Point(100, 200));
   EXPECT_EQ(balls[0]->toLevelCode(10), "SoccerBallItem 10 20");
   GameRules *rules = game.getGameType();
   ASSERT_EQ(rules->getNeutralFlagSpawns().size(), 1u);
   EXPECT_EQ(rules->getNeutralFlagSpawns()[0].getSpawnPos(), Point(100, 200));
   EXPECT_EQ(rules->getNeutralFlagSpawns()[0].getSpawnTime(), 0u);
   EXPECT_TRUE(balls[0]->isGhostable());
   EXPECT_EQ(balls[0]->getObjectTypeNumber(), SoccerBallItemType);
   EXPECT_EQ(balls[0]->getRadius(), 30);

   SoccerBallItem *copy = dynamic_cast<SoccerBallItem *>(balls[0]->clone());
   ASSERT_NE(copy, nullptr);
   EXPECT_EQ(copy->getInitialPos(), Point(100, 200));
   delete copy;
   EXPECT_STREQ(balls[0]->getOnScreenName(), "Soccer Ball");
   EXPECT_STREQ(balls[0]->getOnDockName(), "Ball");
}

// The goal texts a client shows, for each scorer, message and goal team.
TEST(SoccerClients, GoalTexts)
{
   GameTypeWorld world(std::string(TwoTeams) + "SoccerBallItem 0 0\n" + goalZoneLine(1, 50, 0));
   RecordedGame &presentation = world.recording;
   S32 index = world.joinClient("Ann");
   FakeClientInfo *a = world.serverPlayer("Ann");
   ASSERT_NE(a, nullptr);
   SoccerGameType *soccer = dynamic_cast<SoccerGameType *>(world.gameType());

   // A real goal over the wire.
   soccer->getBall()->collide(a->getShip());
   soccer->getBall()->collide(world.server.objectsOf<GoalZone>()[0]);
   auto shown = [&](const std::string &text) {
      const std::vector<std::string> &m = world.client(index).messages;
      return std::find(m.begin(), m.end(), text) != m.end();
   };
   EXPECT_TRUE(world.pumpUntil([&] { return shown("Ann scored a goal on team Red"); }));
   EXPECT_GE(presentation.count("sound 30 gain 1"), 1);

   SoccerGameType *client = dynamic_cast<SoccerGameType *>(world.clientRules(index));
   ASSERT_NE(client, nullptr);
   struct Case {
      U32 message;
      const char *name;
      S32 team;
      const char *text;
   } cases[] = {
      {0, "", 1, "A goal was scored on team Red"},
      {1, "", -1, "A goal was scored on a neutral goal!"},
      {0, "", -2, "A goal was scored on a hostile goal!"},
      {0, "", 9, "A goal was scored on team UNKNOWN"},
      {1, "Bob", 0, "Bob scored an own-goal, giving the other team a point!"},
      {0, "Bob", 0, "Bob scored a goal on team Blue"},
      {0, "Bob", -1, "Bob scored a goal on a neutral goal!"},
      {0, "Bob", -2, "Bob scored a goal on a hostile goal (for negative points!)"},
      {2, "Bob", 0, ""},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.text);
      world.client(index).messages.clear();
      client->s2cSoccerScoreMessage_receive(c.message, StringTableEntry(c.name), U32(c.team + 2));
      std::vector<std::string> expected;
      if(c.text[0])
         expected.push_back(c.text);
      EXPECT_EQ(world.client(index).messages, expected);
   }
}

// With three teams an own goal gives the other "teams" a point; without teams a goal is a goal.
TEST(SoccerClients, OwnGoalTextsByTeamCount)
{
   GameSettings settings;
   for(const char *teams : {"Team A 1 0 0\nTeam B 0 1 0\nTeam C 0 0 1\n", "Team A 1 0 0\n"}) {
      SCOPED_TRACE(teams);
      FixtureGame client(&settings, false);
      client.parseLevelLines(std::string("SoccerGameType\n") + teams, client.getGameObjDatabase(), false, "t.level");
      SoccerGameType *soccer = dynamic_cast<SoccerGameType *>(client.getGameType());
      ASSERT_NE(soccer, nullptr);
      soccer->s2cSoccerScoreMessage_receive(1, StringTableEntry("Bob"), 2);
      soccer->s2cSoccerScoreMessage_receive(0, StringTableEntry("Bob"), 1);
      soccer->s2cSoccerScoreMessage_receive(0, StringTableEntry("Bob"), 0);
      if(client.getTeamCount() == 3)
         EXPECT_EQ(client.messages,
                   (std::vector<std::string>{"Bob scored an own-goal, giving the other teams a point!",
                                             "Bob scored a goal on a neutral goal!",
                                             "Bob scored a goal on a hostile goal (for negative points!)"}));
      else
         EXPECT_EQ(
            client.messages,
            (std::vector<std::string>{"Bob scored an own-goal, giving the other teams a point!", "Bob scored a goal!",
                                      "Bob scored a goal on a hostile goal (for negative points!)"}));
   }
}
