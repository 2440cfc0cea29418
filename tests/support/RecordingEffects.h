// An effects sink that records every effect added ("particle at P", "explosion at P", "blast SIZE
// at P", "burst at P", "teleport-in KIND at P", "debris at P", "text effect TEXT R G B at P") and
// the ticks and clears it was given.
#pragma once

#include "support/RecordingLog.h"

#include "core/EffectsSink.h"
#include "core/StringUtils.h"

#include <string>
#include <vector>

namespace TestSupport {

class RecordingEffects : public Orv::EffectsSink {
public:
   explicit RecordingEffects(RecordingLog *log = nullptr) : mLog(log ? log : &mOwnLog) {}

   void addParticle(const Orv::Point &pos, const Orv::Point &, const Orv::Color &, Wexor::F32,
                    Orv::ParticleKind) override
   {
      mLog->record("particle at " + pos.toString());
   }
   void addExplosion(const Orv::Point &pos, Wexor::F32, const std::vector<Orv::Color> &) override
   {
      mLog->record("explosion at " + pos.toString());
   }
   void addBlast(const Orv::Point &pos, Wexor::F32 size) override
   {
      mLog->record("blast " + Orv::floatToString(size) + " at " + pos.toString());
   }
   void addBurst(const Orv::Point &pos, const Orv::Point &, const Orv::Color &, const Orv::Color &) override
   {
      mLog->record("burst at " + pos.toString());
   }
   void addTeleportInEffect(const Orv::Point &pos, Wexor::U32 kind) override
   {
      mLog->record("teleport-in " + std::to_string(kind) + " at " + pos.toString());
   }
   void addDebrisPiece(const std::vector<Orv::Point> &, const Orv::Color &, const Orv::Point &pos,
                       const Orv::Point &, Wexor::F32, Wexor::F32, Wexor::F32) override
   {
      mLog->record("debris at " + pos.toString());
   }
   void addTextEffect(const std::string &text, const Orv::Color &color, const Orv::Point &pos) override
   {
      mLog->record("text effect " + text + " " + color.toRGBString() + " at " + pos.toString());
   }
   void idle(Wexor::U32 timeDelta) override { agedMs += timeDelta; }
   void clear() override
   {
      clears++;
      mLog->record("effects cleared");
   }

   RecordingLog &log() { return *mLog; }
   Wexor::U32 agedMs = 0;  ///< the ticks given to idle, summed (not logged)
   int clears = 0;

private:
   RecordingLog mOwnLog;
   RecordingLog *mLog;
};

}  // namespace TestSupport
