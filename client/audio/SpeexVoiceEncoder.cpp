#include "client/audio/SpeexVoiceEncoder.h"

#include <speex/speex.h>

#include <cstring>
#include <vector>

namespace Orv {

using namespace Wexor;

SpeexVoiceEncoder::SpeexVoiceEncoder()
{
   speex_bits_init(&mBits);
   mState = speex_encoder_init(speex_lib_get_mode(SPEEX_MODEID_NB));
   int quality = Quality;
   speex_encoder_ctl(mState, SPEEX_SET_QUALITY, &quality);
}

SpeexVoiceEncoder::~SpeexVoiceEncoder()
{
   speex_encoder_destroy(mState);
   speex_bits_destroy(&mBits);
}

U32 SpeexVoiceEncoder::getFrameSampleCount()
{
   int size = 0;
   speex_encoder_ctl(mState, SPEEX_GET_FRAME_SIZE, &size);
   return U32(size);
}

U32 SpeexVoiceEncoder::encodeFrame(const S16 *samples, U8 *output)
{
   // The library's integer entry point takes a writable frame (it leaves the input alone in
   // fixed- and floating-point builds alike, but says nothing of it).
   std::vector<spx_int16_t> frame(samples, samples + getFrameSampleCount());
   speex_bits_reset(&mBits);
   speex_encode_int(mState, frame.data(), &mBits);
   memset(output, 0, EncodedFrameSize);
   mLastFrameBytes = U32(speex_bits_write(&mBits, reinterpret_cast<char *>(output), EncodedFrameSize));
   return EncodedFrameSize;
}

}  // namespace Orv
