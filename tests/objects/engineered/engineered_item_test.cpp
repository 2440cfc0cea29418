// Engineered items (turrets and force-field projectors) as such: geometry, level lines and wall
// anchoring, quarter damage and disabling, team restore and capture, self-healing, destruction
// with the resource item falling out, the Engineer's deployment check and deployment, their
// updates on the wire.
#include "support/ObjectFixture.h"

#include "objects/engineered/EngineeredItem.h"
#include "objects/engineered/ForceFieldProjector.h"
#include "objects/engineered/Turret.h"
#include "objects/items/TestItem.h"
#include "objects/ship/Ship.h"
#include "objects/weapons/Projectile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Orv;
using namespace Wexor;
using TestSupport::RecordedGame;

namespace {

// Runs turrets and force-field projectors in small fake games that the tests step by hand, and
// compares the exact positions, healths, teams and messages that result. The fixture's tests share
// the helpers that put walls and engineers' ships into one server game, while the refusals build a
// fresh world for each case. Deployment takes two calls in order: the check finds the place on the
// wall, then the deployment builds there. The wire tests encode a server object's update and
// decode it into a client's ghost.
const std::vector<U8> EngineerLoadout = {U8(ShipModule::ModuleEngineer), U8(ShipModule::ModuleRepair), 0, 1, 2};

// Joins the points with single spaces, so an outline compares as one readable string and a failure
// shows the whole shape. An empty list gives an empty string.
std::string pointsText(const std::vector<Point> &points)
{
   std::string text;
   for(const Point &p : points)
      text += (text.empty() ? "(" : " (") + p.toString() + ")";
   return text;
}

/// A server game with walls and an Engineer's ship.
class Engineering : public ::testing::Test {
protected:
   void SetUp() override { rules = game.installRules(); }

   // Links player and ship in both directions, because a deployment is given only the player and
   // has to reach the ship from it. The player joins the list in order of creation, so players[0]
   // belongs to the first ship added.
   Ship *addShip(const Point &pos, S32 team = 0)
   {
      RefPtr<FakeClientInfo> player = new FakeClientInfo("Engineer");
      players.push_back(player);
      player->setTeamIndex(team);
      Ship *ship = game.add(new Ship(player, team, pos));
      ship->setOwner(player);
      player->setShip(ship);
      // Leaves no spawn shield time running, so the ship starts out as an ordinary one.
      ship->getSpawnShieldTimer().clear();
      return ship;
   }
   /// A ship with the Engineer (and Repair) modules facing along the angle, with the energy, and
   /// a resource item when asked.
   Ship *addEngineer(const Point &pos, F32 angle, S32 energy, bool withResource = true, S32 team = 0)
   {
      Ship *ship = addShip(pos, team);
      // The order of the loadout fixes the slots: Engineer is module 0 and Repair module 1, which
      // is the index a move must set to use it.
      ship->setLoadout(EngineerLoadout, true);
      // Angle 0 faces along +x, so a ship at (10, 0) looks straight at a wall whose face is at x =
      // 100.
      ship->getState(MoveObject::ActualState).angle = angle;
      ship->setEnergy(energy);
      if(withResource) {
         ResourceItem *resource = game.add(new ResourceItem);
         resource->setPos(pos);
         // Mounted, the resource counts as carried, which the deployment check demands before it
         // looks at the energy.
         resource->mountToShip(ship);
      }
      return ship;
   }
   FixtureBlock *addWall(const Point &a, const Point &b) { return game.add(FixtureBlock::makeBox(a, b)); }
   // Advances the server by count times ms milliseconds; with the default step, tick(99) is 990
   // ms, one step short of a second.
   void tick(int count = 1, U32 ms = 10)
   {
      for(int i = 0; i < count; i++)
         game.serverTick(ms);
   }

   // Must stay declared before the game, which takes its address when constructed; members are
   // built in this order and destroyed in reverse.
   GameSettings settings;
   FixtureGame game{&settings, true};
   // Null until SetUp has run. Tests switch the rules' flags through it and read back the scores
   // they recorded.
   SwitchableGameType *rules = nullptr;
   // Holds a reference to each fake player, so that they last as long as the test.
   std::vector<RefPtr<FakeClientInfo>> players;
};

}  // namespace

TEST(EngineeredGeometry, OutlinesAndBeam)
{
   std::vector<Point> outline;
   EngineeredItem::getForceFieldProjectorGeometry(Point(0, 0), Point(1, 0), outline);
   // The base is 24 wide, centred on the anchor, and the tip stands 15 out along the normal.
   EXPECT_EQ(pointsText(outline), "(0 -12) (15 0) (0 12)");
   EngineeredItem::getTurretGeometry(Point(0, 0), Point(1, 0), outline);
   // The base is 50 wide and the front 20 wide, 45 out along the normal. The first point lies on
   // the side (normal.y, -normal.x), here (0, -1).
   EXPECT_EQ(pointsText(outline), "(0 -25) (45 -10) (45 10) (0 25)");
   EngineeredItem::getTurretGeometry(Point(10, 10), Point(0, 1), outline);
   // With normal (0, 1) that side is (1, 0): the first corner is 10 + 25 = 35 across, and the
   // front lies at y = 10 + 45 = 55.
   EXPECT_EQ(pointsText(outline), "(35 10) (20 55) (0 55) (-15 10)");
   EngineeredItem::getForceFieldBeamGeometry(Point(0, 0), Point(100, 0), outline);
   // The beam is 5 wide, 2.5 to each side of the line between its ends.
   EXPECT_EQ(pointsText(outline), "(0 -2.5) (100 -2.5) (100 2.5) (0 2.5)");
   // Kind 0 is the turret and kind 1 the projector; another number is refused instead of falling
   // back to one of them.
   EXPECT_FALSE(EngineeredItem::getGeometryOfType(2, Point(), Point(1, 0), outline));

   ForceFieldProjector projector(0, Point(0, 0), Point(1, 0));
   EXPECT_EQ(pointsText(projector.getOutline()), "(0 -12) (15 0) (0 12)");
   std::vector<Point> collision;
   ASSERT_TRUE(projector.getCollisionPoly(collision));
   EXPECT_EQ(collision, projector.getOutline());
   // The extent is just the box around the outline here, as no beam has been worked out for this
   // projector.
   EXPECT_EQ(projector.getExtent(), Rect(Point(0, -12), Point(15, 12)));
   EXPECT_FALSE(projector.getBufferedOutline().empty());
   EXPECT_EQ(projector.getObjectTypeNumber(), ForceFieldProjectorType);
   // A turret built without arguments is neutral and faces along +x.
   Turret turret;
   EXPECT_EQ(turret.getObjectTypeNumber(), TurretType);
   EXPECT_EQ(turret.getTeam(), -1);
   EXPECT_EQ(turret.getAnchorNormal(), Point(1, 0));
   EXPECT_EQ(turret.getWeaponType(), WeaponType::WeaponTurret);
}

TEST_F(Engineering, LevelLinesAnchorOnTheNearestWallOrKeepTheirPlace)
{
   // Level coordinates are multiplied by the grid size: the word 5 means x = 50. The wall's face
   // is at x = 100 and an item stands one unit off it, at 99, which is written back as 9.9.
   game.setGridSize(10);
   addWall(Point(100, -300), Point(200, 300));
   // The words are team, x, y and an optional heal rate in seconds. A neutral item (-1) starts at
   // health 0, but one hostile to all (-2) starts at full health. At x = -50 the wall is 150 away,
   // too far to anchor on, so that turret keeps its place and the default normal.
   struct Case {
      std::vector<const char *> words;
      bool valid;
      Point pos;
      Point normal;
      S32 team;
      F32 health;
      S32 healRate;
      const char *written;
   } cases[] = {
      {{"0", "5", "0"}, true, Point(99, 0), Point(-1, 0), 0, 1, 0, "Turret 0 9.9 0 0"},
      {{"1", "9", "1", "3"}, true, Point(99, 10), Point(-1, 0), 1, 1, 3, "Turret 1 9.9 1 3"},
      {{"-1", "5", "0"}, true, Point(99, 0), Point(-1, 0), -1, 0, 0, "Turret -1 9.9 0 0"},
      {{"-2", "-5", "0"}, true, Point(-50, 0), Point(1, 0), -2, 1, 0, "Turret -2 -5 0 0"},
      {{"0", "5"}, false, Point(), Point(), 0, 0, 0, nullptr},
   };
   for(Case &c : cases) {
      SCOPED_TRACE(c.written ? c.written : "short");
      Turret turret;
      // The turret is in no database yet; the game passed in supplies the grid size and the walls
      // to anchor on. A line without a y is refused, and the other fields are then not checked.
      ASSERT_EQ(turret.processArguments(S32(c.words.size()), c.words.data(), &game), c.valid);
      if(!c.valid)
         continue;
      EXPECT_EQ(turret.getPos(), c.pos);
      EXPECT_EQ(turret.getAnchorNormal(), c.normal);
      EXPECT_EQ(turret.getTeam(), c.team);
      EXPECT_EQ(turret.getInitialTeam(), c.team);
      EXPECT_EQ(turret.getHealth(), c.health);
      EXPECT_EQ(turret.getHealRate(), c.healRate);
      // The rate is in seconds and the timer in milliseconds, so a rate of 3 gives a period of
      // 3000 and a rate of 0 a period of 0.
      EXPECT_EQ(turret.getHealTimer().getPeriod(), U32(c.healRate) * 1000);
      // Exactly 0.25 still counts as enabled; only below it is an item disabled.
      EXPECT_EQ(turret.isEnabled(), c.health >= 0.25f);
      // Comparing cosine and sine avoids depending on how the angle is wrapped: for the normal
      // (-1, 0) both pi and -pi are right.
      EXPECT_NEAR(std::cos(turret.getAimAngle()), c.normal.x, 1e-6);  // the normal's direction
      EXPECT_NEAR(std::sin(turret.getAimAngle()), c.normal.y, 1e-6);
      EXPECT_EQ(turret.toLevelCode(10), c.written);
   }

   ForceFieldProjector projector;
   // The class name is not among the arguments, though the written line begins with it.
   const char *words[] = {"0", "5", "0", "7"};
   ASSERT_TRUE(projector.processArguments(4, words, &game));
   EXPECT_EQ(projector.toLevelCode(10), "ForceFieldProjector 0 9.9 0 7");
   EXPECT_EQ(projector.getAttributeString(), "10% Heal: 7 secs");
   projector.setHealRate(1);
   EXPECT_EQ(projector.getAttributeString(), "10% Heal: 1 sec");
   projector.setHealRate(0);
   EXPECT_EQ(projector.getAttributeString(), "10% Heal: Disabled");
   EXPECT_STREQ(projector.getEditorHelpString(), "Creates a force field that lets only team members pass. [F]");
   EXPECT_STREQ(projector.getPrettyNamePlural(), "Force Field Projectors");
   EXPECT_STREQ(projector.getOnDockName(), "ForceFld");
   EXPECT_STREQ(Turret().getEditorHelpString(),
                "Creates shooting turret.  Can be on a team, neutral, or \"hostile to all\". [Y]");
}

TEST_F(Engineering, HarmTakesAQuarterAndDisablesAndScoresTheTurret)
{
   RefPtr<FakeClientInfo> shooter = new FakeClientInfo("Shooter");
   Ship *shooterShip = addShip(Point(-500, -500), 1);
   // Replaces the player that addShip made, so that ship and bullet both belong to the shooter
   // whose score is checked.
   shooterShip->setOwner(shooter);
   Turret *turret = game.add(new Turret(0, Point(0, 0), Point(1, 0)));
   // Just above the limit of 0.25, so that one weak hit is enough to disable it.
   turret->setHealth(0.3f);

   // A Phaser bullet: 0.21 damage, a quarter of it taken.
   Projectile bullet(WeaponType::WeaponPhaser, shooterShip, Point(100, 0), Point(-600, 0));
   DamageInfo hit;
   hit.amount = 0.21f;
   hit.source = &bullet;
   bullet.setOwner(shooter);
   turret->damageObject(&hit);
   // 0.3 - 0.21 / 4 = 0.2475, just below the limit.
   EXPECT_FLOAT_EQ(turret->getHealth(), 0.2475f);
   EXPECT_FALSE(turret->isEnabled());
   ASSERT_EQ(rules->scores.size(), 1u);
   EXPECT_EQ(rules->scores[0].player, shooter.getPointer());
   EXPECT_EQ(rules->scores[0].event, ScoringEvent::KillEnemyTurret);

   // Already disabled: no score again.
   turret->damageObject(&hit);
   // The score belongs to the step from enabled to disabled. This hit only lowers the health from
   // 0.2475 to 0.195, and the turret was disabled before it.
   EXPECT_EQ(rules->scores.size(), 1u);

   // An own-team turret in a team game scores KillOwnTurret; in a game without teams it is an
   // enemy's.
   rules->teamGame = true;
   shooter->setTeamIndex(0);
   Turret *own = game.add(new Turret(0, Point(0, 500), Point(1, 0)));
   // 0.26 - 0.0525 = 0.2075, so again a single hit crosses the limit and gives exactly one more
   // score.
   own->setHealth(0.26f);
   own->damageObject(&hit);
   ASSERT_EQ(rules->scores.size(), 2u);
   EXPECT_EQ(rules->scores[1].event, ScoringEvent::KillOwnTurret);

   // Heals count in full, capped at 1 (the second hit left 0.195).
   DamageInfo heal;
   // A negative amount heals and is not divided by four: 0.195 + 0.5 = 0.695. The same heal again
   // would reach 1.195 and is cut to 1.
   heal.amount = -0.5f;
   turret->damageObject(&heal);
   EXPECT_FLOAT_EQ(turret->getHealth(), 0.695f);
   EXPECT_TRUE(turret->isEnabled());
   turret->damageObject(&heal);
   EXPECT_EQ(turret->getHealth(), 1);

   // A projector: no score, and its field goes when disabled.
   ForceFieldProjector *projector = game.add(new ForceFieldProjector(0, Point(0, 1000), Point(1, 0)));
   // Adding an enabled projector to the server's game is enough to raise its field.
   ASSERT_NE(projector->getForceField(), nullptr);
   DamageInfo blast;
   // A quarter of 4 is 1, the whole of a full health.
   blast.amount = 4;
   blast.source = &bullet;
   projector->damageObject(&blast);
   EXPECT_EQ(projector->getHealth(), 0);
   EXPECT_EQ(projector->getForceField(), nullptr);
   // The blast comes from the same shooter's bullet, so the missing score is due to the target
   // being a projector.
   EXPECT_EQ(rules->scores.size(), 2u);
   EXPECT_FALSE(projector->isDestroyed()) << "a level item without a resource stays at 0";
   EXPECT_EQ(projector->getObjectTypeNumber(), ForceFieldProjectorType);
}

TEST_F(Engineering, DisabledItemsReturnToTheirTeamAndRepairedNeutralsJoinTheRepairer)
{
   // A neutral level turret (health 0) repaired by a ship's Repair module joins its team.
   Turret *neutral = game.add(new Turret(-1, Point(0, 0), Point(1, 0)));
   neutral->setHealth(0);
   // The ship stands at x = 60 and faces +x, away from the turret: repairing needs nearness, not
   // aim. It carries no resource, as repairing needs none.
   Ship *repairer = addEngineer(Point(60, 0), 0, 100000, false, 1);
   Move repair;
   repair.modulePrimary[1] = true;  // the Repair module's slot
   int ticks = 0;
   // The bound of 400 steps, 8 seconds, ends the loop if repairing does nothing; the assertion
   // after it then fails instead of the test hanging.
   while(!neutral->isEnabled() && ticks < 400) {
      game.runMoves(repairer, repair, 1, 20);
      ticks++;
   }
   ASSERT_TRUE(neutral->isEnabled());
   EXPECT_EQ(neutral->getTeam(), 1);
   // One step of 20 ms repairs 0.0032, so the first step at or past 0.25 overshoots by less than
   // the tolerance of 0.004.
   EXPECT_NEAR(ticks * 20 * 0.00016, 0.25, 0.004) << "repairs count in full: 0.16 a second";

   // Disabled again, it returns to its level team.
   DamageInfo harm;
   // A quarter of 2 is 0.5, more than the health of about 0.25 just repaired, so this disables it
   // at once.
   harm.amount = 2;
   neutral->damageObject(&harm);
   EXPECT_EQ(neutral->getTeam(), -1);

   // A captured team item returns to its initial team too.
   Turret *red = game.add(new Turret(0, Point(0, 500), Point(1, 0)));
   // Changes the current team only; the initial team stays 0 and is what disabling goes back to.
   red->setTeam(1);
   harm.amount = 4;
   red->damageObject(&harm);
   EXPECT_EQ(red->getTeam(), 0);
}

TEST_F(Engineering, SelfHealingEveryPeriodExceptForNeutrals)
{
   ForceFieldProjector *projector = game.add(new ForceFieldProjector(0, Point(0, 0), Point(1, 0)));
   // A rate of 1 heals 0.1 once a second. It is set before the damage, so the projector has a
   // period to heal by once it is hurt.
   projector->setHealRate(1);
   DamageInfo harm;
   harm.amount = 3.2f;  // 0.8 taken
   projector->damageObject(&harm);
   EXPECT_FLOAT_EQ(projector->getHealth(), 0.2f);
   EXPECT_EQ(projector->getForceField(), nullptr);
   tick(99);
   // 990 ms have passed and the period is 1000; the next step of 10 ms completes it and brings the
   // first heal.
   EXPECT_FLOAT_EQ(projector->getHealth(), 0.2f);
   tick();
   EXPECT_FLOAT_EQ(projector->getHealth(), 0.3f);
   EXPECT_NE(projector->getForceField(), nullptr) << "enabled again by healing, it raises its field";
   // From 0.3 to full takes seven heals of 0.1, which is the seven seconds run here.
   tick(700);
   EXPECT_EQ(projector->getHealth(), 1);
   EXPECT_EQ(projector->getHealTimer().getCurrent(), 0u) << "stopped at full health";

   ForceFieldProjector *neutral = game.add(new ForceFieldProjector(-1, Point(0, 500), Point(1, 0)));
   neutral->setHealRate(1);
   neutral->setHealth(0.5f);
   // Takes 0.8 from 0.5, and the health stops at 0 rather than going negative. Three full periods
   // then pass, enough for three heals in an item with a team.
   neutral->damageObject(&harm);
   tick(300);
   EXPECT_EQ(neutral->getHealth(), 0) << "neutral items never heal themselves";
}

// The Engineer's refusals and their exact texts; each case builds its own world.
TEST(EngineerDeployment, RefusalsSayWhy)
{
   // The members are initialised in this order: the game needs the settings' address and the rules
   // come from the game. The constructor then adds the walls shared by the cases.
   struct World {
      GameSettings settings;
      FixtureGame game{&settings, true};
      SwitchableGameType *rules = game.installRules();
      RefPtr<FakeClientInfo> player = new FakeClientInfo("Engineer");
      Ship *ship = nullptr;
      World()
      {
         // The wall the engineer faces (its face at x = 100) and one far behind the beam's path.
         game.add(FixtureBlock::makeBox(Point(100, -300), Point(200, 300)));
         game.add(FixtureBlock::makeBox(Point(-600, -300), Point(-500, 300)));
      }
      // Cases put their obstacles in before or after this call, but both come before the check. No
      // angle is set, as a new ship already faces +x, towards the near wall. From x = 10 the wall
      // is 90 away and in reach; from x = -1 it is 101 away and is not.
      void engineer(const Point &pos, S32 energy, bool resource)
      {
         ship = game.add(new Ship(player, 0, pos));
         ship->setOwner(player);
         player->setShip(ship);
         ship->setLoadout(EngineerLoadout, true);
         ship->setEnergy(energy);
         if(resource) {
            ResourceItem *item = game.add(new ResourceItem);
            item->mountToShip(ship);
         }
      }
   };
   struct Case {
      const char *what;
      S32 objectType;
      // Runs on a world made for this case alone, so obstacles and switched rules do not carry
      // over to the next.
      std::function<void(World &)> setup;
      const char *message;  ///< null: allowed
   } cases[] = {
      {"74999 energy", 0, [](World &w) { w.engineer(Point(10, 0), 74999, true); },
       "!!! Not enough energy to engineer an object"},
      {"no resource and no energy", 0, [](World &w) { w.engineer(Point(10, 0), 0, false); },
       "!!! Need resource item to use Engineer module"},
      {"75000 energy", 0, [](World &w) { w.engineer(Point(10, 0), 75000, true); }, nullptr},
      {"a wall 101 units away", 0, [](World &w) { w.engineer(Point(-1, 0), 100000, true); },
       "!!! Could not find a suitable wall for mounting the item"},
      {"something in the way", 0,
       [](World &w) {
          // Beside the ship's line of sight, so the wall is still found, but inside the turret's
          // outline: at x = 90 that outline reaches about 22 to each side of y = 0.
          w.game.add(FixtureBlock::makeBox(Point(80, 12), Point(90, 18)));
          w.engineer(Point(10, 0), 100000, true);
       },
       "!!! Cannot deploy item at this location"},
      {"an unknown kind", 2, [](World &w) { w.engineer(Point(10, 0), 100000, true); }, ""},
      {"a clear force field", 1, [](World &w) { w.engineer(Point(10, 0), 100000, true); }, nullptr},
      {"a beam close along a wall", 1,
       [](World &w) {
          // The beam runs along y = 0 and reaches up to 2.5. This block starts at y = 30, so it
          // does not touch the beam, yet it is near enough to refuse it.
          w.game.add(FixtureBlock::makeBox(Point(-200, 30), Point(-100, 200)));
          w.engineer(Point(10, 0), 100000, true);
       },
       "!!! Cannot deploy forcefield where it will pass too close to a wall"},
      {"close along a wall, unrestricted", 1,
       [](World &w) {
          w.rules->engineerUnrestricted = true;
          w.game.add(FixtureBlock::makeBox(Point(-200, 30), Point(-100, 200)));
          w.engineer(Point(10, 0), 100000, true);
       },
       nullptr},
      {"over a level turret", 1,
       [](World &w) {
          // Facing +x at y = 35, the turret covers y from 10 to 60. That is clear of the beam's
          // edge at 2.5, but still counts as being under the field.
          w.game.add(new Turret(0, Point(-250, 35), Point(1, 0)));
          w.engineer(Point(10, 0), 100000, true);
       },
       "!!! Cannot deploy forcefield over a non-destructible turret"},
      {"over a level turret, unrestricted", 1,
       [](World &w) {
          w.rules->engineerUnrestricted = true;
          w.game.add(new Turret(0, Point(-250, 35), Point(1, 0)));
          w.engineer(Point(10, 0), 100000, true);
       },
       nullptr},
      {"over a player-built turret", 1,
       [](World &w) {
          Turret *turret = w.game.add(new Turret(0, Point(-250, 35), Point(1, 0)));
          // Player-built turrets can be destroyed, so a field may pass over them even under the
          // normal rules.
          turret->setPlayerBuilt(true);
          w.engineer(Point(10, 0), 100000, true);
       },
       nullptr},
      {"across another beam", 1,
       [](World &w) {
          w.game.add(FixtureBlock::makeBox(Point(-400, -400), Point(0, -300)));
          w.game.add(FixtureBlock::makeBox(Point(-400, 300), Point(0, 400)));
          // Stands on the lower of the two added walls and shoots up at x = -200, so its beam
          // crosses the new one at y = 0.
          w.game.add(new ForceFieldProjector(0, Point(-200, -299), Point(0, 1)));
          w.engineer(Point(10, 0), 100000, true);
       },
       "!!! Cannot deply forcefield where it could cross another."},
      {"a projector in the beam", 1,
       [](World &w) {
          // Its outline covers y from -5 to 10, so the new beam would pass through the projector
          // itself.
          w.game.add(new ForceFieldProjector(0, Point(-300, -5), Point(0, 1)));
          w.engineer(Point(10, 0), 100000, true);
       },
       "!!! Cannot deply forcefield where it could cross another."},
   };
   for(Case &c : cases) {
      SCOPED_TRACE(c.what);
      World world;
      c.setup(world);
      EngineerModuleDeployer deployer;
      const bool allowed =
         deployer.canCreateObjectAtLocation(world.game.getGameObjDatabase(), world.ship, c.objectType);
      EXPECT_EQ(allowed, c.message == nullptr);
      // An unknown kind is refused with an empty text, so an empty message alone does not mean
      // success; the returned flag has to be compared as well.
      EXPECT_EQ(deployer.getErrorMessage(), c.message ? c.message : "");
      if(allowed) {
         EXPECT_EQ(deployer.getDeployPosition(), Point(99, 0));
         EXPECT_EQ(deployer.getDeployNormal(), Point(-1, 0));
      }
   }
}

TEST_F(Engineering, DeployingBuildsOnTheWallAndPaysEnergyAndTheResource)
{
   addWall(Point(100, -300), Point(200, 300));
   // Exactly the cost of a deployment, so the ship must end with 0 energy.
   Ship *ship = addEngineer(Point(10, 0), 0, 75000);
   // Taken now, because after the deployment the ship no longer carries it.
   MoveItem *resource = ship->getMountedItems()[0];
   EngineerModuleDeployer deployer;
   // Must come first: the deployer keeps the position and normal found here, and the deployment is
   // told only the player and the kind.
   ASSERT_TRUE(deployer.canCreateObjectAtLocation(game.getGameObjDatabase(), ship, 1));
   ASSERT_TRUE(deployer.deployEngineeredItem(players[0], 1));

   std::vector<ForceFieldProjector *> projectors = game.objectsOf<ForceFieldProjector>();
   ASSERT_EQ(projectors.size(), 1u);
   ForceFieldProjector *projector = projectors[0];
   EXPECT_EQ(projector->getPos(), Point(99, 0));
   EXPECT_EQ(projector->getAnchorNormal(), Point(-1, 0));
   EXPECT_EQ(projector->getTeam(), 0);
   EXPECT_EQ(projector->getOwner(), players[0].getPointer());
   EXPECT_TRUE(projector->isPlayerBuilt());
   EXPECT_EQ(projector->getResource(), resource);
   EXPECT_EQ(resource->getDatabase(), nullptr) << "the resource left the world";
   EXPECT_FALSE(ship->isCarryingItem(ResourceItemType));
   EXPECT_EQ(ship->getEnergy(), 0);
   ASSERT_NE(projector->getForceField(), nullptr);
   // The beam starts at the projector's tip, 15 out from its anchor: 99 - 15 = 84.
   EXPECT_EQ(projector->getForceField()->getStart(), Point(84, 0));
   EXPECT_EQ(projector->getForceField()->getEnd(), Point(84 - 2500, 0)) << "no wall: 2500 long";
   EXPECT_EQ(game.objectsOf<ForceField>().size(), 1u);

   // Without a ship, or of an unknown kind, nothing is built.
   EXPECT_FALSE(deployer.deployEngineeredItem(players[0], 2));
   RefPtr<FakeClientInfo> shipless = new FakeClientInfo("Nobody");
   EXPECT_FALSE(deployer.deployEngineeredItem(shipless, 0));
   // Counts turrets and projectors alike through their base class, so a wrongly built item of
   // either kind would show.
   EXPECT_EQ(game.objectsOf<EngineeredItem>().size(), 1u);
}

TEST_F(Engineering, ADestroyedPlayerBuiltItemDropsItsResourceAndGoes)
{
   addWall(Point(100, -300), Point(200, 300));
   Ship *ship = addEngineer(Point(10, 0), 0, 100000);
   // A SafePtr becomes invalid when its object is deleted, so the test can ask later whether the
   // resource or the turret still exists.
   SafePtr<MoveItem> resource = ship->getMountedItems()[0].getPointer();
   EngineerModuleDeployer deployer;
   ASSERT_TRUE(deployer.canCreateObjectAtLocation(game.getGameObjDatabase(), ship, 0));
   ASSERT_TRUE(deployer.deployEngineeredItem(players[0], 0));
   SafePtr<Turret> turret = game.objectsOf<Turret>()[0];

   // A blast that a quarter of leaves it at exactly 0.
   DamageInfo blast;
   blast.amount = 4;
   turret->damageObject(&blast);
   EXPECT_EQ(turret->getHealth(), 0);
   EXPECT_TRUE(turret->isDestroyed());
   ASSERT_TRUE(resource.isValid());
   EXPECT_EQ(resource->getDatabase(), game.getGameObjDatabase()) << "back in the world";
   // The turret stands at x = 99 with its normal along -x, and the resource's radius is 20: 99 -
   // 20 = 79.
   EXPECT_EQ(resource->getActualPos(), Point(79, 0)) << "beside the item, along the normal by its radius";

   // 400 ms after the destruction the turret still exists; the next 200 ms pass the 500 ms limit.
   tick(40);
   EXPECT_TRUE(turret.isValid());
   tick(20);
   EXPECT_FALSE(turret.isValid()) << "deleted 500 ms after its destruction";
   ASSERT_TRUE(resource.isValid()) << "the resource outlives the item that held it";
   EXPECT_EQ(resource->getDatabase(), game.getGameObjDatabase());
   EXPECT_EQ(resource->getObjectTypeNumber(), ResourceItemType);

   // A second deployment can take the same resource again.
   resource->mountToShip(ship);
   // The first deployment took 75000 of the 100000, so the remaining 25000 would not pay for a
   // second. The place itself is free again, since the turret has been deleted.
   ship->setEnergy(100000);
   ASSERT_TRUE(deployer.canCreateObjectAtLocation(game.getGameObjDatabase(), ship, 0));
}

TEST_F(Engineering, AnItemHoldingItsResourceFreesItWhenTheLevelEnds)
{
   addWall(Point(100, -300), Point(200, 300));
   Ship *ship = addEngineer(Point(10, 0), 0, 100000);
   SafePtr<MoveItem> resource = ship->getMountedItems()[0].getPointer();
   EngineerModuleDeployer deployer;
   ASSERT_TRUE(deployer.canCreateObjectAtLocation(game.getGameObjDatabase(), ship, 0));
   ASSERT_TRUE(deployer.deployEngineeredItem(players[0], 0));
   // Whoever else deletes the resource meanwhile cannot free it from under the item.
   resource->deleteObject();
   // Gives a pending deletion a server step in which to happen; the resource must still be there
   // after it.
   game.serverTick(10);
   ASSERT_TRUE(resource.isValid());
   // Clearing the game deletes the turret, and with it must go the resource it holds, which is no
   // longer in the world to be cleared on its own.
   game.cleanUp();
   EXPECT_FALSE(resource.isValid());
}

TEST(EngineeredWire, EveryMaskRoundTripsAndDisabledHealthReadsBelowAQuarter)
{
   NetClassRep::initialize();
   GameSettings settings;
   FixtureGame server(&settings, true);
   FixtureGame client(&settings, false);
   server.installRules();
   client.installRules();
   // The coordinates and the aim angle are exact in binary floating point, so the ghost's values
   // can be compared for equality.
   Turret *turret = server.add(new Turret(3, Point(12.25f, -7.5f), Point(0, -1)));
   turret->setPlayerBuilt(true);
   turret->setAimAngle(-1.25f);
   const U32 bits[] = {EngineeredItem::InitialMask, EngineeredItem::HealthMask, EngineeredItem::TeamMask,
                       Turret::AimMask};
   for(F32 health : {1.0f, 0.6f, 0.25f, 0.1f, 0.0f}) {
      turret->setHealth(health);
      // Four masks give 16 combinations, from an empty update to all four at once, so each part is
      // also read with its neighbours absent.
      for(U32 combination = 0; combination < 16; combination++) {
         U32 mask = 0;
         for(U32 i = 0; i < 4; i++)
            if(combination & (1u << i))
               mask |= bits[i];
         SCOPED_TRACE(testing::Message() << "mask " << mask << " health " << health);
         EncodedUpdate encoded = encodeUpdate(turret, nullptr, mask);
         // A new ghost for each combination, so a value left by an earlier update cannot pass for
         // one just read.
         Turret *ghost = client.makeGhost<Turret>();
         std::pair<U32, bool> read = decodeUpdate(ghost, nullptr, encoded);
         EXPECT_TRUE(read.second);
         // The reader must use exactly the bits written, or whatever follows in the same packet
         // would be read out of step.
         EXPECT_EQ(read.first, encoded.bits);
         if(mask & EngineeredItem::InitialMask) {
            EXPECT_EQ(ghost->getPos(), turret->getPos());
            EXPECT_EQ(ghost->getAnchorNormal(), Point(0, -1));
            EXPECT_TRUE(ghost->isPlayerBuilt());
            EXPECT_EQ(ghost->getOutline(), turret->getOutline());
            EXPECT_EQ(ghost->getExtent(), turret->getExtent());
         }
         if(mask & EngineeredItem::TeamMask) {
            EXPECT_EQ(ghost->getTeam(), 3);
         }
         if(mask & EngineeredItem::HealthMask) {
            // Health is rounded on its way, so it only comes back close. Whether the item is
            // enabled must survive exactly, even at 0.25, where rounding down would disable it.
            EXPECT_NEAR(ghost->getHealth(), health, 0.025f);
            EXPECT_EQ(ghost->isEnabled(), turret->isEnabled());
         }
         if(mask & Turret::AimMask) {
            EXPECT_EQ(ghost->getAimAngle(), -1.25f);
         }
         delete ghost;
      }
   }

   // Health 0.1 of a disabled item travels as 0.4 in 5 bits and reads back as about 0.0958.
   turret->setHealth(0.1f);
   Turret *ghost = client.makeGhost<Turret>();
   decodeUpdate(ghost, nullptr, encodeUpdate(turret, nullptr, EngineeredItem::HealthMask));
   EXPECT_NEAR(ghost->getHealth(), 0.0958f, 0.0001f);
   delete ghost;

   // Cut anywhere, the read ends bad.
   EncodedUpdate full = encodeUpdate(turret, nullptr, 0xFFFFFFFFu, true);
   // Tries each shorter length, starting with no bits at all, so a cut within a number and one
   // between two parts are both covered.
   for(U32 cut = 0; cut < full.bits; cut++) {
      Turret *cutGhost = client.makeGhost<Turret>();
      EXPECT_FALSE(decodeUpdate(cutGhost, nullptr, full, true, S32(cut)).second) << cut;
      delete cutGhost;
   }

   // A non-finite position or aim from a peer reads as 0 and marks the stream bad.
   U8 bytes[64] = {};
   BitStream out(bytes, sizeof(bytes));
   // Announces the initial part, which begins with the position and then the normal. The infinity
   // is therefore the position's x.
   out.writeFlag(true);
   out.write(std::numeric_limits<F32>::infinity());
   for(int i = 0; i < 3; i++)
      out.write(1.0f);
   // The buffer was zeroed, so flags read beyond this one are false too and the infinity is the
   // only bad value in the stream.
   out.writeFlag(false);
   BitStream in(bytes, sizeof(bytes));
   Turret *bad = client.makeGhost<Turret>();
   GhostUpdate update;
   bad->readUpdate(nullptr, &in, update);
   EXPECT_FALSE(in.isValid());
   EXPECT_EQ(bad->getPos().x, 0);
   delete bad;
}

TEST(EngineeredWire, ADestroyedItemExplodesOnClientsUnlessItArrivesDestroyed)
{
   GameSettings settings;
   FixtureGame server(&settings, true);
   FixtureGame client(&settings, false);
   RecordedGame &recording = client.output;
   server.installRules();
   client.installRules();
   // Built (it holds a resource), so health 0 destroys it.
   Turret *turret = server.add(new Turret(0, Point(0, 0), Point(1, 0)));
   ResourceItem *resource = server.add(new ResourceItem);
   // Without a resource the turret would stay in the level at health 0 instead of being destroyed.
   turret->takeResource(resource);
   Turret *ghost = client.makeGhost<Turret>();
   // Brings the ghost to the healthy state first, so the next update is a change from standing to
   // destroyed.
   decodeUpdate(ghost, nullptr, encodeUpdate(turret, nullptr, 0xFFFFFFFFu, true), true);
   DamageInfo blast;
   blast.amount = 4;
   turret->damageObject(&blast);
   ASSERT_TRUE(turret->isDestroyed());

   // Drops what the first update recorded, so the counts below belong to the health update alone.
   recording.clear();
   decodeUpdate(ghost, nullptr, encodeUpdate(turret, nullptr, EngineeredItem::HealthMask));
   EXPECT_TRUE(ghost->isDestroyed());
   EXPECT_EQ(recording.count("sound 19 "), 1);
   EXPECT_EQ(recording.count("explosion"), 1);
   recording.clear();
   // The same update again finds the ghost already destroyed, so there is no change left to show.
   decodeUpdate(ghost, nullptr, encodeUpdate(turret, nullptr, EngineeredItem::HealthMask));
   EXPECT_EQ(recording.count("sound 19 "), 0) << "once";

   // A client that first sees it already destroyed shows no explosion.
   Turret *late = client.makeGhost<Turret>();
   recording.clear();
   // The first update already carries health 0: the ghost takes on the destroyed state without
   // having been seen standing, so nothing is played.
   decodeUpdate(late, nullptr, encodeUpdate(turret, nullptr, 0xFFFFFFFFu, true), true);
   EXPECT_TRUE(late->isDestroyed());
   EXPECT_EQ(recording.count("sound 19 "), 0);
   // The ghosts belong to the test here and are deleted by hand.
   delete ghost;
   delete late;
}
