// The sound system heard through OpenAL Soft's wave writer: everything the device mixes lands in a
// WAV file, which sox measures. The effects sound where they were played (left, right, at the
// listener), the menu music is heard, and a step of the effects volume changes the level.
#include "client/audio/AudioSystem.h"
#include "core/IniSettings.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

using namespace Orv;
using namespace Wexor;
using TestSupport::TempDir;

namespace {

const std::string SfxDir = std::string(PLAXOR_SOURCE_DIR) + "/data/sfx";
const std::string MusicDir = std::string(PLAXOR_SOURCE_DIR) + "/data/music";

// One configuration a process: OpenAL Soft reads it once, at its first call.
TempDir *gWaveDir = nullptr;

std::string wavePath()
{
   return gWaveDir->file("mix.wav");
}

class WaveTest : public testing::Test {
protected:
   static void SetUpTestSuite()
   {
      gWaveDir = new TempDir;
      TestSupport::writeFile(gWaveDir->file("alsoft.conf"),
                             "[general]\ndrivers=wave\n[wave]\nfile=" + wavePath() + "\n");
      unsetenv("ALSOFT_DRIVERS");
      setenv("ALSOFT_CONF", gWaveDir->file("alsoft.conf").c_str(), 1);
   }

   // The device is closed at the end of every session, so the folder can go with the suite.
   static void TearDownTestSuite()
   {
      delete gWaveDir;
      gWaveDir = nullptr;
   }

   /// One opening of the device (the writer starts its file afresh): the body plays, then frames
   /// of 10 ms run: the given number, then (loops stopped) until nothing is listed any more; then
   /// the device closes, which finishes the file. Each sound is measured in a file of its own, so that a
   /// busy machine, which delays the mixer, cannot move it out of a time window.
   void session(const std::string &musicDir, F32 effectsVolume, F32 musicVolume, int frames,
                const std::function<void()> &body)
   {
      audio.init(SFX_SET_MODERN, SfxDir, musicDir, musicVolume);
      ASSERT_TRUE(audio.isInitialized());
      body();
      const auto frame = [&] {
         audio.update(effectsVolume, musicVolume, 1);
         std::this_thread::sleep_for(std::chrono::milliseconds(10));
      };
      for(int i = 0; i < frames; i++)
         frame();
      std::vector<RefPtr<SoundEffect>> loops;
      for(const RefPtr<SoundEffect> &effect : audio.getPlayList())
         if(audio.getProfiles()[U32(effect->getProfile())].isLooping)
            loops.push_back(effect);
      for(const RefPtr<SoundEffect> &effect : loops)
         audio.stopEffect(effect);
      for(int i = 0; i < 1000 && !audio.getPlayList().empty(); i++)
         frame();
      audio.shutdown();
   }

   AudioSystem audio;
   TempDir noMusic;
};

/// The level of one channel (1 left, 2 right) of the written mix, the silence before and after
/// the sound trimmed off.
struct Level {
   double rms = -1;
   double peak = -1;
};

Level level(int channel)
{
   const std::string out =
      TestSupport::commandOutput("sox " + wavePath() + " -n remix " + std::to_string(channel) +
                                 " silence 1 0.005 0.0005 reverse silence 1 0.005 0.0005 reverse stat 2>&1");
   Level l;
   size_t at = out.find("RMS     amplitude:");
   if(at != std::string::npos)
      l.rms = std::stod(out.substr(at + 18));
   at = out.find("Maximum amplitude:");
   if(at != std::string::npos)
      l.peak = std::stod(out.substr(at + 18));
   return l;
}

// The loudest sample of the whole mix, silence included (-1 when there is no mix).
double wholePeak()
{
   const std::string out = TestSupport::commandOutput("sox " + wavePath() + " -n stat 2>&1");
   const size_t at = out.find("Maximum amplitude:");
   return at == std::string::npos ? -1 : std::stod(out.substr(at + 18));
}

}  // namespace

TEST_F(WaveTest, EffectsSoundWhereTheyWerePlayed)
{
   struct Case {
      const char *what;
      SoundProfile profile;
      Point at;  // the listener stands at (1000, 1000)
      bool relative;
      double leftOverRight;  // at least this much louder on the left (or right, when below 1)
   };
   const Case cases[] = {
      {"explosion, left", SoundProfile::ShipExplode, Point(700, 1000), false, 2},
      {"phaser, right", SoundProfile::Phaser, Point(1300, 1000), false, 0.5},
      {"capture fanfare, at the listener", SoundProfile::FlagCapture, Point(), true, 1},
   };
   for(const Case &c : cases) {
      SCOPED_TRACE(c.what);
      session(noMusic.file(""), 1, 1, 1, [&] {
         audio.setListenerPosition(Point(1000, 1000), Point());
         if(c.relative)
            audio.playEffect(c.profile, 1);
         else
            audio.playEffect(c.profile, c.at);
      });
      const Level left = level(1), right = level(2);
      printf("%s: RMS left %.4f right %.4f, peak left %.3f right %.3f\n", c.what, left.rms, right.rms, left.peak,
             right.peak);
      EXPECT_GT(std::max(left.rms, right.rms), 0.01);
      if(c.leftOverRight > 1) {
         EXPECT_GT(left.rms, c.leftOverRight * right.rms);
      }
      else if(c.leftOverRight < 1) {
         EXPECT_GT(right.rms, left.rms / c.leftOverRight);
      }
      else {
         EXPECT_NEAR(left.rms / right.rms, 1.0, 0.2);
      }
   }
}

TEST_F(WaveTest, TheMenuMusicIsHeard)
{
   TempDir music;
   TestSupport::commandOutput("cp " + MusicDir + "/menu.ogg " + music.file(""));
   session(music.file(""), 1, 0.8f, 100, [] {});
   const Level left = level(1), right = level(2);
   printf("menu music: RMS left %.4f right %.4f\n", left.rms, right.rms);
   EXPECT_GT(left.rms, 0.02);
   EXPECT_GT(right.rms, 0.02);

   // At music volume 0 it is silent.
   session(music.file(""), 1, 0, 50, [] {});
   const double peak = wholePeak();
   EXPECT_GE(peak, 0);
   EXPECT_LT(peak, 0.001);
}

TEST_F(WaveTest, TheEffectsVolumeSetsTheLevel)
{
   double levels[2], peaks[3];
   const F32 volumes[3] = {1, 0.5f, 0};
   for(int i = 0; i < 3; i++) {
      session(noMusic.file(""), volumes[i], 1, 120, [&] { audio.playEffect(SoundProfile::ShipShield, Point()); });
      if(i < 2)
         levels[i] = level(1).rms;
      peaks[i] = wholePeak();
   }
   printf("shield hum at effects volume 1: RMS %.4f peak %.4f, 0.5: RMS %.4f peak %.4f, 0: peak %.5f\n", levels[0],
          peaks[0], levels[1], peaks[1], peaks[2]);
   EXPECT_GT(levels[0], 0.005);
   EXPECT_NEAR(levels[1] / levels[0], 0.5, 0.1);
   EXPECT_NEAR(peaks[1] / peaks[0], 0.5, 0.1);
   EXPECT_GE(peaks[2], 0);
   EXPECT_LT(peaks[2], peaks[0] * 0.01);
}
