/*
 * Paces the process and drives its screens and games. Each pass does hosting upkeep, adds the
 * elapsed time to an accumulator, ticks and draws once a frame's worth has gathered, drains events
 * and then sleeps. runMainLoopPass knows only the clock and target interfaces; the two classes
 * here bind them to the real clock and the global game pointers. The pacing state persists between
 * passes, so runMainLoop sets its start time before the first one.
 */
#include "app/MainLoop.h"

#include "app/ClientShell.h"
#include "app/GameMain.h"
#include "app/Hosting.h"
#include "app/Shutdown.h"
#include "app/Updater.h"
#include "core/GameSettings.h"
#include "core/IniSettings.h"
#include "multiplayer/ClientGame.h"
#include "multiplayer/ScreenNavigator.h"
#include "multiplayer/ServerGame.h"
#include "net/platform/Platform.h"
#include "net/platform/Process.h"

namespace Orv {

using namespace Wexor;

namespace {

MainLoopState gLoopState;

// A running server's settings win over the client's, and the process-wide settings serve when no
// game exists. The result can still be null, which getMaxFps checks for.
GameSettings *getLoopSettings()
{
   if(gServerGame)
      return gServerGame->getSettings();
   if(gClientGame1)
      return gClientGame1->getSettings();
   return getGameSettings();
}

class RealLoopClock : public LoopClock {
public:
   U32 getMilliseconds() override { return getRealMilliseconds(); }
   void sleep(U32 ms) override { sleepMilliseconds(ms); }
};

class ProcessLoopTarget : public LoopTarget {
public:
   void prepare() override
   {
      if(!gServerGame)
         return;
      // One level header is loaded per pass, so events are still drained and screens still idle
      // between headers while a long level list loads.
      if(gServerGame->getHostingModePhase() == ServerGame::LoadingLevels) {
         gServerGame->loadNextLevelInfo();
         if(gClientGame1 && !gServerGame->getLastLoadedLevelName().empty())
            gClientGame1->getNavigator()->addLoadedLevelName(gServerGame->getLastLoadedLevelName());
      }
      else if(gServerGame->getHostingModePhase() == ServerGame::DoneLoadingLevels)
         finishHostingStartup();
      else if(gServerGame->hasNoLevelToHost())
         abortHostingNoLevels();  // every level of the list failed to load at a level change
   }

   bool isDedicated() override { return gServerGame && gServerGame->isDedicated(); }

   S32 getMaxFps() override
   {
      GameSettings *settings = getLoopSettings();
      // Without settings the limit is 100 frames a second, a period of 10 ms.
      if(!settings)
         return 100;
      const IniSettings *ini = settings->getIniSettings();
      return isDedicated() ? ini->maxDedicatedFps : ini->maxFps;
   }

   void tick(U32 timeDelta) override { tickGames(timeDelta); }

   void render() override { getClientShell().renderFrame(); }

   void processEvents() override
   {
      // Runs on every pass, ticked or not, so a finished updater is collected even while no frame
      // is due.
      reapUpdater();
      if(wasQuitSignalled())
         shutdownGame();
      if(getClientShell().processEvents())
         shutdownGame();
   }

   bool isSuspended() override { return gServerGame && gServerGame->isSuspended(); }
};

}  // namespace

// Integer division rounds down: 60 gives 16 ms, 0 or a negative limit gives 1000 ms, and a limit
// above 1000 gives 0, which lets every pass with a non-negative accumulator tick.
U32 getFramePeriod(S32 maxFps)
{
   return 1000u / U32(maxFps < 1 ? 1 : maxFps);
}

bool runMainLoopPass(MainLoopState &state, LoopClock &clock, LoopTarget &target)
{
   target.prepare();

   U32 now = clock.getMilliseconds();
   // The unsigned subtraction stays right across a wrap of the clock: from 0xFFFFFFF0 to 0x10 it
   // yields 32 ms.
   state.accumulator += S32(now - state.lastTime);
   state.lastTime = now;
   // A jump of the clock (sleep, wrap) restarts the gathering instead of running or waiting.
   if(state.accumulator < -500 || state.accumulator > 5000)
      state.accumulator = 10;

   bool dedicated = target.isDedicated();
   U32 period = getFramePeriod(target.getMaxFps());

   bool ticked = false;
   bool rendered = false;
   if(state.accumulator >= S32(period)) {
      // The whole gathered time goes into one tick, not several fixed steps: with a 10 ms period
      // and 37 ms gathered, the games advance once by 37, and nothing is carried over.
      target.tick(U32(state.accumulator));
      if(!dedicated) {
         target.render();
         rendered = true;
      }
      state.accumulator = 0;
      ticked = true;
   }

   target.processEvents();

   // A drawn frame only yields the processor. A suspended dedicated server rests 40 ms a pass, and
   // everything else waits 1 ms so that the loop does not spin.
   if(rendered)
      clock.sleep(0);
   else if(dedicated && target.isSuspended())
      clock.sleep(40);
   else
      clock.sleep(1);
   return ticked;
}

void mainLoopIteration()
{
   static RealLoopClock clock;
   static ProcessLoopTarget target;
   runMainLoopPass(gLoopState, clock, target);
}

void tickGames(U32 timeDelta)
{
   // Screens idle before the level-loading check, so they keep moving while the games are held
   // back.
   getClientShell().idleScreens(timeDelta);

   // While the server reads its level headers nothing else runs.
   if(gServerGame && gServerGame->getHostingModePhase() == ServerGame::LoadingLevels)
      return;

   if(gClientGame1) {
      // gClientGame has to point at the client game before its idle runs, because code reached
      // from there may use that global.
      gClientGame = gClientGame1;
      gClientGame->idle(timeDelta);
   }

   if(gServerGame) {
      if(gServerGame->isReadyToShutdown(timeDelta)) {
         // With a client in the same process only the server ends: the client's connection is
         // closed while the server still exists, then the pointer is cleared so later passes skip
         // it. Without a client the whole program exits.
         if(gClientGame1) {
            gClientGame1->closeConnectionToGameServer();
            delete gServerGame;
            gServerGame = nullptr;
         }
         else
            shutdownGame();
      }
      else
         gServerGame->idle(timeDelta);
   }
}

void runMainLoop()
{
   // Makes the first pass measure from here instead of from a clock reading of zero.
   gLoopState.lastTime = getRealMilliseconds();
   for(;;)
      mainLoopIteration();
}

}  // namespace Orv
