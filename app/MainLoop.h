// The main loop: its pacing, separated from the games so that it can be driven by any clock, and
// one tick of the process's screens and games.
#pragma once

#include "core/BasicTypes.h"

namespace Orv {

/// The clock and sleep one pass uses.
class LoopClock {
public:
   virtual ~LoopClock() = default;
   virtual U32 getMilliseconds() = 0;
   virtual void sleep(U32 ms) = 0;
};

/// What one pass drives.
class LoopTarget {
public:
   virtual ~LoopTarget() = default;
   /// Hosting upkeep before the clock is read (one level header a pass, finishing start-up).
   virtual void prepare() = 0;
   /// True when the process is a dedicated server (a server game exists and is dedicated).
   virtual bool isDedicated() = 0;
   /// The frame limit in effect: [Host] MaxFPS on a dedicated server, else [Settings] MaxFPS.
   virtual S32 getMaxFps() = 0;
   virtual void tick(U32 timeDelta) = 0;
   /// Draws the current screen and swaps the buffers (never called on a dedicated server).
   virtual void render() = 0;
   virtual void processEvents() = 0;
   /// True when a dedicated server's game is suspended.
   virtual bool isSuspended() = 0;
};

struct MainLoopState {
   S32 accumulator = 0;  ///< time gathered since the last tick, ms
   U32 lastTime = 0;     ///< clock reading of the previous pass
};

/// Milliseconds a frame at the given limit lasts (integer division; limits below 1 count as 1).
U32 getFramePeriod(S32 maxFps);

/// One pass: gather time, tick (and render on a client) when a frame's worth has gathered,
/// drain events, sleep. Returns true when the pass ticked.
bool runMainLoopPass(MainLoopState &state, LoopClock &clock, LoopTarget &target);

/// One pass of the main loop with the process's games, clock and sleep.
void mainLoopIteration();
/// Starts the process's loop clock and runs passes until the program exits.
[[noreturn]] void runMainLoop();
/// One tick of screens and games with the given time step.
void tickGames(U32 timeDelta);

}  // namespace Orv
