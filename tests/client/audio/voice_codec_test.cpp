// The voice codec: whole frames in fixed 33-byte slots, the samples left over kept for the next
// block, blocks back to samples (a cut last frame still decodes), and speech-like sound surviving
// the round trip through the real Speex library.
#include "client/audio/SpeexVoiceDecoder.h"
#include "client/audio/SpeexVoiceEncoder.h"

#include <gtest/gtest.h>
#include <speex/speex.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

RefPtr<ByteBuffer> samplesBuffer(const std::vector<S16> &samples)
{
   RefPtr<ByteBuffer> buffer = new ByteBuffer(U32(samples.size() * 2));
   if(!samples.empty())
      memcpy(buffer->getBuffer(), samples.data(), samples.size() * 2);
   return buffer;
}

std::vector<S16> samplesOf(const ByteBuffer &buffer)
{
   std::vector<S16> samples(buffer.getBufferSize() / 2);
   if(!samples.empty())
      memcpy(samples.data(), buffer.getBuffer(), samples.size() * 2);
   return samples;
}

std::vector<S16> ramp(size_t count)
{
   std::vector<S16> samples(count);
   for(size_t i = 0; i < count; i++)
      samples[i] = S16(i * 37);
   return samples;
}

// A tone made by sox, as the microphone would deliver it: 16-bit signed mono at 8000 Hz.
std::vector<S16> soxTone(const char *effect)
{
   const std::string command =
      std::string("sox -q -n -r 8000 -b 16 -c 1 -e signed-integer -t raw - synth 1 ") + effect + " 2>/dev/null";
   std::vector<S16> samples;
   FILE *pipe = popen(command.c_str(), "r");
   if(!pipe)
      return samples;
   S16 sample;
   while(fread(&sample, 2, 1, pipe) == 1)
      samples.push_back(sample);
   pclose(pipe);
   return samples;
}

// Signal-to-noise ratio in dB of the decoded sound against the original, at the codec's delay
// (the lag that fits best), over the second half (after the codec has settled).
double bestLagSnr(const std::vector<S16> &original, const std::vector<S16> &decoded, size_t *lagOut)
{
   double best = -1e9;
   const size_t from = original.size() / 2;
   for(size_t lag = 0; lag < 400; lag++) {
      double signal = 0, noise = 0;
      for(size_t i = from; i + lag < decoded.size() && i < original.size(); i++) {
         const double s = original[i], d = decoded[i + lag];
         signal += s * s;
         noise += (s - d) * (s - d);
      }
      const double snr = 10 * std::log10(signal / std::max(noise, 1.0));
      if(snr > best) {
         best = snr;
         *lagOut = lag;
      }
   }
   return best;
}

}  // namespace

TEST(VoiceCodec, NarrowbandFramesOf160SamplesIn33ByteSlots)
{
   RefPtr<SpeexVoiceEncoder> encoder = new SpeexVoiceEncoder;
   RefPtr<SpeexVoiceDecoder> decoder = new SpeexVoiceDecoder;
   EXPECT_EQ(encoder->getFrameSampleCount(), 160u);
   EXPECT_EQ(decoder->getFrameSampleCount(), 160u);
   EXPECT_EQ(encoder->getEncodedFrameSize(), 33u);
   EXPECT_EQ(decoder->getEncodedFrameSize(), 33u);
}

TEST(VoiceCodec, EncodesWholeFramesAndKeepsTheRest)
{
   struct Case {
      size_t samples;
      U32 blockBytes;  // 0: no block
      size_t left;
   };
   const Case cases[] = {{500, 99, 20}, {159, 0, 159}, {0, 0, 0}, {160, 33, 0}, {161, 33, 1}, {4800, 990, 0}};
   for(const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << c.samples << " samples");
      RefPtr<SpeexVoiceEncoder> encoder = new SpeexVoiceEncoder;
      const std::vector<S16> input = ramp(c.samples);
      RefPtr<ByteBuffer> buffer = samplesBuffer(input);
      RefPtr<ByteBuffer> block = encoder->encodeBuffer(*buffer);
      if(c.blockBytes == 0)
         EXPECT_TRUE(block.isNull());
      else {
         ASSERT_TRUE(block.isValid());
         EXPECT_EQ(block->getBufferSize(), c.blockBytes);
      }
      // The samples that did not fill a frame are the input's last ones, now at the front.
      const std::vector<S16> left = samplesOf(*buffer);
      ASSERT_EQ(left.size(), c.left);
      EXPECT_TRUE(std::equal(left.begin(), left.end(), input.end() - long(c.left)));
   }
}

TEST(VoiceCodec, DecodesEveryFrameOfABlockCutOnesIncluded)
{
   struct Case {
      U32 blockBytes;
      size_t samples;
   };
   const Case cases[] = {{99, 480}, {100, 640}, {0, 0}, {1, 160}, {33, 160}, {32, 160}, {990, 4800}};
   for(const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << c.blockBytes << " bytes");
      RefPtr<SpeexVoiceEncoder> encoder = new SpeexVoiceEncoder;
      RefPtr<SpeexVoiceDecoder> decoder = new SpeexVoiceDecoder;
      // Real frames (of a tone), cut to the size.
      RefPtr<ByteBuffer> input = samplesBuffer(soxTone("sine 400"));
      RefPtr<ByteBuffer> encoded = encoder->encodeBuffer(*input);
      ASSERT_TRUE(encoded.isValid());
      ASSERT_GE(encoded->getBufferSize(), c.blockBytes);
      ByteBuffer block(c.blockBytes);
      if(c.blockBytes)
         memcpy(block.getBuffer(), encoded->getBuffer(), c.blockBytes);
      EXPECT_EQ(decoder->decodeBuffer(block)->getBufferSize() / 2, c.samples);
   }
}

TEST(VoiceCodec, EveryFrameFitsItsSlot)
{
   // Loud noise is what makes the encoder's frames largest.
   for(const char *sound : {"sine 400", "whitenoise", "pinknoise vol 0.3", "square 1000"}) {
      SCOPED_TRACE(sound);
      RefPtr<SpeexVoiceEncoder> encoder = new SpeexVoiceEncoder;
      const std::vector<S16> input = soxTone(sound);
      ASSERT_EQ(input.size(), 8000u);
      for(size_t at = 0; at + 160 <= input.size(); at += 160) {
         U8 slot[40];
         memset(slot, 0xAA, sizeof(slot));
         EXPECT_EQ(encoder->encodeFrame(input.data() + at, slot), 33u);
         EXPECT_GT(encoder->getLastFrameBytes(), 0u);
         EXPECT_LE(encoder->getLastFrameBytes(), 33u);
         // Padded with zeros to the slot, nothing written past it.
         for(U32 i = encoder->getLastFrameBytes(); i < 33; i++)
            EXPECT_EQ(slot[i], 0);
         for(size_t i = 33; i < sizeof(slot); i++)
            EXPECT_EQ(slot[i], 0xAA);
      }
   }
}

TEST(VoiceCodec, TheLibrarysDefaultQualityWouldOverflowTheSlot)
{
   // Why the encoder sets its own quality: at the default a narrowband frame takes 38 bytes.
   void *state = speex_encoder_init(speex_lib_get_mode(SPEEX_MODEID_NB));
   SpeexBits bits;
   speex_bits_init(&bits);
   std::vector<S16> frame = soxTone("whitenoise");
   frame.resize(160);
   speex_encode_int(state, frame.data(), &bits);
   EXPECT_GT(speex_bits_nbytes(&bits), 33);
   speex_bits_destroy(&bits);
   speex_encoder_destroy(state);
}

TEST(VoiceCodec, AToneSurvivesTheRoundTrip)
{
   const std::vector<S16> tone = soxTone("sine 400 vol 0.5");
   ASSERT_EQ(tone.size(), 8000u);
   RefPtr<SpeexVoiceEncoder> encoder = new SpeexVoiceEncoder;
   RefPtr<SpeexVoiceDecoder> decoder = new SpeexVoiceDecoder;

   // As the recorder sends it: blocks of 100 ms, the remainder carried into the next block.
   std::vector<S16> decoded;
   RefPtr<ByteBuffer> pending = new ByteBuffer(0);
   for(size_t at = 0; at < tone.size(); at += 800) {
      const std::vector<S16> part(tone.begin() + long(at), tone.begin() + long(std::min(at + 800, tone.size())));
      pending->append(reinterpret_cast<const U8 *>(part.data()), U32(part.size() * 2));
      if(RefPtr<ByteBuffer> block = encoder->encodeBuffer(*pending)) {
         EXPECT_EQ(block->getBufferSize() % 33, 0u);
         const std::vector<S16> out = samplesOf(*decoder->decodeBuffer(*block));
         decoded.insert(decoded.end(), out.begin(), out.end());
      }
   }
   ASSERT_EQ(decoded.size(), 8000u);
   size_t lag = 0;
   const double snr = bestLagSnr(tone, decoded, &lag);
   RecordProperty("snr_db", std::to_string(snr));
   // Speex narrowband at quality 6 keeps a steady tone's waveform to about 15 dB.
   EXPECT_GT(snr, 10.0) << "at lag " << lag;
   printf("400 Hz tone through the codec: SNR %.1f dB at a lag of %zu samples\n", snr, lag);
}
