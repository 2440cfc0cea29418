#include "client/audio/SpeexVoiceDecoder.h"

#include <speex/speex.h>

#include <algorithm>
#include <cstring>

namespace Orv {

using namespace Wexor;

SpeexVoiceDecoder::SpeexVoiceDecoder()
{
   speex_bits_init(&mBits);
   mState = speex_decoder_init(speex_lib_get_mode(SPEEX_MODEID_NB));
}

SpeexVoiceDecoder::~SpeexVoiceDecoder()
{
   speex_decoder_destroy(mState);
   speex_bits_destroy(&mBits);
}

U32 SpeexVoiceDecoder::getFrameSampleCount()
{
   int size = 0;
   speex_decoder_ctl(mState, SPEEX_GET_FRAME_SIZE, &size);
   return U32(size);
}

U32 SpeexVoiceDecoder::decodeFrame(S16 *output, const U8 *data, U32 available)
{
   const U32 bytes = std::min<U32>(available, EncodedFrameSize);
   // The library reads from a char pointer it does not write through.
   speex_bits_read_from(&mBits, reinterpret_cast<char *>(const_cast<U8 *>(data)), int(bytes));
   // A damaged or cut frame would leave whatever the codec had half-built in the output.
   if(speex_decode_int(mState, &mBits, output) != 0)
      memset(output, 0, size_t(getFrameSampleCount()) * sizeof(S16));
   return EncodedFrameSize;
}

}  // namespace Orv
