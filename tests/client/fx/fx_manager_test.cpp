// The client's visual effects: the spark pools (filling, overwriting a full pool, ageing, removal),
// explosions, blasts and bursts, debris, floating texts and teleport-in whirls, and what one frame
// of them draws.
#include "client/fx/FXManager.h"
#include "client/gfx/DrawPrimitives.h"
#include "support/RecordingDrawBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

using namespace Orv;

namespace {

// Each spark of a test gets its own place, so that a slot tells which spark it holds.
Point marker(S32 i)
{
   // The y of -1 is the mark of a filler spark: a test finds overwritten slots by looking for
   // another y. Indexes up to 8190 are exact in an F32, so x can be compared with EXPECT_EQ.
   return Point(F32(i), -1);
}

void fillPoints(FXManager &fx, S32 count)
{
   for(S32 i = 0; i < count; i++)
      fx.addParticle(marker(i), Point(0, 0), Colors::white, 100, ParticleKind::Point);
}

// Counts the idle calls until the list of texts is empty, 0 if there was none. The limit of 100000
// ends the loop when a text fails to expire; the count returned then fails the caller's comparison
// instead of hanging the run.
S32 updatesUntilNoText(FXManager &fx, U32 stepMs)
{
   S32 updates = 0;
   while(!fx.getTextEffects().empty() && updates < 100000) {
      fx.idle(stepMs);
      updates++;
   }
   return updates;
}

class Effects : public ::testing::Test {
protected:
   std::unique_ptr<FXManager> fx = std::make_unique<FXManager>();
};

}  // namespace

TEST_F(Effects, StartEmptyWithWhiteRecordsAtRest)
{
   EXPECT_EQ(fx->getSparkCount(ParticleKind::Point), 0);
   EXPECT_EQ(fx->getSparkCount(ParticleKind::Line), 0);
   const FXManager::Spark &s = fx->getSpark(ParticleKind::Line, FXManager::PoolSize - 1);
   EXPECT_EQ(s.r, 1);
   EXPECT_EQ(s.g, 1);
   EXPECT_EQ(s.b, 1);
   EXPECT_EQ(s.x, 0);
   EXPECT_EQ(s.vx, 0);
}

TEST_F(Effects, AFullPointPoolOverwritesEveryOtherSlotInStepsOf200)
{
   fillPoints(*fx, FXManager::MaxPoints);
   ASSERT_EQ(fx->getSparkCount(ParticleKind::Point), 8191);
   EXPECT_EQ(fx->getSpark(ParticleKind::Point, 8190).x, 8190);

   // The 8192nd spark lands in slot 1200, not 8191; then 2600, 5400, 2810 (5500 wraps at 4095).
   const S32 expectedSlots[] = {1200, 2600, 5400, 2810, 5820};
   // The expected slots follow one rule: next = (2 x previous + 200) mod 8190, beginning at 500.
   // That gives 1200, 2600 and 5400, then 11000 - 8190 = 2810, and 2 x 2810 + 200 = 5820. All the
   // numbers in it are even, so the slots stay even.
   for(S32 k = 0; k < 5; k++) {
      SCOPED_TRACE(k);
      const Point pos(-100 - F32(k), 7);
      fx->addParticle(pos, Point(0, 0), Colors::red, 3, ParticleKind::Point);
      EXPECT_EQ(fx->getSparkCount(ParticleKind::Point), 8191);
      const FXManager::Spark &s = fx->getSpark(ParticleKind::Point, expectedSlots[k]);
      EXPECT_EQ(s.x, pos.x);
      EXPECT_EQ(s.r, 1);
      EXPECT_EQ(s.g, 0);
      EXPECT_EQ(s.life, 3);
   }
   EXPECT_EQ(fx->getSpark(ParticleKind::Point, 8191).x, 0) << "the pool's last slot is never used";
}

TEST_F(Effects, ALineSparkIsAHeadAndATail20Behind)
{
   // The tail lies 20 units against the direction of flight, whatever the speed: (0, 300) points
   // along +y, so its y is 50 - 20 = 30. Its green and blue are a quarter of the head's, 0.8 / 4 =
   // 0.2 and 0.4 / 4 = 0.1, while red is 1 in both.
   fx->addParticle(Point(100, 50), Point(0, 300), Color(1, 0.8f, 0.4f), 2, ParticleKind::Line);
   ASSERT_EQ(fx->getSparkCount(ParticleKind::Line), 2);
   const FXManager::Spark &head = fx->getSpark(ParticleKind::Line, 0);
   const FXManager::Spark &tail = fx->getSpark(ParticleKind::Line, 1);
   EXPECT_EQ(head.x, 100);
   EXPECT_EQ(head.y, 50);
   EXPECT_FLOAT_EQ(tail.x, 100);
   EXPECT_FLOAT_EQ(tail.y, 30);
   EXPECT_FLOAT_EQ(tail.r, 1);
   EXPECT_FLOAT_EQ(tail.g, 0.2f);
   EXPECT_FLOAT_EQ(tail.b, 0.1f);
   EXPECT_EQ(tail.life, head.life);
   EXPECT_EQ(tail.vy, 300);

   // 4095 lines fill the pool's 8190 records; the next line takes slots 1200 and 1201.
   for(S32 i = 1; i < 4095; i++)
      fx->addParticle(marker(i), Point(1, 0), Colors::white, 2, ParticleKind::Line);
   ASSERT_EQ(fx->getSparkCount(ParticleKind::Line), 8190);
   fx->addParticle(Point(-5, -5), Point(1, 0), Colors::white, 2, ParticleKind::Line);
   EXPECT_EQ(fx->getSparkCount(ParticleKind::Line), 8190);
   // Overwriting goes by even slots, which are the heads, so a new line replaces a whole old line
   // and not halves of two. The tail's x is -5 - 20 = -25.
   EXPECT_EQ(fx->getSpark(ParticleKind::Line, 1200).x, -5);
   EXPECT_FLOAT_EQ(fx->getSpark(ParticleKind::Line, 1201).x, -25);
}

TEST_F(Effects, ASparkWithoutALifeGetsARandomOneBelow15Seconds)
{
   for(S32 i = 0; i < 2000; i++)
      fx->addParticle(Point(0, 0), Point(0, 0), Colors::white, i % 2 ? 0 : -3, ParticleKind::Point);
   F32 longest = 0;
   for(S32 i = 0; i < 2000; i++) {
      const F32 life = fx->getSpark(ParticleKind::Point, i).life;
      ASSERT_GE(life, 0);
      ASSERT_LT(life, 15);
      longest = std::max(longest, life);
   }
   // For two independent even random numbers between 0 and 1, the product exceeds 5 / 15 in about
   // 30 of 100 draws, so 2000 draws that all stay below it will not happen in practice.
   EXPECT_GT(longest, 5) << "the product of two random numbers times 15 reaches well above 5 in 2000 draws";
}

TEST_F(Effects, ASparkLivesUntilTheUpdateInWhichItsLifeIsAtMostTheStep)
{
   // The life is 2 seconds. With a step of 500 ms, three updates leave 0.5, and the fourth removes
   // the spark because 0.5 is not more than the step; with 2000 or 3000 the first update already
   // does. The spark goes at exactly 2 seconds, not one update later.
   struct Case {
      U32 step;
      S32 updatesAlive;  // updates after which it is still there
   } cases[] = {{500, 3}, {250, 7}, {1000, 1}, {2000, 0}, {3000, 0}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.step);
      FXManager effects;
      effects.addParticle(Point(0, 0), Point(10, 0), Colors::white, 2, ParticleKind::Point);
      for(S32 i = 0; i < c.updatesAlive; i++)
         effects.idle(c.step);
      EXPECT_EQ(effects.getSparkCount(ParticleKind::Point), 1);
      EXPECT_FLOAT_EQ(effects.getSpark(ParticleKind::Point, 0).x, 10 * F32(c.step * U32(c.updatesAlive)) / 1000);
      effects.idle(c.step);
      EXPECT_EQ(effects.getSparkCount(ParticleKind::Point), 0);
   }
}

TEST_F(Effects, PointsFadeOverTheirLastSecondAndLinesOverTheirLastQuarter)
{
   fx->addParticle(Point(0, 0), Point(0, 0), Colors::white, 2, ParticleKind::Point);
   fx->addParticle(Point(0, 0), Point(1, 0), Colors::white, 2, ParticleKind::Line);
   // The steps add up, so the life left is 1.5, 0.75, 0.25 and 0.125 seconds. A point's alpha is
   // that number capped at 1, a line's is four times it under the same cap: 0.125 gives 0.125 and
   // 0.5.
   struct Step {
      U32 ms;
      F32 pointAlpha, lineAlpha;
   } steps[] = {{500, 1, 1}, {750, 0.75f, 1}, {500, 0.25f, 1}, {125, 0.125f, 0.5f}};
   for(const Step &s : steps) {
      SCOPED_TRACE(s.ms);
      fx->idle(s.ms);
      EXPECT_FLOAT_EQ(fx->getSpark(ParticleKind::Point, 0).alpha, s.pointAlpha);
      EXPECT_FLOAT_EQ(fx->getSpark(ParticleKind::Line, 0).alpha, s.lineAlpha);
      EXPECT_FLOAT_EQ(fx->getSpark(ParticleKind::Line, 1).alpha, s.lineAlpha);
   }
}

TEST_F(Effects, AnExpiredSparkIsReplacedByTheLastOne)
{
   fx->addParticle(marker(0), Point(0, 0), Colors::white, 1, ParticleKind::Point);
   fx->addParticle(marker(1), Point(0, 0), Colors::white, 1, ParticleKind::Point);
   fx->addParticle(marker(2), Point(0, 0), Colors::white, 5, ParticleKind::Point);
   fx->addParticle(marker(3), Point(0, 0), Colors::white, 6, ParticleKind::Point);
   fx->idle(1000);
   // Slot 0 took spark 3, was looked at again, kept it; slot 1 took spark 2.
   ASSERT_EQ(fx->getSparkCount(ParticleKind::Point), 2);
   EXPECT_EQ(fx->getSpark(ParticleKind::Point, 0).x, 3);
   EXPECT_EQ(fx->getSpark(ParticleKind::Point, 1).x, 2);
   // The moved spark is aged exactly once: 6 - 1 = 5. It would still show 6 if the slot were not
   // looked at again after the copy, and 4 if it were aged twice in one update.
   EXPECT_FLOAT_EQ(fx->getSpark(ParticleKind::Point, 0).life, 5);

   // Both records of an expiring line go in the same update, wherever the copies put them.
   for(S32 i = 0; i < 3; i++)
      fx->addParticle(marker(i), Point(1, 0), Colors::white, F32(i + 1), ParticleKind::Line);
   fx->idle(1000);
   ASSERT_EQ(fx->getSparkCount(ParticleKind::Line), 4);
   // Copies from the end can change the order of the records, so the lives are compared as a
   // multiset. Each surviving line must still have two records with equal life.
   std::multiset<F32> lives;
   for(S32 i = 0; i < 4; i++)
      lives.insert(fx->getSpark(ParticleKind::Line, i).life);
   EXPECT_EQ(lives, (std::multiset<F32>{1, 1, 2, 2}));
}

TEST_F(Effects, ABlastIsARingOf360PointsAnd360Lines)
{
   fx->addBlast(Point(1000, 1000), 250);
   ASSERT_EQ(fx->getSparkCount(ParticleKind::Point), 360);
   ASSERT_EQ(fx->getSparkCount(ParticleKind::Line), 720);
   for(S32 i = 0; i < 360; i++) {
      const FXManager::Spark &p = fx->getSpark(ParticleKind::Point, i);
      ASSERT_NEAR(std::hypot(p.x - 1000, p.y - 1000), 50, 1e-3);
      ASSERT_EQ(p.r, 1);
      ASSERT_EQ(p.g, 1);
      ASSERT_EQ(p.b, 0);
      ASSERT_LE(std::hypot(p.vx, p.vy), 500.01f);
      const FXManager::Spark &head = fx->getSpark(ParticleKind::Line, 2 * i);
      // The factor 0.00125 is 1 / 800, so at this speed a line covers the size less 50 before it
      // expires: 800 x 0.25 = 200 units for a blast of 250.
      ASSERT_NEAR(std::hypot(head.vx, head.vy), 800, 1e-2);
      ASSERT_FLOAT_EQ(head.life, 0.25f);  // (250 - 50) x 0.00125
      ASSERT_FLOAT_EQ(head.g, 0.8f);
   }
   // Sizes below 100 count as 100: the lines live (100 - 50) x 0.00125 seconds.
   FXManager small;
   // Without the floor the life would be (20 - 50) x 0.00125, a negative number, and addParticle
   // replaces a life of zero or less by a random one of up to 15 seconds.
   small.addBlast(Point(0, 0), 20);
   EXPECT_FLOAT_EQ(small.getSpark(ParticleKind::Line, 0).life, 0.0625f);
}

TEST_F(Effects, ABlastIntoAFullPointPoolOverwritesEvenSlotsOnly)
{
   fillPoints(*fx, FXManager::MaxPoints);
   fx->addBlast(Point(5000, 5000), 250);
   EXPECT_EQ(fx->getSparkCount(ParticleKind::Point), 8191);
   // The blast's ring of radius 50 about y 5000 cannot contain the fillers' y of -1. The cycle of
   // twelve slots runs 30 times for the 360 sparks.
   std::set<S32> changed;
   for(S32 i = 0; i < FXManager::MaxPoints; i++)
      if(fx->getSpark(ParticleKind::Point, i).y != -1)
         changed.insert(i);
   // The overwrite index comes back to 500 after twelve steps: 360 sparks share twelve slots.
   EXPECT_EQ(changed, (std::set<S32>{150, 500, 1200, 2600, 2810, 3650, 4070, 5400, 5820, 6030, 7010, 7500}));
}

TEST_F(Effects, ExplosionsBurstsAndTheirColours)
{
   const std::vector<Color> colors = {Colors::red, Colors::blue};
   fx->addExplosion(Point(0, 0), 0.003f, colors);  // 0.75 of a spark: none
   EXPECT_EQ(fx->getSparkCount(ParticleKind::Point), 0);
   fx->addExplosion(Point(0, 0), 1, colors);
   ASSERT_EQ(fx->getSparkCount(ParticleKind::Point), 250);
   for(S32 i = 0; i < 250; i++) {
      const FXManager::Spark &s = fx->getSpark(ParticleKind::Point, i);
      const Color c(s.r, s.g, s.b);
      ASSERT_TRUE(c == Colors::red || c == Colors::blue);
      ASSERT_GE(s.life, 2);
      ASSERT_LE(s.life, 3);
      ASSERT_LE(std::hypot(s.vx, s.vy), 400.01f);
   }

   // Nothing to pick from: white sparks rather than none.
   FXManager plain;
   plain.addExplosion(Point(0, 0), 0.5f, {});
   ASSERT_EQ(plain.getSparkCount(ParticleKind::Point), 125);
   EXPECT_EQ(plain.getSpark(ParticleKind::Point, 0).g, 1);

   FXManager burst;
   burst.addBurst(Point(100, 200), Point(30, 40), Colors::yellow, Colors::red);
   ASSERT_EQ(burst.getSparkCount(ParticleKind::Point), 250);
   for(S32 i = 0; i < 250; i++) {
      const FXManager::Spark &s = burst.getSpark(ParticleKind::Point, i);
      const F32 ex = (s.x - 100) / 30, ey = (s.y - 200) / 40;
      ASSERT_NEAR(ex * ex + ey * ey, 1, 1e-3) << "on the ellipse of the extent";
      ASSERT_EQ(s.r, 1);
      ASSERT_EQ(s.b, 0);
      ASSERT_GE(s.life, 50);  // (3 random + 1) x 50, the extent's length
      ASSERT_LE(s.life, 200);
   }
}

TEST_F(Effects, TextsAreGoneAfterAbout151UpdatesAtAnyFrameRate)
{
   // A text's life counts updates and not milliseconds, so steps from 1 to 999 ms give the same
   // number. It starts at 150 and the text goes in the update after it has reached 0.
   for(U32 step : {1u, 10u, 16u, 32u, 100u, 333u, 999u}) {
      SCOPED_TRACE(step);
      FXManager effects;
      effects.addTextEffect("100 POINTS!", Color(0.8f, 0, 0), Point(0, 0));
      EXPECT_EQ(updatesUntilNoText(effects, step), 151);
   }
}

TEST_F(Effects, ATextRisesGrowsToTenAndFadesOverItsLast30Updates)
{
   TestSupport::RecordingDrawBackend rec;
   fx->addTextEffect("Hi", Colors::green, Point(400, 300));
   // 100 updates of 10 ms make one second, in which the text rises 130 units (a smaller y is
   // higher) and its life falls from 150 to 50.
   for(S32 i = 0; i < 100; i++)
      fx->idle(10);
   const FXManager::TextEffect &text = fx->getTextEffects().at(0);
   EXPECT_NEAR(text.pos.y, 300 - 130, 1e-2);
   EXPECT_GE(text.scale, 10);
   EXPECT_LT(text.scale, 10.3f);
   EXPECT_EQ(text.life, 50);

   // Alpha is the life left over 30, capped at 1. From 50 the cases go on to 30, 15 and 3, which
   // give 1, 0.5 and 0.1. In all 147 updates run, still short of the 151st that removes the text.
   struct Case {
      S32 updates;  // more updates first
      F32 alpha;
   } cases[] = {{20, 1}, {15, 0.5f}, {12, 0.1f}};
   for(const Case &c : cases) {
      for(S32 i = 0; i < c.updates; i++)
         fx->idle(10);
      rec.clearPrimitives();
      fx->render(1);
      ASSERT_FALSE(rec.primitives.empty());
      EXPECT_FLOAT_EQ(rec.primitives.back().alpha, c.alpha);
      EXPECT_EQ(rec.primitives.back().color, Colors::green);
   }
}

TEST_F(Effects, DebrisSpinsAndFadesOverItsLast25Updates)
{
   // The last three numbers are a life of 30 updates, a starting angle of 0 and a turn of 2
   // radians a second. After 0.1 second the angle is 0.2 and x is 50 + 100 x 0.1 = 60.
   fx->addDebrisPiece({Point(0, 0), Point(0, 10)}, Colors::cyan, Point(50, 50), Point(100, 0), 30, 0, 2);
   fx->idle(100);
   const FXManager::DebrisPiece &piece = fx->getDebris().at(0);
   EXPECT_FLOAT_EQ(piece.pos.x, 60);
   EXPECT_FLOAT_EQ(piece.angle, 0.2f);
   EXPECT_EQ(piece.life, 29);

   TestSupport::RecordingDrawBackend rec;
   for(S32 i = 0; i < 9; i++)
      fx->idle(100);
   fx->render(1);
   ASSERT_EQ(rec.primitives.size(), 1u);
   EXPECT_EQ(rec.primitives[0].mode, PrimitiveMode::LineLoop);
   EXPECT_FLOAT_EQ(rec.primitives[0].alpha, 0.8f);  // 20 updates left x 0.04
   // The outline turned by its angle (2 radians after a second) about its position.
   EXPECT_NEAR(rec.primitives[0].placed[1].x, 150 - 10 * std::sin(2.0f), 1e-3);
   EXPECT_NEAR(rec.primitives[0].placed[1].y, 50 + 10 * std::cos(2.0f), 1e-3);
   EXPECT_TRUE(rec.matrixStack.empty());

   for(S32 i = 0; i < 20; i++)
      fx->idle(100);
   // 30 updates have run by now and the life is 0, yet the piece is still held. As with the texts,
   // it takes one more update to remove it.
   EXPECT_EQ(fx->getDebris().size(), 1u);
   fx->idle(100);
   EXPECT_TRUE(fx->getDebris().empty());
}

TEST_F(Effects, ATeleportInWhirlShrinksForItsHalfLifeThenFades)
{
   // The whirl lasts 750 ms. Alpha is still 1 at the half, 375 ms, and then follows the time left
   // over 375: (750 - 600) / 375 = 0.4.
   EXPECT_FLOAT_EQ(FXManager::teleportInAlpha(375), 1);
   EXPECT_NEAR(FXManager::teleportInFraction(375), 0.5f, 1e-4);
   EXPECT_NEAR(FXManager::teleportInAlpha(600), 0.4f, 1e-3);

   fx->addTeleportInEffect(Point(200, 100), 1);
   fx->idle(375);
   TestSupport::RecordingDrawBackend rec;
   fx->render(0);
   ASSERT_EQ(rec.primitives.size(), 100u) << "one streak per whirl particle";
   F32 maxAlpha = 0, maxRadius = 0;
   for(const TestSupport::RecordedPrimitive &p : rec.primitives) {
      ASSERT_EQ(p.mode, PrimitiveMode::TriangleStrip);
      for(size_t i = 0; i < p.placed.size(); i++) {
         maxAlpha = std::max(maxAlpha, p.vertexAlphas[i]);
         maxRadius = std::max(maxRadius, std::hypot(p.placed[i].x - 200, p.placed[i].y - 100));
      }
   }
   EXPECT_FLOAT_EQ(maxAlpha, 1) << "drawn at full alpha";
   EXPECT_LE(maxRadius, 0.5f * 120 + 1.5f) << "out to half the radius at most";
   EXPECT_GT(maxRadius, 40);

   rec.clearPrimitives();
   fx->render(1);
   EXPECT_TRUE(rec.primitives.empty()) << "the whirls belong to pass 0";

   // Unlike a spark, which goes when its life equals the step, a whirl stays at exactly 750 ms and
   // is gone at 751.
   fx->idle(375);
   EXPECT_EQ(fx->getTeleportInEffects().size(), 1u) << "750 ms is still its last moment";
   fx->idle(1);
   EXPECT_TRUE(fx->getTeleportInEffects().empty());
}

TEST_F(Effects, PassOneDrawsEachPoolWithOneArrayDraw)
{
   setDefaultLineWidth(3);
   fx->addParticle(Point(1, 2), Point(0, 0), Color(0.5f, 0.25f, 1), 0.5f, ParticleKind::Point);
   fx->addParticle(Point(3, 4), Point(0, 0), Colors::red, 2, ParticleKind::Point);
   fx->addParticle(Point(10, 0), Point(100, 0), Colors::yellow, 2, ParticleKind::Line);
   fx->idle(10);

   TestSupport::RecordingDrawBackend rec;
   fx->render(1);
   // The width is put back before the first ASSERT, which leaves the test on failure and would
   // otherwise hand the width of 3 on to tests that run later in the same process.
   setDefaultLineWidth(2);
   ASSERT_EQ(rec.coloredArrays, 2);
   ASSERT_EQ(rec.primitives.size(), 2u);
   EXPECT_EQ(rec.primitives[0].mode, PrimitiveMode::Lines);
   EXPECT_EQ(rec.primitives[0].vertices.size(), 2u);
   EXPECT_EQ(rec.primitives[1].mode, PrimitiveMode::Points);
   ASSERT_EQ(rec.primitives[1].vertices.size(), 2u);
   EXPECT_EQ(rec.primitives[1].vertices[0], Point(1, 2));
   EXPECT_EQ(rec.primitives[1].vertexColors[0], Color(0.5f, 0.25f, 1));
   // A life of 0.5 is within the fading last second, so after 10 ms alpha is 0.5 - 0.01 = 0.49.
   // The line's head has moved 100 x 0.01 = 1 unit, from 10 to 11.
   EXPECT_FLOAT_EQ(rec.primitives[1].vertexAlphas[0], 0.49f);
   EXPECT_FLOAT_EQ(rec.primitives[0].vertices[0].x, 11);
   EXPECT_EQ(rec.pointSize, 3) << "points as big as the standard line width";

   fx->clear();
   rec.clearPrimitives();
   fx->render(1);
   fx->render(0);
   EXPECT_TRUE(rec.primitives.empty());
}
