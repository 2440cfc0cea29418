// The voice of the other players: each player's blocks are decoded by a decoder of that player's
// own (the codec keeps state from frame to frame) and queued on that player's voice effect.
#pragma once

#include "client/audio/VoiceDecoder.h"
#include "net/ByteBuffer.h"
#include "net/Object.h"

#include <vector>

namespace Orv {

class AudioSystem;
class ClientRecord;

class VoicePlayback {
public:
   explicit VoicePlayback(AudioSystem *audio) : mAudio(audio) {}

   /// Plays a block of the player's voice (nothing for a record without a voice effect).
   void playVoice(ClientRecord *player, const Wexor::ByteBuffer &block);
   /// Decoders kept (players that left are forgotten at the next block).
   size_t getDecoderCount() const { return mDecoders.size(); }

private:
   struct PlayerDecoder {
      Wexor::SafePtr<ClientRecord> player;
      Wexor::RefPtr<VoiceDecoder> decoder;
   };

   VoiceDecoder *findDecoder(ClientRecord *player);

   AudioSystem *mAudio;
   std::vector<PlayerDecoder> mDecoders;
};

}  // namespace Orv
