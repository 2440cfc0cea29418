/*
 * Cuts the caller's buffer into whole frames, has the subclass's encodeFrame compress each into
 * one block, and leaves the caller holding only the remainder for its next call.
 */
#include "client/audio/VoiceEncoder.h"

#include <cstring>
#include <vector>

namespace Orv {

using namespace Wexor;

RefPtr<ByteBuffer> VoiceEncoder::encodeBuffer(ByteBuffer &samples)
{
   const U32 sampleCount = samples.getBufferSize() / 2;
   const U32 frameSamples = getFrameSampleCount();
   const U32 frames = frameSamples == 0 ? 0 : sampleCount / frameSamples;
   if(frames == 0)
      return nullptr;

   const U32 frameBytes = getEncodedFrameSize();
   RefPtr<ByteBuffer> block = new ByteBuffer(frames * frameBytes);
   std::vector<S16> frame(frameSamples);
   U32 written = 0;
   for(U32 i = 0; i < frames; i++) {
      // The caller's buffer holds bytes: copied out so that no sample is read unaligned.
      memcpy(frame.data(), samples.getBuffer() + size_t(i) * frameSamples * 2, size_t(frameSamples) * 2);
      written += encodeFrame(frame.data(), block->getBuffer() + written);
   }
   block->resize(written);

   // With 160-sample frames, 2000 samples make 12 frames: 3840 bytes are used and 160 stay.
   // memmove is needed because the remainder can overlap its new place.
   const U32 used = frames * frameSamples * 2;
   const U32 left = samples.getBufferSize() - used;
   memmove(samples.getBuffer(), samples.getBuffer() + used, left);
   samples.resize(left);
   return block;
}

}  // namespace Orv
