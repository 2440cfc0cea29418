// Mines and spy bugs: arming, triggers, contact and damage, level lines, who sees them, and their
// updates on the wire (every mask, the sounds of each update) and over an in-process pair.
#include "support/ObjectFixture.h"

#include "objects/ship/Ship.h"
#include "objects/weapons/Mine.h"
#include "objects/weapons/MineDrawing.h"
#include "objects/weapons/Projectile.h"
#include "objects/weapons/SpyBug.h"
#include "objects/weapons/SpyBugDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

/// Records the spy bugs the game type is told of.
class SpyBugRules : public SwitchableGameType {
public:
   // Bugs in the order they were announced. The pointers are plain ones, so an entry stays in the
   // list after its bug is deleted and may only be compared while that bug lives.
   std::vector<GameObject *> added;
   int rebuilds = 0;
   void addSpyBug(GameObject *bug) override { added.push_back(bug); }
   void rebuildSpyBugList() override { rebuilds++; }
};

// Gives each test a server game with switchable rules already installed. Tests place objects, move
// ships and then call tick(), because mines arm and go off as the game ticks.
class Planted : public ::testing::Test {
protected:
   void SetUp() override { rules = game.installRules(); }

   // Clears the spawn shield timer, since several tests read a ship's health or impulse soon after
   // creating it, with a blast in between.
   Ship *addShip(const Point &pos, S32 team = 0, ClientRecord *player = nullptr)
   {
      Ship *ship = game.add(new Ship(player, team, pos));
      ship->setOwner(player);
      ship->getSpawnShieldTimer().clear();
      return ship;
   }
   // A new position alone is not enough: the extent is refreshed as well, so that searches of the
   // object database find the ship at its new place on the next tick.
   void moveShip(Ship *ship, const Point &pos)
   {
      ship->setPos(pos);
      ship->updateExtentInDatabase();
   }
   // Runs count separate server ticks of ms milliseconds each: tick(5) is five steps of 10 ms,
   // while tick(1, 100) covers 100 ms in a single sweep.
   void tick(int count = 1, U32 ms = 10)
   {
      for(int i = 0; i < count; i++)
         game.serverTick(ms);
   }

   // Declared ahead of game, which is built with its address: members are destroyed in reverse
   // order, so the settings outlive the game.
   GameSettings settings;
   FixtureGame game{&settings, true};
   SwitchableGameType *rules = nullptr;
};

}  // namespace

TEST_F(Planted, AMineArmsOnlyOnceItsPlanterIsMoreThan74UnitsAway)
{
   RefPtr<FakeClientInfo> player = new FakeClientInfo("Pilot");
   Ship *ship = addShip(Point(0, 0), 1, player);
   Mine *mine = game.add(new Mine(Point(0, 0), ship));
   EXPECT_EQ(mine->getObjectTypeNumber(), MineType);
   EXPECT_EQ(mine->getWeaponType(), WeaponType::WeaponMine);
   EXPECT_EQ(mine->getTeam(), 1);
   EXPECT_EQ(mine->getOwner(), player.getPointer());
   EXPECT_EQ(std::string(mine->getOwnerName().getString()), "Pilot");
   EXPECT_EQ(std::string(mine->getKillMessage().getString()), "mine");

   // The ship moves outwards from the mine it planted. All three distances are below 74, the last
   // by 0.1, so its circle still touches the mine's reach on each tick.
   for(F32 x : {10.0f, 50.0f, 73.9f}) {
      moveShip(ship, Point(x, 0));
      tick();
      EXPECT_FALSE(mine->isArmed()) << x;
   }
   // Ship radius 24 + 50: at 74 nothing is within reach any more.
   moveShip(ship, Point(74.5f, 0));
   // One tick is enough to arm. The mine must not go off in the same step, because at 74.5 the
   // ship is outside the reach that arming has just made dangerous.
   tick();
   EXPECT_TRUE(mine->isArmed());
   EXPECT_FALSE(mine->hasExploded());

   // Armed, the next ship within reach sets it off (its planter too).
   moveShip(ship, Point(60, 0));
   // 60 is inside the 74 unit reach that kept the mine unarmed before; now that it is armed, the
   // same test of distance makes it explode.
   tick();
   EXPECT_TRUE(mine->hasExploded());
   EXPECT_LT(ship->getHealth(), 1);
   EXPECT_EQ(mine->getObjectTypeNumber(), DeletedType);
}

TEST_F(Planted, MinesDoNotKeepEachOtherUnarmedButArmedOnesInReachGoOff)
{
   Mine *a = game.add(new Mine(Point(0, 0)));
   Mine *b = game.add(new Mine(Point(60, 0)));
   EXPECT_EQ(a->getTeam(), -2) << "a level mine is hostile to all";
   // Several ticks rather than one: the mines arm on the first, and the later ones give each armed
   // mine the chance to look for the other and leave it alone.
   tick(5);
   EXPECT_TRUE(a->isArmed());
   EXPECT_TRUE(b->isArmed());
   EXPECT_FALSE(a->hasExploded()) << "60 units is beyond 50 + the other's radius 7";
   EXPECT_FALSE(b->hasExploded());

   // 56 apart: both arm on the first tick, then the first armed mine that looks sees the other.
   Mine *c = game.add(new Mine(Point(1000, 0)));
   // 56 is one unit inside the reach of 50 + 7 = 57, where the first pair at 60 was outside. The
   // pair stands at 1000 to keep clear of the earlier mines.
   Mine *d = game.add(new Mine(Point(1056, 0)));
   tick();
   EXPECT_TRUE(c->isArmed());
   EXPECT_TRUE(d->isArmed());
   tick();
   // Either mine satisfies the test, so it does not depend on the order in which the game ticks
   // the two.
   EXPECT_TRUE(c->hasExploded() || d->hasExploded());
}

TEST_F(Planted, ProjectilesAndHarmSetThemOffAndBulletsFlyOn)
{
   Mine *mine = game.add(new Mine(Point(200, 0)));
   Projectile *bullet = game.add(new Projectile(WeaponType::WeaponPhaser, nullptr, Point(150, 0), Point(600, 0)));
   // At 600 units/s a tick of 100 ms sweeps 60 units, from 150 to 210, so the mine at 200 is
   // crossed within one step.
   tick(1, 100);
   EXPECT_TRUE(mine->hasExploded());
   EXPECT_FALSE(bullet->hasCollided()) << "nothing stops at a mine";
   EXPECT_EQ(bullet->getPos().x, 210) << "the bullet flies the rest of its sweep past the mine";

   // Placed 500 units off the line of the first mine, so that neither its blast nor the bullet has
   // a part in what follows.
   SpyBug *bug = game.add(new SpyBug(Point(0, 500)));
   DamageInfo nothing;
   nothing.amount = 0;
   bug->damageObject(&nothing);
   EXPECT_FALSE(bug->hasExploded()) << "only harm sets it off";
   DamageInfo harm;
   harm.amount = 0.1f;
   bug->damageObject(&harm);
   EXPECT_TRUE(bug->hasExploded());

   // A spy bug's blast harms nobody; it only pushes.
   Ship *ship = addShip(Point(0, 600));
   SpyBug *second = game.add(new SpyBug(Point(0, 640)));
   // The blast happens inside this call: the ship's health and impulse are read right after it
   // with no tick in between.
   second->damageObject(&harm);
   EXPECT_EQ(ship->getHealth(), 1);
   EXPECT_NE(ship->getImpulse(), Point(0, 0));
}

TEST_F(Planted, LevelLinesAndEditorTexts)
{
   game.setGridSize(10);
   Mine mine;
   const char *mineWords[] = {"3", "4"};
   // The words exclude the object's name. Coordinates are in grid units and are multiplied by the
   // grid size of 10, so 3 and 4 become 30 and 40; toLevelCode(10) divides them back.
   ASSERT_TRUE(mine.processArguments(2, mineWords, &game));
   EXPECT_EQ(mine.getActualPos(), Point(30, 40));
   EXPECT_EQ(mine.getTeam(), -2);
   EXPECT_EQ(mine.toLevelCode(10), "Mine 3 4");

   SpyBug bug;
   const char *short_[] = {"1", "2"};
   // A spy bug's line needs its team before the two coordinates, so a pair that suffices for a
   // mine is refused here.
   EXPECT_FALSE(bug.processArguments(2, short_, &game));
   const char *bugWords[] = {"1", "2", "5"};
   ASSERT_TRUE(bug.processArguments(3, bugWords, &game));
   EXPECT_EQ(bug.getTeam(), 1);
   EXPECT_EQ(bug.getActualPos(), Point(20, 50));
   EXPECT_EQ(bug.toLevelCode(10), "SpyBug 1 2 5");
   EXPECT_EQ(SpyBug().getTeam(), -1) << "a spy bug without a planter is neutral";

   EXPECT_STREQ(mine.getEditorHelpString(), "Mines can be prepositioned, and are are \"hostile to all\". [M]");
   EXPECT_STREQ(mine.getPrettyNamePlural(), "Mines");
   EXPECT_STREQ(bug.getEditorHelpString(),
                "Remote monitoring device that shows enemy ships on the commander's map. [Ctrl-B]");
   EXPECT_STREQ(bug.getPrettyNamePlural(), "Spy Bugs");
   EXPECT_STREQ(bug.getOnDockName(), "Bug");
   EXPECT_STREQ(bug.getOnScreenName(), "Spy Bug");
}

TEST_F(Planted, ShipsPlantMinesAndSpyBugsWithTheirWeapons)
{
   RefPtr<FakeClientInfo> player = new FakeClientInfo("Pilot");
   Ship *ship = addShip(Point(0, 0), 0, player);
   // The item is laid FiringRadius away from the given position along the aim direction. Aim (1,
   // 0) from the origin gives (22, 0), and aim (0, 1) below gives (0, 22).
   createWeaponProjectiles(WeaponType::WeaponMine, Point(1, 0), Point(0, 0), Point(0, 0), Ship::FiringRadius, ship);
   createWeaponProjectiles(WeaponType::WeaponSpyBug, Point(0, 1), Point(0, 0), Point(0, 0), Ship::FiringRadius, ship);
   std::vector<Mine *> mines = game.objectsOf<Mine>();
   std::vector<SpyBug *> bugs = game.objectsOf<SpyBug>();
   ASSERT_EQ(mines.size(), 1u);
   ASSERT_EQ(bugs.size(), 1u);
   EXPECT_EQ(mines[0]->getActualPos(), Point(22, 0));
   EXPECT_EQ(bugs[0]->getActualPos(), Point(0, 22));
   EXPECT_EQ(bugs[0]->getOwner(), player.getPointer());
   EXPECT_EQ(bugs[0]->getObjectTypeNumber(), SpyBugType);
   EXPECT_EQ(bugs[0]->getWeaponType(), WeaponType::WeaponSpyBug);
}

TEST(SpyBugs, TheServerScopesThemForEveryoneAndTheGameTypeKeepsTheirList)
{
   GameSettings settings;
   FixtureGame game(&settings, true);
   SpyBugRules *rules = new SpyBugRules;
   // The rules have to be in the game before the bug is added, since it is told to them at that
   // moment. The Planted fixture is not used because it installs rules that record nothing.
   rules->addToGame(&game, game.getGameObjDatabase());
   SpyBug *bug = game.add(new SpyBug(Point(0, 0)));
   ASSERT_EQ(rules->added.size(), 1u);
   EXPECT_EQ(rules->added[0], bug);
   ASSERT_EQ(game.getAlwaysInScopeList().size(), 1u);
   EXPECT_EQ(game.getAlwaysInScopeList()[0].getPointer(), bug);

   DamageInfo harm;
   harm.amount = 1;
   bug->damageObject(&harm);
   // The blast itself leaves the list alone; the rebuild comes when the exploded bug is removed,
   // which the 200 ms tick below reaches.
   EXPECT_EQ(rules->rebuilds, 0);
   game.serverTick(200);  // removed 100 ms after its blast
   EXPECT_EQ(rules->rebuilds, 1);
   EXPECT_TRUE(game.objectsOf<SpyBug>().empty());

   // A client's copy tells nobody.
   FixtureGame client(&settings, false);
   SpyBugRules *clientRules = new SpyBugRules;
   clientRules->addToGame(&client, client.getGameObjDatabase());
   SpyBug *ghost = client.makeGhost<SpyBug>();
   // The ghost goes through the same addToGame as the server's bug; just the game differs, being
   // built as a client with false.
   ghost->addToGame(&client, client.getGameObjDatabase());
   EXPECT_TRUE(clientRules->added.empty());
   EXPECT_TRUE(client.getAlwaysInScopeList().empty());
}

// Who sees an armed mine and a spy bug: the planter, a teammate in a team game, a ship with the
// Sensor on; everyone sees a neutral bug.
TEST(PlantedVisibility, WhoSeesThem)
{
   const StringTableEntry planter("Planter"), other("Other");
   Mine mine;
   mine.setTeam(1);
   mine.setOwnerName(planter);
   SpyBug bug;
   bug.setTeam(1);
   bug.setOwnerName(planter);
   // Each row changes what decides the answer. The planter is on team 0 while both items are on
   // team 1, so the name alone makes them visible; the Sensor reveals the mine but not the bug,
   // whose check takes no sensor argument.
   struct Case {
      const char *what;
      S32 team;
      StringTableEntry name;
      bool teamGame;
      bool sensor;
      bool mineVisible;
      bool bugVisible;
   } cases[] = {
      {"enemy", 0, other, true, false, false, false},
      {"teammate in a team game", 1, other, true, false, true, true},
      {"same team index, no team game", 1, other, false, false, false, false},
      {"the planter", 0, planter, true, false, true, true},
      {"sensor on", 0, other, true, true, true, false},
      {"no name", 0, StringTableEntry(""), false, false, false, false},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(mine.isVisibleTo(c.team, c.name, c.teamGame, c.sensor), c.mineVisible);
      EXPECT_EQ(bug.isVisibleToPlayer(c.team, c.name, c.teamGame), c.bugVisible);
   }
   // Without a team a bug is visible both to a named player in a team game and to a nameless one
   // outside it, so neither the name nor the game mode matters.
   SpyBug neutral;
   EXPECT_TRUE(neutral.isVisibleToPlayer(0, other, true));
   EXPECT_TRUE(neutral.isVisibleToPlayer(5, StringTableEntry(), false));
}

// The client draws what its control ship may see; without a connection (the editor) everything
// shows armed and visible; with a connection but no ship, nothing.
TEST(PlantedVisibility, ClientDrawingFollowsTheControlShip)
{
   GameSettings settings;
   FixtureGame client(&settings, false);
   RecordedGame &recording = client.output;
   recording.canvas.capture<MineDrawing>();
   recording.canvas.capture<SpyBugDrawing>();
   // What the two items drew: "mine at P[ armed][ visible]", "spy bug at P[ visible]".
   auto drawn = [&] {
      // Lists mines first and bugs second whatever order they were painted in, so the expected
      // lists below keep that order too.
      std::vector<std::string> lines;
      for(const MineDrawing &d : recording.canvas.painted<MineDrawing>())
         lines.push_back("mine at " + d.pos.toString() + (d.armed ? " armed" : "") + (d.visible ? " visible" : ""));
      for(const SpyBugDrawing &d : recording.canvas.painted<SpyBugDrawing>())
         lines.push_back("spy bug at " + d.pos.toString() + (d.visible ? " visible" : ""));
      return lines;
   };
   SwitchableGameType *rules = client.installRules();
   rules->teamGame = true;
   // The planter is recognised by name: the "planter" row gives the items this same name, while
   // its ship is on the other team.
   client.localName = "Planter";

   Mine *mine = client.makeGhost<Mine>();
   mine->setTeam(1);
   mine->setPos(Point(5, 5));
   SpyBug *bug = client.makeGhost<SpyBug>();
   bug->setTeam(1);
   bug->setPos(Point(6, 6));

   // The ghost was never armed, yet it is drawn armed here because there is no connection. The
   // rows further down, with a connection, expect the same mine without "armed".
   mine->renderItem(mine->getPos());
   bug->renderItem(bug->getPos());
   EXPECT_EQ(drawn(), (std::vector<std::string>{"mine at 5 5 armed visible", "spy bug at 6 6 visible"}));

   RefPtr<FixtureConnection> connection = new FixtureConnection;
   client.setConnectionToServer(connection.getPointer());
   recording.clear();
   mine->renderItem(mine->getPos());
   EXPECT_TRUE(recording.calls.empty()) << "no control ship";

   Ship *ship = client.makeGhost<Ship>();
   ship->setTeam(0);
   connection->setControlObject(ship);
   // An item the ship may not see is still painted, but with its visible flag off, so the enemy
   // row expects two lines and not an empty list.
   struct Case {
      const char *what;
      S32 shipTeam;
      const char *mineOwner;
      const char *mineLine;
      const char *bugLine;
   } cases[] = {
      {"enemy", 0, "Someone", "mine at 5 5", "spy bug at 6 6"},
      {"teammate", 1, "Someone", "mine at 5 5 visible", "spy bug at 6 6 visible"},
      {"planter", 0, "Planter", "mine at 5 5 visible", "spy bug at 6 6 visible"},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      ship->setTeam(c.shipTeam);
      mine->setOwnerName(StringTableEntry(c.mineOwner));
      bug->setOwnerName(StringTableEntry(c.mineOwner));
      recording.clear();
      mine->renderItem(mine->getPos());
      bug->renderItem(bug->getPos());
      EXPECT_EQ(drawn(), (std::vector<std::string>{c.mineLine, c.bugLine}));
   }
   // The client outlives the connection, which is declared after it, and the ship is deleted next.
   // Both links are cut first so that neither side keeps a pointer to something gone.
   client.setConnectionToServer(nullptr);
   connection->setControlObject(nullptr);
   delete ship;
   delete mine;
   delete bug;
}

TEST(PlantedWire, EveryMaskRoundTripsAndOnlyTheRightUpdatesSound)
{
   NetClassRep::initialize();
   GameSettings settings;
   FixtureGame server(&settings, true);
   FixtureGame client(&settings, false);
   RecordedGame &recording = client.output;
   server.installRules();
   client.installRules();
   RefPtr<FakeClientInfo> player = new FakeClientInfo("Pilot");
   Ship *ship = server.add(new Ship(player, 2, Point(0, 0)));
   ship->setOwner(player);
   Mine *mine = server.add(new Mine(Point(10, 20), ship));
   SpyBug *bug = server.add(new SpyBug(Point(30, 40), ship));

   // Bit i of combination selects bits[i], so the 16 values cover every subset. For example 5 is
   // binary 0101 and gives InitialMask with MountMask.
   const U32 bits[] = {MoveItem::InitialMask, MoveItem::PositionMask, MoveItem::MountMask, Mine::ArmedMask};
   for(bool armed : {false, true}) {
      if(armed) {
         // The unarmed round has to run first, because the mine stays armed from here on. At 500
         // the planter is far beyond 74 units, and one tick arms it.
         ship->setPos(Point(500, 0));
         ship->updateExtentInDatabase();
         server.serverTick(10);
         ASSERT_TRUE(mine->isArmed());
      }
      for(U32 combination = 0; combination < 16; combination++) {
         U32 mask = 0;
         for(U32 i = 0; i < 4; i++)
            if(combination & (1u << i))
               mask |= bits[i];
         SCOPED_TRACE(testing::Message() << "mask " << mask << (armed ? " armed" : ""));
         const bool initial = mask & MoveItem::InitialMask;

         recording.clear();
         EncodedUpdate encoded = encodeUpdate(mine, nullptr, mask);
         Mine *ghost = client.makeGhost<Mine>();
         std::pair<U32, bool> read = decodeUpdate(ghost, nullptr, encoded);
         EXPECT_TRUE(read.second);
         // The reader must consume exactly as many bits as were written; otherwise whatever
         // follows in the same packet would be read from the wrong place.
         EXPECT_EQ(read.first, encoded.bits);
         // Expected for every mask, 0 included: the armed state travels in each update and does
         // not depend on ArmedMask being set.
         EXPECT_EQ(ghost->isArmed(), armed);
         if(initial) {
            EXPECT_EQ(ghost->getTeam(), 2);
            EXPECT_EQ(std::string(ghost->getOwnerName().getString()), "Pilot");
         }
         // The deploy sound on the initial update of an unarmed mine; the arming sound on a later
         // update that arms a mine the ghost knew unarmed, and on no other.
         EXPECT_EQ(recording.count("sound 13 "), initial && !armed ? 1 : 0);
         EXPECT_EQ(recording.count("sound 14 "), !initial && armed ? 1 : 0);
         recording.clear();
         if(!initial)
            decodeUpdate(ghost, nullptr, encoded);  // the same state again
         // With no space after the number this also matches sounds 10 to 19, so it covers
         // deploying and arming at once. A ghost that is already armed must stay quiet when told
         // so again.
         EXPECT_EQ(recording.count("sound 1"), 0);
         // Each mask gets a new ghost, since the arming sound depends on what the ghost knew
         // before the update.
         delete ghost;

         recording.clear();
         encoded = encodeUpdate(bug, nullptr, mask);
         SpyBug *bugGhost = client.makeGhost<SpyBug>();
         read = decodeUpdate(bugGhost, nullptr, encoded);
         EXPECT_TRUE(read.second);
         EXPECT_EQ(read.first, encoded.bits);
         EXPECT_EQ(recording.count("sound 16 "), initial ? 1 : 0);
         if(initial) {
            EXPECT_EQ(bugGhost->getTeam(), 2);
            EXPECT_EQ(std::string(bugGhost->getOwnerName().getString()), "Pilot");
         }
         delete bugGhost;
      }
   }

   // Cut anywhere, a read ends bad and plays none of the deploy and arming sounds (the grenade
   // part before them may already have sounded its launch).
   EncodedUpdate full = encodeUpdate(mine, nullptr, 0xFFFFFFFFu, true);
   EncodedUpdate fullBug = encodeUpdate(bug, nullptr, 0xFFFFFFFFu, true);
   // Runs up to the longer of the two updates, and each read is guarded by its own length: a cut
   // at full.bits would be a complete read and end well.
   for(U32 cut = 0; cut < std::max(full.bits, fullBug.bits); cut++) {
      SCOPED_TRACE(cut);
      recording.clear();
      if(cut < full.bits) {
         Mine *ghost = client.makeGhost<Mine>();
         EXPECT_FALSE(decodeUpdate(ghost, nullptr, full, true, S32(cut)).second);
         delete ghost;
      }
      if(cut < fullBug.bits) {
         SpyBug *bugGhost = client.makeGhost<SpyBug>();
         EXPECT_FALSE(decodeUpdate(bugGhost, nullptr, fullBug, true, S32(cut)).second);
         delete bugGhost;
      }
      for(const char *sound : {"sound 13 ", "sound 14 ", "sound 16 "})
         EXPECT_EQ(recording.count(sound), 0) << sound;
   }
}

TEST(PlantedWire, GhostsOverAPairSoundOnDeployAndArmingOnly)
{
   ReplicationPair pair;
   RecordedGame &recording = pair.recording;
   ASSERT_TRUE(pair.connected);
   Ship *ship = pair.server.add(new Ship(nullptr, 0, Point(0, 0)));
   Mine *mine = pair.server.add(new Mine(Point(10, 0), ship));
   SpyBug *bug = pair.server.add(new SpyBug(Point(-10, 0), ship));
   Mine *ghost = pair.tickUntilGhosted<Mine>(mine);
   ASSERT_NE(ghost, nullptr);
   ASSERT_NE(pair.tickUntilGhosted<SpyBug>(bug), nullptr);
   // Further ticks with the ship still 10 units from the mine: later updates must not repeat the
   // deploy sounds, and the mine must not arm.
   for(int i = 0; i < 10; i++)
      pair.tick();
   EXPECT_EQ(recording.count("sound 13 "), 1);
   EXPECT_EQ(recording.count("sound 16 "), 1);
   EXPECT_EQ(recording.count("sound 14 "), 0);
   EXPECT_FALSE(ghost->isArmed());

   ship->setPos(Point(1000, 0));
   ship->updateExtentInDatabase();
   for(int i = 0; i < 20; i++)
      pair.tick();
   EXPECT_TRUE(ghost->isArmed());
   // The recording is not cleared in this test, so these are totals for the whole run: arming adds
   // one sound and the two deploy sounds stay at one.
   EXPECT_EQ(recording.count("sound 14 "), 1);
   EXPECT_EQ(recording.count("sound 13 "), 1);
   EXPECT_EQ(recording.count("sound 16 "), 1);
}
