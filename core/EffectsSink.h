// The short-lived visual effects of a game: sparks, debris, floating texts, teleport-in whirls.
// A game adds its effects to the sink installed on it (Game::setEffects): the client installs its
// effects manager on the game it shows, which ages them once a tick and draws them with the view;
// a game without one (a dedicated server, a test) adds them to the base, which keeps nothing.
#pragma once

#include "core/Color.h"
#include "core/geom/Point.h"
#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

/// What a spark looks like: a point or a short line along its velocity.
enum class ParticleKind {
   Point = 0,
   Line = 1,
};

class EffectsSink {
public:
   virtual ~EffectsSink() = default;

   /// One spark; a time to live not above 0 gives a random life.
   virtual void addParticle(const Point &pos, const Point &vel, const Color &color, Wexor::F32 timeToLive,
                            ParticleKind kind)
   {
      (void)pos, (void)vel, (void)color, (void)timeToLive, (void)kind;
   }
   /// size x 250 sparks in random directions, coloured from the list.
   virtual void addExplosion(const Point &pos, Wexor::F32 size, const std::vector<Color> &colors)
   {
      (void)pos, (void)size, (void)colors;
   }
   /// A ring blast of sparks whose life follows the size.
   virtual void addBlast(const Point &pos, Wexor::F32 size) { (void)pos, (void)size; }
   /// A burst of sparks on an ellipse of the given extent.
   virtual void addBurst(const Point &pos, const Point &extent, const Color &colorA, const Color &colorB)
   {
      (void)pos, (void)extent, (void)colorA, (void)colorB;
   }
   /// A spinning outline piece.
   virtual void addDebrisPiece(const std::vector<Point> &outline, const Color &color, const Point &pos,
                               const Point &vel, Wexor::F32 lifeMs, Wexor::F32 angle, Wexor::F32 rotationSpeed)
   {
      (void)outline, (void)color, (void)pos, (void)vel, (void)lifeMs, (void)angle, (void)rotationSpeed;
   }
   /// A 750 ms teleport-in whirl.
   virtual void addTeleportInEffect(const Point &pos, Wexor::U32 kind) { (void)pos, (void)kind; }
   /// A floating text that rises, grows and fades.
   virtual void addTextEffect(const std::string &text, const Color &color, const Point &pos)
   {
      (void)text, (void)color, (void)pos;
   }

   /// Ages every effect by the tick (the client game calls it once a tick).
   virtual void idle(Wexor::U32 timeDelta) { (void)timeDelta; }
   /// Removes every effect (a new level's information arrived).
   virtual void clear() {}
};

/// The sink that keeps nothing: what a game without a client adds its effects to.
EffectsSink *getSilentEffects();

}  // namespace Orv
