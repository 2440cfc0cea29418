// Voice recording while the player holds the voice-chat key: the microphone is read every 100 ms
// (the first time after 250 ms), levelled by an automatic gain, compressed and sent to the server,
// which passes it to the player's team. Releasing the key lets one more cycle send, and the one
// after stops the recording. A level meter shows the levelled input while recording.
//
// The in-game screen owns one: start on the key press, onKeyReleased on the release, idle every
// tick and the meter in its render.
#pragma once

#include "client/audio/VoiceEncoder.h"
#include "core/BasicTypes.h"
#include "core/Color.h"
#include "core/Timer.h"
#include "net/ByteBuffer.h"
#include "net/Object.h"

#include <vector>

namespace Orv {

class AudioSystem;
class ClientGame;

class VoiceCapture {
public:
   enum {
      FirstCyclePeriod = 250,  ///< ms before the first block is sent
      CyclePeriod = 100,
      MaxBlockBytes = 1024,  ///< a block this large or larger is not sent
      LevelFloor = 2048,     ///< quieter input than this is not amplified
   };

   /// One vertical line of the level meter, in canvas pixels.
   struct MeterLine {
      F32 x;
      F32 top;
      F32 bottom;
      Color color;
   };

   VoiceCapture(ClientGame *game, AudioSystem *audio);
   ~VoiceCapture();
   VoiceCapture(const VoiceCapture &) = delete;
   VoiceCapture &operator=(const VoiceCapture &) = delete;

   /// The key press: refused in red without a connection or without the server's permission;
   /// otherwise the capture device opens (nothing more when it cannot) and what it had gathered
   /// is thrown away.
   void start();
   /// The key release: the stop is scheduled (one more cycle sends first).
   void onKeyReleased();
   /// Runs the cycle each time its timer expires while recording.
   void idle(U32 timeDelta);
   /// One cycle: read, level, compress, send.
   void sendCaptured();
   /// Sends what is left in one last cycle, then closes the capture device.
   void stop();

   bool isRecording() const { return mRecording; }
   U32 getStopCountdown() const { return mStopCountdown; }
   /// The loudest sample of the last block after levelling.
   S32 getPeak() const { return mPeak; }
   S32 getLevelReference() const { return mLevelReference; }
   U32 getTimeToNextCycle() const { return mCycleTimer.getCurrent(); }

   /// The meter for a levelled peak: two white ticks at x 10 and 110, then a bar every two pixels
   /// from green through yellow towards red, one per fiftieth of full scale.
   static std::vector<MeterLine> getLevelMeterLines(S32 peak);
   /// The meter's lines while recording, none otherwise.
   std::vector<MeterLine> getLevelMeterLines() const;
   /// Draws the meter through the drawing layer (canvas units) while recording.
   void renderLevelMeter() const;
   /// Draws the meter of a levelled peak.
   static void renderLevelMeter(S32 peak);

private:
   bool isVoiceAllowed() const;

   ClientGame *mGame;
   AudioSystem *mAudio;
   Timer mCycleTimer;
   Wexor::RefPtr<VoiceEncoder> mEncoder;
   bool mRecording = false;
   bool mStopping = false;
   U32 mStopCountdown = 0;
   S32 mPeak = 0;
   S32 mLevelReference = 0;
   Wexor::RefPtr<Wexor::ByteBuffer> mCaptureBuffer;
};

}  // namespace Orv
