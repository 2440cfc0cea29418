// The voice decoder on Speex's narrowband mode: 33-byte slots back into 160-sample frames.
#pragma once

#include "client/audio/VoiceDecoder.h"

#include <speex/speex_bits.h>

namespace Orv {

class SpeexVoiceDecoder : public VoiceDecoder {
public:
   enum { EncodedFrameSize = 33 };

   SpeexVoiceDecoder();
   ~SpeexVoiceDecoder() override;
   SpeexVoiceDecoder(const SpeexVoiceDecoder &) = delete;
   SpeexVoiceDecoder &operator=(const SpeexVoiceDecoder &) = delete;

   Wexor::U32 getFrameSampleCount() override;
   Wexor::U32 getEncodedFrameSize() override { return EncodedFrameSize; }
   /// Decodes the frame at data (reading at most the slot, and never past available bytes); a
   /// frame the codec cannot read gives silence. Returns the slot size.
   Wexor::U32 decodeFrame(Wexor::S16 *output, const Wexor::U8 *data, Wexor::U32 available) override;

private:
   SpeexBits mBits;
   void *mState = nullptr;
};

}  // namespace Orv
