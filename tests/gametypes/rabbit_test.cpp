// Rabbit: the level line and its points a minute, holding the Carrot, kills by and of the rabbit,
// the flag's return, damage and colours with one team, and the messages clients show.
#include "support/GameTypeFixture.h"

#include "gametypes/RabbitGameType.h"
#include "objects/items/FlagItem.h"
#include "objects/weapons/Projectile.h"

#include <gtest/gtest.h>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

// Base fixture for the server-side tests. The rabbit pointer stays null until loadLevel has run,
// so a test calls that first. After it, rabbit and the inherited rules pointer name the same
// object, one through its own type and one through the base.
struct RabbitWorld : ::testing::Test, RulesWorld {
   RabbitGameType *rabbit = nullptr;
   // The default is a single team, which turns the one-team rules on; a test of the base's team
   // rules passes two Team lines instead. The Carrot belongs to team -1 and has its home at 0, 0.
   void loadLevel(const std::string &teams = "Team Blue 0 0 1\n")
   {
      load("RabbitGameType 10 100 30 12\nGridSize 10\n" + teams + "FlagItem -1 0 0\n");
      // The cast gives null if the level line made some other game type. ASSERT_NE returns from
      // the function it stands in, so this helper has to return void.
      rabbit = dynamic_cast<RabbitGameType *>(rules);
      ASSERT_NE(rabbit, nullptr);
   }
   FlagItem *carrot() { return dynamic_cast<FlagItem *>(rules->getFlags().at(0).getPointer()); }
   /// The ship dies from a shot of the killer's ship (or of its own).
   void shoot(Ship *killer, Ship *victim)
   {
      // The damage source is the projectile and not the ship, so the rules have to go from the
      // shot to its shooter to learn who killed. With killer and victim the same ship this becomes
      // a suicide.
      Projectile *shot = game.add(new Projectile(WeaponType::WeaponPhaser, killer));
      DamageInfo info;
      info.source = shot;
      info.amount = 1;
      victim->kill(&info);
   }
   // Moves the game and then the rules forward by the same step, so the time that passes is ticks
   // times ms: tick(6000) with the default step is 60000 ms.
   void tick(int ticks, U32 ms = 10)
   {
      for(int i = 0; i < ticks; i++) {
         game.serverTick(ms);
         rules->idle(ServerIdleMainLoop, ms);
      }
   }
};

}  // namespace

TEST(RabbitLevelLine, WordsPointsAMinuteAndWritingBack)
{
   // The time per point is 60000 ms divided by the rate, rounded down: 12 gives 5000, 7 gives 8571
   // and 7000 gives 8. A rate above 60000 is held there, which keeps the result at 1 ms or more. A
   // negative return time becomes 0. A huge one is held to 4294967 seconds, since one second more
   // would no longer fit in 32 bits as milliseconds.
   struct Case {
      const char *line;
      bool accepted;
      U32 returnMs, timePerPoint;
      const char *written;
   } cases[] = {
      {"RabbitGameType 10 100 30 12", true, 30000, 5000, "RabbitGameType 10 100 30 12"},
      {"RabbitGameType 5 50 20 7", true, 20000, 8571, "RabbitGameType 5 50 20 7"},
      {"RabbitGameType 5 50 20 600", true, 20000, 100, "RabbitGameType 5 50 20 600"},   // 100 ms a point
      {"RabbitGameType 5 50 20 7000", true, 20000, 8, "RabbitGameType 5 50 20 7000"},   // written as read
      {"RabbitGameType 5 50 20 60000", true, 20000, 1, "RabbitGameType 5 50 20 60000"},
      {"RabbitGameType 5 50 20 100000", true, 20000, 1, "RabbitGameType 5 50 20 60000"},  // held to 60000
      {"RabbitGameType 5 50 20 0", false, 30000, 5000, nullptr},    // no time per point
      {"RabbitGameType 5 50 20 -3", false, 30000, 5000, nullptr},
      {"RabbitGameType 5 50 20 abc", false, 30000, 5000, nullptr},
      {"RabbitGameType 5 50 -4 5", true, 0, 12000, "RabbitGameType 5 50 0 5"},
      {"RabbitGameType 5 50 99999999 5", true, 4294967000u, 12000, "RabbitGameType 5 50 4294967 5"},
      {"RabbitGameType 5 50 20", false, 30000, 5000, nullptr},
      {"RabbitGameType 5 50 20 12 3", false, 30000, 5000, nullptr},
   };
   GameSettings settings;
   for(const Case &c : cases) {
      SCOPED_TRACE(c.line);
      // A new object for each row, so that values accepted from one line can't hide a refusal of
      // the next.
      RabbitGameType fresh;
      std::vector<std::string> words = parseQuotedWords(c.line);
      std::vector<const char *> argv;
      // Starts at 1 because word 0 is the type name, which processLevelArgs doesn't take. The argv
      // pointers point into words, so words must stay unchanged until the call is done.
      for(size_t i = 1; i < words.size(); i++)
         argv.push_back(words[i].c_str());
      EXPECT_EQ(fresh.processLevelArgs(S32(argv.size()), argv.data()), c.accepted);
      if(!c.accepted) {
         // The refused lines begin with 5 and 50, unlike the defaults 10 and 100, so a parser that
         // stored the first values before it refused a later one would show up here.
         EXPECT_EQ(fresh.toLevelLine(), "RabbitGameType 10 100 30 12") << "a refused line changes nothing";
         // Refused rows have a null written text, and the std::string built from it further down
         // must not see that null.
         continue;
      }
      EXPECT_EQ(fresh.getFlagReturnTime(), c.returnMs);
      EXPECT_EQ(fresh.getTimePerPoint(), c.timePerPoint);
      // The rate has to be kept as read and not worked back from the time per point: 7000 gives 8
      // ms, and 60000 / 8 would write 7500.
      EXPECT_EQ(fresh.toLevelLine(), c.written);
      // ... and reads back the same.
      FixtureGame game(&settings, true);
      // The second reading goes through the whole level parser, not processLevelArgs alone, so it
      // also covers the choice of the game type by its name.
      game.parseLevelLines(std::string(c.written) + "\n", game.getGameObjDatabase(), false, "t.level");
      RabbitGameType *again = dynamic_cast<RabbitGameType *>(getGameType(&game));
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(again->toLevelLine(), c.written);
   }
   RabbitGameType defaults;
   EXPECT_EQ(defaults.getWinningScore(), 100);
   EXPECT_EQ(defaults.getPointsPerMinute(), 12);
   EXPECT_EQ(defaults.toLevelLine(), "RabbitGameType 10 100 30 12");
}

TEST(RabbitLevelLine, EditorParameters)
{
   RabbitGameType rabbit;
   std::vector<std::string> keys = rabbit.getGameParameterKeys();
   // Comparing vectors checks the order of the keys as well as their presence, so moving a
   // parameter fails here too.
   EXPECT_EQ(keys,
             (std::vector<std::string>{"Level Name", "Level Descr", "Level Credits", "Levelgen Script",
                                       "Flag Return Time", "Game Time", "Win Score", "Point Earn Rate", "Grid Size",
                                       "Min Players", "Max Players", "Allow Engr", "Allow Robots"}));
   GameParameterItem item;
   ASSERT_TRUE(rabbit.makeParameterMenuItem("Flag Return Time", item));
   EXPECT_EQ(item.label, "Flag Return Timer:");
   // The menu works in seconds while the rules keep milliseconds: 30 is shown for 30000, and
   // saving 45 below gives 45000.
   EXPECT_EQ(item.value, 30);
   EXPECT_EQ(item.minValue, 1);
   EXPECT_EQ(item.maxValue, 99);
   EXPECT_EQ(item.units, "secs");
   EXPECT_EQ(item.helpText, "Time it takes for an uncaptured flag to return home");
   item.value = 45;
   EXPECT_TRUE(rabbit.saveParameterMenuItem(item, "Flag Return Time"));
   EXPECT_EQ(rabbit.getFlagReturnTime(), 45000u);

   // The same item is filled again, so each field checked from here on must have been overwritten
   // by this call.
   ASSERT_TRUE(rabbit.makeParameterMenuItem("Point Earn Rate", item));
   EXPECT_EQ(item.label, "Point Earn Rate:");
   EXPECT_EQ(item.value, 12);
   EXPECT_EQ(item.units, "points per minute");
   EXPECT_EQ(item.helpText, "Rate player holding the flag accrues points");
   item.value = 7;
   EXPECT_TRUE(rabbit.saveParameterMenuItem(item, "Point Earn Rate"));
   // Saving the rate must also renew the time per point: 60000 / 7, rounded down.
   EXPECT_EQ(rabbit.getTimePerPoint(), 8571u);
   ASSERT_TRUE(rabbit.makeParameterMenuItem("Game Time", item));  // the base's
   EXPECT_EQ(item.label, "Game Time:");
}

TEST_F(RabbitWorld, HoldingTheCarrotForAMinuteEarnsTwelvePoints)
{
   loadLevel();
   Ship *ann = shipOf(human("Ann"));
   ASSERT_FALSE(rules->isTeamGame());
   ASSERT_TRUE(rabbit->appliesLoadoutOnRespawn());
   // Calls the collision directly, so the test doesn't depend on where the ship spawned or on any
   // movement.
   carrot()->collide(ann);
   EXPECT_EQ(carrot()->getMount(), ann);
   EXPECT_TRUE(RabbitGameType::isRabbit(ann));
   EXPECT_TRUE(rabbit->teamHasFlag(0));
   tick(6000);
   // 6000 ticks of 10 ms are 60000 ms, and at 5000 ms a point that makes 12. The exact match also
   // shows that the pick-up itself adds nothing to the score.
   EXPECT_EQ(ann->getClientInfo()->getScore(), 12);
   EXPECT_EQ(ann->getClientInfo()->getStatistics()->getFlagPickups(), 1u);
}

TEST_F(RabbitWorld, KillsByAndOfTheRabbit)
{
   loadLevel();
   FakeClientInfo *a = human("Ann"), *b = human("Bob"), *c = human("Cid");
   Ship *ann = shipOf(a), *bob = shipOf(b), *cid = shipOf(c);
   carrot()->collide(ann);

   // The rabbit kills Bob: +5 for the rabbit (the base's kill scores 0 here).
   shoot(ann, bob);
   EXPECT_EQ(a->getScore(), 5);
   EXPECT_EQ(b->getScore(), 0);

   // Cid, no rabbit, kills Bob (respawned): nothing for either beyond the base.
   bob = static_cast<Ship *>(b->getShip());
   rules->spawnShip(b);
   // The respawn gives Bob a new ship, so the pointer to the killed one has to be replaced before
   // he can be shot again.
   bob = shipOf(b);
   shoot(cid, bob);
   EXPECT_EQ(c->getScore(), 0);

   // Cid kills the rabbit: +5 for Cid; the Carrot drops where the rabbit was.
   ann->setPos(Point(200, 300));
   shoot(cid, ann);
   EXPECT_EQ(c->getScore(), 5);
   EXPECT_FALSE(carrot()->isMounted());
   // No tick has run since the kill, so the timer still holds the full 30 seconds of the level
   // line.
   EXPECT_EQ(carrot()->getTimer().getCurrent(), 30000u);

   // A rabbit that kills itself is neither: only the base's suicide (-5).
   rules->spawnShip(a);
   ann = shipOf(a);
   for(int i = 0; i < 60; i++)
      tick(1);  // the pick-up delay
   // The 60 ticks above are 600 ms, far less than the 30000 ms return time and than the 5000 ms a
   // point takes.
   rules->shipTouchFlag(ann, carrot());
   ASSERT_TRUE(RabbitGameType::isRabbit(ann));
   // Read after the pick-up, so that the difference below comes from the suicide alone. If either
   // rabbit bonus of 5 were paid as well, it would cancel the -5.
   S32 before = a->getScore();
   shoot(ann, ann);
   EXPECT_EQ(a->getScore(), before - 5);
}

TEST_F(RabbitWorld, DroppedCarrotGoesHomeAfterTheReturnTime)
{
   loadLevel();
   RefPtr<FixtureConnection> connection;
   Ship *ann = shipOf(human("Ann", 0.5f, &connection));
   carrot()->collide(ann);
   ann->setPos(Point(400, 0));
   // Set before the drop, because the Carrot takes over its carrier's velocity at that moment.
   ann->getState(MoveObject::ActualState).vel = Point(30, 40);
   carrot()->onItemDropped();
   EXPECT_FALSE(carrot()->isMounted());
   EXPECT_EQ(carrot()->getActualVel(), Point(30, 40));
   EXPECT_TRUE(takeMessageTexts().empty());  // the drop is the rabbit's own message call
   // 2999 ticks of 10 ms are 29990 ms, one tick short of the 30000 ms return time; the single tick
   // after it reaches the limit exactly.
   tick(2999, 10);
   EXPECT_FALSE(carrot()->isAtHome());
   tick(1, 10);
   EXPECT_TRUE(carrot()->isAtHome());
   // Home is the place from the level line, although the Carrot was dropped elsewhere with a
   // velocity of its own.
   EXPECT_EQ(carrot()->getActualPos(), Point(0, 0));
   EXPECT_EQ(takeMessageTexts(), (std::vector<std::string>{"The carrot has been returned! /32"}));
}

TEST_F(RabbitWorld, DamageWithOneTeamInvolvesTheRabbit)
{
   loadLevel();
   Ship *ann = shipOf(human("Ann")), *bob = shipOf(human("Bob")), *cid = shipOf(human("Cid"));
   // Both shots exist before anyone holds the Carrot, so the changed answers below show that the
   // rules look at who is the rabbit at the time of the question, not when the shot was fired.
   Projectile *fromBob = game.add(new Projectile(WeaponType::WeaponPhaser, bob));
   Projectile *fromAnn = game.add(new Projectile(WeaponType::WeaponPhaser, ann));
   Ship *stray = game.add(new Ship(nullptr, 0, Point(0, 0)));
   EXPECT_FALSE(rules->canDamageObject(fromBob, cid)) << "no rabbit: no fight";
   EXPECT_TRUE(rules->canDamageObject(fromBob, bob)) << "the same owner";
   EXPECT_TRUE(rules->canDamageObject(nullptr, cid));
   EXPECT_TRUE(rules->canDamageObject(fromBob, stray)) << "no owner";
   carrot()->collide(ann);
   EXPECT_TRUE(rules->canDamageObject(fromBob, ann)) << "at the rabbit";
   EXPECT_TRUE(rules->canDamageObject(fromAnn, cid)) << "by the rabbit";
   // The same pair as in the first check: a rabbit in the game doesn't open fights between two
   // others.
   EXPECT_FALSE(rules->canDamageObject(fromBob, cid));

   // Without a connection to a server, every object is white; the neutral team is orange.
   EXPECT_EQ(rules->getObjectTeamColor(ann), Color(1, 1, 1));
   EXPECT_EQ(rules->getTeamColor(-1), Color(1, 0.5f, 0));
}

TEST_F(RabbitWorld, TwoTeamsFollowTheBaseRules)
{
   loadLevel("Team Blue 0 0 1\nTeam Red 1 0 0\n");
   Ship *ann = shipOf(human("Ann")), *bob = shipOf(human("Bob")), *cid = shipOf(human("Cid"));
   ASSERT_EQ(ann->getTeam(), 0);
   // Players are dealt out in turn, so Ann and Cid share team 0 and Bob is alone on team 1. The
   // checks below mean nothing without this split.
   ASSERT_EQ(cid->getTeam(), 0);
   carrot()->collide(ann);
   Projectile *fromAnn = game.add(new Projectile(WeaponType::WeaponPhaser, ann));
   Projectile *fromBob = game.add(new Projectile(WeaponType::WeaponPhaser, bob));
   // Ann holds the Carrot here, and with one team that alone would let her shot hurt Cid.
   EXPECT_FALSE(rules->canDamageObject(fromAnn, cid)) << "a teammate, phaser";
   EXPECT_TRUE(rules->canDamageObject(fromBob, cid));
   // With two teams the neutral colour is the game's own, not the orange of the one-team case.
   EXPECT_EQ(rules->getTeamColor(-1), game.getTeamColor(-1));
   EXPECT_EQ(rules->getObjectTeamColor(bob), game.getTeamColor(1));
}

// Over UDP: what clients show of the rabbit's messages, and the colours a client sees.
TEST(RabbitClients, MessagesAndColours)
{
   GameTypeWorld world("RabbitGameType 10 100 30 12\nGridSize 10\nTeam Blue 0 0 1\nFlagItem -1 0 0\n");
   RecordedGame &presentation = world.recording;
   S32 annIndex = world.joinClient("Ann");
   S32 bobIndex = world.joinClient("Bob");
   FakeClientInfo *a = world.serverPlayer("Ann"), *b = world.serverPlayer("Bob");
   ASSERT_TRUE(a && b);
   Ship *ann = static_cast<Ship *>(a->getShip()), *bob = static_cast<Ship *>(b->getShip());
   GameType *rules = world.gameType();
   FlagItem *carrot = dynamic_cast<FlagItem *>(rules->getFlags().at(0).getPointer());
   // Searches all messages the client has kept so far, so a text counts even if it came before the
   // question was asked.
   auto shown = [&](S32 client, const std::string &text) {
      const std::vector<std::string> &m = world.client(client).messages;
      return std::find(m.begin(), m.end(), text) != m.end();
   };

   rules->shipTouchFlag(ann, carrot);
   // The touch happens on the server and the text has to cross the connection first, hence the
   // pumping until it appears.
   EXPECT_TRUE(world.pumpUntil([&] { return shown(bobIndex, "Ann GRABBED the Carrot!"); }));
   EXPECT_TRUE(shown(annIndex, "Ann GRABBED the Carrot!"));
   EXPECT_GE(presentation.count("sound 30 gain 1"), 2);

   Projectile *shot = world.server.add(new Projectile(WeaponType::WeaponPhaser, ann));
   DamageInfo info;
   info.source = shot;
   info.amount = 1;
   bob->kill(&info);
   EXPECT_TRUE(world.pumpUntil([&] { return shown(bobIndex, "Ann is a rabbid rabbit!"); }));
   EXPECT_GE(presentation.count("sound 20 gain 1"), 1);

   rules->spawnShip(b);
   bob = static_cast<Ship *>(b->getShip());
   // The shot must come from Bob's new ship. The DamageInfo is used again with its source
   // replaced, and the amount stays 1.
   shot = world.server.add(new Projectile(WeaponType::WeaponPhaser, bob));
   info.source = shot;
   ann->kill(&info);
   EXPECT_TRUE(world.pumpUntil([&] { return shown(annIndex, "Bob killed the rabbit!"); }));
   EXPECT_TRUE(world.pumpUntil([&] { return shown(annIndex, "Ann DROPPED the Carrot!"); }));
   EXPECT_GE(presentation.count("sound 19 gain 1"), 1);
   EXPECT_GE(presentation.count("sound 31 gain 1"), 1);

   // The messages clients know but the server never sends, and a number past them.
   GameType *client = world.clientRules(annIndex);
   ASSERT_NE(client, nullptr);
   RabbitGameType *clientRabbit = dynamic_cast<RabbitGameType *>(client);
   ASSERT_NE(clientRabbit, nullptr);
   // Remembering the count lets the slice below hold just the texts added by the four direct
   // calls, which run the client's handler without the network.
   size_t before = world.client(annIndex).messages.size();
   clientRabbit->s2cRabbitMessage_receive(4, StringTableEntry("x"));
   clientRabbit->s2cRabbitMessage_receive(5, StringTableEntry("Cid"));
   clientRabbit->s2cRabbitMessage_receive(6, StringTableEntry("x"));
   clientRabbit->s2cRabbitMessage_receive(7, StringTableEntry("x"));
   std::vector<std::string> after(world.client(annIndex).messages.begin() + long(before),
                                  world.client(annIndex).messages.end());
   // Numbers 4, 5 and 6 give one text each, and 7 gives none. The name appears in the text for 5
   // alone, so the "x" passed with the others must not show.
   EXPECT_EQ(after,
             (std::vector<std::string>{"The Carrot has been returned!", "Cid is the top rabbit!",
                                       "No top rabbit - Carrot wins by default!"}));

   // Colours with one team: Bob's client, whose ship the rabbit is not, sees the rabbit red and a
   // plain ship green.
   rules->spawnShip(a);
   ann = static_cast<Ship *>(a->getShip());
   for(int i = 0; i < 60; i++)
      world.serverTick(10);
   rules->shipTouchFlag(ann, carrot);
   ASSERT_TRUE(RabbitGameType::isRabbit(ann));
   Ship *bobGhost = nullptr, *annGhost = nullptr;
   ASSERT_TRUE(world.pumpUntil([&] {
      // The server's connection knows the ghost index of a ship, and the client's connection turns
      // that index into the client's own copy. The index is negative while the ship has no ghost
      // there, so the lookup is tried again on each pass.
      S32 bi = world.serverConnection("Bob")->getGhostIndex(bob);
      S32 ai = world.serverConnection("Bob")->getGhostIndex(ann);
      bobGhost = bi < 0 ? nullptr : dynamic_cast<Ship *>(world.toServer[size_t(bobIndex)]->getGhostObject(U32(bi)));
      annGhost = ai < 0 ? nullptr : dynamic_cast<Ship *>(world.toServer[size_t(bobIndex)]->getGhostObject(U32(ai)));
      // Waiting for the two ghosts isn't enough: Ann's copy may arrive before the news that it
      // carries the Carrot, and the red colour depends on that.
      return bobGhost && annGhost && RabbitGameType::isRabbit(annGhost);
   }));
   // Tells Bob's client which ship is its own, as the one-team colours are chosen from that ship's
   // point of view.
   world.toServer[size_t(bobIndex)]->setControlObject(bobGhost);
   GameType *bobRules = world.clientRules(bobIndex);
   EXPECT_EQ(bobRules->getObjectTeamColor(annGhost), Color(1, 0, 0));
   EXPECT_EQ(bobRules->getObjectTeamColor(bobGhost), Color(0, 1, 0));
   // Undone before the world goes out of scope, so the connection no longer refers to the ghost by
   // then.
   world.toServer[size_t(bobIndex)]->setControlObject(nullptr);
}
