// Moving objects in a game's grid database: momentum exchange, wall bounces, the stuck rule,
// speed zones, the update budget of replicated items, render interpolation, the wire forms,
// area damage and the editor bases.
#include "GameTestObjects.h"
#include "core/fakes/FakeShip.h"
#include "core/fakes/FakeSpeedZone.h"

#include "net/BitStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

class MoveObjectTest : public ::testing::Test {
protected:
   MoveObjectTest() : game(&settings) { game.parseLevelLines("GameType\n", db(), false, "t"); }
   GridDatabase *db() { return game.getGameObjDatabase(); }

   FixtureMover *addMover(const Point &pos, const Point &vel, F32 radius = 10, F32 mass = 1)
   {
      FixtureMover *mover = new FixtureMover(pos, radius, mass);
      mover->getState(MoveObject::ActualState).vel = vel;
      mover->addToGame(&game, db());
      return mover;
   }
   FixtureWall *addWall(const Point &a, const Point &b)
   {
      FixtureWall *wall = FixtureWall::makeBox(a, b);
      wall->addToGame(&game, db());
      return wall;
   }
   /// Server ticks of the item with the given move time; returns the ticks that set PositionMask.
   int countPositionUpdates(MoveItem *item, int ticks, U32 moveTimeMs = 10)
   {
      Move move;
      move.time = moveTimeMs;
      item->setCurrentMove(move);
      int updates = 0;
      for(int i = 0; i < ticks; i++) {
         NetObject::collapseDirtyList();
         item->idle(ServerIdleMainLoop);
         if(item->getDirtyMask() & MoveItem::PositionMask)
            updates++;
      }
      NetObject::collapseDirtyList();
      return updates;
   }

   GameSettings settings;
   TestGame game;
   GhostUpdate update;  ///< what the writers are told: not a ghost's first update
};

/// A speed zone with a square collision polygon.
class FixtureSpeedZone : public FakeSpeedZone {
public:
   explicit FixtureSpeedZone(const Point &centre)
   {
      setNewGeometry(GeomPoint);
      setVert(0, centre);
      setExtent(Rect(centre, 40));
   }
   bool getCollisionPoly(std::vector<Point> &points) const override
   {
      Point c = getVert(0);
      points = {c + Point(-20, -20), c + Point(20, -20), c + Point(20, 20), c + Point(-20, 20)};
      return true;
   }
   bool collide(GameObject *other) override
   {
      (void)other;
      return true;
   }
};

/// The plain search and the remembered one of the mover from its actual state over t: both must
/// answer the same object at the same time and point, to the bit. Gives the plain answer.
void searchBothWays(MoveObject *mover, F32 t, GameObject *&hit, F32 &time, Point &point, int run, int step)
{
   auto sameBits = [](const auto &a, const auto &b) { return std::memcmp(&a, &b, sizeof a) == 0; };
   F32 plainTime = t, rememberedTime = t;
   Point plainPoint(-1, -1), rememberedPoint(-1, -1);
   GameObject *plain = mover->findEarliestCollision(MoveObject::ActualState, plainTime, plainPoint);
   GameObject *remembered =
      mover->findEarliestCollisionRemembered(MoveObject::ActualState, rememberedTime, rememberedPoint);
   hit = plain;
   time = plainTime;
   point = plainPoint;
   ASSERT_EQ(remembered, plain) << "run " << run << " step " << step;
   ASSERT_TRUE(sameBits(rememberedTime, plainTime)) << "run " << run << " step " << step;
   if(plain) {
      ASSERT_TRUE(sameBits(rememberedPoint, plainPoint)) << "run " << run << " step " << step;
   }
}

}  // namespace

TEST_F(MoveObjectTest, EqualMassesHeadOnExchangeNinetyPercent)
{
   FixtureMover *a = addMover(Point(0, 0), Point(100, 0));
   FixtureMover *b = addMover(Point(20, 0), Point(-100, 0));
   a->resolveCollisionWith(b, MoveObject::ActualState);
   EXPECT_FLOAT_EQ(a->getActualVel().x, -90);
   EXPECT_FLOAT_EQ(b->getActualVel().x, 90);
   EXPECT_FLOAT_EQ(a->getActualVel().y, 0);

   // The same through a move of the first (the other stands still meanwhile): it touches after
   // 0.2 s at x = 20, they part with 90 each, and it goes back for the remaining 0.1 s.
   FixtureMover *c = addMover(Point(0, 500), Point(100, 0));
   FixtureMover *d = addMover(Point(40, 500), Point(-100, 0));
   c->move(0.3f, MoveObject::ActualState, false, {});
   EXPECT_NEAR(c->getActualVel().x, -90, 1e-3);
   EXPECT_NEAR(d->getActualVel().x, 90, 1e-3);
   EXPECT_NEAR(c->getActualPos().x, 11, 1e-2);
   EXPECT_EQ(d->getActualPos().x, 40);

   // Unequal masses: the heavy one keeps going the same way.
   FixtureMover *heavy = addMover(Point(0, 1000), Point(100, 0), 10, 9);
   FixtureMover *light = addMover(Point(20, 1000), Point(0, 0), 10, 1);
   heavy->resolveCollisionWith(light, MoveObject::ActualState);
   EXPECT_FLOAT_EQ(light->getActualVel().x, 171);  // ((100 + 90) * 9 + 0) / 10
   EXPECT_FLOAT_EQ(heavy->getActualVel().x, 81);   // (1 * (0 - 90) + 900) / 10
}

TEST_F(MoveObjectTest, WallBounceKeepsSeventyPercentOfTheNormalSpeed)
{
   addWall(Point(50, -100), Point(100, 100));
   FixtureMover *mover = addMover(Point(0, 0), Point(100, 30));
   mover->move(1.0f, MoveObject::ActualState, false, {});
   EXPECT_NEAR(mover->getActualVel().x, -70, 1e-3);
   EXPECT_NEAR(mover->getActualVel().y, 30, 1e-3);  // the tangential part is untouched
   EXPECT_LT(mover->getActualPos().x, 40);

   // Directly against a contact point.
   FixtureMover *direct = addMover(Point(0, 1000), Point(100, 0));
   direct->bounceOffWall(MoveObject::ActualState, Point(10, 1000));
   EXPECT_FLOAT_EQ(direct->getActualVel().x, -70);
}

TEST_F(MoveObjectTest, CentreInsideAWallIsNotStopped)
{
   addWall(Point(-50, -50), Point(50, 50));
   FixtureMover *mover = addMover(Point(0, 0), Point(100, 0));
   mover->move(0.1f, MoveObject::ActualState, false, {});
   EXPECT_NEAR(mover->getActualPos().x, 10, 1e-3);
   EXPECT_FLOAT_EQ(mover->getActualVel().x, 100);
}

TEST_F(MoveObjectTest, StuckAfterEightTriesStops)
{
   // A corridor just narrower than the object: it bounces from wall to wall without moving.
   addWall(Point(-9.9f - 50, -200), Point(-9.9f, 200));
   addWall(Point(9.9f, -200), Point(9.9f + 50, 200));
   FixtureMover *mover = addMover(Point(0, 0), Point(500, 0));
   mover->move(0.1f, MoveObject::ActualState, false, {});
   EXPECT_EQ(mover->getActualVel(), Point(0, 0));
   EXPECT_EQ(mover->getActualPos(), Point(0, 0));

   // With room to move along the corridor it bounces but is not stuck.
   FixtureMover *free = addMover(Point(0, 100), Point(0, 500));
   free->move(0.1f, MoveObject::ActualState, false, {});
   EXPECT_FLOAT_EQ(free->getActualVel().y, 500);
}

// A move searches again after every push and bounce, and a pushed object searches from a little
// further on, all over a database that does not change until the move is done: those searches
// take their candidates from the object's memo of its last walk of the buckets when they can.
// Crowds of movers and walls about cell corners (cells of 256 units; those about 0 are cut by
// truncation toward zero), searched in runs of steps as a move takes them, with the objects moved
// on behind the database's back and now and then an extent brought up to date: every answer must
// be the plain search's, bit for bit.
TEST_F(MoveObjectTest, RememberedSearchesAnswerAsThePlainSearch)
{
   std::mt19937 rng(45);
   auto uniform = [&rng](F32 low, F32 high) { return std::uniform_real_distribution<F32>(low, high)(rng); };
   std::vector<FixtureMover *> movers;
   for(const Point &corner : {Point(0, 0), Point(256, 512), Point(-512, -256), Point(1024, -1)}) {
      for(int i = 0; i < 30; i++)
         movers.push_back(
            addMover(corner + Point(uniform(-110, 110), uniform(-110, 110)), Point(), uniform(4, 30), uniform(1, 3)));
      for(int i = 0; i < 4; i++) {
         const Point a = corner + Point(uniform(-120, 100), uniform(-120, 100));
         addWall(a, a + Point(uniform(2, 40), uniform(2, 40)));
      }
      FixtureWall *slanted = new FixtureWall;  // a slanted piece: the full polygon tests
      for(const Point &p : {Point(-60, 20), Point(-20, -30), Point(-10, -22), Point(-50, 28)})
         slanted->getGeometry()->addVert(corner + p);
      slanted->onPointsChanged();
      slanted->addToGame(&game, db());
   }

   int hits = 0, touching = 0;
   for(int run = 0; run < 1500; run++) {
      FixtureMover *mover = movers[rng() % movers.size()];
      MoveObject::MoveState &state = mover->getState(MoveObject::ActualState);
      if(rng() % 4 == 0)
         mover->updateExtentInDatabase();  // the database changes
      F32 t = uniform(0, 0.04f);
      Point vel(uniform(-700, 700), uniform(-700, 700));
      if(rng() % 8 == 0)
         vel *= 0.001f;
      for(int step = 0; step < 8 && t > 0; step++) {
         state.vel = vel;
         GameObject *plain = nullptr;
         F32 plainTime = 0;
         Point plainPoint;
         ASSERT_NO_FATAL_FAILURE(searchBothWays(mover, t, plain, plainTime, plainPoint, run, step));
         hits += plain != nullptr;
         touching += plain && plainTime == 0;
         // On as a move goes: to the collision, then off in another direction, sometimes faster.
         state.pos += vel * plainTime;
         t -= plainTime;
         vel = Point(uniform(-1, 1), uniform(-1, 1)) * (vel.len() * uniform(0.5f, 1.5f));
         // Another object pushed on, its extent left as it was.
         FixtureMover *pushed = movers[rng() % movers.size()];
         pushed->getState(MoveObject::ActualState).pos += Point(uniform(-3, 3), uniform(-3, 3));
      }
   }
   // The runs did meet objects, and often start touching one.
   EXPECT_GT(hits, 1500);
   EXPECT_GT(touching, 300);

   // An object whose extent only borders the box of a search is not found by the walk, even when
   // it has been pushed into the way behind the database's back; the memo's wider walk finds it
   // and must pass it over as well.
   FixtureMover *mover = addMover(Point(5000, 5000), Point(1000, 0), 10);
   FixtureMover *bordering = addMover(Point(5130, 5000), Point(), 10);
   bordering->updateExtentInDatabase();  // from x = 5110
   ASSERT_EQ(bordering->getExtent().min.x, 5110);
   bordering->getState(MoveObject::ActualState).pos = Point(5105, 5000);
   for(bool remembered : {false, true}) {
      F32 time = 0.1f;  // the box of the sweep ends at x = 5110
      Point point;
      GameObject *hit = remembered ? mover->findEarliestCollisionRemembered(MoveObject::ActualState, time, point)
                                   : mover->findEarliestCollision(MoveObject::ActualState, time, point);
      EXPECT_EQ(hit, nullptr) << (remembered ? "remembered" : "plain");
   }
}

namespace {
/// A wall piece as the level's walls are: a barrier that keeps its collision polygon, which a
/// search reads in place and may take the tests of from its last search.
class KeptWall : public FixtureWall {
public:
   KeptWall(const std::vector<Point> &points)
   {
      setObjectTypeNumber(BarrierType);
      for(const Point &p : points)
         getGeometry()->addVert(p);
      onPointsChanged();
      kept = points;
   }
   const std::vector<Point> *getKeptCollisionPoly() const override { return &kept; }
   std::vector<Point> kept;
};
}  // namespace

// A move searches again after each push from where it stood with the same velocity and time,
// and each wall then answers from its last test. Movers about wall pieces on and off the
// lattice (crossing cell borders), searched as moves and pushes search: the same search again,
// a shorter one, one from a little further on or elsewhere, with walls switched off and on, a
// radius changed and the database changed between: every answer must be the plain search's, bit
// for bit.
TEST_F(MoveObjectTest, RememberedWallTestsAnswerAsThePlainSearch)
{
   std::mt19937 rng(4545);
   auto uniform = [&rng](F32 low, F32 high) { return std::uniform_real_distribution<F32>(low, high)(rng); };
   std::vector<KeptWall *> walls;
   std::vector<FixtureMover *> movers;
   for(const Point &corner : {Point(0, 0), Point(256, 512), Point(-512, -256)}) {
      for(int i = 0; i < 12; i++) {
         const Point a = corner + Point(uniform(-150, 110), uniform(-150, 110));
         const Point b = a + (i % 2 ? Point(uniform(20, 60), 40) : Point(40, uniform(20, 60)));
         std::vector<Point> box = {a, Point(b.x, a.y), b, Point(a.x, b.y)};
         if(i % 3 == 0)
            std::reverse(box.begin(), box.end());
         walls.push_back(new KeptWall(box));
      }
      walls.push_back(new KeptWall({corner + Point(-60, 20), corner + Point(-20, -30), corner + Point(-10, -22),
                                    corner + Point(-50, 28)}));  // a slanted piece
      for(int i = 0; i < 20; i++)
         movers.push_back(addMover(corner + Point(uniform(-130, 130), uniform(-130, 130)), Point(), uniform(8, 30)));
   }
   for(KeptWall *wall : walls)
      wall->addToGame(&game, db());

   int wallHits = 0, repeatedWallHits = 0;
   for(int run = 0; run < 2000; run++) {
      FixtureMover *mover = movers[rng() % movers.size()];
      MoveObject::MoveState &state = mover->getState(MoveObject::ActualState);
      if(rng() % 6 == 0)
         mover->updateExtentInDatabase();  // the database changes
      if(rng() % 20 == 0)
         mover->setRadius(uniform(8, 30));
      KeptWall *off = rng() % 8 == 0 ? walls[rng() % walls.size()] : nullptr;
      F32 t = uniform(0, 0.04f);
      Point vel(uniform(-700, 700), uniform(-700, 700));
      if(rng() % 8 == 0)
         vel *= 0.001f;
      bool again = false;
      for(int step = 0; step < 8 && t > 0; step++) {
         if(off && step == 2)
            off->disableCollision();
         if(off && step == 5)
            off->enableCollision();
         state.vel = vel;
         GameObject *plain = nullptr;
         F32 plainTime = 0;
         Point plainPoint;
         ASSERT_NO_FATAL_FAILURE(searchBothWays(mover, t, plain, plainTime, plainPoint, run, step));
         const bool wallHit = plain && plain->getObjectTypeNumber() == BarrierType;
         wallHits += wallHit;
         repeatedWallHits += wallHit && again;
         // As a move goes on: half the time the same search again (a push and nothing else),
         // else a shorter one from the same place, or on to the collision and off elsewhere.
         const unsigned next = rng() % 4;
         again = next < 2;
         if(next == 2)
            t *= uniform(0.2f, 1);
         else if(next == 3) {
            state.pos += vel * plainTime;
            t -= plainTime;
            vel = Point(uniform(-1, 1), uniform(-1, 1)) * (vel.len() * uniform(0.5f, 1.5f));
         }
         if(rng() % 3 == 0) {  // another object pushed on, its extent left as it was
            FixtureMover *pushed = movers[rng() % movers.size()];
            pushed->getState(MoveObject::ActualState).pos += Point(uniform(-3, 3), uniform(-3, 3));
         }
      }
      if(off && !off->isCollisionEnabled())
         off->enableCollision();
   }
   // The walls were met, and often by a search repeating the one before.
   EXPECT_GT(wallHits, 1000);
   EXPECT_GT(repeatedWallHits, 300);
}

TEST_F(MoveObjectTest, SpeedZoneActsOnceAndCostsNoTry)
{
   FixtureSpeedZone *zone = new FixtureSpeedZone(Point(100, 0));
   zone->addToGame(&game, db());
   FixtureMover *mover = addMover(Point(0, 0), Point(1000, 0));
   mover->move(0.3f, MoveObject::ActualState, false, {});
   EXPECT_EQ(zone->collidedCount, 1u);
   EXPECT_TRUE(zone->isCollisionEnabled());  // switched off only during the move
   EXPECT_NEAR(mover->getActualPos().x, 300, 1e-2);
}

TEST_F(MoveObjectTest, UpdateBudget)
{
   // A slow item is sent rarely, a fast one often: the budget of 100 drains by (speed + 20) * dt.
   FixtureMover *slow = addMover(Point(0, 0), Point(80, 0));
   FixtureMover *fast = addMover(Point(0, 3000), Point(480, 0));
   int slowUpdates = countPositionUpdates(slow, 300);
   int fastUpdates = countPositionUpdates(fast, 300);
   EXPECT_EQ(slowUpdates, 3);   // ticks 1, 102 and 203 (1 unit a tick)
   EXPECT_EQ(fastUpdates, 15);  // 5 units a tick: every 21 ticks
   EXPECT_FLOAT_EQ(slow->getLastSentVel().x, 80);

   // A change of velocity of more than 10 is sent at once.
   slow->setActualVel(Point(92, 0));
   NetObject::collapseDirtyList();
   EXPECT_EQ(countPositionUpdates(slow, 1), 1);

   // A resting item sends the stop once and then nothing.
   slow->getState(MoveObject::ActualState).vel = Point(0, 0);
   EXPECT_EQ(countPositionUpdates(slow, 50), 1);
   EXPECT_EQ(countPositionUpdates(slow, 50), 0);
   // The server's render state follows the actual one.
   EXPECT_EQ(slow->getRenderPos(), slow->getActualPos());
}

TEST_F(MoveObjectTest, MountMaskStaysUntilTheCarrierIsKnown)
{
   FakeShip *ship = new FakeShip(Point(10, 10));
   ship->addToGame(&game, db());
   FixtureMover *item = addMover(Point(0, 0), Point(0, 0));
   item->mountToShip(ship);
   EXPECT_TRUE(item->isMounted());
   ASSERT_EQ(ship->getMountedItems().size(), 1u);
   EXPECT_TRUE(item->getDirtyMask() & MoveItem::MountMask);

   BitStream stream;
   U32 left = item->writeUpdate(nullptr, MoveItem::MountMask, &stream, update);
   EXPECT_EQ(left, U32(MoveItem::MountMask));

   // Mounted: it rides with the carrier.
   ship->getState(MoveObject::ActualState).pos = Point(300, 40);
   ship->getState(MoveObject::RenderState).pos = Point(290, 40);
   item->idle(ServerIdleMainLoop);
   EXPECT_EQ(item->getActualPos(), Point(300, 40));
   EXPECT_EQ(item->getRenderPos(), Point(290, 40));

   // The carrier drops it: the game type hears of it and the drop timer runs.
   item->onItemDropped();
   EXPECT_FALSE(item->isMounted());
   EXPECT_EQ(fakeGameType(game)->itemDroppedCount, 1u);
   EXPECT_EQ(item->getDropTimer().getCurrent(), 500u);
   EXPECT_TRUE(ship->getMountedItems().empty());

   // An exploded carrier is left on the next server tick.
   item->mountToShip(ship);
   ship->setExploded(true);
   item->idle(ServerIdleMainLoop);
   EXPECT_FALSE(item->isMounted());
}

TEST_F(MoveObjectTest, ItemUpdateRoundTrip)
{
   FixtureMover *source = addMover(Point(123.5f, -40.25f), Point(30, 40));
   BitStream stream;
   EXPECT_EQ(source->writeUpdate(nullptr, 0xFFFFFFFFu, &stream, update), 0u);  // not mounted
   stream.setBitPosition(0);
   FixtureMover copy;
   GhostUpdate readInfo;
   copy.readUpdate(nullptr, &stream, readInfo);
   EXPECT_TRUE(readInfo.initialPart);
   EXPECT_EQ(copy.getItemId(), source->getItemId());
   EXPECT_EQ(copy.getActualPos(), source->getActualPos());
   EXPECT_EQ(copy.getRenderPos(), source->getActualPos());  // a warp snaps
   EXPECT_NEAR(copy.getActualVel().x, 30, 0.5);             // 10-bit direction, whole-number length
   EXPECT_NEAR(copy.getActualVel().y, 40, 0.5);
   EXPECT_FALSE(copy.isInterpolating());
}

TEST_F(MoveObjectTest, ItemUpdateLayout)
{
   // A plain item: the initial flag, the id in 16 bits, the position; nothing else.
   FixtureItem plain;
   BitStream plainStream;
   EXPECT_EQ(plain.writeUpdate(nullptr, MoveItem::InitialMask, &plainStream, update), 0u);
   EXPECT_EQ(plainStream.getBitPosition(), 1u + 16 + 64);
   BitStream emptyStream;
   plain.writeUpdate(nullptr, 0, &emptyStream, update);
   EXPECT_EQ(emptyStream.getBitPosition(), 1u);

   // A moving item, field by field: id, position, velocity (10-bit direction and a length of
   // 0..511), warp flag, then the mount part.
   FixtureMover *item = addMover(Point(1.5f, 2), Point(3, 4));
   BitStream stream;
   const U32 all = MoveItem::InitialMask | MoveItem::PositionMask | MoveItem::WarpPositionMask | MoveItem::MountMask;
   EXPECT_EQ(item->writeUpdate(nullptr, all, &stream, update), 0u);
   EXPECT_EQ(stream.getBitPosition(), 1u + 16 + 1 + 64 + (2 + 10 + 9) + 1 + 1 + 1);
   stream.setBitPosition(0);
   EXPECT_TRUE(stream.readFlag());
   EXPECT_EQ(stream.readInt(16), U32(item->getItemId()));
   EXPECT_TRUE(stream.readFlag());
   F32 x, y;
   stream.read(&x);
   stream.read(&y);
   EXPECT_EQ(Point(x, y), Point(1.5f, 2));
   EXPECT_FALSE(stream.readFlag());  // not zero
   EXPECT_FALSE(stream.readFlag());  // not above 511
   EXPECT_NEAR(stream.readSignedUnitFloat(10), std::atan2(4.0, 3.0) / (2 * M_PI), 1.0 / 512);
   EXPECT_EQ(stream.readInt(9), 5u);
   EXPECT_TRUE(stream.readFlag());   // warp
   EXPECT_TRUE(stream.readFlag());   // mount part follows
   EXPECT_FALSE(stream.readFlag());  // not mounted

   // Only the bits of the mask are sent.
   BitStream positionOnly;
   item->writeUpdate(nullptr, MoveItem::PositionMask, &positionOnly, update);
   positionOnly.setBitPosition(0);
   EXPECT_FALSE(positionOnly.readFlag());
   EXPECT_TRUE(positionOnly.readFlag());
   positionOnly.setBitPosition(1 + 1 + 64 + 21);
   EXPECT_FALSE(positionOnly.readFlag());  // no warp
   EXPECT_FALSE(positionOnly.readFlag());  // no mount part
   EXPECT_EQ(positionOnly.getBitPosition(), 1u + 1 + 64 + 21 + 1 + 1);
}

TEST_F(MoveObjectTest, RenderStateInterpolation)
{
   Move move;
   move.time = 10;

   // 5 units behind at a render speed of 600: 600 * 0.01 >= 5, so it snaps at once.
   FixtureMover near(Point(0, 0));
   near.setCurrentMove(move);
   near.getState(MoveObject::ActualState).pos = Point(5, 0);
   near.getState(MoveObject::RenderState).vel = Point(600, 0);
   near.setInterpolating(true);
   near.interpolateRenderState();
   EXPECT_FALSE(near.isInterpolating());
   EXPECT_EQ(near.getRenderPos(), Point(5, 0));

   // 100 behind: it glides, accelerating at most 1800 a second.
   FixtureMover far(Point(0, 0));
   far.setCurrentMove(move);
   far.getState(MoveObject::ActualState).pos = Point(100, 0);
   far.setInterpolating(true);
   far.interpolateRenderState();
   EXPECT_TRUE(far.isInterpolating());
   EXPECT_FLOAT_EQ(far.getRenderVel().x, 18);
   EXPECT_FLOAT_EQ(far.getRenderPos().x, 0.18f);
   for(int i = 0; i < 1000 && far.isInterpolating(); i++)
      far.interpolateRenderState();
   EXPECT_FALSE(far.isInterpolating());
   EXPECT_EQ(far.getRenderPos(), Point(100, 0));

   // A tick in which no time passes: a glide stays where it is, anything else takes the actual
   // state at once.
   Move still;
   still.time = 0;
   FixtureMover gliding(Point(0, 0));
   gliding.setCurrentMove(still);
   gliding.getState(MoveObject::ActualState).pos = Point(100, 0);
   gliding.setInterpolating(true);
   gliding.interpolateRenderState();
   EXPECT_TRUE(gliding.isInterpolating());
   EXPECT_EQ(gliding.getRenderPos(), Point(0, 0));
   FixtureMover resting(Point(0, 0));
   resting.setCurrentMove(still);
   resting.getState(MoveObject::ActualState).pos = Point(40, 30);
   resting.getState(MoveObject::ActualState).angle = 1.5f;
   resting.interpolateRenderState();
   EXPECT_EQ(resting.getRenderPos(), Point(40, 30));
   EXPECT_EQ(resting.getState(MoveObject::RenderState).angle, 1.5f);
}

TEST_F(MoveObjectTest, DamageImpulse)
{
   FixtureMover *mover = addMover(Point(0, 0), Point(0, 0), 10, 2);
   DamageInfo info;
   info.hitPoint = Point(-10, 0);
   info.impulse = Point(100, 50);
   mover->applyDamageImpulse(&info);
   EXPECT_FLOAT_EQ(mover->getActualVel().x, 15);  // 100 * 0.3 / 2 along the normal only
   EXPECT_FLOAT_EQ(mover->getActualVel().y, 0);
}

TEST(ObjectWireForms, CompressedVelocity)
{
   struct Case {
      Point vel;
      U32 bits;
   };
   const Case cases[] = {
      {Point(0, 0), 1},
      {Point(0.9f, 0), 1},        // truncated length 0
      {Point(600, 0), 2 + 64},    // above 511: raw floats
      {Point(3, 4), 2 + 10 + 9},  // 9 bits for 0..511
      {Point(-300, -400), 2 + 10 + 9},
   };
   for(const Case &c : cases) {
      BitStream stream;
      writeCompressedVelocity(c.vel, 511, &stream);
      EXPECT_EQ(stream.getBitPosition(), c.bits) << c.vel.x;
      stream.setBitPosition(0);
      Point back;
      readCompressedVelocity(back, 511, &stream);
      if(c.bits == 1)
         EXPECT_EQ(back, Point(0, 0));
      else
         EXPECT_NEAR(back.len(), std::floor(c.vel.len()), 1e-3) << c.vel.x;
   }
}

// A writer that keeps its velocity's code from one connection to the next writes the very bits a
// fresh one does, whatever came before: -0 and 0 compare equal but point opposite ways.
TEST(ObjectWireForms, KeptVelocityCodeWritesTheSameBits)
{
   const Point sequence[] = {Point(-300, 0.0f), Point(-300, -0.0f), Point(-300, -0.0f), Point(3, 4),
                             Point(0, 0),       Point(-0.0f, 0),    Point(9000, 1),     Point(3, 4)};
   VelocityCode code;
   for(const Point &velocity : sequence) {
      SCOPED_TRACE(std::to_string(velocity.x) + " " + std::to_string(velocity.y) +
                   (std::signbit(velocity.y) ? " (-0)" : ""));
      BitStream fresh, kept;
      writeCompressedVelocity(velocity, 511, &fresh);
      writeCompressedVelocity(velocity, 511, &kept, code);
      const U32 bits = fresh.getBitPosition();
      ASSERT_EQ(kept.getBitPosition(), bits);
      kept.setBitPosition(0);
      fresh.setBitPosition(0);
      for(U32 i = 0; i < bits; i++)
         EXPECT_EQ(kept.readFlag(), fresh.readFlag()) << "bit " << i;
   }
}

TEST(ObjectWireForms, NonFiniteVelocityFromAPeerIsABadPacket)
{
   BitStream stream;
   stream.writeFlag(false);
   stream.writeFlag(true);
   stream.write(std::nanf(""));
   stream.write(1.0f);
   stream.setBitPosition(0);
   Point velocity(5, 5);
   readCompressedVelocity(velocity, 511, &stream);
   EXPECT_EQ(velocity, Point(0, 0));
   EXPECT_FALSE(stream.isValid());
}

TEST(ObjectWireForms, TeamInFourBits)
{
   struct Case {
      S32 team;
      U32 written;
      S32 readBack;
   };
   const Case cases[] = {{-2, 0, -2}, {-1, 1, -1}, {0, 2, 0}, {13, 15, 13}, {14, 0, -2}};
   for(const Case &c : cases) {
      FixtureItem item;
      item.setTeam(c.team);
      BitStream stream;
      item.writeTeam(&stream);
      EXPECT_EQ(stream.getBitPosition(), 4u);
      stream.setBitPosition(0);
      EXPECT_EQ(stream.readInt(4), c.written) << c.team;
      stream.setBitPosition(0);
      item.readTeam(&stream);
      EXPECT_EQ(item.getTeam(), c.readBack) << c.team;
   }
}

TEST_F(MoveObjectTest, AreaDamageStopsAtWallsAndFallsOff)
{
   FakeShip *open = new FakeShip(Point(175, 0), 10);
   open->addToGame(&game, db());
   FakeShip *shielded = new FakeShip(Point(0, 150), 10);
   shielded->addToGame(&game, db());
   FakeShip *outside = new FakeShip(Point(-260, 0), 10);
   outside->addToGame(&game, db());
   addWall(Point(-50, 60), Point(50, 80));

   FixtureMover *bomb = addMover(Point(0, 0), Point(0, 0));
   DamageInfo info;
   info.amount = 0.8f;
   info.source = bomb;
   EXPECT_EQ(bomb->applyAreaDamage(&info, Point(0, 0)), 1);
   EXPECT_FLOAT_EQ(open->damageTaken, 0.4f);  // factor 0.5 at distance 175
   EXPECT_EQ(open->lastDamageSource, bomb);
   EXPECT_EQ(shielded->damageTaken, 0);
   EXPECT_EQ(outside->damageTaken, 0);
}

TEST_F(MoveObjectTest, ShipHitByAsteroidIsDamagedOnTheServer)
{
   FakeShip *ship = new FakeShip(Point(0, 0), 10);
   ship->addToGame(&game, db());
   FixtureMover *rock = addMover(Point(20, 0), Point(-50, 0));
   rock->setObjectTypeNumber(AsteroidType);
   rock->resolveCollisionWith(ship, MoveObject::ActualState);
   EXPECT_FLOAT_EQ(ship->damageTaken, 1.0f);
   EXPECT_EQ(ship->lastDamageSource, rock);
}

namespace {

class CountingRender : public FixtureItem {
public:
   using GameObject::render;
   void render() override { renders++; }
   int renders = 0;
};

}  // namespace

TEST(GameObjectBase, RenderLayersAndDefaults)
{
   CountingRender item;
   item.render(0);
   item.render(2);
   EXPECT_EQ(item.renders, 0);
   item.render(1);
   EXPECT_EQ(item.renders, 1);
   EXPECT_EQ(item.getDrawOrder(), 2);
   EXPECT_EQ(item.getHealth(), 1.0f);
   EXPECT_EQ(item.getRepairLocations(Point()), std::vector<Point>{item.getPos()});
   item.disableCollision();
   EXPECT_FALSE(item.isCollisionEnabled());
   item.enableCollision();
   EXPECT_TRUE(item.isCollisionEnabled());
}

TEST(EditorObjectBase, NamesCopiesAndDock)
{
   FixtureItem item;
   EXPECT_STREQ(item.getEditorHelpString(), "getEditorHelpString method not implemented!");
   EXPECT_STREQ(item.getPrettyNamePlural(), "getPrettyNamePlural method not implemented!");
   EXPECT_STREQ(item.getOnDockName(), "getOnDockName method not implemented!");
   EXPECT_STREQ(item.getOnScreenName(), "getOnScreenName method not implemented!");
   EXPECT_FLOAT_EQ(item.getEditorRadius(2), 24);

   GameSettings settings;
   TestGame game(&settings);
   item.setPos(Point(30, 40));
   item.setGame(&game);
   item.setSelected(true);
   item.selectVert(0);
   item.setHighlightedVert(0);
   EditorObject *copy = item.newCopy();
   ASSERT_NE(copy, nullptr);
   EXPECT_NE(copy->getSerialId(), item.getSerialId());
   EXPECT_FALSE(copy->isSelected());
   EXPECT_FALSE(copy->anyVertsSelected());
   EXPECT_EQ(copy->getGame(), nullptr);
   EXPECT_EQ(copy->getVert(0), Point(30, 40));
   delete copy;

   item.setLitUp(true);
   item.unselect();
   EXPECT_FALSE(item.isSelected());
   EXPECT_FALSE(item.isLitUp());
   EXPECT_EQ(item.getHighlightedVert(), -1);
   EXPECT_FALSE(item.anyVertsSelected());

   FixtureWall wall;
   wall.prepareForDock(&game, Point(100, 100), 1);
   EXPECT_TRUE(wall.isDockItem());
   EXPECT_EQ(wall.getTeam(), 1);
   EXPECT_EQ(wall.getVertCount(), 4);
   wall.newObjectFromDock(10);
   EXPECT_FALSE(wall.isDockItem());
   EXPECT_EQ(wall.getGame(), nullptr);
   Rect box = wall.calcExtents();
   EXPECT_FLOAT_EQ(box.min.x, -4.5f);
   EXPECT_FLOAT_EQ(box.min.y, -1.5f);
   EXPECT_FLOAT_EQ(box.max.x, 4.5f);
   EXPECT_FLOAT_EQ(box.max.y, 1.5f);
   EXPECT_EQ(wall.getInitialPlacementOffset(10), Point(4.5f, 1.5f));

   wall.offset(Point(1, 1));
   EXPECT_EQ(wall.getVert(0), Point(-3.5f, -0.5f));
   wall.moveTo(Point(0, 0));
   EXPECT_EQ(wall.getVert(0), Point(0, 0));
   EXPECT_EQ(wall.getTeamColor(-1), Color(1, 0, 1));  // no game after leaving the dock
}
