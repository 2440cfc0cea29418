// Asteroids, circles, worms, test and resource items in a game: splitting and exploding, pushing
// without damage, hunting ships, the worm's growth, resource pick-ups and drops.
#include "support/ObjectFixture.h"

#include "objects/items/Asteroid.h"
#include "objects/items/Circle.h"
#include "objects/items/TestItem.h"
#include "objects/items/Worm.h"
#include "objects/ship/Ship.h"
#include "objects/spawns/AbstractSpawn.h"
#include "objects/weapons/SpyBug.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orv;
using namespace Wexor;

namespace {

// Tries out the free-moving items in a server-side game: what a hit does to them, how they move,
// and how they are picked up, dropped and spawned. Most hits are direct calls of damageObject with
// the DamageInfo from hit(), after which asteroids() counts what is left. Splitting involves
// chance, so the tests of designs and headings run many rounds and destroy the leftovers after
// each one. Movement is checked either by idling one object or by ticking the whole game.
class MovingItemsTest : public ::testing::Test {
protected:
   void SetUp() override
   {
      rules = game.installRules();
      player = new FakeClientInfo("Pilot");
   }
   Ship *addShip(const Point &pos)
   {
      Ship *ship = game.add(new Ship(player, 0, pos));
      ship->setOwner(player);
      return ship;
   }
   // Builds a hit from the left, struck at x = -10 and pushing along +x. Just the amount varies,
   // so tests can compare amounts under the same push.
   DamageInfo hit(F32 amount)
   {
      DamageInfo info;
      info.amount = amount;
      info.hitPoint = Point(-10, 0);
      info.impulse = Point(100, 0);
      return info;
   }
   // Goes by the type number. An exploded asteroid already carries DeletedType, so it drops out
   // even while the object still exists. The result is a copy, so callers can destroy the
   // asteroids while looping over it.
   std::vector<Asteroid *> asteroids()
   {
      std::vector<Asteroid *> list;
      for(GameObject *object : game.objects())
         if(object->getObjectTypeNumber() == AsteroidType)
            list.push_back(dynamic_cast<Asteroid *>(object));
      return list;
   }

   GameSettings settings;
   FixtureGame game{&settings, true};
   SwitchableGameType *rules = nullptr;
   RefPtr<FakeClientInfo> player;
};

const F32 TwoPi = 6.2831855f;

F32 angleOf(const Point &v)
{
   return atan2f(v.y, v.x);
}

}  // namespace

TEST_F(MovingItemsTest, AsteroidSplitsIntoTwoSmallerOnesThenExplodes)
{
   Asteroid *asteroid = game.add(new Asteroid);
   EXPECT_NEAR(asteroid->getRadius(), 71.2f, 0.0001f);
   EXPECT_EQ(asteroid->getMass(), 4);
   EXPECT_NEAR(asteroid->getActualVel().len(), 250, 0.01);
   EXPECT_STREQ(asteroid->getKillMessage().getString(), "crashed into an asteroid");

   DamageInfo info = hit(1);
   // The asteroid that is hit becomes one of the halves: it goes from size 3 to 2 and a single new
   // asteroid joins it. Radius and mass are halved, 71.2 to 35.6 and 4 to 2, while the speed stays
   // at 250.
   asteroid->damageObject(&info);
   std::vector<Asteroid *> halves = asteroids();
   ASSERT_EQ(halves.size(), 2u);
   for(Asteroid *half : halves) {
      EXPECT_EQ(half->getSizeLeft(), 2);
      EXPECT_NEAR(half->getRadius(), 35.6f, 0.0001f);
      EXPECT_EQ(half->getMass(), 2);
      EXPECT_NEAR(half->getActualVel().len(), 250, 0.01);
      EXPECT_EQ(half->getActualPos(), halves[0]->getActualPos());
   }
   // Clients learn of the new size through this dirty bit.
   EXPECT_TRUE(asteroid->getDirtyMask() & Asteroid::ItemChangedMask);

   // Two more hits on one line of descent: size 1, then it explodes and is deleted after 500 ms.
   asteroid->damageObject(&info);
   EXPECT_EQ(asteroid->getSizeLeft(), 1);
   asteroid->damageObject(&info);
   EXPECT_TRUE(asteroid->hasExploded());
   EXPECT_EQ(asteroid->getObjectTypeNumber(), DeletedType);
   // The first hit left a second asteroid of size 2 and the next one a second of size 1. The last
   // hit made none.
   EXPECT_EQ(asteroids().size(), 2u) << "a size-2 and a size-1 half are left";
}

// Any hit counts, a zero-damage one (a spy bug's blast) as much as a shot: a size-3 asteroid
// splits, a size-1 one, a circle and a worm explode.
TEST_F(MovingItemsTest, AnyHitSplitsAnAsteroidAndExplodesCirclesAndWorms)
{
   struct Case {
      const char *name;
      F32 amount;
   } cases[] = {{"a zero-damage blast", 0}, {"half a unit", 0.5f}, {"a whole unit", 1}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.name);
      DamageInfo info = hit(c.amount);
      Asteroid *big = game.add(new Asteroid);
      big->damageObject(&info);
      EXPECT_EQ(big->getSizeLeft(), 2);
      EXPECT_EQ(asteroids().size(), 2u);
      for(Asteroid *a : asteroids())
         Game::destroyObject(a);

      Asteroid *small = game.add(new Asteroid);
      // Goes straight to the smallest size, at which a hit no longer splits but explodes.
      small->setSizeLeft(1);
      small->damageObject(&info);
      EXPECT_TRUE(small->hasExploded());
      EXPECT_EQ(asteroids().size(), 0u) << "no half is made";

      Circle *circle = game.add(new Circle);
      circle->damageObject(&info);
      EXPECT_TRUE(circle->hasExploded());

      Worm *worm = game.add(new Worm);
      worm->damageObject(&info);
      EXPECT_TRUE(worm->hasExploded());
   }
}

// A real spy bug going off beside them: its blast does no damage, yet it hits.
TEST_F(MovingItemsTest, ASpyBugsBlastSplitsAndExplodes)
{
   Asteroid *asteroid = game.add(new Asteroid);
   asteroid->setMovement(Point(100, 0), 0);
   // The stored extent has to follow the asteroid to its new place, since that is where a search
   // of the database would look for it.
   asteroid->updateExtentInDatabase();
   Circle *circle = game.add(new Circle);
   circle->setMovement(Point(-100, 0), 0);
   circle->updateExtentInDatabase();
   SpyBug *bug = game.add(new SpyBug(Point(0, 0)));
   // Set off by a direct call with the bug at the origin, so no timer or trigger is involved. The
   // two targets lie 100 units away on opposite sides.
   bug->explode(WeaponType::WeaponSpyBug, Point(0, 0));
   EXPECT_EQ(asteroids().size(), 2u);
   EXPECT_TRUE(circle->hasExploded());
}

// The halves of a split draw their designs on their own: over many splits both halves do not
// always share one.
TEST_F(MovingItemsTest, TheNewHalfOfASplitGetsADesignOfItsOwn)
{
   bool differed = false;
   // One pair that differs ends the loop. If a design were no more than the toss of a coin, 200
   // equal pairs in a row would have a chance of 1 in 2 to the power of 200.
   for(int i = 0; i < 200 && !differed; i++) {
      Asteroid *asteroid = game.add(new Asteroid);
      DamageInfo info = hit(1);
      asteroid->damageObject(&info);
      std::vector<Asteroid *> list = asteroids();
      ASSERT_EQ(list.size(), 2u);
      differed = list[0]->getDesign() != list[1]->getDesign();
      for(Asteroid *a : list)
         Game::destroyObject(a);
   }
   EXPECT_TRUE(differed);
}

// On a client a hit waits for the server's word: a ghost neither splits nor explodes.
TEST_F(MovingItemsTest, GhostsWaitForTheServer)
{
   DamageInfo info = hit(1);
   Asteroid *asteroid = game.add(new Asteroid);
   Circle *circle = game.add(new Circle);
   Worm *worm = game.add(new Worm);
   for(GameObject *object : std::vector<GameObject *>{asteroid, circle, worm}) {
      // The objects are ordinary server ones until marked. The hit is the same one that splits or
      // explodes them in the tests above, so the mark alone makes the difference.
      object->markAsGhost();
      object->damageObject(&info);
   }
   EXPECT_EQ(asteroid->getSizeLeft(), 3);
   EXPECT_EQ(asteroids().size(), 1u);
   EXPECT_FALSE(circle->hasExploded());
   EXPECT_FALSE(worm->hasExploded());
}

TEST_F(MovingItemsTest, SplitHalvesNeverLeaveCloseTogether)
{
   // The headings are drawn by chance, so the rule is tried over 300 splits.
   for(int i = 0; i < 300; i++) {
      Asteroid *asteroid = game.add(new Asteroid);
      DamageInfo info = hit(1);
      asteroid->damageObject(&info);
      std::vector<Asteroid *> list = asteroids();
      ASSERT_EQ(list.size(), 2u);
      // remainderf brings the difference into the range from -pi to pi. Headings of 3.1 and -3.1
      // differ by 6.2 as plain numbers but by just 0.083 around the circle, and would otherwise
      // pass as far apart.
      F32 difference = fabsf(remainderf(angleOf(list[0]->getActualVel()) - angleOf(list[1]->getActualVel()), TwoPi));
      // 0.0436 rad is about 2.5 degrees. The 0.0005 allows for rounding when the heading is worked
      // back out of the velocity.
      EXPECT_GE(difference, 0.0436f - 0.0005f);
      for(Asteroid *a : list)
         Game::destroyObject(a);
   }
}

TEST_F(MovingItemsTest, CircleHuntsTheNearestShipWithinReach)
{
   Circle *circle = game.add(new Circle);
   circle->setMovement(Point(0, 0), 0);   // heading +x at 250
   addShip(Point(0, 700));                 // out of reach on y
   Move move;
   move.time = 10;
   // The move carries the 10 ms that each direct idle call below works with. Nothing else in the
   // game is ticked, so the ships stay where they are.
   circle->setCurrentMove(move);
   circle->idle(ServerIdleMainLoop);
   EXPECT_NEAR(angleOf(circle->getActualVel()), 0, 0.0001) << "no ship within 600 on both axes";

   addShip(Point(0, -300));
   circle->idle(ServerIdleMainLoop);
   Point vel = circle->getActualVel();
   EXPECT_NEAR(vel.len(), 250, 0.01);
   EXPECT_LT(vel.y, 0) << "turned toward the ship";
}

TEST_F(MovingItemsTest, WormStaysShortAndItsHeadingBounded)
{
   Worm *worm = new Worm;
   const char *words[] = {"1", "2"};
   ASSERT_TRUE(worm->processArguments(2, words, &game));
   game.add(worm);
   // The grid is left at the fixture's default of 255 here, so the words 1 and 2 become 255 and
   // 510.
   EXPECT_EQ(worm->getTrailPoint(0), Point(255, 510));
   // 2000 ticks of 50 ms are 100 seconds of game time, long enough for the trail to fill up and
   // for the heading to wander.
   for(int i = 0; i < 2000; i++)
      game.serverTick(50);
   EXPECT_EQ(worm->getLength(), 27);
   // The limit is 4 pi, two full turns, so the heading may run past a single turn but must not
   // grow without end.
   EXPECT_LE(fabsf(worm->getHeading()), 12.566371f);
   std::vector<Point> outline;
   EXPECT_TRUE(worm->getCollisionPoly(outline));
   // The outline has two points for each of the 27 points of the trail.
   EXPECT_EQ(outline.size(), 54u);
   // Each step is 20 long.
   S32 head = worm->getHeadIndex();
   // The trail is a ring with slots 0 to 27, so the slot before 0 is 27.
   S32 previous = head == 0 ? 27 : head - 1;
   EXPECT_NEAR(worm->getTrailPoint(head).distanceTo(worm->getTrailPoint(previous)), 20, 0.01);
}

TEST_F(MovingItemsTest, ResourceItemGoesOnlyToEngineersWithRoomAndDropsFast)
{
   Ship *ship = addShip(Point(0, 0));
   ResourceItem *item = game.add(new ResourceItem);
   EXPECT_TRUE(item->collide(ship)) << "no Engineer module: the ship bounces off";
   EXPECT_FALSE(item->isMounted());

   ASSERT_TRUE(ship->setLoadout({4, 0, 0, 5, 3}, true));
   // Makes sure the loadout really holds the module, or the pick-up below would fail for the wrong
   // reason.
   ASSERT_TRUE(ship->hasModule(ShipModule::ModuleEngineer));
   EXPECT_FALSE(item->collide(ship));
   EXPECT_TRUE(item->isMounted());
   EXPECT_EQ(item->getMount(), ship);

   ResourceItem *second = game.add(new ResourceItem);
   // The ship still has its Engineer module, so the item it already carries is what makes it
   // bounce off.
   EXPECT_TRUE(second->collide(ship)) << "already carrying one";
   EXPECT_FALSE(second->isMounted());

   // The carrier drops it while flying: it leaves at 1.5 times the carrier's velocity.
   ship->getState(MoveObject::ActualState).vel = Point(200, -100);
   // Velocity and position are written straight into the actual state and no tick follows, so the
   // dropped item can be compared exactly: 1.5 x 200 = 300 and 1.5 x -100 = -150.
   ship->getState(MoveObject::ActualState).pos = Point(40, 50);
   item->onItemDropped();
   EXPECT_FALSE(item->isMounted());
   EXPECT_EQ(item->getActualVel(), Point(300, -150));
   EXPECT_EQ(item->getActualPos(), Point(40, 50));
   EXPECT_EQ(rules->itemDroppedCount, 1);
   // And cannot be taken again at once.
   EXPECT_FALSE(item->collide(ship));
}

TEST_F(MovingItemsTest, ShotsOnlyPushTestAndResourceItems)
{
   TestItem *testItem = game.add(new TestItem);
   ResourceItem *resource = game.add(new ResourceItem);
   EXPECT_EQ(testItem->getRadius(), 60);
   EXPECT_EQ(testItem->getMass(), 4);
   EXPECT_EQ(resource->getRadius(), 20);
   // Both items get the same impulse, so the difference in speed below comes from their masses.
   DamageInfo info = hit(5);
   testItem->damageObject(&info);
   resource->damageObject(&info);
   EXPECT_GT(testItem->getActualVel().x, 0);
   EXPECT_GT(resource->getActualVel().x, testItem->getActualVel().x) << "the lighter item is pushed harder";
   EXPECT_NE(testItem->getObjectTypeNumber(), DeletedType);
}

TEST_F(MovingItemsTest, ItemSpawnsCreateTheirItemsEveryPeriod)
{
   auto count = [&](U8 type) {
      int n = 0;
      for(GameObject *object : game.objects())
         n += object->getObjectTypeNumber() == type;
      return n;
   };
   // The three spawns stand outside the game and are stepped by hand, one second at a time.
   CircleSpawn circles(Point(100, 100), 5);
   AsteroidSpawn asteroidsSpawn(Point(-100, 100));
   // A period of 0 switches a spawn off. If it fired even once in the 30 steps, the asteroid count
   // below would be more than 1.
   AsteroidSpawn never(Point(0, 0), 0);
   EXPECT_EQ(asteroidsSpawn.getRespawnTime(), 30);
   EXPECT_EQ(CircleSpawn().getRespawnTime(), 20);

   // The game type's tick: each spawn's timer counts down and fires at 0.
   for(int second = 1; second <= 30; second++)
      for(ItemSpawn *spawn : {(ItemSpawn *)&circles, (ItemSpawn *)&asteroidsSpawn, (ItemSpawn *)&never})
         if(spawn->updateTimer(1000))
            spawn->spawn(&game, spawn->getPos());
   // 30 seconds hold 6 periods of 5, and 6 x 10 makes 60.
   EXPECT_EQ(count(CircleType), 60) << "ten circles every 5 s";
   // The default period of 30 seconds runs out on the very last step, which gives a single
   // asteroid.
   EXPECT_EQ(count(AsteroidType), 1);
   EXPECT_EQ(never.getAttributeString(), "Disabled");
   for(GameObject *object : game.objects())
      if(object->getObjectTypeNumber() == CircleType) {
         // The game itself is not ticked, so the circles still lie where they were made.
         EXPECT_EQ(object->getPos(), Point(100, 100));
      }
}
