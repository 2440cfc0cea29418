// Turrets and force fields on the server: tracking at 4 rad/s and firing only when on target,
// holding fire for friends, the targets a turret passes over, the weapon option of the level
// line; force fields that stop enemies and open for teammates, and their updates and ghosts.
#include "support/ObjectFixture.h"

#include "objects/engineered/ForceFieldProjector.h"
#include "objects/engineered/Turret.h"
#include "objects/engineered/TurretDrawing.h"
#include "objects/items/TestItem.h"
#include "objects/ship/Ship.h"
#include "objects/weapons/Projectile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

// Checks turrets and force fields, for the most part in a server-side game held in memory. The
// fixture installs the game type, and tests place objects with game.add and move time on in two
// ways: turretTick idles a single turret, so that its shots pile up and can be counted, while
// serverTick runs the whole game with its collisions and timers. The wire test encodes updates by
// hand between two games, and the ghost test ticks a connected pair. Tests that loop over cases in
// the shared game empty it with cleanUp and then call SetUp again.
class Turrets : public ::testing::Test {
public:
   void SetUp() override { rules = game.installRules(); }

   // Adds a ship with no client behind it and ends its spawn shield at once, so that no check
   // depends on how long the shield would last.
   Ship *addShip(const Point &pos, S32 team)
   {
      Ship *ship = game.add(new Ship(nullptr, team, pos));
      ship->getSpawnShieldTimer().clear();
      return ship;
   }
   /// One server tick of the turret alone.
   void turretTick(Turret *turret, U32 ms = 10) { game.runMoves(turret, Move(), 1, ms, ServerIdleMainLoop); }
   // Counts the projectiles in the game. Idling just the turret leaves them in place, so the count
   // grows by one volley at a time; a Triple volley counts as three.
   size_t shots() const { return game.objectsOf<Projectile>().size(); }

   // Declared before game, which takes its address: members are built in this order and torn down
   // in reverse, so the settings outlive the game. The members are public because the case lambdas
   // reach them through a plain Turrets reference, which protected access would refuse inside a
   // derived test class.
   GameSettings settings;
   FixtureGame game{&settings, true};
   SwitchableGameType *rules = nullptr;
};

// Heading in radians from -pi to pi, with 0 along +x and positive toward +y. Callers pass the
// barrel's base, 15 units out along the normal, because the turret aims from there; measured from
// its anchor the angle would come out different.
F32 angleTo(const Point &from, const Point &to)
{
   return F32(std::atan2(to.y - from.y, to.x - from.x));
}

}  // namespace

TEST_F(Turrets, TurnsAtFourRadiansASecondAndFiresOnlyWhenOnTarget)
{
   // The name holds a percent sign so that the kill message check below would show it if the name
   // were ever used as a format string.
   game.addFixtureTeam("Blue %s", Color(0, 0, 1));
   Turret *turret = game.add(new Turret(0, Point(0, 0), Point(1, 0)));
   EXPECT_EQ(turret->getAimAngle(), 0);
   addShip(Point(300, 300), 1);
   // atan2(300, 285) is about 0.811 rad. At 0.04 rad for a 10 ms tick that makes 20.3 steps, so
   // the loop ends after 21 ticks, the last of them a turn of just 0.011 rad.
   const F32 target = angleTo(Point(15, 0), Point(300, 300));  // from the barrel's base

   int ticks = 0;
   // The cap of 100 ticks ends the loop if the turret stalls, and the margin of 0.0001 keeps a
   // rounding difference from costing an extra tick.
   while(turret->getAimAngle() < target - 0.0001f && ticks < 100) {
      EXPECT_EQ(shots(), 0u) << "no shot before it points at the target";
      turretTick(turret);
      ticks++;
      // The landing step is left out of this check, since it stops at the target instead of
      // covering the full 0.04 rad.
      if(turret->getAimAngle() < target - 0.0001f) {
         EXPECT_NEAR(turret->getAimAngle(), ticks * 0.04f, 1e-5) << "4 radians a second";
      }
   }
   EXPECT_EQ(ticks, int(std::ceil(target / 0.04f)));
   EXPECT_FLOAT_EQ(turret->getAimAngle(), target);  // the compilers round the aim apart by an ulp
   ASSERT_EQ(shots(), 1u) << "the tick it lands on the target it fires";
   Projectile *shot = game.objectsOf<Projectile>()[0];
   EXPECT_EQ(shot->getWeaponType(), WeaponType::WeaponTurret);
   EXPECT_EQ(shot->getShooter(), turret);
   EXPECT_EQ(shot->getTeam(), 0);
   // The shot starts 35 units from the barrel's base along the aim, so both the offset of the base
   // and the direction of the barrel have to be right.
   EXPECT_LT(shot->getPos().distanceTo(Point(15, 0) + Point(std::cos(target), std::sin(target)) * 35), 0.001f);
   EXPECT_NEAR(shot->getVel().len(), 800, 0.01f);
   EXPECT_EQ(std::string(turret->getKillMessage().getString()), "got blasted by Blue %s turret")
      << "the team's name as it is (the game type passes it as an argument)";

   // Then every fire delay (150 ms).
   for(int i = 0; i < 14; i++)
      turretTick(turret);
   EXPECT_EQ(shots(), 1u);
   // The 14 ticks above add up to 140 ms; this one makes it 150 and brings the second shot.
   turretTick(turret);
   EXPECT_EQ(shots(), 2u);
}

TEST_F(Turrets, HoldsFireForAFriendInTheLineAndPassesOverWhatItMayNotShoot)
{
   // The two rows near the angle limit, measured from the barrel's base at (15, 0): a ship at
   // (-15, 100) lies about 106.7 degrees off the normal and is passed over, one at (-15, 400) lies
   // about 94.3 degrees off and is taken.
   struct Case {
      const char *what;
      std::function<void(Turrets &)> setup;
      // True if the turret should both turn and fire, false if it should do neither. A target it
      // may not shoot is therefore not even tracked.
      bool aims;
   } cases[] = {
      {"an enemy in front", [](Turrets &t) { t.addShip(Point(400, 100), 1); }, true},
      {"a friend in the line of fire",
       [](Turrets &t) {
          // Both ships and the barrel's base lie on y = 0, which puts the friend at x = 200 right
          // on the ray to the enemy at x = 400.
          t.addShip(Point(400, 0), 1);
          t.addShip(Point(200, 0), 0);
       },
       false},
      {"a friend beside the line",
       [](Turrets &t) {
          t.addShip(Point(400, 0), 1);
          // At y = 100 the friend stands 100 units off the ray, too far to be met by it.
          t.addShip(Point(200, 100), 0);
       },
       true},
      {"a friend behind the target",
       [](Turrets &t) {
          t.addShip(Point(500, 0), 1);
          t.addShip(Point(620, 0), 0);  // the ray meets the target first
       },
       true},
      {"an enemy beyond the shot's reach", [](Turrets &t) { t.addShip(Point(700, 0), 1); }, false},
      {"a teammate only", [](Turrets &t) { t.addShip(Point(400, 0), 0); }, false},
      {"more than 96 degrees off the normal", [](Turrets &t) { t.addShip(Point(-15, 100), 1); }, false},
      {"about 94 degrees off the normal", [](Turrets &t) { t.addShip(Point(-15, 400), 1); }, true},
      {"behind a wall",
       [](Turrets &t) {
          // The wall reaches from y = -100 to 100 and so covers the ray along y = 0.
          t.game.add(FixtureBlock::makeBox(Point(200, -100), Point(250, 100)));
          t.addShip(Point(400, 0), 1);
       },
       false},
      {"an exploded ship", [](Turrets &t) { t.addShip(Point(400, 0), 1)->kill(); }, false},
      {"a cloaked ship",
       [](Turrets &t) {
          Ship *ship = t.addShip(Point(400, 0), 1);
          ship->setLoadout({U8(ShipModule::ModuleCloak), 0, 0, 1, 2}, true);
          Move cloak;
          // The cloak sits in the first module slot, so pressing primary 0 for one move turns it
          // on.
          cloak.modulePrimary[0] = true;
          t.game.runMoves(ship, cloak, 1);
          // A failed ASSERT leaves the lambda, not the test, so the case would still run on and be
          // judged with the ship in the wrong state.
          ASSERT_FALSE(ship->isVisible());
       },
       false},
      {"a cloaked ship carrying a revealing item",
       [](Turrets &t) {
          Ship *ship = t.addShip(Point(400, 0), 1);
          ship->setLoadout({U8(ShipModule::ModuleCloak), 0, 0, 1, 2}, true);
          // The item is mounted before the cloak is switched on. The carrier stays visible in
          // spite of the cloak, and that makes it a target again.
          t.game.add(new FixtureCarriable(FlagType, Point(400, 0)))->mountToShip(ship);
          Move cloak;
          cloak.modulePrimary[0] = true;
          t.game.runMoves(ship, cloak, 1);
          ASSERT_TRUE(ship->isVisible());
       },
       true},
      {"a loose resource item", [](Turrets &t) { t.game.add(new ResourceItem)->setPos(Point(400, 0)); }, true},
      {"a resource item a teammate carries",
       [](Turrets &t) {
          Ship *ship = t.addShip(Point(400, 0), 0);
          ResourceItem *item = t.game.add(new ResourceItem);
          item->setPos(Point(400, 0));
          // Being mounted is what takes the item off the list of targets; the loose one in the row
          // above lies at the same point and is shot at.
          item->mountToShip(ship);
       },
       false},
   };
   for(Case &c : cases) {
      SCOPED_TRACE(c.what);
      Turret *turret = game.add(new Turret(0, Point(0, 0), Point(1, 0)));
      turret->setAimAngle(0.5f);  // off every target here
      c.setup(*this);
      // 60 ticks can turn the barrel by 2.4 rad. The longest turn here, from 0.5 to about 1.646
      // rad for the row at 94 degrees, takes 29 of them, which leaves time to fire.
      for(int i = 0; i < 60; i++)
         turretTick(turret);
      EXPECT_EQ(turret->getAimAngle() != 0.5f, c.aims);
      EXPECT_EQ(shots() > 0, c.aims);
      // Without this, the shots of a case that fires would still be counted in a later case that
      // must stay silent.
      game.cleanUp();
      SetUp();  // the next case's game type
   }
}

// Of several enemies the turret aims at the nearest it can hit: one behind a wall or behind a
// friend gives way to the next.
TEST_F(Turrets, AimsAtTheNearestTargetItCanHit)
{
   // Seen from the barrel's base the three lie about 285, 434 and 546 units away, at headings of
   // about 0, 0.48 and -0.48 rad, so the final aim tells which one was chosen.
   const Point barrel(15, 0), nearer(300, 0), farther(400, 200), farthest(500, -250);
   struct Case {
      const char *what;
      std::function<void(Turrets &)> obstacles;
      Point expected;
   } cases[] = {
      {"nothing in the way", [](Turrets &) {}, nearer},
      {"a wall before the nearest",
       [](Turrets &t) { t.game.add(FixtureBlock::makeBox(Point(200, -20), Point(220, 20))); }, farther},
      {"a friend before the nearest", [](Turrets &t) { t.addShip(Point(150, 0), 0); }, farther},
      {"walls before the two nearest",
       [](Turrets &t) {
          t.game.add(FixtureBlock::makeBox(Point(200, -20), Point(220, 20)));
          // Between x = 200 and 220 the ray to the farther ship runs from y = 96 to 107, inside
          // this wall. The ray to the farthest is at y = -95 or lower there and passes both walls.
          t.game.add(FixtureBlock::makeBox(Point(200, 90), Point(220, 130)));
       },
       farthest},
   };
   for(Case &c : cases) {
      SCOPED_TRACE(c.what);
      Turret *turret = game.add(new Turret(0, Point(0, 0), Point(1, 0)));
      // The ships go in with the farthest first, so a turret that simply took the first one it
      // came across would fail.
      addShip(farthest, 1);
      addShip(nearer, 1);
      addShip(farther, 1);
      c.obstacles(*this);
      for(int i = 0; i < 60; i++)
         turretTick(turret);
      EXPECT_NEAR(turret->getAimAngle(), angleTo(barrel, c.expected), 1e-5);
      game.cleanUp();
      SetUp();  // the next case's game type
   }
}

TEST_F(Turrets, ALevelLineChoosesTheWeaponAndTheWeaponOptionEndsIt)
{
   // With this grid the words 1 and 2 stand for the position (10, 20) checked below.
   game.setGridSize(10);
   // The value of the weapon option is matched whatever its case, but the W must be a capital. The
   // option ends the reading: in the second row the 4 after it is dropped and the heal rate stays
   // 0. An unknown weapon keeps the default and still ends the line, so the 7 is lost. Size=3 and
   // the lower-case w=triple are passed over, which lets the 6 through as the heal rate.
   struct Case {
      std::vector<const char *> words;
      WeaponType weapon;
      S32 healRate;
      // The line expected back. The heal rate is written even when it is 0, the weapon just when
      // it differs from the default, and an option with a space in it is quoted as a whole so that
      // it reads back as one word.
      const char *written;
   } cases[] = {
      {{"0", "1", "2", "W=triple"}, WeaponType::WeaponTriple, 0, "Turret 0 1 2 0 W=Triple"},
      {{"0", "1", "2", "W=TRIPLE", "4"}, WeaponType::WeaponTriple, 0, "Turret 0 1 2 0 W=Triple"},
      {{"0", "1", "2", "3", "W=Bouncer"}, WeaponType::WeaponBounce, 3, "Turret 0 1 2 3 W=Bouncer"},
      {{"0", "1", "2", "W=bogus", "7"}, WeaponType::WeaponTurret, 0, "Turret 0 1 2 0"},
      {{"0", "Size=3", "1", "2", "w=triple", "6"}, WeaponType::WeaponTurret, 6, "Turret 0 1 2 6"},
      {{"0", "1", "2", "W=Spy Bug"}, WeaponType::WeaponSpyBug, 0, "Turret 0 1 2 0 \"W=Spy Bug\""},
   };
   for(Case &c : cases) {
      SCOPED_TRACE(c.written);
      Turret turret;
      ASSERT_TRUE(turret.processArguments(S32(c.words.size()), c.words.data(), &game));
      EXPECT_EQ(turret.getWeaponType(), c.weapon);
      EXPECT_EQ(turret.getHealRate(), c.healRate);
      EXPECT_EQ(turret.getPos(), Point(10, 20));
      EXPECT_EQ(turret.toLevelCode(10), c.written);

      // The written line reads back the same through the level reader.
      FixtureGame again(&settings, true);
      // The second game needs the same grid, or the written 1 and 2 would land on other
      // coordinates.
      again.setGridSize(10);
      again.parseLevelLines(c.written, again.getGameObjDatabase(), false, "level");
      std::vector<Turret *> read = again.objectsOf<Turret>();
      ASSERT_EQ(read.size(), 1u);
      EXPECT_EQ(read[0]->getWeaponType(), c.weapon);
      EXPECT_EQ(read[0]->toLevelCode(10), c.written);
   }

   // A Triple turret fires Triple shots: three at once.
   Turret *triple = game.add(new Turret(0, Point(0, 0), Point(1, 0)));
   triple->setWeaponType(WeaponType::WeaponTriple);
   // The enemy stands straight ahead, so the starting aim of 0 is already right and the very first
   // tick fires.
   addShip(Point(400, 0), 1);
   turretTick(triple);
   ASSERT_EQ(shots(), 3u);
   for(Projectile *shot : game.objectsOf<Projectile>())
      EXPECT_EQ(shot->getWeaponType(), WeaponType::WeaponTriple);
}

// ================================================================================================
// Force fields

TEST_F(Turrets, AForceFieldStopsEnemiesAndOpensForTeammates)
{
   ForceFieldProjector *projector = game.add(new ForceFieldProjector(0, Point(0, 0), Point(1, 0)));
   ForceField *field = projector->getForceField();
   ASSERT_NE(field, nullptr);
   // The beam begins 15 units out along the normal and runs 2500 from there, hence 15 + 2500 =
   // 2515 below.
   EXPECT_EQ(field->getStart(), Point(15, 0));
   EXPECT_EQ(field->getEnd(), Point(2515, 0)) << "no wall: 2500 units long";
   EXPECT_TRUE(field->isUp());
   EXPECT_EQ(field->getTeam(), 0);

   // An enemy flying at it from above is stopped above it.
   Ship *enemy = addShip(Point(300, 100), 1);
   Move towardField;
   towardField.y = -1;
   enemy->setCurrentMove(towardField);
   for(int i = 0; i < 50; i++)
      game.serverTick(10);
   EXPECT_GT(enemy->getActualPos().y, 0);
   EXPECT_TRUE(field->isUp());
   // The enemy stops pressing before the teammate comes. A field that is down stops nobody, so the
   // enemy could otherwise fly into the beam and keep it from coming up again.
   enemy->setCurrentMove(Move());

   // A teammate from below passes; the field stays down until 250 ms after the last touch.
   Ship *friendShip = addShip(Point(600, -100), 0);
   Move across;
   across.y = 1;
   friendShip->setCurrentMove(across);
   int ticks = 0;
   // The cap of 200 ticks, 2 seconds, ends the loop if the field holds the teammate back.
   while(friendShip->getActualPos().y < 30 && ticks < 200) {
      game.serverTick(10);
      ticks++;
   }
   EXPECT_GE(friendShip->getActualPos().y, 30) << "it passed";
   EXPECT_FALSE(field->isUp());
   friendShip->setCurrentMove(Move());
   friendShip->setActualVel(Point(0, 0));
   friendShip->setPos(Point(600, 500));
   // Searches of the database go by the stored extent, so it has to be refreshed after the jump
   // for the ship to count as clear of the beam.
   friendShip->updateExtentInDatabase();
   ticks = 0;
   while(!field->isUp() && ticks < 100) {
      game.serverTick(10);
      ticks++;
   }
   EXPECT_TRUE(field->isUp());
   // Counting starts some time after the last touch, so part of the 250 ms may have run already;
   // that is why this asks for at most 25 ticks and not for exactly 25.
   EXPECT_LE(ticks, 25) << "back up once 250 ms have run out";

   // Flags are stopped unless the field is hostile; anything else is stopped; down, nothing.
   FixtureCarriable flag(FlagType);
   FixtureCarriable item(TestItemType);
   EXPECT_TRUE(field->collide(&flag));
   EXPECT_TRUE(field->collide(&item));
   EXPECT_TRUE(field->collide(enemy));
   // A field of team -2 is a hostile one. It is asked directly here and needs no projector or
   // game.
   ForceField hostile(-2, Point(0, 0), Point(100, 0));
   EXPECT_FALSE(hostile.collide(&flag));
   // This touch has to follow the checks above: it opens the field, after which even the enemy
   // gets through.
   EXPECT_FALSE(field->collide(friendShip)) << "a teammate passes";
   EXPECT_FALSE(field->isUp());
   EXPECT_FALSE(field->collide(enemy)) << "down, it stops nobody";
}

TEST_F(Turrets, AFieldStaysDownWhileSomethingStandsInItsBeamAndComesUpWithin10Ms)
{
   ForceFieldProjector *projector = game.add(new ForceFieldProjector(0, Point(0, 0), Point(1, 0)));
   ForceField *field = projector->getForceField();
   ASSERT_NE(field, nullptr);
   Ship *friendShip = addShip(Point(500, 0), 0);
   // The ship stands in the beam from the start, and calling collide directly lowers the field
   // without any flying.
   ASSERT_FALSE(field->collide(friendShip));
   // 1000 ms is four times the time a touch keeps the field down, so what holds it down at the end
   // is the ship and not the timer.
   for(int i = 0; i < 100; i++)
      game.serverTick(10);
   EXPECT_FALSE(field->isUp()) << "a ship stands in the beam";

   // Cleared in the middle of a retry: up at the next retry, 10 ms later at most.
   friendShip->setPos(Point(500, 300));
   friendShip->updateExtentInDatabase();
   game.serverTick(10);
   EXPECT_TRUE(field->isUp());

   // A wall across the path ends the beam there.
   game.add(FixtureBlock::makeBox(Point(0, 1000), Point(100, 1100)));
   ForceFieldProjector *walled = game.add(new ForceFieldProjector(0, Point(50, 500), Point(0, 1)));
   ASSERT_NE(walled->getForceField(), nullptr);
   // The beam starts at y = 515 and the wall begins at y = 1000, so it is cut to 485 units.
   EXPECT_LT(walled->getForceField()->getEnd().distanceTo(Point(50, 1000)), 0.01f);
   Point end;
   DatabaseObject *wall = nullptr;
   EXPECT_TRUE(ForceField::findForceFieldEnd(Point(0, 1), Point(50, 515), end, game.getGameObjDatabase(), wall));
   EXPECT_NE(wall, nullptr);
   // With no wall below, the search returns false, sets the wall back to null and puts the end at
   // the full 2500 units, y = -2015. The first projector's beam crosses this path at (50, 0) and
   // does not shorten it.
   EXPECT_FALSE(ForceField::findForceFieldEnd(Point(0, -1), Point(50, 485), end, game.getGameObjDatabase(), wall));
   EXPECT_EQ(wall, nullptr);
   EXPECT_EQ(end, Point(50, 485 - 2500));
}

TEST_F(Turrets, ADisabledProjectorForgetsItsFieldAtOnceAndRaisesANewOneWhenRepaired)
{
   ForceFieldProjector *projector = game.add(new ForceFieldProjector(0, Point(0, 0), Point(1, 0)));
   // A SafePtr turns invalid once its object is deleted, so it can still be asked about the field
   // after the field has gone.
   SafePtr<ForceField> first = projector->getForceField();
   ASSERT_TRUE(first.isValid());
   // Damage then repair in the same tick.
   DamageInfo harm;
   // 3.2 is enough to disable the projector, and the negative amount below repairs it enough to
   // work again. No tick runs between the two, so the projector has to let go of its field during
   // the damage call itself.
   harm.amount = 3.2f;
   projector->damageObject(&harm);
   DamageInfo heal;
   heal.amount = -0.5f;
   projector->damageObject(&heal);
   ASSERT_TRUE(projector->isEnabled());
   ForceField *second = projector->getForceField();
   ASSERT_NE(second, nullptr);
   EXPECT_NE(second, first.getPointer());
   game.serverTick(10);
   EXPECT_FALSE(first.isValid()) << "the old field is gone";
   EXPECT_EQ(game.objectsOf<ForceField>().size(), 1u);
}

// ================================================================================================
// The wire

TEST(ForceFieldWire, EveryMaskRoundTripsAndSoundsOnArrivalAndChange)
{
   NetClassRep::initialize();
   GameSettings settings;
   FixtureGame server(&settings, true);
   FixtureGame client(&settings, false);
   RecordedGame &recording = client.output;
   server.installRules();
   client.installRules();
   ForceField *field = server.add(new ForceField(1, Point(15.5f, -3), Point(900.25f, -3)));
   // The field is up first. The teammate's touch then lowers it for the second round, and as the
   // server is not ticked it stays down through all four masks.
   for(bool up : {true, false}) {
      if(!up) {
         Ship *mate = server.add(new Ship(nullptr, 1, Point(500, 500)));
         field->collide(mate);
         ASSERT_FALSE(field->isUp());
      }
      // Two bits give the masks 0 to 3. The up or down state is expected even for mask 0, so it
      // travels with each of these updates.
      for(U32 mask = 0; mask < 4; mask++) {
         SCOPED_TRACE(testing::Message() << "mask " << mask << (up ? " up" : " down"));
         recording.clear();
         EncodedUpdate encoded = encodeUpdate(field, nullptr, mask);
         // Each mask gets a new ghost, because the sounds depend on what the ghost knew before.
         // The test owns it and deletes it at the end of the round.
         ForceField *ghost = client.makeGhost<ForceField>();
         std::pair<U32, bool> read = decodeUpdate(ghost, nullptr, encoded);
         EXPECT_TRUE(read.second);
         EXPECT_EQ(read.first, encoded.bits);
         EXPECT_EQ(ghost->isUp(), up);
         const bool initial = mask & ForceField::InitialMask;
         if(initial) {
            EXPECT_EQ(ghost->getStart(), Point(15.5f, -3));
            EXPECT_EQ(ghost->getEnd(), Point(900.25f, -3));
            EXPECT_EQ(ghost->getTeam(), 1);
            // The extent is the beam widened by 5 on each side: 15.5 - 5 = 10.5 and 900.25 + 5 =
            // 905.25 along x, -8 to 2 along y.
            EXPECT_EQ(ghost->getExtent(), Rect(Point(10.5f, -8), Point(905.25f, 2)));
         }
         // The arrival sounds the field's state; later updates only a change.
         EXPECT_EQ(recording.count("sound 38 "), up && initial ? 1 : 0);
         // A new ghost starts out as up. Hearing that the field is down is therefore a change and
         // sounds under each mask, with or without the initial bit.
         EXPECT_EQ(recording.count("sound 39 "), !up ? 1 : 0);
         recording.clear();
         decodeUpdate(ghost, nullptr, encodeUpdate(field, nullptr, ForceField::StatusMask));
         // The shorter text covers sounds 38 and 39 at once: a state that is merely repeated stays
         // silent.
         EXPECT_EQ(recording.count("sound 3"), 0);
         delete ghost;
      }
   }

   // A field's first update cut anywhere ends bad and sounds nothing.
   EncodedUpdate full = encodeUpdate(field, nullptr, 0xFFFFFFFFu, true);
   // The cuts run from no bits at all to one bit short of the whole. The field is down at this
   // point, so the complete update would have made a sound.
   for(U32 cut = 0; cut < full.bits; cut++) {
      SCOPED_TRACE(cut);
      recording.clear();
      ForceField *ghost = client.makeGhost<ForceField>();
      EXPECT_FALSE(decodeUpdate(ghost, nullptr, full, true, S32(cut)).second);
      EXPECT_EQ(recording.count("sound 3"), 0);
      delete ghost;
   }
}

TEST(TurretGhosts, AClientsTurretShowsTheServersAim)
{
   ReplicationPair pair;
   RecordedGame &recording = pair.recording;
   ASSERT_TRUE(pair.connected);
   Turret *turret = pair.server.add(new Turret(0, Point(0, 0), Point(1, 0)));
   Ship *target = pair.server.add(new Ship(nullptr, 1, Point(300, -200)));
   target->getSpawnShieldTimer().clear();
   Turret *ghost = pair.tickUntilGhosted<Turret>(turret);
   ASSERT_NE(ghost, nullptr);
   // Gives the turret time to turn to about -0.61 rad, and the last change of its aim time to
   // reach the client, since the ghost is compared for equality.
   for(int i = 0; i < 40; i++)
      pair.tick();
   EXPECT_NEAR(turret->getAimAngle(), angleTo(Point(15, 0), Point(300, -200)), 0.01f) << "on target";
   EXPECT_EQ(ghost->getAimAngle(), turret->getAimAngle());

   // The target moves on and stops again; the ghost follows the server.
   Move fly;
   fly.y = 1;
   target->setCurrentMove(fly);
   for(int i = 0; i < 30; i++)
      pair.tick();
   target->setCurrentMove(Move());
   // Clearing the move could leave the ship coasting. With its velocity at zero the aim settles,
   // and the ticks that follow carry the final value across.
   target->setActualVel(Point(0, 0));
   for(int i = 0; i < 30; i++)
      pair.tick();
   // Flying toward +y raises the angle. Asking for at least 0.05 rad shows that the turret
   // followed, so the equality below is not just the old aim still standing.
   EXPECT_GT(turret->getAimAngle(), angleTo(Point(15, 0), Point(300, -200)) + 0.05f);
   EXPECT_EQ(ghost->getAimAngle(), turret->getAimAngle());
   EXPECT_EQ(ghost->getPos(), turret->getPos());
   EXPECT_EQ(ghost->getAnchorNormal(), Point(1, 0));
   recording.clear();
   // The canvas is told to keep this kind of drawing before the ghost is rendered, so that the
   // check has something to look at.
   recording.canvas.capture<TurretDrawing>();
   ghost->renderItem(ghost->getPos());
   ASSERT_EQ(recording.canvas.painted<TurretDrawing>().size(), 1u);
   const TurretDrawing drawn = recording.canvas.painted<TurretDrawing>()[0];
   EXPECT_EQ(drawn.anchor, Point(0, 0));
   EXPECT_TRUE(drawn.enabled);
   EXPECT_FLOAT_EQ(drawn.health, 1);
   EXPECT_FLOAT_EQ(drawn.aimAngle, turret->getAimAngle()) << "the server's aim";
}
