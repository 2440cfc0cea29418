/*
 * Decodes a block frame by frame into one buffer, leaving the codec itself and the frame sizes to
 * the subclass.
 */
#include "client/audio/VoiceDecoder.h"

#include <cstring>
#include <vector>

namespace Orv {

using namespace Wexor;

RefPtr<ByteBuffer> VoiceDecoder::decodeBuffer(const ByteBuffer &block)
{
   const U32 size = block.getBufferSize();
   const U32 frameSamples = getFrameSampleCount();
   const U32 frameBytes = getEncodedFrameSize();
   RefPtr<ByteBuffer> output = new ByteBuffer(0);
   if(frameSamples == 0 || frameBytes == 0)
      return output;

   // The extra frame covers a cut one at the end: 70 bytes in 33-byte frames give 2 + 1 = 3, for
   // the frames at 0, 33 and 66. The doubling below is reached only when decodeFrame advances by
   // less than a full slot.
   U32 allocatedFrames = size / frameBytes + 1;
   output->resize(allocatedFrames * frameSamples * 2);
   std::vector<S16> frame(frameSamples);
   U32 consumed = 0;
   U32 frames = 0;
   while(consumed < size) {
      const U32 used = decodeFrame(frame.data(), block.getBuffer() + consumed, size - consumed);
      if(frames == allocatedFrames) {
         allocatedFrames *= 2;
         output->resize(allocatedFrames * frameSamples * 2);
      }
      memcpy(output->getBuffer() + size_t(frames) * frameSamples * 2, frame.data(), size_t(frameSamples) * 2);
      frames++;
      // A frame that claims no bytes would never let the block end.
      consumed += used == 0 ? frameBytes : used;
   }
   output->resize(frames * frameSamples * 2);
   return output;
}

}  // namespace Orv
