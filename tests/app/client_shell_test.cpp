// The client shell attaches its window's canvas, its effects, its sound system and its screens to
// the client game it shows, and takes them away again when another game (or none) is attached.
#include "app/ClientShell.h"
#include "client/fx/FXManager.h"
#include "client/gfx/GfxCanvas.h"
#include "core/EffectsSink.h"
#include "core/GameSettings.h"
#include "multiplayer/ClientGame.h"
#include "ui/ClientScreens.h"

#include <gtest/gtest.h>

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
