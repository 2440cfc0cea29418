// The sound system on OpenAL Soft's null device (it mixes in real time and plays nothing aloud),
// with the game's own sound files: ranking effects onto 16 sources, loops pushed out and brought
// back, the play list's bound, the voice pool, menu music and game tracks, and what a missing
// file or an unknown sound number does.
#include "client/audio/AudioSystem.h"
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Orv;
using namespace Wexor;
using TestSupport::LogLines;
using TestSupport::TempDir;

namespace {

const std::string SfxDir = std::string(PLAXOR_SOURCE_DIR) + "/data/sfx";
const std::string MusicDir = std::string(PLAXOR_SOURCE_DIR) + "/data/music";

class AudioSystemTest : public testing::Test {
protected:
   static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

   void SetUp() override
   {
      audio.init(SFX_SET_MODERN, SfxDir, emptyMusic.file(""), 1);
      ASSERT_TRUE(audio.isInitialized());
   }

   // Sources that are playing now, and those of them that loop.
   int playingSources(bool loopingOnly = false) const
   {
      int n = 0;
      for(S32 i = 0; i < AudioSystem::SourceCount; i++) {
         if(!audio.isSourcePlaying(i))
            continue;
         if(loopingOnly) {
            ALint looping = 0;
            alGetSourcei(sourceName(i), AL_LOOPING, &looping);
            if(!looping)
               continue;
         }
         n++;
      }
      return n;
   }

   ALuint sourceName(S32 index) const { return audio.getSourceName(index); }

   TempDir emptyMusic;
   AudioSystem audio;
};

RefPtr<SoundEffect> playAt(AudioSystem &audio, SoundProfile profile, F32 x)
{
   return audio.playEffect(profile, 1, Point(x, 0), Point());
}

}  // namespace

TEST_F(AudioSystemTest, TwentyOneShotsInOneFramePlayTheSixteenNearest)
{
   std::vector<RefPtr<SoundEffect>> effects;
   for(int i = 0; i < 20; i++)
      effects.push_back(playAt(audio, SoundProfile::ShipExplode, 20.0f * F32(i)));
   ASSERT_EQ(audio.getPlayList().size(), 20u);
   audio.update(1, 1, 1);

   EXPECT_EQ(audio.getPlayList().size(), 16u);
   for(int i = 0; i < 20; i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(audio.isListed(effects[i]), i < 16);
      EXPECT_EQ(effects[i]->getSourceIndex() >= 0, i < 16);
   }
   EXPECT_EQ(playingSources(), 16);
   // Each of the 16 holds a source of its own.
   for(S32 s = 0; s < AudioSystem::SourceCount; s++)
      EXPECT_EQ(audio.getSourceHolder(s)->getSourceIndex(), s);
}

TEST_F(AudioSystemTest, ALoopPushedOutFallsSilentAndComesBackOnce)
{
   RefPtr<SoundEffect> shield = playAt(audio, SoundProfile::ShipShield, 400);
   audio.update(1, 1, 1);
   const S32 first = shield->getSourceIndex();
   ASSERT_GE(first, 0);
   EXPECT_EQ(playingSources(true), 1);

   // Sixteen nearer one-shots take every source.
   std::vector<RefPtr<SoundEffect>> nearer;
   for(int i = 0; i < 16; i++)
      nearer.push_back(playAt(audio, SoundProfile::CoreExplode, 10.0f * F32(i)));
   audio.update(1, 1, 1);
   EXPECT_TRUE(audio.isListed(shield));
   EXPECT_EQ(shield->getSourceIndex(), -1);
   EXPECT_EQ(playingSources(), 16);
   // Nothing loops on any more: the loop's old source went to a one-shot, stopped first.
   EXPECT_EQ(playingSources(true), 0);
   for(const RefPtr<SoundEffect> &e : nearer)
      EXPECT_GE(e->getSourceIndex(), 0);

   // Waiting frames change nothing.
   audio.update(1, 1, 1);
   EXPECT_EQ(shield->getSourceIndex(), -1);

   // When they are gone the loop ranks again, on one source.
   for(const RefPtr<SoundEffect> &e : nearer)
      audio.stopEffect(e);
   audio.update(1, 1, 1);
   EXPECT_GE(shield->getSourceIndex(), 0);
   EXPECT_EQ(playingSources(true), 1);
   EXPECT_EQ(playingSources(), 1);
   audio.stopEffect(shield);
   EXPECT_EQ(playingSources(), 0);
   EXPECT_FALSE(audio.isListed(shield));
}

TEST_F(AudioSystemTest, ALoopOutrankedByAOneShotThatTakesEverySourceKeepsNoOrphan)
{
   // Two loops among the best 16 and fifteen one-shots: the farther loop waits, the nearer one
   // plays; no source is held twice.
   RefPtr<SoundEffect> nearLoop = playAt(audio, SoundProfile::ShipTurbo, 0);
   RefPtr<SoundEffect> farLoop = playAt(audio, SoundProfile::ShipRepair, 450);
   std::vector<RefPtr<SoundEffect>> shots;
   for(int i = 0; i < 15; i++)
      shots.push_back(playAt(audio, SoundProfile::CoreExplode, 10.0f + 10.0f * F32(i)));
   audio.update(1, 1, 1);
   EXPECT_GE(nearLoop->getSourceIndex(), 0);
   EXPECT_EQ(farLoop->getSourceIndex(), -1);
   EXPECT_EQ(playingSources(true), 1);
   std::vector<bool> seen(AudioSystem::SourceCount, false);
   for(const RefPtr<SoundEffect> &e : audio.getPlayList()) {
      if(e->getSourceIndex() < 0)
         continue;
      EXPECT_FALSE(seen[e->getSourceIndex()]);
      seen[e->getSourceIndex()] = true;
   }
}

TEST_F(AudioSystemTest, PriorityFallsWithDistance)
{
   struct Case {
      SoundProfile profile;
      Point at;
      F32 priority;
   };
   const Case cases[] = {
      {SoundProfile::Phaser, Point(600, 0), -0.2f},
      {SoundProfile::Phaser, Point(0, 0), 1.0f},
      {SoundProfile::Phaser, Point(300, 400), 0.0f},
      {SoundProfile::FlagCapture, Point(5000, 0), 1.0f},  // relative: at the listener
      {SoundProfile::Boop, Point(600, 0), 1.0f},
   };
   audio.setListenerPosition(Point(0, 0), Point());
   for(const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << U32(c.profile) << " at " << c.at.x << "," << c.at.y);
      RefPtr<SoundEffect> effect = audio.playEffect(c.profile, 1, c.at, Point());
      audio.update(1, 1, 1);
      EXPECT_NEAR(effect->getPriority(), c.priority, 1e-5);
      // Alone, even a far one plays.
      EXPECT_GE(effect->getSourceIndex(), 0);
      audio.stopEffect(effect);
   }

   // Relative effects win over positional ones, however near (at the listener itself the two
   // tie and the older plays).
   std::vector<RefPtr<SoundEffect>> near;
   for(int i = 0; i < 16; i++)
      near.push_back(playAt(audio, SoundProfile::CoreExplode, 1));
   RefPtr<SoundEffect> click = audio.playEffect(SoundProfile::FlagCapture, 1);
   audio.update(1, 1, 1);
   EXPECT_GE(click->getSourceIndex(), 0);
   EXPECT_EQ(audio.getPlayList().front().getPointer(), click.getPointer());
}

TEST_F(AudioSystemTest, ThePlayListHoldsAHundredEachOnce)
{
   std::vector<RefPtr<SoundEffect>> effects;
   for(int i = 0; i < 100; i++)
      effects.push_back(playAt(audio, SoundProfile::ShipShield, F32(i)));
   EXPECT_EQ(audio.getPlayList().size(), 100u);
   RefPtr<SoundEffect> extra = playAt(audio, SoundProfile::ShipShield, 0);
   EXPECT_EQ(audio.getPlayList().size(), 100u);
   EXPECT_FALSE(audio.isListed(extra));

   audio.stopEffect(effects[50]);
   EXPECT_EQ(audio.getPlayList().size(), 99u);
   // The others keep their order.
   EXPECT_EQ(audio.getPlayList()[50].getPointer(), effects[51].getPointer());
   audio.queueEffect(effects[0]);
   audio.queueEffect(effects[0]);
   EXPECT_EQ(audio.getPlayList().size(), 99u);
   audio.queueEffect(extra);
   audio.queueEffect(extra);
   EXPECT_EQ(audio.getPlayList().size(), 100u);

   // An effect that plays already is not queued again.
   audio.update(1, 1, 1);
   const size_t listed = audio.getPlayList().size();
   audio.stopEffect(effects[0]);
   RefPtr<SoundEffect> playing = audio.getPlayList().front();
   ASSERT_GE(playing->getSourceIndex(), 0);
   audio.queueEffect(playing);
   EXPECT_EQ(audio.getPlayList().size(), listed - 1);
}

TEST_F(AudioSystemTest, SoundNumbersPastTheTablePlayNothing)
{
   // A server may send 48 where the table ends at 47.
   for(U32 id : {48u, 49u, 1000u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(id);
      RefPtr<SoundEffect> effect = audio.playEffect(SoundProfile(id), 1);
      ASSERT_TRUE(effect.isValid());
      EXPECT_FALSE(audio.isListed(effect));
   }
   RefPtr<SoundEffect> last = audio.playEffect(SoundProfile(47), 1);
   EXPECT_TRUE(audio.isListed(last));
   audio.update(1, 1, 1);
   EXPECT_EQ(playingSources(), 1);
}

TEST_F(AudioSystemTest, OneShotsThatEndLeaveTheListAndFreeTheirSource)
{
   RefPtr<SoundEffect> click = audio.playEffect(SoundProfile::Boop, 1);  // 60 ms
   audio.update(1, 1, 1);
   ASSERT_GE(click->getSourceIndex(), 0);
   for(int i = 0; i < 100 && audio.isListed(click); i++) {
      usleep(20000);
      audio.update(1, 1, 1);
   }
   EXPECT_FALSE(audio.isListed(click));
   EXPECT_EQ(click->getSourceIndex(), -1);
   for(S32 s = 0; s < AudioSystem::SourceCount; s++)
      EXPECT_EQ(audio.getSourceHolder(s), nullptr);
}

TEST_F(AudioSystemTest, VoiceSamplesPlayThroughThePool)
{
   RefPtr<SoundEffect> voice = new SoundEffect(SoundProfile::Voice);
   RefPtr<ByteBuffer> samples = new ByteBuffer(1600);  // 100 ms
   for(U32 i = 0; i < 800; i++) {
      const S16 s = S16(8000 * sin(F64(i) * 0.3));
      memcpy(samples->getBuffer() + 2 * i, &s, 2);
   }
   EXPECT_EQ(audio.getFreeVoiceBufferCount(), 32u);

   // Without a source the samples wait in the effect, which is queued.
   audio.queueVoiceSamples(samples, voice);
   EXPECT_TRUE(audio.isListed(voice));
   audio.update(1, 1, 0.5f);
   ASSERT_GE(voice->getSourceIndex(), 0);
   EXPECT_EQ(audio.getFreeVoiceBufferCount(), 31u);
   EXPECT_TRUE(audio.isSourcePlaying(voice->getSourceIndex()));
   ALfloat gain = 0;
   alGetSourcef(sourceName(voice->getSourceIndex()), AL_GAIN, &gain);
   EXPECT_FLOAT_EQ(gain, 0.5f);  // the voice volume, whatever the effects volume

   // With a source, more samples queue behind.
   audio.queueVoiceSamples(samples, voice);
   EXPECT_EQ(audio.getFreeVoiceBufferCount(), 30u);

   // Played out: the buffers come back and the effect leaves the list.
   for(int i = 0; i < 200 && audio.isListed(voice); i++) {
      usleep(10000);
      audio.update(1, 1, 1);
   }
   EXPECT_FALSE(audio.isListed(voice));
   EXPECT_EQ(audio.getFreeVoiceBufferCount(), 32u);

   // More voice than the pool holds: the rest is dropped, nothing breaks.
   audio.queueVoiceSamples(samples, voice);
   audio.update(1, 1, 1);
   for(int i = 0; i < 40; i++)
      audio.queueVoiceSamples(samples, voice);
   EXPECT_EQ(audio.getFreeVoiceBufferCount(), 0u);
   audio.stopEffect(voice);
   audio.update(1, 1, 1);
   // A stopped source has processed all it held: the next frame returns the buffers.
   EXPECT_EQ(audio.getFreeVoiceBufferCount(), 32u);
}

TEST_F(AudioSystemTest, ShutdownForgetsTheListAndSoundStaysOff)
{
   RefPtr<SoundEffect> loop = playAt(audio, SoundProfile::ShipCloak, 0);
   audio.update(1, 1, 1);
   audio.shutdown();
   EXPECT_FALSE(audio.isInitialized());
   EXPECT_EQ(loop->getSourceIndex(), -1);
   EXPECT_TRUE(audio.getPlayList().empty());
   RefPtr<SoundEffect> after = audio.playEffect(SoundProfile::Boop, 1);
   EXPECT_TRUE(after.isValid());
   EXPECT_FALSE(audio.isListed(after));
   audio.update(1, 1, 1);
   // And it starts again.
   audio.init(SFX_SET_CLASSIC, SfxDir, emptyMusic.file(""), 1);
   ASSERT_TRUE(audio.isInitialized());
   EXPECT_STREQ(audio.getProfiles()[5].fileName, "phaser_impact.wav");
   EXPECT_FLOAT_EQ(audio.getProfiles()[5].gainScale, 0.7f);
}

// ---- starting up ----------------------------------------------------------------------------------

TEST(AudioSystemStart, AMissingSoundFileIsNamedAndLeavesSoundOff)
{
   setenv("ALSOFT_DRIVERS", "null", 1);
   TempDir sfx;
   TestSupport::commandOutput("cp " + SfxDir + "/*.wav " + sfx.file(""));
   ASSERT_EQ(unlink(sfx.file("tink.wav").c_str()), 0);
   LogLines log(LogError);
   AudioSystem audio;
   audio.init(SFX_SET_MODERN, sfx.file(""), sfx.file("nomusic"), 1);
   EXPECT_FALSE(audio.isInitialized());
   EXPECT_TRUE(
      log.has("Failure (1) loading sound file '" + sfx.file("tink.wav") + "': Game will proceed without sound."))
      << (log.lines.empty() ? "" : log.lines[0]);
   EXPECT_TRUE(audio.playEffect(SoundProfile::Boop, 1).isValid());

   // The classic set does not need that file.
   audio.init(SFX_SET_CLASSIC, sfx.file(""), sfx.file("nomusic"), 1);
   EXPECT_TRUE(audio.isInitialized());
   EXPECT_TRUE(log.has("Could not read music files from folder \"" + sfx.file("nomusic") +
                       "\".  Game will proceed without music"));
}

TEST(AudioSystemStart, AnEmptyMusicFolderIsSaid)
{
   setenv("ALSOFT_DRIVERS", "null", 1);
   TempDir music;
   LogLines log(LogError);
   AudioSystem audio;
   audio.init(SFX_SET_MODERN, SfxDir, music.file(""), 1);
   EXPECT_TRUE(audio.isInitialized());
   EXPECT_TRUE(log.has("No music files found in folder \"" + music.file("") + "\".  Game will proceed without music"));
   audio.update(1, 1, 1);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Menu), MusicState::Stopped);
}

// ---- music ------------------------------------------------------------------------------------

namespace {

// A short track made by sox (Ogg Vorbis).
void makeTrack(const std::string &path, double seconds, int frequency)
{
   TestSupport::commandOutput("sox -q -n -r 22050 -c 2 " + path + " synth " + std::to_string(seconds) + " sine " +
                              std::to_string(frequency) + " vol 0.3");
}

class MusicTest : public testing::Test {
protected:
   static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

   void start(F32 volume = 1)
   {
      audio.setMusicContextSource([this] { return context; });
      audio.init(SFX_SET_MODERN, SfxDir, music.file(""), volume);
      ASSERT_TRUE(audio.isInitialized());
   }
   ALint menuSourceState() const
   {
      ALint state = 0;
      alGetSourcei(audio.getMusicSourceName(AudioSystem::Music::Menu), AL_SOURCE_STATE, &state);
      return state;
   }

   TempDir music;
   MusicContext context = MusicContext::Menus;
   AudioSystem audio;
};

}  // namespace

TEST_F(MusicTest, MenuMusicPausesAtVolumeZeroAndResumes)
{
   TestSupport::commandOutput("cp " + MusicDir + "/menu.ogg " + music.file(""));
   start();
   EXPECT_TRUE(audio.hasMenuMusic());
   EXPECT_TRUE(audio.getPlaylist().empty());
   audio.update(1, 1, 1);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Menu), MusicState::Playing);
   EXPECT_EQ(menuSourceState(), AL_PLAYING);

   audio.update(1, 0, 1);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Menu), MusicState::Paused);
   EXPECT_EQ(menuSourceState(), AL_PAUSED);
   audio.update(1, 0, 1);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Menu), MusicState::Paused);

   audio.update(1, 0.1f, 1);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Menu), MusicState::Playing);
   EXPECT_EQ(menuSourceState(), AL_PLAYING);
   ALfloat gain = 0;
   alGetSourcef(audio.getMusicSourceName(AudioSystem::Music::Menu), AL_GAIN, &gain);
   EXPECT_FLOAT_EQ(gain, 0.1f);

   // Only menu music: in a game nothing plays, and the menu music stops.
   context = MusicContext::Game;
   audio.update(1, 1, 1);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Menu), MusicState::Stopped);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Game), MusicState::Stopped);
   // Back in the menus it starts again.
   context = MusicContext::Menus;
   audio.update(1, 1, 1);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Menu), MusicState::Playing);
}

TEST_F(MusicTest, GameTracksPlayInTurnAndPauseInTheMenus)
{
   makeTrack(music.file("b_second.ogg"), 0.3, 500);
   makeTrack(music.file("a_first.ogg"), 0.3, 300);
   start();
   ASSERT_EQ(audio.getPlaylist(), (std::vector<std::string>{"a_first.ogg", "b_second.ogg"}));
   EXPECT_FALSE(audio.hasMenuMusic());

   context = MusicContext::Game;
   audio.update(1, 1, 1);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Game), MusicState::Playing);
   EXPECT_EQ(audio.getCurrentTrack(), 0u);

   context = MusicContext::Menus;
   audio.update(1, 1, 1);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Game), MusicState::Paused);
   context = MusicContext::Game;
   audio.update(1, 1, 1);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Game), MusicState::Playing);

   // At its end the next one starts, then the first again.
   std::vector<U32> order = {0};
   for(int i = 0; i < 300 && order.size() < 3; i++) {
      usleep(10000);
      audio.update(1, 1, 1);
      if(audio.getCurrentTrack() != order.back())
         order.push_back(audio.getCurrentTrack());
   }
   EXPECT_EQ(order, (std::vector<U32>{0, 1, 0}));

   // The editor stops the game track.
   context = MusicContext::Editor;
   audio.update(1, 1, 1);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Game), MusicState::Stopped);
}

TEST_F(MusicTest, ATrackThatCannotBePlayedIsSkippedAndSaidOnce)
{
   TestSupport::writeFile(music.file("a_broken.ogg"), "not a sound at all");
   makeTrack(music.file("b_good.ogg"), 5, 400);
   TestSupport::writeFile(music.file("menu.ogg"), "not music either");
   LogLines log(LogError);
   start();
   context = MusicContext::Game;
   for(int i = 0; i < 5; i++)
      audio.update(1, 1, 1);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Game), MusicState::Playing);
   EXPECT_EQ(audio.getCurrentTrack(), 1u);
   context = MusicContext::Menus;
   for(int i = 0; i < 5; i++)
      audio.update(1, 1, 1);
   EXPECT_EQ(audio.getMusicState(AudioSystem::Music::Menu), MusicState::Stopped);

   int broken = 0, menu = 0;
   for(const std::string &line : log.lines) {
      broken += line.find("a_broken.ogg") != std::string::npos;
      menu += line.find("menu.ogg") != std::string::npos;
   }
   EXPECT_EQ(broken, 1);
   EXPECT_EQ(menu, 1);
   EXPECT_TRUE(log.hasPrefix("Failed to create music stream for: " + music.file("a_broken.ogg")));
}
