// The client game's start: its identity nonce and the nonce's bytes.
#include "app/ClientShell.h"
#include "app/GameMain.h"
#include "core/GameSettings.h"
#include "multiplayer/ClientGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Orv;
using namespace Wexor;

TEST(ClientStart, GeneratesTheClientIdentityNonce)
{
   GameSettings settings;
   settings.resolveSettings();
   createClientGame(&settings);
   ASSERT_NE(gClientGame1, nullptr);
   const Nonce &id = *gClientGame1->getClientId();
   EXPECT_TRUE(id.valid);
   std::vector<U8> bytes = nonceToByteVector(id);
   ASSERT_EQ(bytes.size(), 8u);
   EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), id.data));
   // As the shutdown does: the shell's screens let go of the game before it goes.
   getClientShell().attach(nullptr);
   delete gClientGame1;
   gClientGame1 = gClientGame = nullptr;

   EXPECT_TRUE(nonceToByteVector(Nonce()).empty());
}
