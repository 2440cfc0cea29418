// Voice compression: whole frames of 16-bit mono samples at 8000 Hz in, fixed-size compressed
// frames out. A compressed block (what the voice remote call carries) is nothing but frames of
// getEncodedFrameSize bytes one after another, with no header: its frame count is its size
// divided by the frame size.
#pragma once

#include "net/ByteBuffer.h"
#include "net/Object.h"
#include "net/Types.h"

namespace Orv {

class VoiceEncoder : public Wexor::Object {
public:
   ~VoiceEncoder() override = default;

   /// Samples in one frame.
   virtual Wexor::U32 getFrameSampleCount() = 0;
   /// Bytes one compressed frame takes in a block.
   virtual Wexor::U32 getEncodedFrameSize() = 0;
   /// Compresses one frame of samples into at most getEncodedFrameSize bytes of output; returns
   /// the bytes the block advances by.
   virtual Wexor::U32 encodeFrame(const Wexor::S16 *samples, Wexor::U8 *output) = 0;

   /// Compresses every whole frame of the samples (16-bit, two bytes each) into one block and
   /// moves the samples left over to the front of the buffer, which shrinks to them. Without a
   /// whole frame there is no block and the samples stay as they are.
   Wexor::RefPtr<Wexor::ByteBuffer> encodeBuffer(Wexor::ByteBuffer &samples);
};

}  // namespace Orv
