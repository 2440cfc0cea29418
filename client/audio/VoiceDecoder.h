// Voice decompression: the compressed blocks VoiceEncoder makes back into 16-bit mono samples at
// 8000 Hz.
#pragma once

#include "net/ByteBuffer.h"
#include "net/Object.h"
#include "net/Types.h"

namespace Orv {

class VoiceDecoder : public Wexor::Object {
public:
   ~VoiceDecoder() override = default;

   /// Samples in one frame.
   virtual Wexor::U32 getFrameSampleCount() = 0;
   /// Bytes one compressed frame takes in a block.
   virtual Wexor::U32 getEncodedFrameSize() = 0;
   /// Decodes one frame from the data (of which available bytes remain in the block) into
   /// getFrameSampleCount samples; returns the bytes the block advances by.
   virtual Wexor::U32 decodeFrame(Wexor::S16 *output, const Wexor::U8 *data, Wexor::U32 available) = 0;

   /// The samples (two bytes each) of every frame in the block. A block that ends inside a frame
   /// still gives that frame's samples.
   Wexor::RefPtr<Wexor::ByteBuffer> decodeBuffer(const Wexor::ByteBuffer &block);
};

}  // namespace Orv
