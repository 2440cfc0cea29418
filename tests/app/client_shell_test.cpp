// The client shell attaches its window's canvas to the client game it shows, and takes it away
// again when another game (or none) is attached.
#include "app/ClientShell.h"
#include "client/gfx/GfxCanvas.h"
#include "core/GameSettings.h"
#include "multiplayer/ClientGame.h"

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
   shell.attach(nullptr);
   EXPECT_EQ(game.getCanvas(), getSilentCanvas());
}
