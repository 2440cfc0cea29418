// A sound that plays or may play: its profile, gain, position and velocity, and what the client's
// sound system (client/audio) keeps of it while it plays or waits: the voice samples waiting for
// a source, the source it holds and its rank. Objects get them from their game's
// SoundSink::playEffect and most drop them at once (fire and forget).
#pragma once

#include "core/geom/Point.h"
#include "net/ByteBuffer.h"
#include "net/Object.h"
#include "net/Types.h"

namespace Orv {

/// The rows of the client's sound table, by number (remote calls carry the number).
enum class SoundProfile : Wexor::U32 {
   Voice = 0,
   None = 1,  ///< no sound: the message receivers never play it
   PlayerJoined = 2,
   PlayerLeft = 3,
   Phaser = 4,
   PhaserImpact = 5,
   Bounce = 6,
   BounceImpact = 7,
   Triple = 8,
   TripleImpact = 9,
   Turret = 10,
   TurretImpact = 11,
   Grenade = 12,
   MineDeploy = 13,
   MineArm = 14,
   MineExplode = 15,
   SpyBugDeploy = 16,
   AsteroidExplode = 18,
   ShipExplode = 19,
   ShipHeal = 20,
   ShipTurbo = 21,
   ShipHit = 22,
   BounceWall = 23,
   BounceObject = 24,
   BounceShield = 25,
   ShipShield = 26,
   ShipSensor = 27,
   ShipRepair = 28,
   ShipCloak = 29,
   FlagCapture = 30,
   FlagDrop = 31,
   FlagReturn = 32,
   FlagSnatch = 33,
   TeleportIn = 34,
   TeleportOut = 35,
   GoFast = 36,
   GoFastInside = 37,
   ForceFieldUp = 38,
   ForceFieldDown = 39,
   Boop = 40,
   CommanderMapOpen = 41,
   CommanderMapClose = 42,
   KickAnnouncement = 43,
   CoreHeartbeat = 44,
   CoreExplode = 45,
   CorePanelExplode = 46,
   Achievement = 47,
   Count = 48,
};

class SoundEffect : public Wexor::Object {
public:
   explicit SoundEffect(SoundProfile profile = SoundProfile::Voice, Wexor::F32 gain = 1,
                        const Point &position = Point(), const Point &velocity = Point())
      : mProfile(profile), mGain(gain), mPosition(position), mVelocity(velocity)
   {
   }

   SoundProfile getProfile() const { return mProfile; }
   Wexor::F32 getGain() const { return mGain; }
   void setGain(Wexor::F32 gain) { mGain = gain; }
   /// A moving source writes its position and velocity here, then asks the sound system to
   /// update it (SoundSink::updateSourcePosition).
   const Point &getPosition() const { return mPosition; }
   const Point &getVelocity() const { return mVelocity; }
   void setMovement(const Point &position, const Point &velocity)
   {
      mPosition = position;
      mVelocity = velocity;
   }

   // ---- the sound system's bookkeeping -------------------------------------------------------
   /// Voice samples (16-bit mono, 8000 Hz) waiting for this effect to get a source.
   const Wexor::RefPtr<Wexor::ByteBuffer> &getVoiceSamples() const { return mVoiceSamples; }
   void setVoiceSamples(const Wexor::RefPtr<Wexor::ByteBuffer> &samples) { mVoiceSamples = samples; }
   /// The sound system's source this effect plays on, -1 while it has none.
   Wexor::S32 getSourceIndex() const { return mSourceIndex; }
   void setSourceIndex(Wexor::S32 index) { mSourceIndex = index; }
   /// The rank the sound system gave it this frame (higher plays first).
   Wexor::F32 getPriority() const { return mPriority; }
   void setPriority(Wexor::F32 priority) { mPriority = priority; }

private:
   SoundProfile mProfile;
   Wexor::F32 mGain;
   Point mPosition;
   Point mVelocity;
   Wexor::RefPtr<Wexor::ByteBuffer> mVoiceSamples;
   Wexor::S32 mSourceIndex = -1;
   Wexor::F32 mPriority = 0;
};

}  // namespace Orv
