/*
 * Runs a recording as a small state machine around sendCaptured. start opens the device and sets
 * the timer; idle then calls sendCaptured at each expiry, which adds new samples to
 * mCaptureBuffer, levels them and has the encoder take the whole frames. What is short of a frame
 * waits in the buffer for the next cycle. mStopCountdown orders the ending: sendCaptured itself
 * calls stop, which runs sendCaptured once more before closing the device.
 */
#include "client/audio/VoiceCapture.h"

#include "client/audio/AudioSystem.h"
#include "client/audio/SpeexVoiceEncoder.h"
#include "client/gfx/DrawPrimitives.h"
#include "core/GameSettings.h"
#include "gametypes/GameType.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/GameConnection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Orv {

using namespace Wexor;

VoiceCapture::VoiceCapture(ClientGame *game, AudioSystem *audio)
   : mGame(game), mAudio(audio), mEncoder(new SpeexVoiceEncoder)
{
}

VoiceCapture::~VoiceCapture()
{
   if(mRecording && mAudio)
      mAudio->stopVoiceCapture();
}

bool VoiceCapture::isVoiceAllowed() const
{
   GameConnection *connection = mGame ? mGame->getConnectionToServer() : nullptr;
   return connection && connection->isVoiceChatEnabled();
}

void VoiceCapture::start()
{
   if(!isVoiceAllowed()) {
      if(mGame)
         mGame->displayMessage(Color(1, 0, 0), std::string("!!! Voice chat not allowed on this server"));
      return;
   }
   // A new press during the countdown cancels the pending stop, and the recording under way goes
   // on without reopening the device.
   mStopCountdown = 0;
   if(mRecording)
      return;
   if(!mAudio || !mAudio->startVoiceCapture())
      return;

   mCaptureBuffer = new ByteBuffer(0);
   mRecording = true;
   mPeak = 0;
   mCycleTimer.reset(FirstCyclePeriod);
   // What the device gathered before the key went down is not part of the message.
   mAudio->captureVoiceSamples(*mCaptureBuffer);
   mCaptureBuffer->resize(0);
}

void VoiceCapture::onKeyReleased()
{
   if(mRecording && mStopCountdown == 0)
      mStopCountdown = 2;
}

void VoiceCapture::idle(U32 timeDelta)
{
   if(mRecording && mCycleTimer.update(timeDelta)) {
      sendCaptured();
      // The cycle may just have ended the recording, so the timer is set again only if one still
      // runs.
      if(mRecording)
         mCycleTimer.reset(CyclePeriod);
   }
}

void VoiceCapture::sendCaptured()
{
   if(!mRecording)
      return;
   // Losing the connection or the permission ends the message as a release does.
   if(!isVoiceAllowed() && mStopCountdown == 0)
      mStopCountdown = 2;
   if(mStopCountdown != 0) {
      // After a release the count is 2: the first cycle makes it 1 and still sends, and the next
      // finds 1 and calls stop. The count is 0 by then, so the cycle that stop runs gets past this
      // block.
      const U32 was = mStopCountdown--;
      if(was == 1) {
         stop();
         return;
      }
   }

   // The bytes before this point are the part of a frame left by encodeBuffer, already levelled.
   // Only what follows is measured and amplified, or those samples would get the gain twice.
   const U32 before = mCaptureBuffer->getBufferSize() & ~1u;
   mCaptureBuffer->resize(before);
   mAudio->captureVoiceSamples(*mCaptureBuffer);
   const U32 count = (mCaptureBuffer->getBufferSize() - before) / 2;
   if(count == 0)
      return;

   std::vector<S16> samples(count);
   memcpy(samples.data(), mCaptureBuffer->getBuffer() + before, size_t(count) * 2);
   S32 peak = 0;
   for(S16 sample : samples)
      peak = std::max(peak, std::abs(S32(sample)));
   mPeak = peak;

   // Automatic gain: the reference falls by 5% a cycle and never below the peak plus a floor,
   // so a loud block is never clipped and a quiet one is lifted towards full scale.
   mLevelReference = S32(F32(mLevelReference) * 0.95f);
   // The floor keeps the gain below 16. When this line sets the reference, a peak of 8000 gives
   // 10048, a gain of about 3.26 and a levelled peak of 26088; a peak of 100 gives 2148 and a gain
   // of about 15.25.
   if(mLevelReference < peak + LevelFloor)
      mLevelReference = peak + LevelFloor;
   if(mLevelReference > LevelFloor) {
      const F32 gain = 32767.0f / F32(mLevelReference);
      for(S16 &sample : samples)
         sample = S16(std::clamp(S32(gain * F32(sample)), -32767, 32767));
      mPeak = S32(gain * F32(peak));
      memcpy(mCaptureBuffer->getBuffer() + before, samples.data(), size_t(count) * 2);
   }

   RefPtr<ByteBuffer> block = mEncoder->encodeBuffer(*mCaptureBuffer);
   GameType *gameType = mGame ? getGameType(mGame) : nullptr;
   // With 33-byte frames, 31 of them make 1023 bytes and go out, while 32 make 1056 and are
   // dropped; encodeBuffer has already taken their samples from the buffer.
   if(block && gameType && block->getBufferSize() < MaxBlockBytes) {
      const bool echo = mGame->getSettings() && mGame->getSettings()->getIniSettings()->voiceEcho;
      gameType->c2sVoiceChat(echo, block);
   }
}

void VoiceCapture::stop()
{
   if(!mRecording || mStopping)
      return;
   // sendCaptured calls stop again when it finds the countdown at 1; this flag makes that inner
   // call return at once and so ends the recursion.
   mStopping = true;
   sendCaptured();
   mStopping = false;
   mRecording = false;
   mAudio->stopVoiceCapture();
   mCaptureBuffer = nullptr;
}

std::vector<VoiceCapture::MeterLine> VoiceCapture::getLevelMeterLines(S32 peak)
{
   std::vector<MeterLine> lines;
   lines.push_back({10, 130, 145, Color(1, 1, 1)});
   lines.push_back({110, 130, 145, Color(1, 1, 1)});
   const F32 level = F32(peak) / 32767.0f * 50.0f;
   // The comparison is strict, so full scale gives level 50 and 49 bars, the last at x 108, just
   // inside the tick at 110. A peak of 0 gives no bars.
   for(S32 i = 1; F32(i) < level; i++) {
      const Color color = i < 25 ? Color(0.04f * F32(i), 1, 0) : Color(1, 1 - 0.04f * F32(i - 25), 0);
      lines.push_back({F32(10 + 2 * i), 130, 145, color});
   }
   return lines;
}

std::vector<VoiceCapture::MeterLine> VoiceCapture::getLevelMeterLines() const
{
   return mRecording ? getLevelMeterLines(mPeak) : std::vector<MeterLine>();
}

namespace {

void drawMeterLines(const std::vector<VoiceCapture::MeterLine> &lines)
{
   for(const VoiceCapture::MeterLine &line : lines) {
      setColor(line.color);
      drawVerticalLine(S32(line.x), S32(line.top), S32(line.bottom));
   }
}

}  // namespace

void VoiceCapture::renderLevelMeter() const
{
   drawMeterLines(getLevelMeterLines());
}

void VoiceCapture::renderLevelMeter(S32 peak)
{
   drawMeterLines(getLevelMeterLines(peak));
}

}  // namespace Orv
