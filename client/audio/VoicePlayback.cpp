/*
 * Keeps one decoder per player, made at that player's first playable block, and queues the decoded
 * samples on the audio system; a record without a voice effect is turned away before a decoder is
 * made.
 */
#include "client/audio/VoicePlayback.h"

#include "client/audio/AudioSystem.h"
#include "client/audio/SpeexVoiceDecoder.h"
#include "multiplayer/ClientInfo.h"

namespace Orv {

using namespace Wexor;

VoiceDecoder *VoicePlayback::findDecoder(ClientRecord *player)
{
   VoiceDecoder *found = nullptr;
   // The walk goes on after a match so that entries whose player is gone are dropped too. The last
   // entry moves into a dropped one's place, so i stays put to check it next.
   for(size_t i = 0; i < mDecoders.size();) {
      ClientRecord *owner = mDecoders[i].player.getPointer();
      if(!owner) {
         mDecoders[i] = std::move(mDecoders.back());
         mDecoders.pop_back();
         continue;
      }
      if(owner == player)
         found = mDecoders[i].decoder;
      i++;
   }
   if(!found) {
      mDecoders.push_back(PlayerDecoder());
      mDecoders.back().player = player;
      mDecoders.back().decoder = new SpeexVoiceDecoder;
      found = mDecoders.back().decoder;
   }
   return found;
}

void VoicePlayback::playVoice(ClientRecord *player, const ByteBuffer &block)
{
   ClientInfo *info = dynamic_cast<ClientInfo *>(player);
   SoundEffect *voice = info ? info->getVoiceSfx() : nullptr;
   if(!voice || !mAudio)
      return;
   RefPtr<ByteBuffer> samples = findDecoder(player)->decodeBuffer(block);
   mAudio->queueVoiceSamples(samples, voice);
}

}  // namespace Orv
