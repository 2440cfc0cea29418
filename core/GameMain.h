// Start-up, the main loop, hosting inside the process and the orderly exit of the program.
#pragma once

#include "net/Log.h"
#include "net/Nonce.h"
#include "net/Types.h"

#include <string>
#include <vector>

namespace Orv {

using namespace Wexor;

class ClientGame;
class GameSettings;
class ServerGame;
struct IniSettings;

/// The program's build number (written to the settings file as its version, passed to the
/// updater) and the protocol number.
constexpr S32 BUILD_VERSION = 4537;
constexpr S32 PROTOCOL_VERSION = 35;

/// Writes each log line to the program's console, as plain text.
class OglConsoleLogConsumer : public LogConsumer {
public:
   void output(const char *text) override;
};

extern ServerGame *gServerGame;     ///< the game hosted in this process, or null
extern ClientGame *gClientGame1;    ///< the process's client game, or null
extern ClientGame *gClientGame;     ///< the client game being ticked or rendered
extern U32 gMaxFireDelay;           ///< the largest fire delay of the weapon table

extern FileLogConsumer gMainLog;
extern FileLogConsumer gServerLog;
extern StdoutLogConsumer gStdoutLog;
extern OglConsoleLogConsumer gConsoleLog;

/// The settings holder of the process (null before start-up and after shutdown).
GameSettings *getGameSettings();

/// Start-up: runs the program from its command line; returns only to exit with a code
/// (one-shot commands and command-line errors exit inside).
int runProgram(int argc, char **argv);

/// One pass of the main loop with the process's games, clock and sleep.
void mainLoopIteration();
/// One tick of screens and games with the given time step.
void tickGames(U32 timeDelta);

void initHosting(GameSettings *settings, const std::vector<std::string> &levelList, bool testMode, bool dedicated);
void finishHostingStartup();
void abortHostingNoLevels();
/// Title and numbered lines (lines[0] is line 1) of the error screen shown when hosting finds no
/// levels in the given folder.
extern const char *const NO_LEVELS_MESSAGE_TITLE;
std::vector<std::string> getNoLevelsMessageLines(const std::string &levelDir);
[[noreturn]] void shutdownGame();
void createClientGame(GameSettings *settings);

/// Opens "plaxor.log" (truncated) and "plaxor_server.log" (appended) in the log folder and sets
/// the fixed masks.
void setupLogging(const std::string &logDir);
/// Sets the main log file's bits from the [Diagnostics] switches.
void applyLogSettings(const IniSettings &iniSettings);
/// The main log file's mask for the given switches (all bits without a switch set).
U32 computeMainLogMask(const IniSettings &iniSettings);

/// The version-gated corrections of settings files written by older builds (MaxBots, the master
/// list, the curve plug-in). The settings reader runs them before it writes the file back, so
/// that the file never carries the new version without them. Runs once a process.
void upgradeOldSettings(GameSettings *settings);
/// Removes the section comments of the settings file (the next write renews every help text)
/// and makes sure the version-gated corrections have run.
void applySettingsUpgrades(GameSettings *settings);

/// Starts updater/pxup beside the executable with the build number (or "0" when forced).
/// programPath is the first command-line word; the executable's real location is preferred.
/// False when it could not be started (logged).
bool launchUpdater(const std::string &programPath, bool forceUpdate);

/// Feeds the clock and up to 12 characters of the text to the random generator.
void seedRandomNumberGenerator(const std::string &text);

/// Standard output needs no attachment here: always true.
bool attachToParentConsole();

/// The nonce's 8 bytes, or an empty vector when the nonce is not valid.
std::vector<U8> nonceToByteVector(const Nonce &nonce);

// The main loop's pacing, separated from the games so that it can be driven by any clock.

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
   S32 accumulator = 0;     ///< time gathered since the last tick, ms
   U32 lastTime = 0;        ///< clock reading of the previous pass
};

/// Milliseconds a frame at the given limit lasts (integer division; limits below 1 count as 1).
U32 getFramePeriod(S32 maxFps);

/// One pass: gather time, tick (and render on a client) when a frame's worth has gathered,
/// drain events, sleep. Returns true when the pass ticked.
bool runMainLoopPass(MainLoopState &state, LoopClock &clock, LoopTarget &target);

}  // namespace Orv
