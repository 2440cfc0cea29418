// The client shell attaches its window's canvas, its effects, its sound system and its screens to
// the client game it shows, and takes them away again when another game (or none) is attached.
#include "app/ClientShell.h"
#include "client/audio/SpeexVoiceEncoder.h"
#include "client/fx/FXManager.h"
#include "client/gfx/GfxCanvas.h"
#include "core/EffectsSink.h"
#include "core/GameSettings.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ClientInfo.h"
#include "support/ChildProcess.h"
#include "ui/ClientScreens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace Orv;

TEST(ClientShell, TheAttachedGameDrawsOnTheWindowCanvas)
{
   GameSettings settings;
   ClientGame game(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), &settings);
   EXPECT_EQ(game.getCanvas(), getSilentCanvas());
   ClientShell shell;
   shell.attach(&game);
   EXPECT_NE(dynamic_cast<GfxCanvas *>(game.getCanvas()), nullptr);
   EXPECT_EQ(game.getSoundSink(), &shell.getAudio()) << "the game's sounds play on the sound system";
   ASSERT_NE(shell.getScreens(), nullptr);
   EXPECT_EQ(game.getNavigator(), shell.getScreens());
   EXPECT_EQ(game.getLobbyListener(), shell.getScreens());
   shell.attach(nullptr);
   EXPECT_EQ(game.getCanvas(), getSilentCanvas());
   EXPECT_NE(game.getSoundSink(), &shell.getAudio());
   EXPECT_NE(game.getNavigator(), shell.getScreens());
}

TEST(ClientShell, TheAttachedGameAddsItsEffectsToTheShellsEffects)
{
   GameSettings settings;
   ClientGame first(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), &settings);
   ClientGame second(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), &settings);
   ClientShell shell;
   shell.attach(&first);
   EXPECT_EQ(first.getEffects(), &shell.getEffects());
   first.getEffects()->addTextEffect("+1", Colors::green, Point(10, 10));
   EXPECT_EQ(shell.getEffects().getTextEffects().size(), 1u);

   // Another game shown: the first game's effects are gone and it adds to nothing any more.
   shell.attach(&second);
   EXPECT_EQ(first.getEffects(), getSilentEffects());
   EXPECT_EQ(second.getEffects(), &shell.getEffects());
   EXPECT_TRUE(shell.getEffects().getTextEffects().empty());
   first.getEffects()->addTextEffect("+1", Colors::green, Point(10, 10));
   EXPECT_TRUE(shell.getEffects().getTextEffects().empty());
   shell.attach(nullptr);
   EXPECT_EQ(second.getEffects(), getSilentEffects());
}

// Voice relayed by the server reaches the client game, which hands it to the in-game screen the
// shell attached: it is decoded with the sender's own decoder and played on the sender's voice
// effect through the shell's sound system.
TEST(ClientShell, ReceivedVoiceIsPlayedOnTheSendersVoiceEffect)
{
   setenv("ALSOFT_DRIVERS", "null", 1);
   TestSupport::TempDir noMusic;
   GameSettings settings;
   ClientGame game(Wexor::Address(Wexor::IPProtocol, Wexor::Address::Localhost, 0), &settings);
   ClientShell shell;
   shell.startAudio(SFX_SET_MODERN, std::string(PLAXOR_SOURCE_DIR) + "/data/sfx", noMusic.file(""), 1);
   ASSERT_TRUE(shell.getAudio().isInitialized());
   shell.attach(&game);

   RemoteClientInfo ann(&game, Wexor::StringTableEntry("Ann"), false, 0, false, false, false, false);
   Wexor::ByteBuffer samples(1600 * 2);  // 200 ms of a 400 Hz tone
   for(int i = 0; i < 1600; i++) {
      S16 s = S16(8000 * std::sin(F32(i) * 2 * 3.14159265 * 400 / 8000));
      std::memcpy(samples.getBuffer() + 2 * i, &s, 2);
   }
   SpeexVoiceEncoder encoder;
   Wexor::RefPtr<Wexor::ByteBuffer> block = encoder.encodeBuffer(samples);
   ASSERT_TRUE(block);
   game.playVoice(&ann, *block);

   // Ann's voice effect is on the play list (beside whatever sounds the screens made) with the
   // decoded samples waiting for a source.
   SoundEffect *voice = nullptr;
   for(const auto &effect : shell.getAudio().getPlayList())
      if(effect.getPointer() == ann.getVoiceSfx())
         voice = effect.getPointer();
   ASSERT_NE(voice, nullptr);
   ASSERT_TRUE(voice->getVoiceSamples());
   EXPECT_EQ(voice->getVoiceSamples()->getBufferSize(), 1600u * 2) << "ten frames decoded";
   shell.getAudio().update(1, 1, 1);
   EXPECT_GE(ann.getVoiceSfx()->getSourceIndex(), 0) << "playing";

   shell.attach(nullptr);
   shell.stopAudio();
}
