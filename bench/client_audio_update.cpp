// The sound system's frame: ranking a full play list of 100 effects (loops that wait their turn,
// at every distance) onto the 16 sources, while voice from four players keeps all 32 pooled
// buffers queued. On OpenAL Soft's null device. Aim: under 0.1 ms a frame.
#include "client/audio/AudioSystem.h"
#include "core/IniSettings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

const SoundProfile gLoops[] = {SoundProfile::ShipTurbo, SoundProfile::ShipShield, SoundProfile::ShipSensor,
                               SoundProfile::ShipRepair, SoundProfile::ShipCloak};

void BM_AudioUpdate(benchmark::State &state)
{
   setenv("ALSOFT_DRIVERS", "null", 1);
   AudioSystem audio;
   audio.init(SFX_SET_MODERN, std::string(PLAXOR_SOURCE_DIR) + "/data/sfx", "", 1);
   if(!audio.isInitialized()) {
      state.SkipWithError("no sound device");
      return;
   }
   std::vector<RefPtr<SoundEffect>> effects;
   for(int i = 0; i < 96; i++) {
      const F32 angle = F32(i) * 0.7f, distance = 40.0f + 9.0f * F32(i);
      effects.push_back(
         audio.playEffect(gLoops[i % 5], 1, Point(distance * cosf(angle), distance * sinf(angle)), Point()));
   }
   std::vector<RefPtr<SoundEffect>> voices;
   for(int i = 0; i < 4; i++)
      voices.push_back(new SoundEffect(SoundProfile::Voice));
   // 100 ms of voice a block: what one voice packet carries.
   RefPtr<ByteBuffer> block = new ByteBuffer(1600);
   for(U32 i = 0; i < 800; i++) {
      const S16 s = S16(6000 * sinf(F32(i) * 0.31f));
      memcpy(block->getBuffer() + 2 * i, &s, 2);
   }
   for(const RefPtr<SoundEffect> &voice : voices)
      audio.queueVoiceSamples(block, voice);
   audio.update(1, 1, 1);
   size_t next = 0;
   // Fill the pool: every buffer queued on a voice source.
   while(audio.getFreeVoiceBufferCount() > 0)
      audio.queueVoiceSamples(block, voices[next++ % voices.size()]);

   size_t listed = 0;
   for(auto _ : state) {
      audio.update(1, 1, 1);
      // The voice that has played is topped up again, as arriving packets do.
      while(audio.getFreeVoiceBufferCount() > 0) {
         SoundEffect *voice = voices[next++ % voices.size()];
         if(voice->getSourceIndex() < 0 && !audio.isListed(voice))
            audio.queueEffect(voice);
         audio.queueVoiceSamples(block, voice);
         if(voice->getSourceIndex() < 0)
            break;
      }
      listed += audio.getPlayList().size();
   }
   state.counters["listed"] = benchmark::Counter(F64(listed) / F64(state.iterations()));
   state.counters["voice_buffers_in_use"] = AudioSystem::VoiceBufferCount - audio.getFreeVoiceBufferCount();
}
BENCHMARK(BM_AudioUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
