// The program's sound engine on OpenAL (with ALURE for the device, the files and the music
// streams): positional effects from the 48-row sound table on at most 16 sources, ranked every
// frame by distance; voice samples on the same sources through a pool of 32 buffers; menu music
// and a play list of game tracks streamed on two sources of their own; and the capture device
// that voice is recorded from.
//
// Without a sound device the game runs silent: every call checks that start-up succeeded first,
// and the play calls still hand out effects.
#pragma once

#include "client/audio/CaptureSource.h"
#include "client/audio/SoundProfileInfo.h"
#include "core/BasicTypes.h"
#include "core/SoundEffect.h"
#include "core/SoundSink.h"
#include "core/geom/Point.h"
#include "net/ByteBuffer.h"
#include "net/Object.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct alureStream;

namespace Orv {

/// Where the player is, for the music: the menus, a game (the in-game screen is shown or lies on
/// the screen stack) or the level editor.
enum class MusicContext { Menus, Game, Editor };

enum class MusicState { Playing = 0, Stopped = 1, Paused = 2 };

class AudioSystem : public SoundSink {
public:
   enum {
      SourceCount = 16,
      MaxPlayListLength = 100,
      VoiceBufferCount = 32,
      VoiceFrequency = 8000,
      CaptureBufferSamples = 2048,
      MusicChunkBytes = 250000,
      MusicStreamBuffers = 3,
   };
   enum class Music { Menu = 0, Game = 1 };

   AudioSystem();
   /// Shuts down (when started).
   ~AudioSystem() override;
   AudioSystem(const AudioSystem &) = delete;
   AudioSystem &operator=(const AudioSystem &) = delete;

   /// Opens the default device, makes the sources and loads every row's file from the sound
   /// folder (a file that cannot be loaded leaves sound off, logged with its path), then lists
   /// the music folder: "menu.ogg" is the menu music, every other file a game track (in name
   /// order). Without music the game goes on silent of it.
   void init(S32 sfxSet, const std::string &sfxDir, const std::string &musicDir, F32 musicVolume);
   /// Stops the music, frees the sources and buffers and closes the device.
   void shutdown();
   bool isInitialized() const { return mInitialized; }

   /// The listener stands 250 units above the plane of the world, over the position.
   void setListenerPosition(const Point &position, const Point &velocity) override;
   const Point &getListenerPosition() const { return mListenerPosition; }

   // ---- effects --------------------------------------------------------------------------------
   /// Each makes an effect, queues it and returns it (also with sound off, when nothing plays).
   Wexor::RefPtr<SoundEffect> playEffect(SoundProfile profile, F32 gain) override;
   Wexor::RefPtr<SoundEffect> playEffect(SoundProfile profile, const Point &position) override;
   Wexor::RefPtr<SoundEffect> playEffect(SoundProfile profile, F32 gain, const Point &position,
                                         const Point &velocity) override;
   /// Puts the effect on the play list, unless sound is off, it has a source already, it is
   /// listed already, its number is not in the table (a number from a peer) or the list is full.
   void queueEffect(SoundEffect *effect);
   /// Stops its source and takes it off the play list (the others keep their order).
   void stopEffect(SoundEffect *effect) override;
   /// Moves the effect's source to where the effect is now.
   void updateSourcePosition(SoundEffect *effect) override;
   /// Voice samples (16-bit mono, 8000 Hz) for a player's voice effect: queued behind what its
   /// source plays, or kept until the effect gets a source. Dropped when no pooled buffer is free.
   void queueVoiceSamples(const Wexor::RefPtr<Wexor::ByteBuffer> &samples, SoundEffect *effect);

   /// Once a frame, with the three volumes (0..1): the effects, then the music, then the music
   /// streams' refill.
   void update(F32 effectsVolume, F32 musicVolume, F32 voiceVolume) override;
   /// Ranks the play list and hands the 16 sources to the best effects.
   void updateEffects(F32 effectsVolume, F32 voiceVolume);
   /// Asked every frame where the player is (the menus when unset).
   void setMusicContextSource(std::function<MusicContext()> source) { mMusicContextSource = std::move(source); }

   // ---- voice recording ------------------------------------------------------------------------
   /// Opens the capture device at 8000 Hz, 16-bit mono, with room for 2048 samples, and starts it.
   bool startVoiceCapture();
   /// Appends every sample recorded so far (two bytes each) to the buffer.
   void captureVoiceSamples(Wexor::ByteBuffer &buffer);
   void stopVoiceCapture();
   /// The device voice is recorded from (the default capture device unless replaced).
   void setCaptureSource(std::unique_ptr<CaptureSource> source) { mCaptureSource = std::move(source); }
   CaptureSource *getCaptureSource() const { return mCaptureSource.get(); }

   // ---- state, for the diagnostics and tests ---------------------------------------------------
   const std::vector<Wexor::RefPtr<SoundEffect>> &getPlayList() const { return mPlayList; }
   bool isListed(const SoundEffect *effect) const;
   /// Whether the OpenAL source at the index is playing now.
   bool isSourcePlaying(S32 index) const;
   /// The OpenAL names of the effect source at the index and of a music source.
   U32 getSourceName(S32 index) const { return mSources[index]; }
   U32 getMusicSourceName(Music which) const { return mMusic[S32(which)].source; }
   /// The effect that holds the source, or none.
   SoundEffect *getSourceHolder(S32 index) const { return mSourceHolders[index]; }
   U32 getFreeVoiceBufferCount() const { return U32(mFreeVoiceBuffers.size()); }
   MusicState getMusicState(Music which) const { return mMusic[S32(which)].state; }
   bool hasMenuMusic() const { return mHasMenuMusic; }
   const std::vector<std::string> &getPlaylist() const { return mPlaylist; }
   U32 getCurrentTrack() const { return mCurrentTrack; }
   const SoundProfileInfo *getProfiles() const { return mProfiles; }

private:
   struct MusicRecord {
      MusicState state = MusicState::Stopped;
      U32 source = 0;
      alureStream *stream = nullptr;
   };

   static void onGameTrackEnded(void *userData, U32 source);

   void releaseEverything();
   /// Returns the source's processed buffers that are not sound-file buffers to the voice pool.
   void reclaimVoiceBuffers(U32 source);
   void giveUpSource(SoundEffect *effect, bool stopIt);
   void removeListedAt(size_t index);
   void startEffect(SoundEffect *effect, F32 effectsVolume, F32 voiceVolume);
   S32 pickFreeSource() const;
   void applyGain(SoundEffect *effect, F32 effectsVolume, F32 voiceVolume);
   /// Loads the samples into a pooled buffer and queues it on the source; false without a free
   /// buffer.
   bool queueVoiceBuffer(U32 source, const Wexor::ByteBuffer &samples);

   void updateMusic(F32 volume);
   /// Streams the file of the music folder on the record's source (loops: -1 for ever); false,
   /// logged, when it cannot be opened or played.
   bool playStream(Music which, const std::string &fileName, S32 loops);
   void startMenuMusic();
   void startGameTrack();
   void stopMusic(Music which);
   void pauseMusic(Music which);
   void resumeMusic(Music which);

   bool mInitialized = false;
   const SoundProfileInfo *mProfiles;
   U32 mSources[SourceCount] = {};
   bool mSourceBusy[SourceCount] = {};
   SoundEffect *mSourceHolders[SourceCount] = {};
   U32 mProfileBuffers[SoundProfileCount] = {};
   std::vector<U32> mVoiceBuffers;
   std::deque<U32> mFreeVoiceBuffers;
   std::vector<Wexor::RefPtr<SoundEffect>> mPlayList;
   Point mListenerPosition;
   Point mListenerVelocity;

   std::string mMusicDir;
   std::vector<std::string> mPlaylist;
   std::vector<bool> mTrackFailed;  ///< tracks that could not be played (logged once, then skipped)
   U32 mCurrentTrack = 0;
   bool mHasMenuMusic = false;
   bool mMenuMusicFailed = false;
   bool mHasPlaylist = false;
   bool mMusicSourcesMade = false;
   bool mGameTrackEnded = false;
   F32 mMusicVolume = 1;
   MusicRecord mMusic[2];
   std::function<MusicContext()> mMusicContextSource;

   std::unique_ptr<CaptureSource> mCaptureSource;
};

}  // namespace Orv
