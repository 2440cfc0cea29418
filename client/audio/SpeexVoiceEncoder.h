// The voice encoder on Speex's narrowband mode: 160-sample frames (20 ms at 8000 Hz), each
// written into a 33-byte slot of the block.
#pragma once

#include "client/audio/VoiceEncoder.h"

#include <speex/speex_bits.h>

namespace Orv {

class SpeexVoiceEncoder : public VoiceEncoder {
public:
   enum {
      EncodedFrameSize = 33,
      /// The highest quality whose narrowband frame fits the slot (28 bytes; the library's
      /// default quality makes 38-byte frames, which a 33-byte slot would cut).
      Quality = 6,
   };

   SpeexVoiceEncoder();
   ~SpeexVoiceEncoder() override;
   SpeexVoiceEncoder(const SpeexVoiceEncoder &) = delete;
   SpeexVoiceEncoder &operator=(const SpeexVoiceEncoder &) = delete;

   Wexor::U32 getFrameSampleCount() override;
   Wexor::U32 getEncodedFrameSize() override { return EncodedFrameSize; }
   /// Writes the frame and zeros up to the slot's end; returns the slot size.
   Wexor::U32 encodeFrame(const Wexor::S16 *samples, Wexor::U8 *output) override;

   /// The bytes the last encodeFrame produced before padding.
   Wexor::U32 getLastFrameBytes() const { return mLastFrameBytes; }

private:
   SpeexBits mBits;
   void *mState = nullptr;
   Wexor::U32 mLastFrameBytes = 0;
};

}  // namespace Orv
