/*
 * Plays sound effects, voice and music through OpenAL and ALURE, driven once a frame by update.
 * Effects wait on mPlayList until updateEffects ranks them and lends the best ones a source; the
 * loan is recorded twice, as the effect's source index and as the entry in mSourceHolders, and
 * both must change together. Voice samples reach the sources through buffers that circulate
 * between mFreeVoiceBuffers and the source queues. Music runs as a small state machine on two
 * separate sources, steered by the context callback and the volume. init has to succeed before
 * anything sounds, and a failed start releases what was already made.
 */
#include "client/audio/AudioSystem.h"

#include "client/audio/OpenAlCaptureSource.h"
#include "core/IniSettings.h"
#include "core/StringUtils.h"
#include "net/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alure.h>

#include <algorithm>
#include <cstring>

namespace Orv {

using namespace Wexor;

namespace {

// Sources lie at z 0, so OpenAL never measures less than 250 units to a positioned effect: one 600
// units away in the plane counts as 650 (the root of 600² + 250²). The ranking in updateEffects
// leaves this height out.
const F32 ListenerHeight = -250;
const char *const MenuMusicFile = "menu.ogg";

bool isVoice(const SoundEffect *effect)
{
   return effect->getProfile() == SoundProfile::Voice;
}

}  // namespace

// The table is set here so that getProfiles has rows to return before init, which then picks the
// set it is asked for.
AudioSystem::AudioSystem() : mProfiles(getSoundProfileTable(SFX_SET_MODERN)), mCaptureSource(new OpenAlCaptureSource) {}

AudioSystem::~AudioSystem()
{
   shutdown();
}

// ---- start and end ------------------------------------------------------------------------------

void AudioSystem::init(S32 sfxSet, const std::string &sfxDir, const std::string &musicDir, F32 musicVolume)
{
   if(mInitialized)
      shutdown();
   if(!alureInitDevice(nullptr, nullptr)) {
      logMessage(LogError, "Failed to open OpenAL device: %s", alureGetErrorString());
      return;
   }
   mMusicDir = musicDir;
   mMusicVolume = musicVolume;

   // Clears any error left from earlier calls, so that the check below speaks only of
   // alGenSources.
   alGetError();
   alGenSources(SourceCount, mSources);
   if(alGetError() != AL_NO_ERROR) {
      logMessage(LogError, "Failed to create OpenAL sources!");
      // Zero names tell releaseEverything that there are no sources to delete; it looks at the
      // first entry only.
      memset(mSources, 0, sizeof(mSources));
      releaseEverything();
      return;
   }
   alGenBuffers(SoundProfileCount, mProfileBuffers);
   if(alGetError() != AL_NO_ERROR) {
      logMessage(LogError, "Failed to create OpenAL buffers!");
      memset(mProfileBuffers, 0, sizeof(mProfileBuffers));
      releaseEverything();
      return;
   }

   alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
   if(alGetError() != AL_NO_ERROR)
      logMessage(LogError, "Failed to set proper sound gain distance model!  Sounds will be off..");

   mProfiles = getSoundProfileTable(sfxSet);
   for(S32 i = 0; i < SoundProfileCount; i++) {
      const std::string path = joinDirectory(sfxDir, mProfiles[i].fileName);
      if(!alureBufferDataFromFile(path.c_str(), mProfileBuffers[i])) {
         logMessage(LogError, "Failure (1) loading sound file '%s': Game will proceed without sound.", path.c_str());
         releaseEverything();
         return;
      }
   }

   std::vector<std::string> names;
   if(!getFilesFromFolder(musicDir, names, ""))
      logMessage(LogError, "Could not read music files from folder \"%s\".  Game will proceed without music",
                 musicDir.c_str());
   else if(names.empty())
      logMessage(LogError, "No music files found in folder \"%s\".  Game will proceed without music", musicDir.c_str());
   else {
      for(const std::string &name : names) {
         if(name == MenuMusicFile)
            mHasMenuMusic = true;
         else
            mPlaylist.push_back(name);
      }
      // The folder lists in no particular order; the tracks play in name order.
      std::sort(mPlaylist.begin(), mPlaylist.end());
      // One flag per track, under the same index as mPlaylist, so the list must not be reordered
      // after this point.
      mTrackFailed.assign(mPlaylist.size(), false);
      mHasPlaylist = !mPlaylist.empty();
      if(mHasMenuMusic || mHasPlaylist) {
         for(MusicRecord &music : mMusic) {
            alGenSources(1, &music.source);
            // Relative to the listener and left at the default position, the music keeps its
            // loudness wherever the listener goes.
            alSourcei(music.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(music.source, AL_GAIN, musicVolume);
            music.state = MusicState::Stopped;
         }
         mMusicSourcesMade = true;
      }
   }

   mVoiceBuffers.resize(VoiceBufferCount);
   alGenBuffers(VoiceBufferCount, mVoiceBuffers.data());
   // mVoiceBuffers keeps every name for the final delete, while the free list holds just those
   // that no source has queued.
   mFreeVoiceBuffers.assign(mVoiceBuffers.begin(), mVoiceBuffers.end());
   // Applies a position that was set while sound was off; setListenerPosition only stores it then.
   alListener3f(AL_POSITION, mListenerPosition.x, mListenerPosition.y, ListenerHeight);
   // Set last, because the other calls take this flag as proof that sources, buffers and table are
   // ready.
   mInitialized = true;
}

void AudioSystem::shutdown()
{
   // The capture device is separate from the playback device, so it is closed even when playback
   // never started.
   if(mCaptureSource)
      mCaptureSource->close();
   if(!mInitialized)
      return;
   releaseEverything();
}

// Also serves a start that failed halfway, when mInitialized is still false. Each group therefore
// has its own test for whether it was made, and everything is reset so that init can run again.
void AudioSystem::releaseEverything()
{
   // Callers may hold effects longer than the list does. An index left in one would make
   // queueEffect refuse it after a restart.
   for(RefPtr<SoundEffect> &effect : mPlayList)
      effect->setSourceIndex(-1);
   mPlayList.clear();
   memset(mSourceHolders, 0, sizeof(mSourceHolders));
   memset(mSourceBusy, 0, sizeof(mSourceBusy));

   if(mMusicSourcesMade) {
      // The streams must be stopped and destroyed while their sources still exist.
      stopMusic(Music::Menu);
      stopMusic(Music::Game);
      for(MusicRecord &music : mMusic) {
         alDeleteSources(1, &music.source);
         music = MusicRecord();
      }
   }
   mMusicSourcesMade = false;
   mHasMenuMusic = mHasPlaylist = mMenuMusicFailed = mGameTrackEnded = false;
   mPlaylist.clear();
   mTrackFailed.clear();
   mCurrentTrack = 0;

   // Sources first: a buffer still attached to a source cannot be deleted.
   if(mSources[0])
      alDeleteSources(SourceCount, mSources);
   if(mProfileBuffers[0])
      alDeleteBuffers(SoundProfileCount, mProfileBuffers);
   if(!mVoiceBuffers.empty())
      alDeleteBuffers(ALsizei(mVoiceBuffers.size()), mVoiceBuffers.data());
   memset(mSources, 0, sizeof(mSources));
   memset(mProfileBuffers, 0, sizeof(mProfileBuffers));
   mVoiceBuffers.clear();
   mFreeVoiceBuffers.clear();

   // Comes after all deletes, since they need the OpenAL context that this call destroys.
   alureShutdownDevice();
   mInitialized = false;
}

void AudioSystem::setListenerPosition(const Point &position, const Point &velocity)
{
   mListenerPosition = position;
   mListenerVelocity = velocity;
   if(mInitialized)
      alListener3f(AL_POSITION, position.x, position.y, ListenerHeight);
}

// ---- effects ------------------------------------------------------------------------------------

RefPtr<SoundEffect> AudioSystem::playEffect(SoundProfile profile, F32 gain)
{
   return playEffect(profile, gain, Point(), Point());
}

RefPtr<SoundEffect> AudioSystem::playEffect(SoundProfile profile, const Point &position)
{
   return playEffect(profile, 1, position, Point());
}

RefPtr<SoundEffect> AudioSystem::playEffect(SoundProfile profile, F32 gain, const Point &position,
                                            const Point &velocity)
{
   // The caller gets the effect even if queueEffect turns it down; the list holds its own
   // reference, so the result may be ignored.
   RefPtr<SoundEffect> effect = new SoundEffect(profile, gain, position, velocity);
   queueEffect(effect);
   return effect;
}

bool AudioSystem::isListed(const SoundEffect *effect) const
{
   for(const RefPtr<SoundEffect> &listed : mPlayList)
      if(listed.getPointer() == effect)
         return true;
   return false;
}

bool AudioSystem::isSourcePlaying(S32 index) const
{
   if(!mInitialized || index < 0 || index >= SourceCount)
      return false;
   ALint state = 0;
   alGetSourcei(mSources[index], AL_SOURCE_STATE, &state);
   return state == AL_PLAYING;
}

void AudioSystem::queueEffect(SoundEffect *effect)
{
   if(!mInitialized || !effect || effect->getSourceIndex() >= 0)
      return;
   // Sound numbers arrive from servers: one past the table plays nothing.
   if(U32(effect->getProfile()) >= U32(SoundProfileCount))
      return;
   if(isListed(effect) || mPlayList.size() >= MaxPlayListLength)
      return;
   mPlayList.push_back(effect);
}

void AudioSystem::stopEffect(SoundEffect *effect)
{
   if(!mInitialized || !effect)
      return;
   // The source is given up before the list entry goes: mSourceHolders holds a plain pointer,
   // which would dangle if the list had the last reference.
   if(effect->getSourceIndex() >= 0)
      giveUpSource(effect, true);
   for(auto it = mPlayList.begin(); it != mPlayList.end(); ++it)
      if(it->getPointer() == effect) {
         mPlayList.erase(it);
         break;
      }
}

void AudioSystem::updateSourcePosition(SoundEffect *effect)
{
   if(!mInitialized || !effect || effect->getSourceIndex() < 0)
      return;
   const ALuint source = mSources[effect->getSourceIndex()];
   // Both branches set the relative flag, because a source passes from effect to effect and keeps
   // its former setting. A relative source at 0, 0, 0 sits on the listener itself.
   if(mProfiles[U32(effect->getProfile())].isRelative) {
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(source, AL_POSITION, 0, 0, 0);
   }
   else {
      alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
      alSource3f(source, AL_POSITION, effect->getPosition().x, effect->getPosition().y, 0);
   }
}

void AudioSystem::queueVoiceSamples(const RefPtr<ByteBuffer> &samples, SoundEffect *effect)
{
   if(!mInitialized || !effect || !samples || samples->getBufferSize() < 2)
      return;
   if(effect->getSourceIndex() < 0) {
      // Waiting for a source: what arrived before it got one plays first.
      const RefPtr<ByteBuffer> &waiting = effect->getVoiceSamples();
      if(waiting && waiting->getBufferSize() > 0) {
         // Joins into a new buffer, because the waiting one may be the very buffer a caller passed
         // in earlier, and appending would change it under that caller.
         RefPtr<ByteBuffer> joined = new ByteBuffer(waiting->getBufferSize());
         memcpy(joined->getBuffer(), waiting->getBuffer(), waiting->getBufferSize());
         joined->append(samples->getBuffer(), samples->getBufferSize());
         effect->setVoiceSamples(joined);
      }
      else
         effect->setVoiceSamples(samples);
      // Does nothing when the effect is already listed, so each further packet may safely come
      // through here.
      queueEffect(effect);
      return;
   }
   const ALuint source = mSources[effect->getSourceIndex()];
   if(queueVoiceBuffer(source, *samples)) {
      ALint state = 0;
      alGetSourcei(source, AL_SOURCE_STATE, &state);
      // A source that ran out of samples has stopped and does not go on by itself when a buffer is
      // queued.
      if(state != AL_PLAYING)
         alSourcePlay(source);
   }
}

bool AudioSystem::queueVoiceBuffer(U32 source, const ByteBuffer &samples)
{
   // Buffers this source has played go back to the pool first; a stopped source that is
   // started again would otherwise play them a second time.
   reclaimVoiceBuffers(source);
   if(mFreeVoiceBuffers.empty())
      return false;
   const ALuint buffer = mFreeVoiceBuffers.front();
   mFreeVoiceBuffers.pop_front();
   // Clearing the lowest bit drops an odd last byte, as the format needs whole 16-bit samples: 321
   // bytes become 320, which is 160 samples or 20 ms at 8000 Hz.
   alBufferData(buffer, AL_FORMAT_MONO16, samples.getBuffer(), ALsizei(samples.getBufferSize() & ~1u), VoiceFrequency);
   alSourceQueueBuffers(source, 1, &buffer);
   return true;
}

void AudioSystem::reclaimVoiceBuffers(U32 source)
{
   ALint processed = 0;
   alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
   while(processed-- > 0) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(source, 1, &buffer);
      // The name stays 0 when nothing was unqueued. A sound file's buffer must not enter the pool,
      // or the next voice packet would overwrite that sound for the rest of the run.
      if(buffer &&
         std::find(std::begin(mProfileBuffers), std::end(mProfileBuffers), buffer) == std::end(mProfileBuffers))
         mFreeVoiceBuffers.push_back(buffer);
   }
}

// The effect must have a source, as its index is used unchecked. With stopIt false the sound plays
// on without a holder, and pickFreeSource may hand the source out at any time.
void AudioSystem::giveUpSource(SoundEffect *effect, bool stopIt)
{
   const S32 index = effect->getSourceIndex();
   if(stopIt)
      alSourceStop(mSources[index]);
   if(mSourceHolders[index] == effect)
      mSourceHolders[index] = nullptr;
   effect->setSourceIndex(-1);
}

// Fills the gap with the last entry, so the order changes and a loop calling this must look at the
// same index again. Dropping the reference can destroy the effect, so its source has to be given
// up first.
void AudioSystem::removeListedAt(size_t index)
{
   mPlayList[index] = mPlayList.back();
   mPlayList.pop_back();
}

// Goes by holders, not by what is audible: a source still sounding for a dropped one-shot counts
// as free.
S32 AudioSystem::pickFreeSource() const
{
   for(S32 i = 0; i < SourceCount; i++)
      if(!mSourceHolders[i])
         return i;
   return -1;
}

// Runs every frame for effects that hold a source, so volume changes reach sounds already playing.
// A gain scale of 0.5, an effect gain of 0.8 and a volume of 0.5 give 0.2; voice takes the voice
// volume alone.
void AudioSystem::applyGain(SoundEffect *effect, F32 effectsVolume, F32 voiceVolume)
{
   const F32 gain = isVoice(effect)
      ? voiceVolume
      : mProfiles[U32(effect->getProfile())].gainScale * effect->getGain() * effectsVolume;
   alSourcef(mSources[effect->getSourceIndex()], AL_GAIN, gain);
}

// Returning early leaves the effect listed without a source, so the next updateEffects tries again
// if it still ranks high enough.
void AudioSystem::startEffect(SoundEffect *effect, F32 effectsVolume, F32 voiceVolume)
{
   const S32 index = pickFreeSource();
   if(index < 0)
      return;
   const ALuint source = mSources[index];
   const SoundProfileInfo &profile = mProfiles[U32(effect->getProfile())];
   // Whatever the source still plays (a one-shot that lost its rank) ends here.
   alSourceStop(source);
   // Must follow the stop: stopping marks all queued buffers as processed, and only processed ones
   // can be unqueued.
   reclaimVoiceBuffers(source);

   if(isVoice(effect)) {
      const RefPtr<ByteBuffer> samples = effect->getVoiceSamples();
      if(!samples || samples->getBufferSize() < 2)
         return;
      // Detaches a sound file's buffer from the source's last use; OpenAL refuses to queue buffers
      // on a source that has a static one.
      alSourcei(source, AL_BUFFER, 0);
      if(!queueVoiceBuffer(source, *samples))
         return;
      // Cleared only once the samples are queued. Kept, they would be joined to later packets and
      // heard twice; cleared sooner, they would be lost when the pool is empty.
      effect->setVoiceSamples(nullptr);
      alSourcei(source, AL_LOOPING, AL_FALSE);
   }
   else {
      alSourcei(source, AL_BUFFER, ALint(mProfileBuffers[U32(effect->getProfile())]));
      alSourcei(source, AL_LOOPING, profile.isLooping ? AL_TRUE : AL_FALSE);
   }
   // With the linear model and a rolloff of 1, the gain is full up to the first distance and falls
   // evenly to zero at the second.
   alSourcef(source, AL_REFERENCE_DISTANCE, profile.fullGainDistance);
   alSourcef(source, AL_MAX_DISTANCE, profile.zeroGainDistance);
   alSourcef(source, AL_ROLLOFF_FACTOR, 1);
   // Holder and index are set before the next two calls, which find the source through the
   // effect's index.
   mSourceHolders[index] = effect;
   effect->setSourceIndex(index);
   updateSourcePosition(effect);
   applyGain(effect, effectsVolume, voiceVolume);
   alSourcePlay(source);
}

void AudioSystem::updateEffects(F32 effectsVolume, F32 voiceVolume)
{
   if(!mInitialized)
      return;

   for(S32 i = 0; i < SourceCount; i++) {
      reclaimVoiceBuffers(mSources[i]);
      ALint state = 0;
      alGetSourcei(mSources[i], AL_SOURCE_STATE, &state);
      // A snapshot for the whole pass. A paused source counts as busy, so its effect is not
      // mistaken for a finished one.
      mSourceBusy[i] = state != AL_STOPPED && state != AL_INITIAL;
   }

   // Finished effects leave; the rest are ranked: what plays at the listener first, then by
   // distance (full rank 1 at the listener, 0 at 500 units, below 0 farther out).
   for(size_t i = 0; i < mPlayList.size();) {
      SoundEffect *effect = mPlayList[i];
      const S32 index = effect->getSourceIndex();
      // A voice effect whose samples ran out leaves here too; its next packet finds no source
      // index and queues it again.
      if(index >= 0 && !mSourceBusy[index]) {
         giveUpSource(effect, false);
         removeListedAt(i);
         continue;
      }
      if(mProfiles[U32(effect->getProfile())].isRelative)
         effect->setPriority(1);
      else
         effect->setPriority((500 - (effect->getPosition() - mListenerPosition).len()) * 0.002f);
      i++;
   }

   // Highest first; equal ranks keep their order.
   for(size_t i = 1; i < mPlayList.size(); i++) {
      RefPtr<SoundEffect> moving = std::move(mPlayList[i]);
      size_t j = i;
      for(; j > 0 && mPlayList[j - 1]->getPriority() < moving->getPriority(); j--)
         mPlayList[j] = std::move(mPlayList[j - 1]);
      mPlayList[j] = std::move(moving);
   }

   // Past the best 16: a one-shot leaves (what it plays runs on until a better effect needs the
   // source); a loop waits for its rank to come back, silent, since a loop left playing would
   // never end.
   for(size_t i = SourceCount; i < mPlayList.size();) {
      SoundEffect *effect = mPlayList[i];
      const bool looping = mProfiles[U32(effect->getProfile())].isLooping;
      if(effect->getSourceIndex() >= 0)
         giveUpSource(effect, looping);
      if(!looping) {
         // The last entry moves into this place, so the index stays. Only entries past the best 16
         // are shuffled: with 18 listed, dropping number 16 brings number 17 there to be checked
         // next.
         removeListedAt(i);
         continue;
      }
      i++;
   }

   // Everything past this count has given up its source, so at most 16 effects compete for 16
   // sources and startEffect finds one free for each.
   const size_t best = std::min<size_t>(SourceCount, mPlayList.size());
   for(size_t i = 0; i < best; i++) {
      SoundEffect *effect = mPlayList[i];
      if(effect->getSourceIndex() < 0)
         startEffect(effect, effectsVolume, voiceVolume);
      else
         applyGain(effect, effectsVolume, voiceVolume);
   }
}

void AudioSystem::update(F32 effectsVolume, F32 musicVolume, F32 voiceVolume)
{
   if(!mInitialized)
      return;
   // alureUpdate comes last: it refills the streams and can report a track's end, which
   // updateMusic then handles in the next frame.
   updateEffects(effectsVolume, voiceVolume);
   updateMusic(musicVolume);
   alureUpdate();
}

// ---- music --------------------------------------------------------------------------------------

void AudioSystem::onGameTrackEnded(void *userData, U32 source)
{
   (void)source;
   // Called from inside the stream update: the track is taken down by the next music update.
   static_cast<AudioSystem *>(userData)->mGameTrackEnded = true;
}

void AudioSystem::updateMusic(F32 volume)
{
   if(!mMusicSourcesMade)
      return;

   if(mGameTrackEnded) {
      mGameTrackEnded = false;
      stopMusic(Music::Game);
      // Wraps at the end of the list: with three tracks, 2 is followed by 0.
      mCurrentTrack = mPlaylist.empty() ? 0 : (mCurrentTrack + 1) % U32(mPlaylist.size());
   }

   // Volume is compared in whole tenths: going from 0.37 to 0.42 turns 3 into 4 and sets the gain,
   // while 0.37 to 0.32 leaves it alone. Below 0.1 the level is 0, which pauses the music.
   const S32 level = S32(volume * 10);
   if(level != S32(mMusicVolume * 10)) {
      mMusicVolume = volume;
      for(MusicRecord &music : mMusic)
         alSourcef(music.source, AL_GAIN, volume);
   }

   const MusicContext context = mMusicContextSource ? mMusicContextSource() : MusicContext::Menus;
   MusicRecord &menu = mMusic[S32(Music::Menu)];
   MusicRecord &game = mMusic[S32(Music::Game)];
   switch(context) {
      // Menu music is stopped, so it begins anew on return, whereas the menus only pause a game
      // track, which resumes where it was. A stopped track starts even at level 0 and is paused by
      // the next update.
      case MusicContext::Game:
         if(menu.state == MusicState::Playing)
            stopMusic(Music::Menu);
         if(mHasPlaylist) {
            if(game.state == MusicState::Playing && level == 0)
               pauseMusic(Music::Game);
            else if(game.state == MusicState::Stopped)
               startGameTrack();
            else if(game.state == MusicState::Paused && level != 0)
               resumeMusic(Music::Game);
         }
         break;
      case MusicContext::Editor:
         if(menu.state == MusicState::Playing)
            stopMusic(Music::Menu);
         if(game.state == MusicState::Playing)
            stopMusic(Music::Game);
         break;
      case MusicContext::Menus:
         if(game.state == MusicState::Playing)
            pauseMusic(Music::Game);
         if(mHasMenuMusic) {
            if(menu.state == MusicState::Playing && level == 0)
               pauseMusic(Music::Menu);
            else if(menu.state == MusicState::Stopped)
               startMenuMusic();
            else if(menu.state == MusicState::Paused && level != 0)
               resumeMusic(Music::Menu);
         }
         break;
   }
}

// Call only with the record stopped, because the stream pointer is overwritten. On failure the
// state stays Stopped and no stream is left behind.
bool AudioSystem::playStream(Music which, const std::string &fileName, S32 loops)
{
   MusicRecord &music = mMusic[S32(which)];
   const std::string path = joinDirectory(mMusicDir, fileName);
   // Three chunks are kept queued. For 16-bit stereo at 44100 Hz one lasts about 1.4 seconds, so
   // update has roughly four seconds before the music runs dry.
   music.stream = alureCreateStreamFromFile(path.c_str(), MusicChunkBytes, 0, nullptr);
   if(!music.stream) {
      logMessage(LogError, "Failed to create music stream for: %s", path.c_str());
      return false;
   }
   // A game track plays once; the next music update takes it down and starts the next one.
   if(!alurePlaySourceStream(music.source, music.stream, MusicStreamBuffers, loops,
                             which == Music::Game ? onGameTrackEnded : nullptr, this)) {
      logMessage(LogError, "Failed to play music file: %s", path.c_str());
      alureDestroyStream(music.stream, 0, nullptr);
      music.stream = nullptr;
      return false;
   }
   music.state = MusicState::Playing;
   return true;
}

void AudioSystem::startMenuMusic()
{
   // A menu music that cannot be played is said once, not every frame.
   if(!mMenuMusicFailed && !playStream(Music::Menu, MenuMusicFile, -1))
      mMenuMusicFailed = true;
}

void AudioSystem::startGameTrack()
{
   const U32 count = U32(mPlaylist.size());
   // A track that failed once is skipped (it was logged then); with none left, nothing plays.
   U32 tries = 0;
   // With tracks 0 to 2, the current one 1 and that one failed, this moves on to 2. The counter
   // ends the search after one full round.
   while(tries < count && mTrackFailed[mCurrentTrack]) {
      mCurrentTrack = (mCurrentTrack + 1) % count;
      tries++;
   }
   // Also true for an empty list, which keeps the index and the remainder below from being used
   // with a count of 0.
   if(tries == count)
      return;
   // One file is tried per call; after a failure the state is still Stopped, so the next music
   // update tries the following track.
   if(!playStream(Music::Game, mPlaylist[mCurrentTrack], 0)) {
      mTrackFailed[mCurrentTrack] = true;
      mCurrentTrack = (mCurrentTrack + 1) % count;
   }
}

void AudioSystem::stopMusic(Music which)
{
   MusicRecord &music = mMusic[S32(which)];
   if(music.stream) {
      // AL_FALSE keeps ALURE from calling onGameTrackEnded for this stop, which would otherwise
      // count as a finished track and skip one. The source must let go of the stream before it is
      // destroyed.
      alureStopSource(music.source, AL_FALSE);
      alureDestroyStream(music.stream, 0, nullptr);
      music.stream = nullptr;
   }
   music.state = MusicState::Stopped;
}

void AudioSystem::pauseMusic(Music which)
{
   MusicRecord &music = mMusic[S32(which)];
   // Pausing through ALURE also keeps alureUpdate from restarting the source, as it would for a
   // stream that merely ran dry.
   alurePauseSource(music.source);
   music.state = MusicState::Paused;
}

void AudioSystem::resumeMusic(Music which)
{
   MusicRecord &music = mMusic[S32(which)];
   alureResumeSource(music.source);
   music.state = MusicState::Playing;
}

// ---- voice recording ----------------------------------------------------------------------------

bool AudioSystem::startVoiceCapture()
{
   if(!mInitialized || !mCaptureSource)
      return false;
   // Room for 2048 samples is 256 ms at 8000 Hz, so captureVoiceSamples has to be called more
   // often than that to get everything.
   return mCaptureSource->open(VoiceFrequency, CaptureBufferSamples);
}

void AudioSystem::captureVoiceSamples(ByteBuffer &buffer)
{
   if(!mInitialized || !mCaptureSource || !mCaptureSource->isOpen())
      return;
   const U32 count = mCaptureSource->getAvailableSamples();
   if(count == 0)
      return;
   const U32 start = buffer.getBufferSize();
   // When the buffer cannot grow, nothing is read and the samples stay with the device.
   if(!buffer.resize(start + count * 2))
      return;
   std::vector<S16> samples(count);
   mCaptureSource->readSamples(samples.data(), count);
   // The address is fetched after the resize, which may move the data. Copying bytes also works at
   // an odd start, where writing 16-bit values directly might be misaligned. With 100 bytes
   // present and 160 samples, bytes 100 to 419 are filled.
   memcpy(buffer.getBuffer() + start, samples.data(), size_t(count) * 2);
}

void AudioSystem::stopVoiceCapture()
{
   if(mCaptureSource)
      mCaptureSource->close();
}

}  // namespace Orv
