// Without a sound device the game runs silent: start-up says so once, and every call of the
// sound system returns at once, the play calls still handing out effects.
#include "client/audio/AudioSystem.h"
#include "core/IniSettings.h"
#include "support/HostedGames.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Orv;
using namespace Wexor;
using TestSupport::LogLines;

TEST(AudioWithoutDevice, RunsSilentAndSaysSoOnce)
{
   // A back end OpenAL Soft does not have: no device opens.
   setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
   LogLines log(LogError);
   AudioSystem audio;
   audio.init(SFX_SET_MODERN, std::string(PLAXOR_SOURCE_DIR) + "/data/sfx",
              std::string(PLAXOR_SOURCE_DIR) + "/data/music", 1);
   EXPECT_FALSE(audio.isInitialized());
   ASSERT_EQ(log.lines.size(), 1u);
   EXPECT_EQ(log.lines[0].rfind("Failed to open OpenAL device: ", 0), 0u) << log.lines[0];

   RefPtr<SoundEffect> a = audio.playEffect(SoundProfile::Phaser, 1);
   RefPtr<SoundEffect> b = audio.playEffect(SoundProfile::ShipShield, Point(10, 10));
   RefPtr<SoundEffect> c = audio.playEffect(SoundProfile::Voice, 0.5f, Point(1, 2), Point(3, 4));
   ASSERT_TRUE(a.isValid() && b.isValid() && c.isValid());
   EXPECT_EQ(b->getPosition().x, 10);
   EXPECT_EQ(c->getGain(), 0.5f);
   EXPECT_TRUE(audio.getPlayList().empty());
   for(int i = 0; i < 3; i++)
      audio.update(1, 1, 1);
   audio.queueEffect(a);
   audio.updateSourcePosition(b);
   audio.queueVoiceSamples(new ByteBuffer(320), c);
   audio.stopEffect(b);
   audio.setListenerPosition(Point(5, 5), Point());
   EXPECT_FALSE(audio.startVoiceCapture());
   ByteBuffer captured(0);
   audio.captureVoiceSamples(captured);
   EXPECT_EQ(captured.getBufferSize(), 0u);
   EXPECT_TRUE(audio.getPlayList().empty());
   EXPECT_EQ(a->getSourceIndex(), -1);
   audio.shutdown();
   EXPECT_EQ(log.lines.size(), 1u);
}
