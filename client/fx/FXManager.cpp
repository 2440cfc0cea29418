/*
 * Turns game events into short-lived records, moves them on by elapsed time and draws what is
 * left. Explosions, blasts and bursts all go through addParticle, which alone picks a slot in a
 * pool, while debris, texts and whirls go to growing vectors. idle ages everything and drops what
 * has expired; render changes none of it, so it draws the state the last idle or add left. A
 * pool's records are live up to its mSparkCount entry and stale beyond it, so removal and clear
 * just lower the count and keep the memory.
 */
#include "client/fx/FXManager.h"

#include "client/gfx/DrawPrimitives.h"
#include "client/gfx/StrokeText.h"
#include "client/render/zones/TeleporterPainter.h"
#include "net/Random.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Orv {

static_assert(sizeof(FXManager::Spark) == 9 * 4, "a spark is nine 32-bit words: the pools are drawn from them");
static_assert(offsetof(FXManager::Spark, r) == 2 * 4 && offsetof(FXManager::Spark, vy) == 8 * 4);

namespace {

// A random float in [0, 1].
inline F32 rnd()
{
   return Wexor::randomUnitFloat();
}

}  // namespace

FXManager::FXManager()
{
   // Every record starts white at rest: make_unique value-initialises them from Spark's defaults.
   for(auto &pool : mPools)
      pool = std::make_unique<Spark[]>(PoolSize);
}

FXManager::~FXManager() = default;

void FXManager::addParticle(const Point &pos, const Point &vel, const Color &color, F32 timeToLive, ParticleKind kind)
{
   const S32 pool = poolOf(kind);
   const S32 step = kind == ParticleKind::Line ? 2 : 1;
   // Both limits lie below PoolSize, and the line limit is even. Line counts grow by two, so the
   // last free head slot is 8188, its tail takes 8189 and the count stops at 8190.
   const S32 limit = kind == ParticleKind::Line ? MaxLineRecords : MaxPoints;

   S32 slot;
   if(mSparkCount[pool] < limit) {
      slot = mSparkCount[pool];
      mSparkCount[pool] += step;
   }
   else {
      // A full pool overwrites every other slot, stepping 200 records at a time: only even slots,
      // so that a line's head and tail stay together.
      slot = (mOverwriteIndex[pool] + 100) % 4095 * 2;
      // The slot is even and at most 4094 * 2 = 8188, so even the highest line head has its tail
      // at 8189, inside the pool.
      mOverwriteIndex[pool] = slot;
   }

   Spark &s = mPools[pool][slot];
   s.x = pos.x;
   s.y = pos.y;
   s.vx = vel.x;
   s.vy = vel.y;
   s.r = color.r;
   s.g = color.g;
   s.b = color.b;
   s.alpha = 1;
   // Multiplying two random factors favours short lives: 0.5 and 0.5 give 3.75 seconds, not 7.5.
   s.life = timeToLive > 0 ? timeToLive : rnd() * rnd() * 15;

   if(kind == ParticleKind::Line) {
      Spark &tail = mPools[pool][slot + 1];
      Point back = vel;
      back.normalize(20);
      // Copying the head gives the tail the same velocity and life, so the line keeps its shape in
      // flight and both records expire in the same update, as ageSparks needs.
      tail = s;
      tail.x = pos.x - back.x;
      tail.y = pos.y - back.y;
      tail.g = color.g * 0.25f;
      tail.b = color.b * 0.25f;
   }
}

void FXManager::addExplosion(const Point &pos, F32 size, const std::vector<Color> &colors)
{
   static const std::vector<Color> white = {Colors::white};
   const std::vector<Color> &palette = colors.empty() ? white : colors;
   const S32 count = S32(size * 250);  // below one spark: none
   for(S32 i = 0; i < count; i++) {
      const F32 angle = rnd() * 6.28f;
      // The speed may be negative, which sends the spark the opposite way. Size 0.5 gives 125
      // sparks at up to 200 units a second, each living 1 to 1.5 seconds.
      const F32 speed = size * (2 * rnd() - 1) * 400;
      const Color &color = palette[Wexor::randomRange(0, U32(palette.size() - 1))];
      addParticle(pos, Point(std::cos(angle) * speed, std::sin(angle) * speed), color, size * (rnd() + 2),
                  ParticleKind::Point);
   }
}

void FXManager::addBlast(const Point &pos, F32 size)
{
   size = std::max(size, 100.0f);
   const Color lineColor(1, 0.8f, 0.45f);
   for(S32 i = 0; i < 360; i++) {
      const F32 a = F32(i) * FloatTau / 360;
      const Point u(std::cos(a), std::sin(a));
      const Point start = pos + u * 50;
      addParticle(start, u * (500 * rnd()), Colors::yellow, 1.25f * rnd(), ParticleKind::Point);
      // The life is the time a line needs to get from radius 50 to radius size at 800 units a
      // second: for size 450, 400 / 800 = 0.5 seconds.
      addParticle(start, u * 800, lineColor, (size - 50) * 0.00125f, ParticleKind::Line);
   }
}

void FXManager::addBurst(const Point &pos, const Point &extent, const Color &colorA, const Color &colorB)
{
   const F32 extentLength = extent.len();
   for(S32 i = 0; i < 250; i++) {
      const F32 a = rnd() * FloatTau;
      const F32 s = (0.9f + 0.1f * rnd()) * 200;
      const Point offset(extent.x * std::cos(a), extent.y * std::sin(a));
      Color color;
      color.interp(rnd(), colorA, colorB);
      addParticle(pos + offset, offset * s, color, (3 * rnd() + 1) * extentLength, ParticleKind::Point);
   }
}

void FXManager::addDebrisPiece(const std::vector<Point> &outline, const Color &color, const Point &pos,
                               const Point &vel, F32 life, F32 angle, F32 rotationSpeed)
{
   DebrisPiece piece;
   piece.outline = outline;
   piece.color = color;
   piece.pos = pos;
   piece.vel = vel;
   piece.life = S32(life);
   piece.angle = angle;
   piece.rotationSpeed = rotationSpeed;
   mDebris.push_back(std::move(piece));
}

void FXManager::addTeleportInEffect(const Point &pos, U32 kind)
{
   TeleportInEffect effect;
   effect.pos = pos;
   effect.kind = kind;
   mTeleports.insert(mTeleports.begin(), effect);
}

void FXManager::addTextEffect(const std::string &text, const Color &color, const Point &pos)
{
   TextEffect effect;
   effect.text = text;
   effect.color = color;
   effect.pos = pos;
   effect.vel = Point(0, -130);
   effect.scale = 0;
   effect.growth = 20;
   effect.life = TextEffectLife;
   mTexts.push_back(std::move(effect));
}

void FXManager::ageSparks(S32 pool, F32 dt)
{
   Spark *sparks = mPools[pool].get();
   const bool lines = pool == 1;
   S32 &count = mSparkCount[pool];
   for(S32 i = 0; i < count;) {
      Spark &s = sparks[i];
      // Testing before the subtraction keeps each surviving life above 0, so the alphas below stay
      // positive. i does not advance after a removal, because the record moved in has not been
      // aged yet.
      if(dt >= s.life) {
         // The last record fills the hole and is looked at next. A line's head and tail expire in
         // the same update, so a line may end up stored tail first, which draws the same segment.
         count--;
         s = sparks[count];
         continue;
      }
      s.life -= dt;
      s.x += s.vx * dt;
      s.y += s.vy * dt;
      // Lines stay solid until their last quarter second, after which 0.1 seconds left gives alpha
      // 0.4; points fade over their last full second.
      if(lines)
         s.alpha = s.life > 0.25f ? 1 : 4 * s.life;
      else
         s.alpha = std::min(s.life, 1.0f);
      i++;
   }
}

void FXManager::idle(U32 timeDelta)
{
   const F32 dt = F32(timeDelta) / 1000;
   ageSparks(0, dt);
   ageSparks(1, dt);

   // Debris and texts count their life in updates while a step is under a second.
   for(size_t i = 0; i < mDebris.size();) {
      DebrisPiece &piece = mDebris[i];
      if(F32(piece.life) < dt) {
         if(i + 1 != mDebris.size())
            piece = std::move(mDebris.back());
         mDebris.pop_back();
         continue;
      }
      piece.pos += piece.vel * dt;
      piece.angle += piece.rotationSpeed * dt;
      // Floor takes off a whole unit for a step above 0 and up to a second: 25 - 0.016 becomes 24.
      // A piece that has reached 0 is dropped by the next such step.
      piece.life = S32(std::floor(F32(piece.life) - dt));
      i++;
   }

   for(size_t i = 0; i < mTexts.size();) {
      TextEffect &text = mTexts[i];
      if(F32(text.life) < dt) {
         if(i + 1 != mTexts.size())
            text = std::move(mTexts.back());
         mTexts.pop_back();
         continue;
      }
      text.pos += text.vel * dt;
      if(text.scale < 10)
         text.scale += text.growth * dt;
      text.life = S32(std::floor(F32(text.life) - dt));
      i++;
   }

   // A step longer than a whirl's whole life ends it; capping it keeps the count from overflowing.
   for(TeleportInEffect &effect : mTeleports)
      effect.elapsed += S32(std::min<U32>(timeDelta, TeleportInTime + 1));
   std::erase_if(mTeleports, [](const TeleportInEffect &e) { return e.elapsed > TeleportInTime; });
}

void FXManager::clear()
{
   mSparkCount[0] = mSparkCount[1] = 0;
   mDebris.clear();
   mTexts.clear();
   mTeleports.clear();
}

F32 FXManager::teleportInFraction(S32 elapsed)
{
   return F32(elapsed) * 0.0013333f;
}

F32 FXManager::teleportInAlpha(S32 elapsed)
{
   const F32 f = teleportInFraction(elapsed);
   // Opaque for the first half, then falling in a straight line: a fraction of 0.75 gives 0.5.
   return f <= 0.5f ? 1 : 2 * (1 - f);
}

void FXManager::renderSparks(S32 pool) const
{
   const S32 count = mSparkCount[pool];
   if(count <= 0)
      return;
   const Spark *sparks = mPools[pool].get();
   // The addresses of x and r in the first record are the starting points and the record size is
   // the stride, so no separate vertex array is built. In Lines mode each two records make a
   // segment, which is why the line pool must hold whole pairs.
   getDrawBackend()->drawColoredArray(pool == 1 ? PrimitiveMode::Lines : PrimitiveMode::Points, &sparks[0].x,
                                      &sparks[0].r, S32(sizeof(Spark)), count);
}

void FXManager::render(S32 pass, F32 commanderZoomFraction) const
{
   static const std::vector<Point> noDestinations;
   if(pass == 0) {
      // idle has erased the whirls past 750 ms, so the time left, passed as U32, cannot go below 0
      // and wrap.
      for(const TeleportInEffect &effect : mTeleports)
         renderTeleporter(effect.pos, effect.kind, false, U32(TeleportInTime - effect.elapsed), commanderZoomFraction,
                          teleportInFraction(effect.elapsed), TeleportInRadius, teleportInAlpha(effect.elapsed),
                          noDestinations);
      return;
   }
   if(pass != 1)
      return;

   DrawBackend *backend = getDrawBackend();
   backend->setPointSize(getDefaultLineWidth());
   renderSparks(1);
   renderSparks(0);

   for(const DebrisPiece &piece : mDebris) {
      backend->pushMatrix();
      translateBy(piece.pos);
      backend->rotate(piece.angle * 180 / FloatPi);
      setColor(piece.color, std::min(F32(piece.life) * 0.04f, 1.0f));
      drawPointVector(piece.outline, PrimitiveMode::LineLoop);
      backend->popMatrix();
   }

   for(const TextEffect &text : mTexts) {
      setColor(text.color, std::min(F32(text.life) / 30, 1.0f));
      backend->pushMatrix();
      translateBy(text.pos);
      scaleUniform(text.scale);
      const F32 size = 12;
      // Starting at minus half the width centres the text on its position, and it grows from that
      // centre because the translation is set before the scale.
      drawStrokeString(-getStrokeStringWidth(size, text.text) / 2, 0, size, text.text);
      backend->popMatrix();
   }
}

}  // namespace Orv
