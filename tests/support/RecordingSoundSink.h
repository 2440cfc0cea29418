// A sound sink that records every call ("sound PROFILE gain G[ at X Y]", "move sound PROFILE",
// "stop sound PROFILE", "listener at X Y", "sound update") and hands back real effect objects.
#pragma once

#include "support/RecordingLog.h"

#include "core/SoundSink.h"
#include "core/StringUtils.h"

#include <string>

namespace TestSupport {

class RecordingSoundSink : public Orv::SoundSink {
public:
   explicit RecordingSoundSink(RecordingLog *log = nullptr) : mLog(log ? log : &mOwnLog) {}

   Wexor::RefPtr<Orv::SoundEffect> playEffect(Orv::SoundProfile profile, Wexor::F32 gain) override
   {
      mLog->record("sound " + std::to_string(Wexor::U32(profile)) + " gain " + Orv::floatToString(gain));
      return new Orv::SoundEffect(profile, gain);
   }
   Wexor::RefPtr<Orv::SoundEffect> playEffect(Orv::SoundProfile profile, const Orv::Point &pos) override
   {
      mLog->record("sound " + std::to_string(Wexor::U32(profile)) + " at " + pos.toString());
      return new Orv::SoundEffect(profile, 1, pos);
   }
   Wexor::RefPtr<Orv::SoundEffect> playEffect(Orv::SoundProfile profile, Wexor::F32 gain, const Orv::Point &pos,
                                              const Orv::Point &vel) override
   {
      mLog->record("sound " + std::to_string(Wexor::U32(profile)) + " gain " + Orv::floatToString(gain) + " at " +
                   pos.toString());
      return new Orv::SoundEffect(profile, gain, pos, vel);
   }
   void updateSourcePosition(Orv::SoundEffect *effect) override
   {
      mLog->record("move sound " + std::to_string(Wexor::U32(effect->getProfile())));
   }
   void stopEffect(Orv::SoundEffect *effect) override
   {
      mLog->record("stop sound " + std::to_string(Wexor::U32(effect->getProfile())));
   }
   void setListenerPosition(const Orv::Point &pos, const Orv::Point &) override
   {
      mLog->record("listener at " + pos.toString());
   }
   void update(Wexor::F32, Wexor::F32, Wexor::F32) override { updates++; }

   RecordingLog &log() { return *mLog; }
   int updates = 0;  ///< per-tick updates seen (not logged: every tick has one)

private:
   RecordingLog mOwnLog;
   RecordingLog *mLog;
};

}  // namespace TestSupport
