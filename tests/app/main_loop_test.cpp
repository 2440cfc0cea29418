// The main loop's pacing under a fake clock: when it ticks, with which time step, and how long
// it sleeps.
#include "app/GameMain.h"
#include "app/Hosting.h"
#include "app/LogSetup.h"
#include "app/MainLoop.h"
#include "app/Shutdown.h"
#include "app/Updater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orv;
using namespace Wexor;

namespace {

class FakeClock : public LoopClock {
public:
   U32 now = 0;
   std::vector<U32> sleeps;
   U32 getMilliseconds() override { return now; }
   void sleep(U32 ms) override { sleeps.push_back(ms); }
};

class FakeTarget : public LoopTarget {
public:
   bool dedicated = false;
   bool suspended = false;
   S32 maxFps = 100;
   std::vector<U32> ticks;
   std::vector<std::string> calls;

   void prepare() override { calls.push_back("prepare"); }
   bool isDedicated() override { return dedicated; }
   S32 getMaxFps() override { return maxFps; }
   void tick(U32 timeDelta) override
   {
      ticks.push_back(timeDelta);
      calls.push_back("tick");
   }
   void render() override { calls.push_back("render"); }
   void processEvents() override { calls.push_back("events"); }
   bool isSuspended() override { return suspended; }
};

}  // namespace

TEST(MainLoop, FramePeriod)
{
   struct Case {
      S32 fps;
      U32 period;
   } cases[] = {{100, 10}, {30, 33}, {1, 1000}, {1000, 1}, {2000, 0}, {0, 1000}, {-5, 1000}, {60, 16}};
   for(const Case &c : cases)
      EXPECT_EQ(getFramePeriod(c.fps), c.period) << c.fps;
}

TEST(MainLoop, PacingTable)
{
   // Each row: the clock readings of successive passes (starting from a last reading of 0), the
   // mode, and what the loop must do in each pass: the tick's time step (0 = no tick) and the sleep.
   struct Case {
      const char *name;
      bool dedicated;
      bool suspended;
      S32 maxFps;
      std::vector<U32> clock;
      std::vector<U32> ticks;   // one entry per pass, 0 = no tick
      std::vector<U32> sleeps;  // one entry per pass
   } cases[] = {
      {"client at 100 fps ticks after 10 ms gathered",
       false,
       false,
       100,
       {4, 8, 10, 19, 20},
       {0, 0, 10, 0, 10},
       {1, 1, 0, 1, 0}},
      {"a slow frame gives a larger step, never catch-up ticks",
       false,
       false,
       100,
       {35, 36, 60},
       {35, 0, 25},
       {0, 1, 0}},
      {"30 fps is a period of 33 ms", false, false, 30, {32, 33, 65, 66}, {0, 33, 0, 33}, {1, 0, 1, 0}},
      {"dedicated server never renders: 1 ms sleeps", true, false, 100, {5, 10, 15, 20}, {0, 10, 0, 10}, {1, 1, 1, 1}},
      {"suspended dedicated server sleeps 40 ms", true, true, 100, {5, 10}, {0, 10}, {40, 40}},
      {"a forward jump beyond 5000 ms restarts at 10", false, false, 100, {6000, 6005}, {10, 0}, {0, 1}},
      {"exactly 5000 ms is kept", false, false, 100, {5000}, {5000}, {0}},
      {"a clock running backwards beyond -500 ms restarts at 10", false, false, 50, {1000, 499}, {1000, 0}, {0, 1}},
      {"a backwards step within -500 is gathered", false, false, 100, {100, 0, 115}, {100, 0, 15}, {0, 1, 0}},
      {"the clock wrapping round 2^32 is a small step",
       false,
       false,
       100,
       {0xFFFFFFF0u, 0xFFFFFFFBu, 4u},
       {16, 11, 0},
       {0, 0, 1}},
   };
   for(const Case &c : cases) {
      FakeClock clock;
      FakeTarget target;
      target.dedicated = c.dedicated;
      target.suspended = c.suspended;
      target.maxFps = c.maxFps;
      MainLoopState state;
      if(c.clock[0] >= 0xFFFFFFF0u)  // start just before the wrap
         state.lastTime = 0xFFFFFFE0u;
      std::vector<U32> ticks;
      for(U32 t : c.clock) {
         clock.now = t;
         std::size_t before = target.ticks.size();
         bool ticked = runMainLoopPass(state, clock, target);
         EXPECT_EQ(ticked, target.ticks.size() > before) << c.name;
         ticks.push_back(ticked ? target.ticks.back() : 0);
         if(ticked) {
            EXPECT_EQ(state.accumulator, 0) << c.name;
         }
      }
      EXPECT_EQ(ticks, c.ticks) << c.name;
      EXPECT_EQ(clock.sleeps, c.sleeps) << c.name;
   }
}

TEST(MainLoop, OrderWithinAPass)
{
   FakeClock clock;
   FakeTarget target;
   MainLoopState state;
   clock.now = 10;
   runMainLoopPass(state, clock, target);
   EXPECT_EQ(target.calls, (std::vector<std::string>{"prepare", "tick", "render", "events"}));

   target.calls.clear();
   clock.now = 11;
   runMainLoopPass(state, clock, target);
   EXPECT_EQ(target.calls, (std::vector<std::string>{"prepare", "events"}));

   target.calls.clear();
   target.dedicated = true;
   clock.now = 30;
   runMainLoopPass(state, clock, target);
   EXPECT_EQ(target.calls, (std::vector<std::string>{"prepare", "tick", "events"}));
}

// One tick with the process's games: the screens always, the games only once the server has read
// its level headers; a server whose shutdown is due is deleted when a client shares the process.
#include "app/ClientShell.h"
#include "client/screen/UserInterface.h"
#include "core/GameSettings.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ServerGame.h"

TEST(MainLoop, TickDuringHeaderLoadingAndServerShutdown)
{
   // The current screen counts the time it is idled (no window is opened).
   GameSettings settings;
   gClientGame1 = new ClientGame(Address(IPProtocol, Address::Localhost, 0), &settings);
   getClientShell().attach(gClientGame1);
   getClientShell().activateStartScreen(false, "");

   gServerGame = new ServerGame(Address(IPProtocol, Address::Localhost, 0), &settings, false, false);
   gClientGame1->setLocalServerGame(gServerGame);
   gClientGame1->joinGame(Address(), false, true);
   ASSERT_TRUE(gClientGame1->isConnectedToServer());
   // Joining moved on to the game's screen (or what stands for it).
   ASSERT_NE(UserInterface::current, nullptr);
   const UserInterface &screen = *UserInterface::current;
   const U32 before = screen.getTimeSinceLastInput();
   gServerGame->setHostingModePhase(ServerGame::LoadingLevels);
   gServerGame->setShutdownState(true, 1, nullptr, "test");
   gClientGame = nullptr;

   // Reading level headers: only the screens run; the server is left alone.
   tickGames(12);
   EXPECT_EQ(screen.getTimeSinceLastInput() - before, 12u);
   EXPECT_NE(gServerGame, nullptr);
   EXPECT_EQ(gClientGame, nullptr);

   // Hosting: the client game is ticked and the server, due to shut down, goes away.
   gServerGame->setHostingModePhase(ServerGame::Hosting);
   tickGames(1000);
   EXPECT_EQ(screen.getTimeSinceLastInput() - before, 12u + 1000u);
   EXPECT_EQ(gClientGame, gClientGame1);
   EXPECT_EQ(gServerGame, nullptr);
   EXPECT_FALSE(gClientGame1->isConnectedToServer());

   getClientShell().attach(nullptr);
   delete gClientGame1;
   gClientGame1 = gClientGame = nullptr;
}
