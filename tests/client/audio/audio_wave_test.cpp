// The sound system heard through OpenAL Soft's wave writer: everything the device mixes lands in a
// WAV file, which sox measures. The effects sound where they were played (left, right, at the
// listener), the menu music is heard, and a step of the effects volume changes the level.
#include "client/audio/AudioSystem.h"
#include "core/IniSettings.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

   using Clock = std::chrono::steady_clock;

   void start(const std::string &musicDir, F32 musicVolume)
   {
      audio.init(SFX_SET_MODERN, SfxDir, musicDir, musicVolume);
      ASSERT_TRUE(audio.isInitialized());
      begin = Clock::now();
   }
   double elapsed() const { return std::chrono::duration<double>(Clock::now() - begin).count(); }
   // Frames of 10 ms until the time (seconds since the device opened).
   void runUntil(double seconds, F32 effects, F32 music)
   {
      while(elapsed() < seconds) {
         audio.update(effects, music, 1);
         std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
   }

   AudioSystem audio;
   Clock::time_point begin;
};

// The RMS level of one channel (1 left, 2 right) over a stretch of the written mix.
double rms(double start, double length, int channel)
{
   const std::string out =
      TestSupport::commandOutput("sox " + wavePath() + " -n trim " + std::to_string(start) + " " +
                                 std::to_string(length) + " remix " + std::to_string(channel) + " stat 2>&1");
   const size_t at = out.find("RMS     amplitude:");
   return at == std::string::npos ? -1 : std::stod(out.substr(at + 18));
}

}  // namespace

TEST_F(WaveTest, EffectsSoundWhereTheyWerePlayedAndTheMenuMusicIsHeard)
{
   TempDir music;
   TestSupport::commandOutput("cp " + MusicDir + "/menu.ogg " + music.file(""));
   // The music waits at volume 0 until the effects are done.
   start(music.file(""), 0);
   audio.setListenerPosition(Point(1000, 1000), Point());

   audio.playEffect(SoundProfile::ShipExplode, Point(700, 1000));  // left of the listener
   runUntil(1.3, 1, 0);
   audio.playEffect(SoundProfile::Phaser, Point(1300, 1000));  // right
   runUntil(1.7, 1, 0);
   audio.playEffect(SoundProfile::FlagCapture, 1);  // at the listener
   runUntil(3.4, 1, 0);                             // the fanfare lasts 1.5 s
   runUntil(4.4, 1, 0.8f);
   audio.shutdown();

   const double explosionLeft = rms(0.05, 0.5, 1), explosionRight = rms(0.05, 0.5, 2);
   const double phaserLeft = rms(1.32, 0.12, 1), phaserRight = rms(1.32, 0.12, 2);
   const double fanfareLeft = rms(1.8, 0.6, 1), fanfareRight = rms(1.8, 0.6, 2);
   const double musicLeft = rms(3.6, 0.6, 1), musicRight = rms(3.6, 0.6, 2);
   printf("explosion L %.4f R %.4f, phaser L %.4f R %.4f, fanfare L %.4f R %.4f, music L %.4f R %.4f\n", explosionLeft,
          explosionRight, phaserLeft, phaserRight, fanfareLeft, fanfareRight, musicLeft, musicRight);

   EXPECT_GT(explosionLeft, 0.01);
   EXPECT_GT(explosionLeft, 2 * explosionRight);
   EXPECT_GT(phaserRight, 0.005);
   EXPECT_GT(phaserRight, 2 * phaserLeft);
   EXPECT_GT(fanfareLeft, 0.005);
   EXPECT_NEAR(fanfareLeft / fanfareRight, 1.0, 0.2);
   EXPECT_GT(musicLeft, 0.01);
   EXPECT_GT(musicRight, 0.01);
   // Between the fanfare and the music nothing plays.
   EXPECT_LT(rms(3.25, 0.1, 1), 0.002);
}

TEST_F(WaveTest, TheEffectsVolumeSetsTheLevel)
{
   TempDir noMusic;
   start(noMusic.file(""), 1);
   RefPtr<SoundEffect> hum = audio.playEffect(SoundProfile::ShipShield, Point());
   runUntil(0.8, 1, 1);
   runUntil(1.6, 0.5f, 1);
   runUntil(2.4, 0, 1);
   audio.stopEffect(hum);
   audio.shutdown();

   const double full = rms(0.2, 0.5, 1), half = rms(1.0, 0.5, 1), muted = rms(1.8, 0.5, 1);
   printf("shield hum at effects volume 1: %.4f, 0.5: %.4f, 0: %.5f\n", full, half, muted);
   EXPECT_GT(full, 0.005);
   EXPECT_NEAR(half / full, 0.5, 0.1);
   EXPECT_LT(muted, full * 0.01);
}
