// Zone Control: zones captured by the flag's carrier, announced up to 50 zones, the touchdown when
// one team owns them all, and the flag team that clients learn, also when they join late.
#include "support/GameTypeFixture.h"

#include "gametypes/ZoneControlGameType.h"
#include "objects/items/FlagItem.h"
#include "objects/zones/GoalZone.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;

namespace {

using Texts = std::vector<std::string>;

const char *const Header = "ZoneControlGameType 10 8\nGridSize 10\nTeam Blue 0 0 1\nTeam Red 1 0 0\nFlagItem -1 0 0\n";

struct ZoneWorld : ::testing::Test, RulesWorld {
   ZoneControlGameType *zc = nullptr;
   void loadLevel(const std::string &zones)
   {
      load(Header + zones);
      zc = dynamic_cast<ZoneControlGameType *>(rules);
      ASSERT_NE(zc, nullptr);
   }
   GoalZone *zone(size_t i) { return game.objectsOf<GoalZone>().at(i); }
   FlagItem *flag() { return zc->getFlag(); }
};

}  // namespace

TEST_F(ZoneWorld, TakingTheFlagInsideAnEnemyZoneCapturesIt)
{
   loadLevel(goalZoneLine(1, 50, 0) + goalZoneLine(-1, 80, 0) + goalZoneLine(0, -50, 0));
   Ship *ann = shipOf(human("Ann"));
   Ship *bob = shipOf(human("Bob"));
   (void)bob;
   ann->setPos(Point(500, 0));  // inside Red's zone

   flag()->collide(ann);
   EXPECT_EQ(takeMessageTexts(),
             (Texts{"%e0 of team %e1 has the flag! /33 Ann Blue", "%e0 captured a zone from team %e1! /33 Ann Red"}));
   EXPECT_EQ(zc->getFlagTeam(), 0);
   EXPECT_EQ(zone(0)->getTeam(), 0);
   EXPECT_EQ(ann->getClientInfo()->getScore(), 1);
   EXPECT_EQ(team(0)->getScore(), 1);
   EXPECT_EQ(team(1)->getScore(), -1);
   EXPECT_EQ(ann->getClientInfo()->getStatistics()->getFlagScores(), 1u);

   // An own zone changes nothing; an unclaimed one is captured.
   zone(2)->collide(ann);
   zone(0)->collide(ann);
   EXPECT_TRUE(takeMessageTexts().empty());
   zone(1)->collide(ann);
   EXPECT_EQ(takeMessageTexts(),
             (Texts{"%e0 captured an unclaimed zone! /33 Ann", "Team %e0 scored a touchdown! /33 Blue"}));

   // That was the last one: every zone neutral, the flag home, nobody carries it; no points for
   // the touchdown itself.
   EXPECT_EQ(team(0)->getScore(), 2);
   for(size_t i = 0; i < 3; i++)
      EXPECT_EQ(zone(i)->getTeam(), -1);
   EXPECT_FALSE(flag()->isMounted());
   EXPECT_TRUE(flag()->isAtHome());
   EXPECT_EQ(zc->getFlagTeam(), -1);
   EXPECT_EQ(ann->getClientInfo()->getStatistics()->getFlagDrops(), 0u);
}

TEST_F(ZoneWorld, TouchdownMessageGoesThroughTheTouchdownCall)
{
   loadLevel(goalZoneLine(-1, 50, 0));
   Ship *ann = shipOf(human("Ann"));
   flag()->collide(ann);
   takeMessageTexts();
   zone(0)->collide(ann);
   const std::vector<FixtureConnection::Message> &m = connections.front()->messages;
   ASSERT_EQ(m.size(), 2u);
   EXPECT_EQ(m[1].kind, "touchdown");
   EXPECT_EQ(m[1].team, 0);
   EXPECT_EQ(m[1].soundIndex, 33u);
}

TEST_F(ZoneWorld, FiftyOneZonesScoreWithoutMessages)
{
   std::string zones;
   for(S32 i = 0; i < 51; i++)
      zones += goalZoneLine(i == 0 ? 1 : -1, 50 + 20 * i, 0);
   loadLevel(zones);
   Ship *ann = shipOf(human("Ann"));
   flag()->collide(ann);
   EXPECT_EQ(takeMessageTexts(), (Texts{"%e0 of team %e1 has the flag! /33 Ann Blue"}));
   zone(0)->collide(ann);
   zone(1)->collide(ann);
   EXPECT_TRUE(takeMessageTexts().empty());
   EXPECT_EQ(team(0)->getScore(), 2);
   EXPECT_EQ(team(1)->getScore(), -1);
   EXPECT_EQ(ann->getClientInfo()->getScore(), 2);
}

TEST_F(ZoneWorld, DroppingTheFlag)
{
   loadLevel(goalZoneLine(1, 50, 0));
   Ship *ann = shipOf(human("Ann"));
   flag()->collide(ann);
   takeMessageTexts();
   ann->kill();
   EXPECT_EQ(takeMessageTexts(), (Texts{"%e0 dropped the flag! /31 Ann"}));
   EXPECT_FALSE(flag()->isMounted());
   EXPECT_EQ(zc->getFlagTeam(), -1) << "what a client joining now is told";
   // Without the flag a zone is not taken.
   Ship *bob = shipOf(human("Bob"));
   zone(0)->collide(bob);
   EXPECT_EQ(zone(0)->getTeam(), 1);
}

TEST(ZoneControlGameType, Queries)
{
   ZoneControlGameType zc;
   EXPECT_EQ(zc.getGameTypeId(), GameTypeId::ZoneControlGame);
   EXPECT_EQ(zc.getGameTypeName(), "Zone Control");
   EXPECT_STREQ(zc.getShortName(), "ZC");
   EXPECT_STREQ(zc.getInstructionString(), "Capture all the zones by carrying the flag into them! ");
   EXPECT_FALSE(zc.allowsIndividualPlay());
   EXPECT_TRUE(zc.isFlagGame());
   EXPECT_EQ(zc.getWinningScore(), 8);
}

// Over UDP: the flag team reaches every client, and a client that joins later learns it at once;
// a touchdown stops the zones' flashing on a client.
TEST(ZoneControlClients, FlagTeamReachesClientsAndLateJoiners)
{
   GameTypeWorld world(std::string(Header) + goalZoneLine(1, 50, 0) + goalZoneLine(1, 80, 0));
   S32 annIndex = world.joinClient("Ann");
   FakeClientInfo *a = world.serverPlayer("Ann");
   ASSERT_NE(a, nullptr);
   ZoneControlGameType *zc = dynamic_cast<ZoneControlGameType *>(world.gameType());
   zc->shipTouchFlag(a->getShip(), zc->getFlag());
   ASSERT_EQ(zc->getFlagTeam(), 0);
   auto clientFlagTeam = [&](S32 i) {
      ZoneControlGameType *c = dynamic_cast<ZoneControlGameType *>(world.clientRules(i));
      return c ? c->getFlagTeam() : -99;
   };
   EXPECT_TRUE(world.pumpUntil([&] { return clientFlagTeam(annIndex) == 0; }));

   S32 bobIndex = world.joinClient("Bob");
   EXPECT_TRUE(world.pumpUntil([&] { return clientFlagTeam(bobIndex) == 0; }));

   // Bob's client: its zones flash from a change of owner, until a touchdown.
   ZoneControlGameType *bobRules = dynamic_cast<ZoneControlGameType *>(world.clientRules(bobIndex));
   ASSERT_NE(bobRules, nullptr);
   ASSERT_TRUE(world.pumpUntil([&] { return world.client(bobIndex).objectsOf<GoalZone>().size() == 2; }));
   zc->shipTouchZone(a->getShip(), world.server.objectsOf<GoalZone>()[0]);
   EXPECT_TRUE(world.pumpUntil([&] { return world.client(bobIndex).objectsOf<GoalZone>()[0]->getFlashCount() > 0; }));
   bobRules->onTouchdown(0);
   EXPECT_EQ(world.client(bobIndex).objectsOf<GoalZone>()[0]->getFlashCount(), 0);
   EXPECT_FLOAT_EQ(bobRules->getZoneFlashFraction(), 1.0f);
   EXPECT_EQ(bobRules->getGlowingZoneTeam(), -1);
}
