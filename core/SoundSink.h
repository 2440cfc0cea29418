// What the game logic plays. A game plays its sounds through the sink installed on it
// (Game::setSoundSink): the client installs its sound system on its games, and a game without one
// (a dedicated server, a test) plays on the base, which plays nothing.
#pragma once

#include "core/SoundEffect.h"
#include "core/geom/Point.h"
#include "net/ByteBuffer.h"
#include "net/Object.h"
#include "net/Types.h"

namespace Orv {

class SoundSink {
public:
   virtual ~SoundSink() = default;

   /// A sound without a position (messages, interface sounds). Each playEffect returns the effect
   /// as a counted reference that most callers drop at once; null when nothing plays.
   virtual Wexor::RefPtr<SoundEffect> playEffect(SoundProfile profile, Wexor::F32 gain)
   {
      (void)profile, (void)gain;
      return nullptr;
   }
   /// A positional sound with gain 1 and no velocity.
   virtual Wexor::RefPtr<SoundEffect> playEffect(SoundProfile profile, const Point &pos)
   {
      (void)profile, (void)pos;
      return nullptr;
   }
   /// A positional sound with that gain and velocity.
   virtual Wexor::RefPtr<SoundEffect> playEffect(SoundProfile profile, Wexor::F32 gain, const Point &pos,
                                                 const Point &vel)
   {
      (void)profile, (void)gain, (void)pos, (void)vel;
      return nullptr;
   }
   /// Moves a playing effect to the position and velocity stored in it.
   virtual void updateSourcePosition(SoundEffect *effect) { (void)effect; }
   /// Stops the effect and takes it off the play list.
   virtual void stopEffect(SoundEffect *effect) { (void)effect; }
   /// The listener follows the local ship.
   virtual void setListenerPosition(const Point &pos, const Point &vel) { (void)pos, (void)vel; }
   /// The per-tick upkeep with the volumes of the settings (0..1 each).
   virtual void update(Wexor::F32 effectsVolume, Wexor::F32 musicVolume, Wexor::F32 voiceVolume)
   {
      (void)effectsVolume, (void)musicVolume, (void)voiceVolume;
   }
};

/// The sink that plays nothing: what a game without a client plays on.
SoundSink *getSilentSoundSink();

}  // namespace Orv
