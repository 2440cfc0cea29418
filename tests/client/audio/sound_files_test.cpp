// The game's own sounds and music in data/: every file the sound table names is there, loads
// through ALURE, is mono where it plays in the world and is not silent; the loops run on into
// their start; the music opens as streams; the whole set stays small; and sox hears each sound
// as what its name says (explosions long and low, a falling phaser, a rising fanfare).
#include "client/audio/SoundProfileInfo.h"
#include "support/ChildProcess.h"

#include <AL/al.h>
#include <AL/alure.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace Orv;

namespace {

const std::string SfxDir = std::string(PLAXOR_SOURCE_DIR) + "/data/sfx";
const std::string MusicDir = std::string(PLAXOR_SOURCE_DIR) + "/data/music";

class SoundFilesTest : public testing::Test {
protected:
   static void SetUpTestSuite()
   {
      setenv("ALSOFT_DRIVERS", "null", 1);
      ASSERT_TRUE(alureInitDevice(nullptr, nullptr));
   }
   static void TearDownTestSuite() { alureShutdownDevice(); }
};

// What sox's stat says of a stretch of a file (the whole file when length is 0).
double soxStat(const std::string &path, const std::string &field, double start = 0, double length = 0)
{
   std::string command = "sox " + path + " -n";
   if(length > 0)
      command += " trim " + std::to_string(start) + " " + std::to_string(length);
   const std::string out = TestSupport::commandOutput(command + " remix - stat 2>&1");
   const size_t at = out.find(field);
   return at == std::string::npos ? -1 : std::stod(out.substr(at + field.size() + 1));
}

// The strongest frequency of a stretch of a file (sox's power spectrum, summed over its windows).
double dominantFrequency(const std::string &path, double start, double length)
{
   const std::string out = TestSupport::commandOutput("sox " + path + " -n trim " + std::to_string(start) + " " +
                                                      std::to_string(length) + " remix - stat -freq 2>&1");
   std::map<double, double> power;
   size_t from = 0;
   while(from < out.size()) {
      size_t end = out.find('\n', from);
      if(end == std::string::npos)
         end = out.size();
      double frequency = 0, amplitude = 0;
      if(sscanf(out.c_str() + from, "%lf %lf", &frequency, &amplitude) == 2)
         power[frequency] += amplitude;
      from = end + 1;
   }
   double best = 0, bestPower = -1;
   for(const auto &[frequency, p] : power)
      if(p > bestPower) {
         bestPower = p;
         best = frequency;
      }
   return best;
}

double duration(const std::string &path)
{
   return std::stod(TestSupport::commandOutput("soxi -D " + path));
}

// The samples of a file as 16-bit integers, channels interleaved.
std::vector<short> samplesOf(const std::string &path, int *channels)
{
   *channels = std::stoi(TestSupport::commandOutput("soxi -c " + path));
   const std::string raw = TestSupport::commandOutput("sox " + path + " -t s16 -");
   std::vector<short> samples(raw.size() / 2);
   memcpy(samples.data(), raw.data(), samples.size() * 2);
   return samples;
}

// The step from the last sample back to the first, against the largest step inside the file:
// a seamless loop's junction is no bigger than what the sound does anyway.
void expectSeamless(const std::string &path)
{
   int channels = 0;
   const std::vector<short> s = samplesOf(path, &channels);
   ASSERT_GT(s.size(), size_t(channels) * 100);
   for(int c = 0; c < channels; c++) {
      int largest = 0;
      for(size_t i = c + channels; i < s.size(); i += channels)
         largest = std::max(largest, std::abs(s[i] - s[i - channels]));
      const int junction = std::abs(s[c] - s[s.size() - channels + c]);
      EXPECT_LE(junction, largest) << "channel " << c;
      EXPECT_GT(largest, 0);
   }
}

}  // namespace

TEST_F(SoundFilesTest, EveryNamedSoundIsThereAndLoads)
{
   const std::vector<const char *> names = getSoundFileNames();
   EXPECT_EQ(names.size(), 45u);
   for(const char *name : names) {
      SCOPED_TRACE(name);
      const std::string path = SfxDir + "/" + name;
      const ALuint buffer = alureCreateBufferFromFile(path.c_str());
      ASSERT_NE(buffer, 0u) << alureGetErrorString();
      ALint channels = 0, size = 0;
      alGetBufferi(buffer, AL_CHANNELS, &channels);
      alGetBufferi(buffer, AL_SIZE, &size);
      if(isPositionedSoundFile(name)) {
         EXPECT_EQ(channels, 1) << "OpenAL places only mono sounds in the world";
      }
      EXPECT_GT(size, 0);
      alDeleteBuffers(1, &buffer);
      EXPECT_GT(soxStat(path, "RMS     amplitude:"), 0.02);
      EXPECT_LT(duration(path), 3.0);
   }
}

TEST_F(SoundFilesTest, TheLoopsRunOnIntoTheirStart)
{
   const SoundProfileInfo *table = getSoundProfileTable(1);
   int loops = 0;
   for(int i = 0; i < SoundProfileCount; i++) {
      if(!table[i].isLooping)
         continue;
      SCOPED_TRACE(table[i].fileName);
      expectSeamless(SfxDir + "/" + table[i].fileName);
      loops++;
   }
   EXPECT_EQ(loops, 5);
   SCOPED_TRACE("menu.ogg");
   expectSeamless(MusicDir + "/menu.ogg");
}

TEST_F(SoundFilesTest, TheMusicStreamsAndTheSetIsSmall)
{
   std::vector<std::string> tracks;
   for(const std::string &line : {TestSupport::commandOutput("ls " + MusicDir)}) {
      size_t from = 0;
      while(from < line.size()) {
         const size_t end = line.find('\n', from);
         tracks.push_back(line.substr(from, end - from));
         from = end == std::string::npos ? line.size() : end + 1;
      }
   }
   ASSERT_NE(std::find(tracks.begin(), tracks.end(), "menu.ogg"), tracks.end());
   EXPECT_GE(tracks.size(), 4u);  // the menu music and at least three game tracks
   for(const std::string &track : tracks) {
      SCOPED_TRACE(track);
      const std::string path = MusicDir + "/" + track;
      alureStream *stream = alureCreateStreamFromFile(path.c_str(), 250000, 0, nullptr);
      ASSERT_NE(stream, nullptr) << alureGetErrorString();
      EXPECT_GT(alureGetStreamFrequency(stream), 0);
      alureDestroyStream(stream, 0, nullptr);
      EXPECT_GT(duration(path), 30.0);
      EXPECT_GT(soxStat(path, "RMS     amplitude:"), 0.05);
   }

   const long bytes =
      std::stol(TestSupport::commandOutput("du -cb " + SfxDir + " " + MusicDir + " | tail -1 | cut -f1"));
   EXPECT_LT(bytes, 4l * 1024 * 1024) << "the whole set, in bytes";
}

TEST_F(SoundFilesTest, EachSoundsLikeItsName)
{
   const auto path = [](const char *name) { return SfxDir + "/" + name; };
   // Explosions: long, and most of their energy low.
   for(const char *name : {"ship_explode.wav", "mine_explode.wav", "asteroid_explode.wav", "core_explode.wav",
                           "core_panel_explode.wav", "spybug_explode.wav"}) {
      SCOPED_TRACE(name);
      EXPECT_GE(duration(path(name)), 0.35);
      EXPECT_LT(soxStat(path(name), "Rough   frequency:"), 700);
   }
   // Sweeps: the pitch falls (phaser, teleport out, force field down) or rises.
   struct Sweep {
      const char *name;
      bool rising;
   };
   for(const Sweep &s : {Sweep{"phaser.wav", false}, Sweep{"turret.wav", false}, Sweep{"teleport_out.wav", false},
                         Sweep{"forcefield_down.wav", false}, Sweep{"teleport_in.wav", true},
                         Sweep{"forcefield_up.wav", true}, Sweep{"bounce.wav", true}}) {
      SCOPED_TRACE(s.name);
      const double length = duration(path(s.name));
      const double early = dominantFrequency(path(s.name), 0.01, length * 0.2);
      const double late = dominantFrequency(path(s.name), length * 0.6, length * 0.2);
      if(s.rising) {
         EXPECT_GT(late, early * 1.3);
      }
      else {
         EXPECT_GT(early, late * 1.3);
      }
   }
   // The capture fanfare climbs to its held chord; the drop falls; the joined chime rises and the
   // left one falls.
   struct Notes {
      const char *name;
      double first, second;  // where two notes sound
      bool rising;
   };
   for(const Notes &n : {Notes{"flag_capture.wav", 0.03, 0.29, true}, Notes{"flag_drop.wav", 0.03, 0.21, false},
                         Notes{"player_joined.wav", 0.02, 0.16, true}, Notes{"player_left.wav", 0.02, 0.16, false},
                         Notes{"comm_up.wav", 0.01, 0.07, true}, Notes{"comm_down.wav", 0.01, 0.07, false}}) {
      SCOPED_TRACE(n.name);
      const double a = dominantFrequency(path(n.name), n.first, 0.04);
      const double b = dominantFrequency(path(n.name), n.second, 0.04);
      if(n.rising) {
         EXPECT_GT(b, a * 1.15);
      }
      else {
         EXPECT_GT(a, b * 1.15);
      }
   }
   EXPECT_GT(duration(path("flag_capture.wav")), 1.0);
   // The menu click is short; the metal tink high.
   EXPECT_LT(duration(path("boop.wav")), 0.1);
   EXPECT_GT(soxStat(path("tink.wav"), "Rough   frequency:"), 2500);
   // The loops hum on: they hold their level over the whole second.
   for(const char *name :
       {"ship_turbo.wav", "ship_shield.wav", "ship_repair.wav", "ship_cloak.wav", "ship_sensor.wav"}) {
      SCOPED_TRACE(name);
      const double first = soxStat(path(name), "RMS     amplitude:", 0, 0.5);
      const double second = soxStat(path(name), "RMS     amplitude:", 0.5, 0.5);
      EXPECT_NEAR(first / second, 1.0, 0.35);
   }
}
