// The short-lived visual effects of a client game: sparks (points and short lines), spinning
// debris pieces, floating texts and teleport-in whirls. Game objects add them through their game's
// effects sink when they explode, are hit, score or teleport; the client game ages them once a
// tick (idle) and the game view draws them in two passes (render). Nothing here is sent or saved.
//
// Sparks live in two fixed pools that are never reallocated: adding one takes constant time, a full
// pool overwrites one of its slots instead of growing, and an expired spark is replaced by the
// pool's last one. Each pool is drawn with one client-array draw straight from its records.
#pragma once

#include "core/Color.h"
#include "core/EffectsSink.h"
#include "core/geom/Point.h"

#include <memory>
#include <string>
#include <vector>

namespace Orv {

class FXManager : public EffectsSink {
public:
   /// One spark record, also the layout the pools are drawn from: nine 32-bit words.
   struct Spark {
      F32 x = 0, y = 0;
      F32 r = 1, g = 1, b = 1;
      F32 alpha = 1;
      F32 life = 0;  ///< seconds left
      F32 vx = 0, vy = 0;
   };

   static constexpr S32 PoolSize = 8192;
   /// The point pool holds at most this many sparks ...
   static constexpr S32 MaxPoints = 8191;
   /// ... the line pool this many records: a line is two of them, its head and its tail.
   static constexpr S32 MaxLineRecords = 8190;
   /// The slot a full pool overwrites first is the one after this.
   static constexpr S32 FirstOverwriteIndex = 500;

   struct DebrisPiece {
      std::vector<Point> outline;
      Color color;
      Point pos;
      Point vel;
      S32 life = 0;           ///< updates left
      F32 angle = 0;          ///< radians
      F32 rotationSpeed = 0;  ///< radians per second
   };

   struct TextEffect {
      std::string text;
      Color color;
      Point pos;
      Point vel;
      F32 scale = 0;
      F32 growth = 0;  ///< scale per second
      S32 life = 0;    ///< updates left
   };

   struct TeleportInEffect {
      Point pos;
      S32 elapsed = 0;  ///< ms
      U32 kind = 0;     ///< the teleporter colour set
   };

   /// How long a teleport-in whirl lasts (ms) and the radius it starts from.
   static constexpr S32 TeleportInTime = 750;
   static constexpr F32 TeleportInRadius = 120;
   static constexpr S32 TextEffectLife = 150;

   FXManager();
   ~FXManager() override;
   FXManager(const FXManager &) = delete;
   FXManager &operator=(const FXManager &) = delete;

   // ---- adding effects ----------------------------------------------------------------------
   /// A spark; a life not above 0 gives a random one below 15 seconds. A line spark's tail lies 20
   /// units behind its head, against its velocity, in the colour (r, g / 4, b / 4).
   void addParticle(const Point &pos, const Point &vel, const Color &color, F32 timeToLive, ParticleKind kind) override;
   /// size x 250 point sparks flying both ways along random directions, their colours picked from
   /// the list (white when the list is empty).
   void addExplosion(const Point &pos, F32 size, const std::vector<Color> &colors) override;
   /// A ring of 360 yellow point sparks and 360 line sparks 50 units out; the lines live longer
   /// the bigger the blast (sizes below 100 count as 100).
   void addBlast(const Point &pos, F32 size) override;
   /// 250 point sparks on the ellipse of the extent about the position, flying outwards, coloured
   /// between the two colours.
   void addBurst(const Point &pos, const Point &extent, const Color &colorA, const Color &colorB) override;
   /// A piece that spins with its outline about its position; life counts updates.
   void addDebrisPiece(const std::vector<Point> &outline, const Color &color, const Point &pos, const Point &vel,
                       F32 life, F32 angle, F32 rotationSpeed) override;
   /// A whirl of the teleporter colour set that shrinks away in 750 ms.
   void addTeleportInEffect(const Point &pos, U32 kind) override;
   /// A text that rises, grows to scale 10 and fades over its last 30 of 150 updates.
   void addTextEffect(const std::string &text, const Color &color, const Point &pos) override;

   // ---- ageing and drawing ------------------------------------------------------------------
   /// Ages every effect by the step (ms).
   void idle(U32 timeDelta) override;
   /// Removes every effect.
   void clear() override;
   /// Pass 0: the teleport-in whirls (their beams, which have no destinations, take the commander
   /// map's zoom fraction); pass 1: the sparks, the debris and the texts. Other passes draw
   /// nothing.
   void render(S32 pass, F32 commanderZoomFraction = 0) const;

   // ---- what is there -----------------------------------------------------------------------
   /// Records in use: points, or line records (two a line).
   S32 getSparkCount(ParticleKind kind) const { return mSparkCount[poolOf(kind)]; }
   const Spark &getSpark(ParticleKind kind, S32 slot) const { return mPools[poolOf(kind)][slot]; }
   const std::vector<DebrisPiece> &getDebris() const { return mDebris; }
   const std::vector<TextEffect> &getTextEffects() const { return mTexts; }
   /// Newest first.
   const std::vector<TeleportInEffect> &getTeleportInEffects() const { return mTeleports; }

   /// The radius fraction and alpha a whirl is drawn with after that many ms.
   static F32 teleportInFraction(S32 elapsed);
   static F32 teleportInAlpha(S32 elapsed);

private:
   static S32 poolOf(ParticleKind kind) { return kind == ParticleKind::Line ? 1 : 0; }
   void ageSparks(S32 pool, F32 dt);
   void renderSparks(S32 pool) const;

   std::vector<DebrisPiece> mDebris;
   std::vector<TextEffect> mTexts;
   std::vector<TeleportInEffect> mTeleports;
   S32 mSparkCount[2] = {0, 0};
   S32 mOverwriteIndex[2] = {FirstOverwriteIndex, FirstOverwriteIndex};
   std::unique_ptr<Spark[]> mPools[2];
};

}  // namespace Orv
