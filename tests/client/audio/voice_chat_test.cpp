// Voice chat end to end: the recorder reads a capture device (a fake one that makes a tone as
// time passes), levels and compresses what it read and sends it to a real server game over UDP
// on 127.0.0.1, which passes it to the other player of the team; that player's client decodes it
// with the sender's own decoder and plays it on the sender's voice effect (OpenAL Soft's null
// device). Also the refusals, the stop after a release, and the level meter.
#include "client/audio/AudioSystem.h"
#include "client/audio/CaptureSource.h"
#include "client/audio/VoiceCapture.h"
#include "client/audio/VoicePlayback.h"
#include "support/RecordingDrawBackend.h"
#include "support/ChildProcess.h"
#include "support/HostedGames.h"

#include "gametypes/GameType.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Orv;
using namespace Wexor;
using namespace TestSupport;

namespace {

const std::string SfxDir = std::string(PLAXOR_SOURCE_DIR) + "/data/sfx";

/// A microphone that hears a steady tone: 8 samples a millisecond of the test's clock.
class FakeCaptureSource : public CaptureSource {
public:
   bool open(U32 frequency, U32 bufferSamples) override
   {
      opens++;
      if(refuse)
         return false;
      EXPECT_EQ(frequency, 8000u);
      EXPECT_EQ(bufferSamples, 2048u);
      isOpened = true;
      consumed = 0;
      made = waitingAtOpen;
      return true;
   }
   U32 getAvailableSamples() override { return isOpened ? U32(made - consumed) : 0; }
   void readSamples(S16 *output, U32 count) override
   {
      for(U32 i = 0; i < count; i++, consumed++)
         output[i] = S16(std::lround(amplitude * sin(2 * M_PI * 400.0 * F64(consumed) / 8000.0)));
      read += count;
   }
   void close() override
   {
      if(isOpened)
         closes++;
      isOpened = false;
   }
   bool isOpen() const override { return isOpened; }

   /// The clock: what the device gathers while ms pass (its ring holds 2048 samples at most).
   void advance(U32 ms)
   {
      if(isOpened)
         made = std::min(made + U64(ms) * 8, consumed + 2048);
   }

   bool refuse = false;
   U64 waitingAtOpen = 0;  ///< gathered before the recorder reads for the first time
   bool isOpened = false;
   F64 amplitude = 1000;
   U64 made = 0, consumed = 0, read = 0;
   int opens = 0, closes = 0;
};

/// A client whose in-game screen plays the voice of the others through the sound system.
class ListeningServices : public RecordingClientListeners {
public:
   explicit ListeningServices(AudioSystem *audio) : playback(audio) {}
   void playVoice(ClientRecord *player, const ByteBuffer &voice) override
   {
      blocks.push_back(voice.getBufferSize());
      senders.push_back(player ? player->getName().getString() : "");
      playback.playVoice(player, voice);
   }
   VoicePlayback playback;
   std::vector<U32> blocks;
   std::vector<std::string> senders;
};

class VoiceChatTest : public testing::Test {
protected:
   static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

   void SetUp() override
   {
      TempDir noMusic;
      audio.init(SFX_SET_MODERN, SfxDir, noMusic.file(""), 1);
      ASSERT_TRUE(audio.isInitialized());
      auto source = std::make_unique<FakeCaptureSource>();
      mic = source.get();
      audio.setCaptureSource(std::move(source));

      mkdir(dir.file("levels").c_str(), 0755);
      // One team, so that every player hears every other.
      TestSupport::writeFile(dir.file("levels/a.level"),
                             "GameType 10 8\nLevelName Alpha\nTeam Blue 0 0 1\nSpawn 0 1 1\nSpawn 0 9 9\n");
      games.reset(new HostedGames({"-leveldir", dir.file("levels")}));
      ServerGame &server = *games->server;
      server.setLevelList({"a.level"});
      server.setHostingModePhase(ServerGame::LoadingLevels);
      while(server.getHostingModePhase() == ServerGame::LoadingLevels)
         server.loadNextLevelInfo();
      ASSERT_TRUE(server.startHosting());
   }
   void TearDown() override
   {
      captures.clear();
      games.reset();
   }

   TestClient *join(const std::string &name)
   {
      TestClient *client = games->addClient(name);
      services.emplace_back(new ListeningServices(&audio));
      client->game->setGameScreen(services.back().get());
      client->game->setNavigator(services.back().get());
      EXPECT_TRUE(games->join(client));
      EXPECT_TRUE(games->pump([&] {
         GameType *type = getGameType(client->game.get());
         return type && !type->isNotPlaying();
      }));
      captures.emplace_back(new VoiceCapture(client->game.get(), &audio));
      return client;
   }
   ListeningServices &servicesOf(size_t i) { return *services[i]; }

   /// Ticks of 10 ms: the microphone's clock, the recorder and every game.
   void run(int ticks, VoiceCapture *capture)
   {
      for(int i = 0; i < ticks; i++) {
         mic->advance(10);
         capture->idle(10);
         games->tickAll(10);
         usleep(500);
      }
   }

   AudioSystem audio;
   FakeCaptureSource *mic = nullptr;
   TempDir dir;
   std::unique_ptr<HostedGames> games;
   std::vector<std::unique_ptr<ListeningServices>> services;
   std::vector<std::unique_ptr<VoiceCapture>> captures;
};

}  // namespace

TEST_F(VoiceChatTest, ATapSendsAQuarterSecondAndOneMoreCycleAndTheOtherPlayerHearsIt)
{
   join("Ann");
   join("Bob");
   VoiceCapture &ann = *captures[0];

   mic->waitingAtOpen = 500;  // in the device before the recorder reads: thrown away
   ann.start();
   EXPECT_TRUE(ann.isRecording());
   EXPECT_EQ(mic->opens, 1);
   EXPECT_EQ(mic->consumed, 500u);
   ann.onKeyReleased();
   EXPECT_EQ(ann.getStopCountdown(), 2u);

   int ticks = 0;
   while(ann.isRecording() && ticks < 100) {
      run(1, &ann);
      ticks++;
   }
   EXPECT_FALSE(ann.isRecording());
   EXPECT_EQ(mic->closes, 1);
   // 250 ms, then one cycle of 100 ms.
   EXPECT_EQ(ticks, 35);
   EXPECT_EQ(mic->read, 500u + 350 * 8);

   // Two blocks: 2000 samples give 12 frames; the 80 left and 800 more give 5.
   ASSERT_TRUE(games->pump([&] { return servicesOf(1).blocks.size() >= 2; }));
   EXPECT_EQ(servicesOf(1).blocks, (std::vector<U32>{12 * 33, 5 * 33}));
   EXPECT_EQ(servicesOf(1).senders[0], "Ann");
   // Without echo Ann does not hear herself.
   games->run(20);
   EXPECT_TRUE(servicesOf(0).blocks.empty());

   // Bob's client plays it on Ann's voice effect.
   SoundEffect *annsVoice = nullptr;
   for(const RefPtr<SoundEffect> &effect : audio.getPlayList())
      if(effect->getProfile() == SoundProfile::Voice)
         annsVoice = effect;
   ASSERT_NE(annsVoice, nullptr);
   audio.update(1, 1, 1);
   ASSERT_GE(annsVoice->getSourceIndex(), 0);
   EXPECT_TRUE(audio.isSourcePlaying(annsVoice->getSourceIndex()));
   EXPECT_EQ(servicesOf(1).playback.getDecoderCount(), 1u);
}

TEST_F(VoiceChatTest, HoldingTheKeySendsEveryTenthOfASecondAndEchoReturnsIt)
{
   TestClient *ann = join("Ann");
   join("Bob");
   ann->settings.getIniSettings()->voiceEcho = true;
   VoiceCapture &capture = *captures[0];

   capture.start();
   run(100, &capture);  // one second held
   EXPECT_TRUE(capture.isRecording());
   // Pressing again while recording changes nothing.
   capture.start();
   EXPECT_EQ(mic->opens, 1);
   capture.onKeyReleased();
   run(30, &capture);
   EXPECT_FALSE(capture.isRecording());

   // Cycles at 250, 350, ... 950 ms while held, then 1050 and the stop's own at 1150.
   ASSERT_TRUE(games->pump([&] { return servicesOf(1).blocks.size() >= 10 && servicesOf(0).blocks.size() >= 10; }));
   games->run(20);
   EXPECT_EQ(servicesOf(1).blocks.size(), 10u);
   EXPECT_EQ(servicesOf(0).blocks.size(), 10u);  // echo: Ann hears herself
   U32 frames = 0;
   for(U32 bytes : servicesOf(1).blocks) {
      EXPECT_EQ(bytes % 33, 0u);
      EXPECT_LT(bytes, 1024u);
      frames += bytes / 33;
   }
   EXPECT_EQ(frames, 1150u * 8 / 160);
}

TEST_F(VoiceChatTest, TheLevelIsRaisedTowardsFullScale)
{
   join("Ann");
   VoiceCapture &capture = *captures[0];
   capture.start();
   run(25, &capture);  // the first block
   // A peak of 1000 sets the reference to 3048 and is lifted by 32767 / 3048.
   EXPECT_EQ(capture.getLevelReference(), 3048);
   EXPECT_EQ(capture.getPeak(), 10750);
   EXPECT_EQ(capture.getLevelMeterLines().size(), 2u + 16u);

   // The reference falls by 5% a cycle, never below the peak plus the floor.
   run(10, &capture);
   EXPECT_EQ(capture.getLevelReference(), 3048);

   // A loud voice is lowered to fit.
   mic->amplitude = 30000;
   run(10, &capture);
   EXPECT_EQ(capture.getLevelReference(), 32048);
   EXPECT_LE(capture.getPeak(), 32767);
   {
      // Drawn while recording: two ticks and the bars, one vertical line each.
      RecordingDrawBackend drawn;
      capture.renderLevelMeter();
      EXPECT_EQ(drawn.primitives.size(), capture.getLevelMeterLines().size());
      for(const RecordedPrimitive &line : drawn.primitives) {
         EXPECT_EQ(line.mode, PrimitiveMode::Lines);
         ASSERT_EQ(line.vertices.size(), 2u);
         EXPECT_EQ(line.vertices[0].x, line.vertices[1].x);
      }
   }
   capture.onKeyReleased();
   run(30, &capture);
   EXPECT_FALSE(capture.isRecording());
   EXPECT_TRUE(capture.getLevelMeterLines().empty());
   {
      RecordingDrawBackend drawn;
      capture.renderLevelMeter();
      EXPECT_TRUE(drawn.primitives.empty());
   }
   // The reference is kept for the next message.
   EXPECT_EQ(capture.getLevelReference(), 32048);
}

TEST_F(VoiceChatTest, WithoutTheServersPermissionNothingIsRecorded)
{
   TestClient *ann = join("Ann");
   VoiceCapture &capture = *captures[0];
   ann->connection()->setVoiceChatEnabled(false);
   for(int press = 0; press < 2; press++) {
      capture.start();
      EXPECT_FALSE(capture.isRecording());
   }
   EXPECT_EQ(mic->opens, 0);
   int refusals = 0;
   for(size_t i = 0; i < servicesOf(0).messages.size(); i++)
      if(servicesOf(0).messages[i] == "!!! Voice chat not allowed on this server") {
         refusals++;
         EXPECT_EQ(servicesOf(0).colors[i].r, 1);
         EXPECT_EQ(servicesOf(0).colors[i].g, 0);
      }
   EXPECT_EQ(refusals, 2);

   // Without a connection at all, the same.
   TestClient alone("Cat");
   VoiceCapture lonely(alone.game.get(), &audio);
   lonely.start();
   EXPECT_FALSE(lonely.isRecording());
   EXPECT_TRUE(alone.services.hasMessage("!!! Voice chat not allowed on this server"));
}

TEST_F(VoiceChatTest, LosingThePermissionWhileRecordingEndsTheMessage)
{
   TestClient *ann = join("Ann");
   join("Bob");
   VoiceCapture &capture = *captures[0];
   capture.start();
   run(40, &capture);
   ann->connection()->setVoiceChatEnabled(false);
   run(30, &capture);
   EXPECT_FALSE(capture.isRecording());
   EXPECT_EQ(mic->closes, 1);
}

TEST_F(VoiceChatTest, ACaptureDeviceThatWillNotOpenLeavesTheRecorderIdle)
{
   join("Ann");
   VoiceCapture &capture = *captures[0];
   mic->refuse = true;
   capture.start();
   EXPECT_FALSE(capture.isRecording());
   run(40, &capture);
   EXPECT_EQ(mic->closes, 0);
   EXPECT_TRUE(servicesOf(0).messages.empty() ||
               servicesOf(0).messages.back() != "!!! Voice chat not allowed on this server");
}

TEST(VoiceMeter, BarsRunFromGreenThroughYellowTowardsRed)
{
   struct Case {
      S32 peak;
      size_t bars;
   };
   // Levelling keeps a raw peak p at or below 32767 p / (p + 2048): at most 47 bars.
   const Case cases[] = {{0, 0}, {655, 0}, {656, 1}, {10750, 16}, {32767 * 32767 / (32767 + 2048), 47}, {32767, 49}};
   for(const Case &c : cases) {
      SCOPED_TRACE(c.peak);
      const std::vector<VoiceCapture::MeterLine> lines = VoiceCapture::getLevelMeterLines(c.peak);
      ASSERT_EQ(lines.size(), 2 + c.bars);
      EXPECT_EQ(lines[0].x, 10);
      EXPECT_EQ(lines[1].x, 110);
      for(const VoiceCapture::MeterLine &line : lines) {
         EXPECT_EQ(line.top, 130);
         EXPECT_EQ(line.bottom, 145);
      }
      EXPECT_EQ(lines[0].color.r, 1);
      EXPECT_EQ(lines[0].color.b, 1);
   }
   const std::vector<VoiceCapture::MeterLine> full = VoiceCapture::getLevelMeterLines(32767);
   EXPECT_EQ(full[2].x, 12);                  // bar 1
   EXPECT_FLOAT_EQ(full[2].color.r, 0.04f);   // green
   EXPECT_FLOAT_EQ(full[2 + 24].color.r, 1);  // bar 25: yellow
   EXPECT_FLOAT_EQ(full[2 + 24].color.g, 1);
   EXPECT_FLOAT_EQ(full[2 + 48].color.g, 1 - 0.04f * 24);  // bar 49: towards red
   EXPECT_EQ(full[2 + 48].x, 10 + 2 * 49);
}
